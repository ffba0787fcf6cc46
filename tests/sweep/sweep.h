// Fault sweep: an operation's SDK calls are recorded once, then each call is
// made to fail in turn, whatever its kind and however often the operation
// made it before. Every failing run is compared, as one stream of calls and
// output, with what the operation's failure table says for that call: its
// line (on standard output, or in the system log as module 14), the result,
// the calls that follow (none: the first failure ends the operation, except
// where a step only reports and goes on), the records as the sets before the
// failure left them, and what the next run of the operation does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "call_stream.h"
#include "isp_world.h"

namespace sweep {

// What a failing call reports.
struct Report {
    enum Kind { kNothing, kOut, kLog } kind;
    std::string text;
};

inline Report prints(std::string text) { return {Report::kOut, std::move(text)}; }
// A QX_SYSERROR line of module 14.
inline Report logs(std::string text) { return {Report::kLog, std::move(text)}; }
inline Report nothing() { return {Report::kNothing, {}}; }

// The code every failing call returns, and its forms in the lines.
inline constexpr HI_S32 kCode = isptest::kWalkCode;
inline const std::string kHex = "0xa01c8003";
inline const std::string kDecimal = "-1608744957";

// One call of the operation's complete run, and what its failure does.
struct Step {
    std::string call;
    Report report;
    // The operation goes on after this failure (the result below) instead
    // of ending with the operation's failure result.
    bool goes_on = false;
    std::optional<int> result = std::nullopt;
    // Calls of the complete run that a going-on failure leaves out.
    std::vector<std::string> left_out = {};
};

inline Step step(std::string call, Report report) { return {std::move(call), std::move(report)}; }

struct Operation {
    std::string name;
    std::function<void()> arrange;  // after the substitutes' reset
    std::function<int()> run;
    std::vector<Step> steps;        // the complete run's calls, in order
    int result = 0;                 // of a complete run
    int failure_result = -1;        // of a run that a failure ends
    // The calls of the next run after step `failed` failed (default: the
    // complete run's again) ...
    std::function<std::vector<std::string>(std::size_t failed)> next_calls = nullptr;
    // ... and what else must hold after the failing run (memories, flags).
    std::function<void(std::size_t failed)> after_failure = nullptr;
    // Whether a going-on failure leaves the records that later sets write
    // as the complete run leaves them (false where a later set writes a
    // record the failed step would have changed too).
    bool later_sets_as_complete = true;
};

// Sweeps one operation; failures name the failing call and its place.
void sweep(const Operation &op);

// Calls of a list of steps, and of the steps without some calls.
std::vector<std::string> calls_of(const std::vector<Step> &steps);
std::vector<std::string> without(std::vector<std::string> calls, const std::vector<std::string> &left_out);

// Standard output the arrangement prints, swallowed.
void quietly(const std::function<void()> &f);

}  // namespace sweep
