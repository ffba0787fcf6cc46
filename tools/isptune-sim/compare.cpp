// `compare SCENE --baseline LIB --candidate LIB`: plays one scene against two
// builds of the library, each in a process of its own (child_run.h); the
// scene's virtual time is the same in both.
#include "compare.h"

#include "child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "fd_io.h"
#include "html.h"
#include "messages.h"
#include "records.h"
#include "run.h"
#include "svg.h"

namespace sim {
namespace {

constexpr size_t kElementsShown = 6;  // per array field and refresh

std::string shown(const Json &v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Numeric arrays element by element (a few shown, the rest counted);
// anything else whole.
void add_field(std::vector<Difference> &out, const Difference &at, const FieldChange &c)
{
    const auto row = [&](const std::string &field, const std::string &a, const std::string &b) {
        out.push_back({at.time_us, at.cause, at.record, field, a, b});
    };
    if (!c.before.is_array() || !c.after.is_array() || c.before.size() != c.after.size()) {
        row(c.path, shown(c.before), shown(c.after));
        return;
    }
    size_t differing = 0;
    for (size_t i = 0; i < c.before.size(); ++i) {
        if (c.before[i] == c.after[i])
            continue;
        if (++differing <= kElementsShown)
            row(c.path + "[" + std::to_string(i) + "]", shown(c.before[i]), shown(c.after[i]));
    }
    if (differing > kElementsShown)
        row(c.path + "[...]", std::to_string(differing - kElementsShown) + " more elements differ", "");
}

void add_record(std::vector<Difference> &out, const Difference &at, const Json &a, const Json &b)
{
    for (const FieldChange &c : changed_fields(a, b))
        add_field(out, at, c);
}

// A write's record as JSON. The contents are the record's bytes; the
// substitute's own store turns them into fields (this process plays no
// scene, so its store is free).
Json decoded(const Write &w)
{
    const SIM_SDK_RECORD_E rec = record_by_name(w.record);
    if (rec == SIM_REC_COUNT)
        return Json();
    std::string bytes(w.contents.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(std::stoi(w.contents.substr(2 * i, 2), nullptr, 16));
    if (sim_sdk_poke(rec, bytes.data(), bytes.size()) != 0)
        return Json();
    return record_json(rec);
}

bool same_write(const Write &a, const Write &b)
{
    return a.time_us == b.time_us && a.cause == b.cause && a.record == b.record;
}

// Both builds' writes in order. Where the two agree on when, why and which
// record, the contents are compared; a write only one build made is a row
// of its own, and the walk goes on with the next, so that one extra write
// does not shift the rest.
void compare_writes(std::vector<Difference> &out, const std::vector<Write> &a, const std::vector<Write> &b)
{
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && same_write(a[i], b[j])) {
            if (a[i].contents != b[j].contents)
                add_record(out, {a[i].time_us, a[i].cause, a[i].record, "", "", ""}, decoded(a[i]), decoded(b[j]));
            ++i;
            ++j;
            continue;
        }
        const bool in_a = j >= b.size() || (i < a.size() && a[i].time_us <= b[j].time_us);
        const Write &w = in_a ? a[i++] : b[j++];
        out.push_back({w.time_us, w.cause, w.record, "(written)", in_a ? "yes" : "no", in_a ? "no" : "yes"});
    }
}

}  // namespace

std::vector<Difference> differences(const RunResult &baseline, const RunResult &candidate)
{
    std::vector<Difference> out;
    compare_writes(out, baseline.writes, candidate.writes);
    const Json &a = baseline.final_records, &b = candidate.final_records;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.contains(it.key()))
            add_record(out, {baseline.end_us, "end", it.key(), "", "", ""}, it.value(), b.at(it.key()));
    return out;
}

int run_compare(const Scene &scene, const CompareOptions &options, Outputs &outputs)
{
    RunOptions quiet = options.run;
    quiet.quiet = true;
    quiet.keep_writes = true;
    int status = 0;
    const auto baseline = play_in_child(options.baseline, scene, quiet, status, nullptr);
    if (!baseline)
        return status;
    const auto candidate = play_in_child(options.candidate, scene, quiet, status, nullptr);
    if (!candidate)
        return status;
    const std::vector<Difference> diffs = differences(*baseline, *candidate);

    std::printf("# compare %s: baseline %s, candidate %s\n", printable(file_name(scene.path)).c_str(),
                printable(baseline->library).c_str(), printable(candidate->library).c_str());
    std::printf("# %d refreshes in the baseline, %d in the candidate\n", baseline->refreshes,
                candidate->refreshes);
    if (!diffs.empty())
        std::printf("%-10s %-17s %-26s %-28s %12s %12s\n", "time", "cause", "record", "field", "baseline",
                    "candidate");
    int writes_differing = 0;
    const Difference *last = nullptr;
    for (const Difference &d : diffs) {
        if (!last || last->time_us != d.time_us || last->cause != d.cause || last->record != d.record)
            ++writes_differing;
        last = &d;
        std::printf("%-10s %-17s %-26s %-28s %12s %12s\n", format_time(d.time_us).c_str(), d.cause.c_str(),
                    d.record.c_str(), d.field.c_str(), d.baseline.c_str(), d.candidate.c_str());
    }
    if (diffs.empty())
        std::printf("# the same: every SDK write (%zu in each build: baseline, mode entries, refreshes, set_ "
                    "operations) and the final state are the same\n",
                    baseline->writes.size());
    else
        std::printf("# different: %d write%s differ, %zu field difference%s in all\n", writes_differing,
                    writes_differing == 1 ? "" : "s", diffs.size(), diffs.size() == 1 ? "" : "s");

    // The differing refreshes marked on the candidate's row of the plot.
    RunResult marked = *candidate;
    for (const Difference &d : diffs)
        if (marked.marks.empty() || marked.marks.back().kind != Mark::kDiffers ||
            marked.marks.back().time_us != d.time_us)
            marked.marks.push_back({d.time_us, Mark::kDiffers, d.cause + ": " + d.record + " " + d.field, 1, ""});
    const std::string title = "compare " + file_name(scene.path);
    outputs.put(options.svg, timeline_svg({&*baseline, &marked}, title));
    if (outputs.wanted(options.html))
        outputs.put(options.html, compare_page(*baseline, marked, diffs));
    std::string error;
    if (!flush_checked(stdout, "standard output", error))
        return complain(error);
    status = finish_outputs(outputs, 0);
    return status != 0 ? status : diffs.empty() ? 0 : 1;
}

}  // namespace sim
