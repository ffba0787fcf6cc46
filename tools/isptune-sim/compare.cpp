// `compare SCENE --baseline LIB --candidate LIB`: plays one scene against two
// builds of the library. Each build runs in a process of its own, forked
// before anything is loaded: the two libraries share a soname and would
// share the substitutes' state in one process, and a child gives each the
// load state and virtual clock of a plain run. The child hands its result
// back as JSON through a pipe; the scene's virtual time is the same in both.
#include "compare.h"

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

[[noreturn]] void play_child(const std::string &path, const Scene &scene, const RunOptions &options, int fd)
{
    Library lib;
    std::string error;
    if (!load_library(path, lib, error))
        _exit(complain(error));
    std::string library_output;
    const RunResult r = play_scene(lib, scene, options, library_output);
    if (r.status != 0)
        _exit(r.status);
    _exit(write_all(fd, Json(r).dump()) ? 0 : kInternalFault);
}

// The build's result, or nullopt with the exit status the run should end with.
std::optional<RunResult> play_build(const std::string &path, const Scene &scene, const RunOptions &options,
                                    int &status)
{
    int fds[2];
    if (pipe(fds) != 0) {
        status = complain(std::string("cannot make a pipe: ") + std::strerror(errno));
        return std::nullopt;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        status = complain(std::string("cannot start a process: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        play_child(path, scene, options, fds[1]);
    }
    close(fds[1]);
    std::string text;
    read_to_end(fds[0], text);  // a short result fails to parse below
    close(fds[0]);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
        status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kTrouble;
        if (!WIFEXITED(wait_status))
            complain("the run of " + path + " ended by signal " + std::to_string(WTERMSIG(wait_status)));
        return std::nullopt;
    }
    try {
        return Json::parse(text).get<RunResult>();
    } catch (const std::exception &e) {
        status = kInternalFault;
        complain("the run of " + path + " handed back no result: " + e.what());
        return std::nullopt;
    }
}

// Numeric arrays element by element (a few shown, the rest counted);
// anything else whole.
void add_field(std::vector<Difference> &out, const Difference &at, const FieldChange &c)
{
    if (!c.before.is_array() || !c.after.is_array() || c.before.size() != c.after.size()) {
        out.push_back({at.time_us, at.refresh, at.record, c.path, shown(c.before), shown(c.after)});
        return;
    }
    size_t differing = 0;
    for (size_t i = 0; i < c.before.size(); ++i) {
        if (c.before[i] == c.after[i])
            continue;
        if (++differing <= kElementsShown)
            out.push_back({at.time_us, at.refresh, at.record, c.path + "[" + std::to_string(i) + "]",
                           shown(c.before[i]), shown(c.after[i])});
    }
    if (differing > kElementsShown)
        out.push_back({at.time_us, at.refresh, at.record, c.path + "[...]",
                       std::to_string(differing - kElementsShown) + " more elements differ", ""});
}

void add_records(std::vector<Difference> &out, const Difference &at, const Json &a, const Json &b)
{
    for (auto it = a.begin(); it != a.end(); ++it) {
        Difference d = at;
        d.record = it.key();
        if (!b.contains(it.key())) {
            out.push_back({at.time_us, at.refresh, it.key(), "(written)", "yes", "no"});
            continue;
        }
        for (const FieldChange &c : changed_fields(it.value(), b.at(it.key())))
            add_field(out, d, c);
    }
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            out.push_back({at.time_us, at.refresh, it.key(), "(written)", "no", "yes"});
}

}  // namespace

std::vector<Difference> differences(const RunResult &baseline, const RunResult &candidate)
{
    std::vector<Difference> out;
    const auto &a = baseline.refresh_log, &b = candidate.refresh_log;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int number = static_cast<int>(i + 1);
        if (i >= a.size() || i >= b.size()) {
            const RefreshEntry &only = i < a.size() ? a[i] : b[i];
            out.push_back({only.time_us, number, "(refresh)", "G=" + std::to_string(only.gain),
                           i < a.size() ? "happened" : "none", i < b.size() ? "happened" : "none"});
            continue;
        }
        const Difference at{a[i].time_us, number, "", "", "", ""};
        if (a[i].time_us != b[i].time_us || a[i].gain != b[i].gain || a[i].mode != b[i].mode)
            out.push_back({a[i].time_us, number, "(refresh)", "time, mode, G",
                           format_time(a[i].time_us) + " " + a[i].mode + " " + std::to_string(a[i].gain),
                           format_time(b[i].time_us) + " " + b[i].mode + " " + std::to_string(b[i].gain)});
        add_records(out, at, a[i].written, b[i].written);
    }
    add_records(out, {baseline.end_us, 0, "", "", "", ""}, baseline.final_records, candidate.final_records);
    return out;
}

int run_compare(const Scene &scene, const CompareOptions &options, Outputs &outputs)
{
    RunOptions quiet = options.run;
    quiet.quiet = true;
    int status = 0;
    const auto baseline = play_build(options.baseline, scene, quiet, status);
    if (!baseline)
        return status;
    const auto candidate = play_build(options.candidate, scene, quiet, status);
    if (!candidate)
        return status;
    const std::vector<Difference> diffs = differences(*baseline, *candidate);

    std::printf("# compare %s: baseline %s, candidate %s\n", printable(file_name(scene.path)).c_str(),
                printable(baseline->library).c_str(), printable(candidate->library).c_str());
    std::printf("# %zu refreshes in the baseline, %zu in the candidate\n", baseline->refresh_log.size(),
                candidate->refresh_log.size());
    if (!diffs.empty())
        std::printf("%-10s %7s  %-26s %-28s %12s %12s\n", "time", "refresh", "record", "field", "baseline",
                    "candidate");
    int refreshes_differing = 0, last = -1;
    for (const Difference &d : diffs) {
        if (d.refresh > 0 && d.refresh != last)
            ++refreshes_differing;
        last = d.refresh;
        std::printf("%-10s %7s  %-26s %-28s %12s %12s\n", format_time(d.time_us).c_str(),
                    d.refresh > 0 ? std::to_string(d.refresh).c_str() : "end", d.record.c_str(), d.field.c_str(),
                    d.baseline.c_str(), d.candidate.c_str());
    }
    if (diffs.empty())
        std::printf("# the same: every refresh wrote the same records, and the final state is the same\n");
    else
        std::printf("# different: %d refresh%s differ, %zu field difference%s in all\n", refreshes_differing,
                    refreshes_differing == 1 ? "" : "es", diffs.size(), diffs.size() == 1 ? "" : "s");

    // The differing refreshes marked on the candidate's row of the plot.
    RunResult marked = *candidate;
    for (const Difference &d : diffs)
        if (marked.marks.empty() || marked.marks.back().kind != Mark::kDiffers ||
            marked.marks.back().time_us != d.time_us)
            marked.marks.push_back({d.time_us, Mark::kDiffers, d.record + " " + d.field, 1, ""});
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
