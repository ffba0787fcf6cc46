/*
 * Runs an operation once without a failure to get its reference stream, records and sets, then
 * once per step with that step's call failing. The expected outcome of each failing run is built
 * from the reference run and the step table, not recorded separately. A failing run starts from
 * freshly reset and arranged substitutes, while the follow-up run after it deliberately starts
 * from whatever the failure left behind. The step table must therefore match the reference run
 * call for call, which is asserted before anything is failed.
 */
#include "sweep.h"

#include <algorithm>
#include <map>

namespace sweep {
namespace {

using Bytes = std::vector<unsigned char>;
using isptest::Stream;
using isptest::StreamEvent;

// A record's contents as they stood right after one set, so two sets of the same record in a run
// stay distinguishable.
struct SetRecord {
    SIM_SDK_RECORD_E id;
    Bytes bytes;
};

// Hook for the SDK substitute; user must point to a live vector of SetRecord, which receives the
// entries in the order the sets happen.
void note_set(SIM_SDK_RECORD_E id, void *user)
{
    Bytes bytes(sim_sdk_record_size(id));
    sim_sdk_peek(id, bytes.data(), bytes.size());
    static_cast<std::vector<SetRecord> *>(user)->push_back({id, bytes});
}

// The before snapshot is taken after the arrangement, so before and after differ only by what the
// operation itself did.
struct Run {
    int result;
    Stream stream;
    std::vector<isptest::LogLine> log;
    isptest::SdkRecords before;
    isptest::SdkRecords after;
    std::vector<SetRecord> sets;
};

// One run after the substitutes' reset and the arrangement, with the
// `occurrence`-th call of `failing` (if any) made to fail.
Run run_once(const Operation &op, const std::string *failing, int occurrence)
{
    sim_sdk_reset();
    sim_sys_reset();
    sim_sys_set_echo(0);
    op.arrange();
    // Armed only after the arrangement, which may make the same calls itself and would otherwise
    // use up the failure.
    if (failing)
        sim_sdk_fail(failing->c_str(), kCode, occurrence, 1);
    sim_sys_log_clear();
    Run run;
    run.before = isptest::sdk_snapshot();
    // The hook holds a pointer into this local Run, so it has to be removed before the function
    // returns.
    sim_sdk_set_hook(note_set, &run.sets);
    isptest::StreamRecorder recorder;
    recorder.start();
    run.result = op.run();
    run.stream = recorder.stop();
    sim_sdk_set_hook(nullptr, nullptr);
    // Disarmed here so that the follow-up run in sweep() meets no failure.
    sim_sdk_fail_clear();
    run.log = isptest::sys_log();
    run.after = isptest::sdk_snapshot();
    return run;
}

// Printed text between two calls is one event however it was printed.
Stream merged(const Stream &stream)
{
    // Only neighbouring output events are joined; a call or a log line between two texts keeps
    // them apart.
    Stream out;
    for (const StreamEvent &e : stream) {
        if (e.kind == StreamEvent::kOut && !out.empty() && out.back().kind == StreamEvent::kOut)
            out.back().text += e.text;
        else
            out.push_back(e);
    }
    return out;
}

std::vector<std::string> calls_in(const Stream &stream)
{
    std::vector<std::string> calls;
    for (const StreamEvent &e : stream)
        if (e.kind == StreamEvent::kCall)
            calls.push_back(e.text);
    return calls;
}

bool is_set(const std::string &call) { return call.find("_Set") != std::string::npos; }

// One call per line in a single string, so a mismatch shows as a readable line difference.
std::string listed(const std::vector<std::string> &calls)
{
    std::string text;
    for (const std::string &c : calls)
        text += "  " + c + "\n";
    return text;
}

}  // namespace

std::vector<std::string> calls_of(const std::vector<Step> &steps)
{
    std::vector<std::string> calls;
    for (const Step &s : steps)
        calls.push_back(s.call);
    return calls;
}

std::vector<std::string> without(std::vector<std::string> calls, const std::vector<std::string> &left_out)
{
    // Each entry removes one occurrence, the first, and an entry that isn't present is ignored;
    // list a call twice to drop it twice.
    for (const std::string &c : left_out) {
        const auto it = std::find(calls.begin(), calls.end(), c);
        if (it != calls.end())
            calls.erase(it);
    }
    return calls;
}

void quietly(const std::function<void()> &f)
{
    isptest::StdoutCapture quiet;
    quiet.start();
    f();
    quiet.stop();
}

void sweep(const Operation &op)
{
    SCOPED_TRACE(op.name);
    const std::vector<std::string> calls = calls_of(op.steps);
    const Run complete = run_once(op, nullptr, 0);
    ASSERT_EQ(listed(calls_in(complete.stream)), listed(calls)) << "the complete run makes the table's calls";
    ASSERT_EQ(complete.result, op.result);
    const Stream clean = merged(complete.stream);
    // Position of each call in the clean stream, and of each set among the
    // complete run's successful sets.
    std::vector<std::size_t> at;
    for (std::size_t e = 0; e < clean.size(); ++e)
        if (clean[e].kind == StreamEvent::kCall)
            at.push_back(e);
    // Maps a call to its entry in complete.sets, -1 for calls that aren't sets: Get, Set, Get, Set
    // gives -1, 0, -1, 1.
    std::vector<int> set_index(calls.size(), -1);
    int sets = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (is_set(calls[i]))
            set_index[i] = sets++;
    // Checks that picking sets by name agrees with what the hook saw, as the indices above rely on
    // it.
    ASSERT_EQ(static_cast<int>(complete.sets.size()), sets);

    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < op.steps.size(); ++i) {
        const Step &s = op.steps[i];
        // Counts from zero per call name: the colour refresh sets exposure twice, so its second
        // such step fails occurrence 1, shown as #2 in the trace.
        const int occurrence = seen[s.call]++;
        SCOPED_TRACE("call " + std::to_string(i) + " (" + s.call + " #" + std::to_string(occurrence + 1) +
                     ") fails");
        const Run failed = run_once(op, &s.call, occurrence);

        // The stream: everything up to the failing call as in the complete
        // run, then the failure's report, then (going on) the rest.
        Stream expected(clean.begin(), clean.begin() + static_cast<long>(at[i]) + 1);
        if (s.report.kind == Report::kOut)
            expected.push_back(isptest::out(s.report.text));
        else if (s.report.kind == Report::kLog)
            expected.push_back(isptest::log(s.report.text));
        std::vector<std::size_t> made;
        for (std::size_t j = 0; j <= i; ++j)
            made.push_back(j);
        if (s.goes_on) {
            // A copy that is used up as calls are skipped, so a call listed once is left out once
            // even if it comes again later.
            std::vector<std::string> left = s.left_out;
            for (std::size_t e = at[i] + 1; e < clean.size(); ++e) {
                if (clean[e].kind == StreamEvent::kCall) {
                    const std::size_t j = static_cast<std::size_t>(
                        std::find(at.begin(), at.end(), e) - at.begin());
                    const auto it = std::find(left.begin(), left.end(), clean[e].text);
                    if (it != left.end()) {
                        left.erase(it);
                        continue;
                    }
                    made.push_back(j);
                }
                expected.push_back(clean[e]);
            }
        }
        // Merged again because, when the operation goes on, the report may sit directly before
        // output of the following steps.
        EXPECT_EQ(isptest::describe(merged(failed.stream)), isptest::describe(merged(expected)));
        EXPECT_EQ(failed.result, s.goes_on ? s.result.value_or(op.result) : s.result.value_or(op.failure_result));
        // The expected stream event is built from the text alone, so the line's kind and module
        // are checked in the log itself.
        if (s.report.kind == Report::kLog) {
            const auto line = std::find_if(failed.log.begin(), failed.log.end(),
                                           [&](const isptest::LogLine &l) { return l.text == s.report.text; });
            ASSERT_NE(line, failed.log.end()) << s.report.text;
            EXPECT_EQ(line->kind, SIM_LOG_SYSERROR) << line->text;
            EXPECT_EQ(line->module, 14) << line->text;
        }

        // Records: as arranged, and as each set made before the failure
        // (and, going on, after it) left them.
        EXPECT_EQ(failed.before, complete.before);
        isptest::SdkRecords expected_records = complete.before;
        std::vector<bool> unchecked(SIM_REC_COUNT, false);
        for (std::size_t j : made) {
            if (j == i || set_index[j] < 0)
                continue;
            const SetRecord &r = complete.sets[static_cast<std::size_t>(set_index[j])];
            if (j > i && !op.later_sets_as_complete)
                unchecked[r.id] = true;
            // Calls are visited in order, so when a record is set more than once the last set made
            // decides its expected bytes.
            expected_records[r.id] = r.bytes;
        }
        for (int id = 0; id < SIM_REC_COUNT; ++id) {
            if (unchecked[id])
                continue;
            EXPECT_TRUE(failed.after[id] == expected_records[id])
                << sim_sdk_record_name(static_cast<SIM_SDK_RECORD_E>(id)) << " is not as the sets before the failure left it";
        }

        // Has to come before the follow-up run, which may change the state this looks at.
        if (op.after_failure)
            op.after_failure(i);
        // The next run, nothing failing, on what the failing one left.
        isptest::StreamRecorder recorder;
        recorder.start();
        // No reset and no arrangement here: memories the failure left, such as which gamma curve
        // counts as applied, decide which calls this run makes.
        const int next_result = op.run();
        const std::vector<std::string> next = calls_in(recorder.stop());
        EXPECT_EQ(next_result, op.result) << "the next run";
        EXPECT_EQ(listed(next), listed(op.next_calls ? op.next_calls(i) : calls)) << "the next run's calls";
    }
}

}  // namespace sweep
