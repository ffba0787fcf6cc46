// Google Benchmark timings of the measured operations (wall time on this
// machine; the repeatable figures are bench/callgrind.sh's instruction counts).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>

#include "interpolation_cases.h"
#include "scenarios.h"

namespace {

const std::vector<bench::Table> &tables()
{
    static const std::vector<bench::Table> t = bench::refresh_tables();
    return t;
}

void per_evaluation(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tables().size()) * bench::kMaxGain);
}

void BM_InterpolateInteger(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::sweep(tables(), bench::integer_interpolate));
    per_evaluation(state);
}
BENCHMARK(BM_InterpolateInteger);

void BM_InterpolateLiteralDouble(benchmark::State &state)
{
    if (bench::disagreements(tables()) != 0)
        state.SkipWithError("integer and literal interpolation disagree");
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::sweep(tables(), bench::literal_interpolate));
    per_evaluation(state);
}
BENCHMARK(BM_InterpolateLiteralDouble);

void BM_ColourEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ISP_SetParamDay());
}
BENCHMARK(BM_ColourEntry);

void BM_NightEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ISP_SetParamNight());
}
BENCHMARK(BM_NightEntry);

template <int (*Refresh)(int, int)>
void BM_Refresh(benchmark::State &state)
{
    const bool switch_gamma = state.range(0) != 0;
    bool high = false;
    for (auto _ : state) {
        high = switch_gamma && !high;
        benchmark::DoNotOptimize(high ? Refresh(bench::kHighGain, bench::kHighLevel)
                                      : Refresh(bench::kLowGain, bench::kLowLevel));
    }
}
BENCHMARK(BM_Refresh<ISP_SetParamDayRefresh>)->Name("BM_ColourRefresh")->ArgName("gamma_switch")->Arg(0)->Arg(1);
BENCHMARK(BM_Refresh<ISP_SetParamNightRefresh>)->Name("BM_NightRefresh")->ArgName("gamma_switch")->Arg(0)->Arg(1);

// One unchanged pass, handed over to the tuning thread and back (the
// hand-over dominates the wall time).
void BM_UnchangedPass(benchmark::State &state)
{
    ISP_SetParamDay();
    bench::start_settled_thread();
    for (auto _ : state)
        bench::unchanged_passes(1);
    bench::stop_thread();
}
BENCHMARK(BM_UnchangedPass);

}  // namespace

int main(int argc, char **argv)
{
    bench::private_tmp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The report keeps standard output's terminal, pipe or file; the
    // library's own lines (on stdout) go to /dev/null.
    std::ofstream report("/dev/stdout", std::ios::app);
    bench::quiet_platform();
    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&report);
    console.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    return 0;
}
