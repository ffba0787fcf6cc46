// Runs each measured operation under callgrind between client requests, so
// that every dump holds one scenario: bench/callgrind.sh splits each dump
// into the library's own instructions and the total.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>

#include "interpolation_cases.h"
#include "scenarios.h"

namespace {

volatile std::uint64_t g_sink;

// One dump named "NAME xCOUNT", COUNT being the operations it holds.
template <typename Body>
void measure(const char *name, int repeat, Body body, int per_repeat = 1)
{
    char label[96];
    std::snprintf(label, sizeof label, "%s x%d", name, repeat * per_repeat);
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < repeat; ++i)
        body(i);
    CALLGRIND_DUMP_STATS_AT(label);
}

}  // namespace

int main()
{
    bench::private_tmp();
    bench::quiet_platform();
    const std::vector<bench::Table> tables = bench::refresh_tables();
    if (bench::disagreements(tables) != 0) {
        std::fprintf(stderr, "integer and literal interpolation disagree\n");
        return 1;
    }
    const int evaluations = static_cast<int>(tables.size()) * bench::kMaxGain;
    std::fprintf(stderr, "interpolation: %zu tables x %d gains = %d evaluations per sweep\n", tables.size(),
                 bench::kMaxGain, evaluations);

    measure("interpolate-integer", 1, [&](int) { g_sink = bench::sweep(tables, bench::integer_interpolate); },
            evaluations);
    measure("interpolate-literal", 1, [&](int) { g_sink = bench::sweep(tables, bench::literal_interpolate); },
            evaluations);

    // Warm first calls (lazy binding, first-use state) out of the figures.
    ISP_SetParamDay();
    ISP_SetParamDayRefresh(bench::kLowGain, bench::kLowLevel);
    measure("colour-entry", 10, [](int) { ISP_SetParamDay(); });
    ISP_SetParamDayRefresh(bench::kLowGain, bench::kLowLevel);  // the entry left no curve applied
    measure("colour-refresh", 50, [](int) { ISP_SetParamDayRefresh(bench::kLowGain, bench::kLowLevel); });
    measure("colour-refresh-gamma-switch", 50, [](int i) {
        if (i % 2)
            ISP_SetParamDayRefresh(bench::kLowGain, bench::kLowLevel);
        else
            ISP_SetParamDayRefresh(bench::kHighGain, bench::kHighLevel);
    });

    ISP_SetParamNight();
    ISP_SetParamNightRefresh(bench::kLowGain, bench::kLowLevel);
    measure("night-entry", 10, [](int) { ISP_SetParamNight(); });
    ISP_SetParamNightRefresh(bench::kLowGain, bench::kLowLevel);  // the entry left no curve applied
    measure("night-refresh", 50, [](int) { ISP_SetParamNightRefresh(bench::kLowGain, bench::kLowLevel); });
    measure("night-refresh-gamma-switch", 50, [](int i) {
        if (i % 2)
            ISP_SetParamNightRefresh(bench::kLowGain, bench::kLowLevel);
        else
            ISP_SetParamNightRefresh(bench::kHighGain, bench::kHighLevel);
    });

    ISP_SetParamDay();
    bench::start_settled_thread();
    measure("unchanged-pass", 200, [](int) { bench::unchanged_passes(1); });
    bench::stop_thread();
    return 0;
}
