// The measured operations on the camera's instruction set: run under
// qemu-arm with the insn_count plugin, which counts the instructions of
// libisptune.so's executable segment ("own") and of the whole process
// ("all") between the marks of bench/qemu/mark.h. bench/callgrind.sh runs it
// on the shipped armel build and turns the plugin's lines into the figures.
//
// Each measurement's name goes to standard error as "scenario ID NAME"; the
// plugin writes "ID OPERATIONS TAG OWN ALL" for it.
#include <link.h>

#include <cstdio>
#include <cstring>

#include "interpolation_cases.h"
#include "mark.h"
#include "scenarios.h"

namespace {

volatile std::uint64_t g_sink;

// The executable load segment of libisptune.so, which holds its code (and
// the PLT through which it calls out), as the range the plugin counts.
int name_library_range(dl_phdr_info *info, std::size_t, void *found)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libisptune.so"))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X)) {
            const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
            bench::qemu::mark_range(start, start + ph.p_memsz);
            *static_cast<bool *>(found) = true;
            return 1;
        }
    }
    return 0;
}

int g_next_id;

int scenario(const char *name)
{
    std::fprintf(stderr, "scenario %d %s\n", g_next_id, name);
    return g_next_id++;
}

// One measurement of `repeat` calls of body, counted as repeat * per_repeat
// operations.
template <typename Body>
void measure(const char *name, int repeat, Body body, int per_repeat = 1)
{
    const int id = scenario(name);
    bench::qemu::mark_begin();
    for (int i = 0; i < repeat; ++i)
        body(i);
    bench::qemu::mark_end(id, repeat * per_repeat, 0);
}

// A refresh at every integer total gain 1 to 2047, each measured on its own
// (tagged with its gain) after one call at that gain, so that the measured
// call uploads no gamma curve: the worst of them is the worst gain.
void measure_every_gain(const char *name, int (*refresh)(int, int))
{
    const int id = scenario(name);
    for (int gain = 1; gain <= bench::kMaxGain; ++gain) {
        const int level = bench::level_of(gain);
        refresh(gain, level);
        bench::qemu::mark_begin();
        refresh(gain, level);
        bench::qemu::mark_end(id, 1, gain);
    }
}

// The sweep's loop and call without any interpolation: what the forms'
// sweeps cost beyond their form.
[[gnu::noinline]] std::uint32_t no_interpolation(std::uint32_t a, std::uint32_t, int, int) { return a; }

void alternate(int (*refresh)(int, int), int i)
{
    if (i % 2)
        refresh(bench::kLowGain, bench::kLowLevel);
    else
        refresh(bench::kHighGain, bench::kHighLevel);
}

}  // namespace

int main()
{
    // Before any code of the library runs: the plugin decides at translation
    // time which instructions are the library's.
    bool found = false;
    dl_iterate_phdr(name_library_range, &found);
    if (!found) {
        std::fprintf(stderr, "libisptune.so is not loaded\n");
        return 1;
    }
    bench::private_tmp();
    bench::quiet_platform();
    const std::vector<bench::Table> tables = bench::refresh_tables();
    if (bench::disagreements(tables) != 0) {
        std::fprintf(stderr, "integer and literal interpolation disagree\n");
        return 1;
    }
    const int evaluations = static_cast<int>(tables.size()) * bench::kMaxGain;
    measure("interpolate-integer", 1, [&](int) { g_sink = bench::sweep(tables, bench::integer_interpolate); },
            evaluations);
    measure("interpolate-literal", 1, [&](int) { g_sink = bench::sweep(tables, bench::literal_interpolate); },
            evaluations);
    measure("interpolate-none", 1, [&](int) { g_sink = bench::sweep(tables, no_interpolation); }, evaluations);

    // Warm first calls (lazy binding, first-use state) out of the figures.
    ISP_SetParamDay();
    ISP_SetParamDayRefresh(bench::kLowGain, bench::kLowLevel);
    measure("colour-entry", 10, [](int) { ISP_SetParamDay(); });
    ISP_SetParamDayRefresh(bench::kLowGain, bench::kLowLevel);  // the entry left no curve applied
    measure("colour-refresh", 50, [](int) { ISP_SetParamDayRefresh(bench::kLowGain, bench::kLowLevel); });
    measure("colour-refresh-gamma-switch", 50, [](int i) { alternate(ISP_SetParamDayRefresh, i); });
    measure_every_gain("colour-refresh-every-gain", ISP_SetParamDayRefresh);

    ISP_SetParamNight();
    ISP_SetParamNightRefresh(bench::kLowGain, bench::kLowLevel);
    measure("night-entry", 10, [](int) { ISP_SetParamNight(); });
    ISP_SetParamNightRefresh(bench::kLowGain, bench::kLowLevel);  // the entry left no curve applied
    measure("night-refresh", 50, [](int) { ISP_SetParamNightRefresh(bench::kLowGain, bench::kLowLevel); });
    measure("night-refresh-gamma-switch", 50, [](int i) { alternate(ISP_SetParamNightRefresh, i); });
    measure_every_gain("night-refresh-every-gain", ISP_SetParamNightRefresh);

    ISP_SetParamDay();
    bench::start_settled_thread();
    measure("unchanged-pass", 200, [](int) { bench::unchanged_passes(1); });
    bench::stop_thread();
    return 0;
}
