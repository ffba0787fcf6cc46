// `run SCENE`: plays a scene against the library with the real tuning thread
// in virtual time and prints what happened, pass by pass.
#include "run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>

#include <cstdarg>

#include "child_run.h"
#include "html.h"
#include "messages.h"
#include "picture/capture.h"
#include "records.h"
#include "svg.h"
#include "vclock.h"
#include "world.h"

namespace sim {
namespace {

// The values a refresh line shows, each only when its record was set.
struct Column {
    // Also the key of the value in a refresh entry, and so in the state JSON.
    const char *title;
    const char *probe;
    // Decides between a value and "-" on the refresh line.
    SIM_SDK_RECORD_E rec;
    int width;
};

// columns_ is filled in this order and refresh_line pairs the two by index. Each probe name must
// be one that find_probe knows, since the constructor takes the result unchecked.
constexpr Column kColumns[] = {
    {"drc", "drc", SIM_REC_ISP_DRC_ATTR_S, 4},      {"defog", "defog", SIM_REC_ISP_DEFOG_ATTR_S, 6},
    {"mesh", "mesh", SIM_REC_ISP_SHADING_ATTR_S, 5}, {"black", "black", SIM_REC_ISP_BLACK_LEVEL_S, 6},
    {"nr2d", "nr2d", SIM_REC_VPSS_GRP_NRX_PARAM_S, 5}, {"t1", "t1", SIM_REC_VPSS_GRP_NRX_PARAM_S, 5},
    {"t2", "t2", SIM_REC_VPSS_GRP_NRX_PARAM_S, 5},
};

// Resumes one character after a hit, so matches that share a character both count:
// "-refresh-done-refresh-done-" gives 2.
int count_of(const std::string &text, const char *needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The thread's log line when its refresh call failed.
constexpr const char *kFailedRefreshCall = "QX_ISP_SetVarParam Failure";

// An interrupted run still stops the thread and puts the marker back.
volatile std::sig_atomic_t g_interrupted = 0;

// Sets a flag and nothing else, because little more is allowed in a signal handler. The loop looks
// at it after each pass.
void on_interrupt(int) { g_interrupted = 1; }

class Progress {
public:
    // The bar needs a terminal and more than 60 s of virtual time. That condition also keeps
    // end_us_ above zero for the division in show.
    Progress(long long end_us) : end_us_(end_us), on_(isatty(STDERR_FILENO) && end_us > 60'000'000LL) {}
    void show(long long now_us)
    {
        if (!on_)
            return;
        const int percent = static_cast<int>(std::min(100LL, now_us * 100 / end_us_));
        // Redraws when the whole percentage changes, not at each pass.
        if (percent == shown_)
            return;
        shown_ = percent;
        char bar[41];
        std::memset(bar, '-', 40);
        // At 50 percent, 20 of the 40 marks are filled.
        std::memset(bar, '#', static_cast<size_t>(percent * 40 / 100));
        bar[40] = '\0';
        std::fprintf(stderr, "\r[%s] %3d%% %s / %s", bar, percent, format_time(now_us).c_str(),
                     format_time(end_us_).c_str());
    }
    ~Progress()
    {
        // Wipes the bar, so that the next message starts on an empty line.
        if (on_)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    long long end_us_;
    bool on_;
    int shown_ = -1;
};

std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[512];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    // vsnprintf returns the full length without the terminator: 511 characters still fit the
    // buffer, 512 do not.
    if (static_cast<size_t>(n) < sizeof buffer)
        return buffer;
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used the argument list up, so it has to be started anew.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    // Cuts off the terminator that vsnprintf needed room for.
    big.resize(static_cast<size_t>(n));
    return big;
}

// Plays one scene once. play sets up and closes the run, and loop alternates between pass, which
// lets the tuning thread run to its next pause, and host_event, which acts while the thread is
// paused. Both gather what happened through platform_.take, so whatever is taken in one place is
// not reported in another. Output lines, marks, series and counts collect in result_.
class SceneRun {
public:
    SceneRun(Library &lib, const Scene &scene, const RunOptions &options)
        : lib_(lib), scene_(scene), options_(options), driver_(lib)
    {
        for (const Column &c : kColumns)
            columns_.push_back(*find_probe(c.probe));
    }

    // Plays the scene; false with a reason when the run cannot begin.
    bool play(std::string &error);
    RunResult &result() { return result_; }
    std::string library_output() const { return split_.everything(); }

private:
    void header();
    void host_event(const Event &ev);
    bool pass();
    void report_lines(const Observed &o);
    void refresh_line(const Observed &o, int refreshes);
    void framerate_line(const Observed &o);
    void sample();
    void summary();
    std::string record_names(std::uint32_t mask) const;
    // `refresh` is the index of the line's entry in refresh_log, or -1 for a line that has none.
    void line(const std::string &text, bool trouble = false, int refresh = -1);
    void mark(int kind, const std::string &text, int count = 1, const std::string &what = "")
    {
        result_.marks.push_back({driver_.now_us(), kind, text, count, what});
    }
    void loop();
    void keep_writes(const Observed &o);
    bool plotting() const { return !options_.fields.empty(); }
    void note_picture(bool refresh)
    {
        if (!options_.pictures.dir.empty())
            picture::note_moment(result_.pictures, driver_.now_us(), mode_ == 1, refresh);
    }

    FILE *out() const { return split_.out(); }
    std::string stamp() const { return format_time(driver_.now_us()); }

    // The library, scene and options are held by reference and must outlive this object.
    Library &lib_;
    const Scene &scene_;
    const RunOptions &options_;
    OutputSplit split_;
    Platform platform_;
    ThreadDriver driver_;
    MarkerGuard marker_;
    CurveBook curves_;
    std::vector<Probe> columns_;
    RunResult result_;

    // 1 is night, anything else counts as colour.
    int mode_ = 0;
    // Set by a start and cleared by the pass after it, the one whose calls include the baseline.
    bool first_pass_ = false;
    bool requested_ = false;  // the scene asked for a refresh that has not run yet
    long long started_us_ = 0;  // when the thread was last started
    // The rate at the last look, against which framerate_line tells a change.
    float fps_ = 30.0f;
};

void SceneRun::line(const std::string &text, bool trouble, int refresh)
{
    std::fprintf(out(), "%s\n", text.c_str());
    if (options_.keep_log)
        result_.timeline.push_back({text, trouble, refresh});
}

void SceneRun::header()
{
    // File names, not the paths given: the timeline goes into pages that
    // are read elsewhere.
    line(formatted("# scene %s, %zu events, ends at %s", printable(result_.scene).c_str(), scene_.events.size(),
                   format_time(scene_.end_us).c_str()));
    std::string known;
    for (const auto &c : curves_.curves())
        known += (known.empty() ? "" : ", ") + c.label();
    line(formatted("# library %s; gamma curves known: %s", printable(result_.library).c_str(),
                   known.empty() ? "none" : known.c_str()));
    if (options_.machine_tmp)
        line(formatted("# /tmp: the machine's (%s): its marker moved aside for the run, one run at a time",
                       printable(options_.tmp_problem).c_str()));
    else
        line("# /tmp: the run's own (a mount namespace with a fresh tmpfs): the machine's marker is not touched");
    // These widths must agree with the format in refresh_line, or the headings no longer stand
    // over their values.
    std::string titles = formatted("%-10s %-10s %-7s %4s %2s", "time", "what", "mode", "G", "L");
    for (const Column &c : kColumns)
        titles += formatted(" %*s", c.width, c.title);
    line(titles + "  gamma");
}

// The substitute's failed calls come first, each marked on the timeline
// whether the library reported it or not; then the library's own failure
// lines and the system log, as trouble lines.
void SceneRun::report_lines(const Observed &o)
{
    for (const FailedCalls &failed : o.failed_calls()) {
        line(formatted("%-10s   ! sdk: %s", stamp().c_str(), printable(failed.text()).c_str()), true);
        mark(Mark::kFailedCall, failed.text(), failed.count, failed.op);
    }
    for (const std::string &text : o.output_lines()) {
        if (mentions_failure(text))
            line(formatted("%-10s   ! %s", stamp().c_str(), printable(text).c_str()), true);
        else if (options_.verbose)
            line(formatted("%-10s   out: %s", stamp().c_str(), printable(text).c_str()));
    }
    for (const std::string &text : o.log) {
        // System log lines appear with or without the verbose option; failure just changes their
        // prefix and marks them as trouble.
        const bool failure = mentions_failure(text);
        line(formatted("%-10s   %s %s", stamp().c_str(), failure ? "!" : "log:", printable(text).c_str()), failure);
    }
}

// What the host's calls of an event are called in the write log.
std::string cause_of(const Event &ev)
{
    switch (ev.action) {
    case Action::kStart:
        return "start";
    case Action::kStop:
    case Action::kEnd:
        return "stop";
    case Action::kMode:
        return ev.value == 1 ? "night-entry" : "colour-entry";
    // Covers the configuration read alone: host_event renames the cause before each apply
    // operation.
    case Action::kApply:
        return "get_config";
    default:
        return "host";
    }
}

void SceneRun::keep_writes(const Observed &o)
{
    if (!options_.keep_writes)
        return;
    const Gains g = current_gains();
    // The sets of one take share the mode and gains read now, after the calls, not those in force
    // at each call.
    for (const SetCall &set : o.sets)
        result_.writes.push_back({driver_.now_us(), set.cause, sim_sdk_record_name(set.rec), to_hex(set.contents),
                                  mode_ == 1 ? "night" : "colour", g.gain, g.level});
}

// Performs one scene event and reports what it caused. The cause is named before the action,
// because the writes made inside it are recorded under that name.
void SceneRun::host_event(const Event &ev)
{
    const std::string at = stamp();  // a stop lets the thread finish its pause
    const long long at_us = driver_.now_us();
    Platform::set_cause(cause_of(ev));
    switch (ev.action) {
    case Action::kStart:
        // A start of a running thread is ignored by the library: the
        // baseline still to come is the first start's.
        if (!driver_.running())
            started_us_ = driver_.now_us();
        // Evaluated before the start, which changes running(). The first operand keeps a baseline
        // still to come when a second start arrives ahead of the next pass.
        first_pass_ = first_pass_ || !driver_.running();
        driver_.start();
        break;
    case Action::kStop:
    case Action::kEnd:
        driver_.stop();
        break;
    case Action::kGain:
        platform_.set_gains(ev.again, ev.dgain, ev.ispdgain);
        break;
    case Action::kIrcut:
        sim_sys_set_ircut(ev.value);
        break;
    case Action::kByte:
        for (const auto &[offset, value] : ev.bytes)
            sim_sys_set_byte(offset, static_cast<unsigned char>(value));
        break;
    case Action::kMode:
        // Set before the library call, so that the records written below are named for the new
        // mode.
        mode_ = ev.value;
        (ev.value == 1 ? lib_.set_param_night : lib_.set_param_day)();
        result_.modes.push_back({driver_.now_us(), ev.value});
        // Lists each mode once, in the order of first entry; modes keeps every switch with its
        // time.
        if (std::find(result_.entered.begin(), result_.entered.end(), ev.value) == result_.entered.end())
            result_.entered.push_back(ev.value);
        break;
    case Action::kApply:
        lib_.dev.get_config();
        for (const ApplyOp *op : ev.apply) {
            // Gives the writes of each operation their own cause, such as "set_" followed by its
            // name.
            Platform::set_cause(std::string("set_") + op->name);
            (lib_.dev.*(op->slot))();
        }
        break;
    case Action::kFault:
        sim_sdk_fail(ev.op.c_str(), ev.code, ev.skip, ev.times);
        mark(Mark::kFaultPlan, ev.text);
        break;
    case Action::kFaultClear:
        sim_sdk_fail_clear();
        mark(Mark::kFaultPlan, ev.text);
        break;
    case Action::kRequest:
        // An atomic store, since the tuning thread is a separate thread. The refresh itself comes
        // in a later pass, and requested_ lets that pass name its cause.
        __atomic_store_n(lib_.refresh_request, 1, __ATOMIC_SEQ_CST);
        requested_ = true;
        break;
    case Action::kNote:
        break;
    }
    // Back to the default before the thread runs again, or its writes would be recorded under this
    // event.
    Platform::set_cause("thread");
    const Observed o = platform_.take(split_);
    keep_writes(o);
    // The gains are plotted, and fault plans marked on the strip.
    const bool drawn_elsewhere = ev.action == Action::kGain || ev.action == Action::kFault ||
                                 ev.action == Action::kFaultClear || ev.action == Action::kEnd;
    if (plotting() && !drawn_elsewhere)
        result_.actions.push_back({at_us, ev.text});
    line(formatted("%-10s > %s", at.c_str(), printable(ev.text).c_str()));
    if (o.set_mask) {
        line(formatted("%-10s   wrote %s", "", record_names(o.set_mask).c_str()));
        note_picture(false);
    }
    report_lines(o);
}

// Bit n of the mask stands for record id n: a mask of 5 names records 0 and 2. The ids must
// therefore stay below 32.
std::string SceneRun::record_names(std::uint32_t mask) const
{
    std::string names;
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(rec);
        if (!(mask & (1u << rec)))
            continue;
        names += (names.empty() ? "" : ", ") + std::string(sim_sdk_record_name(id));
        if (id == SIM_REC_ISP_GAMMA_ATTR_S)
            names += " (" + curves_.name_of(read_gamma(), mode_ == 1) + ")";
    }
    return names.empty() ? "nothing" : names;
}

// Writes one line and counts one refresh for the pass, even when several ran in it; the values are
// those left by the last.
void SceneRun::refresh_line(const Observed &o, int refreshes)
{
    const Gains g = current_gains();
    ++result_.refreshes;
    RefreshEntry entry;
    entry.time_us = driver_.now_us();
    entry.mode = mode_ == 1 ? "night" : "colour";
    entry.gain = g.gain;
    entry.level = g.level;
    if (plotting())
        result_.refresh_times.push_back(entry.time_us);
    // Index 0 is colour and 1 is night. The list stays sorted without duplicates: adding 12 to {1,
    // 18} gives {1, 12, 18}, and adding 18 again changes nothing.
    std::vector<int> &gains = result_.refresh_gains[static_cast<size_t>(mode_ == 1)];
    if (const auto at = std::lower_bound(gains.begin(), gains.end(), g.gain); at == gains.end() || *at != g.gain)
        gains.insert(at, g.gain);
    std::string text = formatted("%-10s %-10s %-7s %4d %2d", stamp().c_str(), refreshes > 1 ? "refresh x" : "refresh",
                                 entry.mode.c_str(), g.gain, g.level);
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column &c = kColumns[i];
        // A record this pass did not set gets a dash and no value in the entry, so that an old
        // value does not pass for a written one.
        if (!o.was_set(c.rec)) {
            text += formatted(" %*s", c.width, "-");
            continue;
        }
        const double v = read_probe(columns_[i]);
        text += formatted(" %*g", c.width, v);
        entry.values[c.title] = v;
    }
    // The curve in force, named by its points whoever put it there: one the
    // refresh left in place is shown in parentheses, so that a curve of the
    // other gain or mode shows where it stays.
    const std::string gamma = curves_.name_of(read_gamma(), mode_ == 1);
    if (o.was_set(SIM_REC_ISP_GAMMA_ATTR_S)) {
        text += "  " + gamma;
        entry.values["gamma"] = gamma;
    } else {
        text += "  (" + gamma + ")";
    }
    for (const FailedCalls &failed : o.failed_calls())
        entry.failures.push_back(failed.text());
    for (const std::string &failure : o.output_lines())
        if (mentions_failure(failure))
            entry.failures.push_back(failure);
    for (const std::string &failure : o.log)
        if (mentions_failure(failure))
            entry.failures.push_back(failure);
    // Without a log the entry is dropped here, after the counters and gain lists above have been
    // brought up to date.
    if (!options_.keep_log) {
        line(text);
        return;
    }
    for (int rec = 0; rec < SIM_REC_COUNT && options_.keep_records; ++rec) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(rec);
        if (o.was_set(id))
            entry.written[sim_sdk_record_name(id)] = record_json(id);
    }
    if (options_.keep_records && o.was_set(SIM_REC_VPSS_GRP_NRX_PARAM_S))
        for (int i = 0; i < nrx_field_count(); ++i)
            entry.decoded[nrx_record_path(i) + ": " + nrx_field_name(i) + " (" + nrx_probe_name(i) + ")"] = read_nrx(i);
    result_.refresh_log.push_back(std::move(entry));
    // The entry was just appended, so the last index is its own.
    line(text, false, static_cast<int>(result_.refresh_log.size() - 1));
}

// Whether a call of op was made and failed.
bool call_failed(const Observed &o, const char *op)
{
    // Calls and results run in parallel; the shorter of the two bounds the search.
    for (size_t i = 0; i < o.calls.size() && i < o.results.size(); ++i)
        if (o.calls[i] == op && o.results[i] != 0)
            return true;
    return false;
}

// What one adjustment did with a rate that came out unchanged.
const char *unchanged_rate(const Observed &o)
{
    // The failed read is tested first because it explains why nothing was written. After it, a set
    // that took effect is told from one that was tried and failed, and last comes the case with no
    // set call.
    if (call_failed(o, "HI_MPI_ISP_GetPubAttr"))
        return "stays: not read (HI_MPI_ISP_GetPubAttr failed), nothing written";
    if (o.was_set(SIM_REC_ISP_PUB_ATTR_S))
        return "written again, no change";
    if (o.count("HI_MPI_ISP_SetPubAttr") > 0)
        return "stays: HI_MPI_ISP_SetPubAttr failed";
    return "kept, not written (the gain holds it)";
}

// Prints when the pass read the rate record, which is how an adjustment is recognised, or when the
// marker appeared or vanished.
void SceneRun::framerate_line(const Observed &o)
{
    ISP_PUB_ATTR_S pub;
    sim_sdk_peek(SIM_REC_ISP_PUB_ATTR_S, &pub, sizeof pub);
    const bool present = MarkerGuard::present();
    const bool adjusted = o.count("HI_MPI_ISP_GetPubAttr") > 0;
    if (adjusted) {
        // An exact comparison of floats is right here: both sides are copies of the stored value,
        // and an untouched rate comes back identical.
        if (pub.f32FrameRate != fps_) {
            ++result_.rate_changes;
            line(formatted("%-10s %-10s %g -> %g fps, marker %s", stamp().c_str(), "framerate", fps_,
                           pub.f32FrameRate, present ? "present" : "absent"));
        } else {
            line(formatted("%-10s %-10s %g fps %s, marker %s", stamp().c_str(), "framerate", pub.f32FrameRate,
                           unchanged_rate(o), present ? "present" : "absent"));
        }
    } else if (present != result_.marker_present) {
        line(formatted("%-10s %-10s %s", stamp().c_str(), "marker", present ? "present" : "absent"));
    }
    // Taken over without an adjustment too, so that a rate written by other means is not counted
    // as a change once such a pass has gone by.
    fps_ = pub.f32FrameRate;
    result_.marker_present = present;
}

// Lets the thread run to its next pause, then sorts the calls it made into baseline, refresh and
// frame rate before printing them. Returns false when the thread never paused, and then nothing of
// the pass is gathered.
bool SceneRun::pass()
{
    if (!driver_.step()) {
        std::fprintf(stderr,
                     "isptune-sim: %s: the tuning thread did not pause within 5 s (a fault that never clears?)\n",
                     stamp().c_str());
        return false;
    }
    ++result_.passes;
    Observed o = platform_.take(split_);
    // Refreshes are counted by the text the library prints for each, so the count depends on its
    // captured output.
    const int refreshes = count_of(o.output, "-refresh-done-");
    // The first step after a start also ran the start-up: the baseline
    // comes before the loop's first exposure query.
    const int loop = first_pass_ ? o.first("HI_MPI_ISP_QueryExposureInfo") : 0;
    // The order of the tests matters. With the first exposure query at call 9, sets at 0 to 8 are
    // baseline; in later passes loop is 0 and none qualify. A frame-rate write is recognised
    // before the refresh tests, so it keeps its name in a pass that also refreshed.
    for (SetCall &set : o.sets)
        set.cause = set.index < loop                  ? "baseline"
                  : set.rec == SIM_REC_ISP_PUB_ATTR_S      ? "frame-rate"
                  : refreshes == 0                   ? "thread"
                  : requested_                       ? "requested-refresh"
                                                     : "refresh";
    // Cleared after the causes are given, since they depend on it. A pass without a refresh leaves
    // the request pending.
    if (refreshes > 0)
        requested_ = false;
    // Must follow the loop above, as it copies the causes.
    keep_writes(o);
    if (first_pass_) {
        first_pass_ = false;
        if (plotting())
            result_.pauses.push_back({started_us_, driver_.now_us()});
        const std::uint32_t baseline = o.sets_between(0, loop);
        // Narrows the mask to the loop's own writes. Otherwise the refresh line would show
        // baseline values as written by the refresh.
        o.set_mask = o.sets_between(loop, static_cast<int>(o.calls.size()));
        line(formatted("%-10s %-10s wrote %s", stamp().c_str(), "baseline", record_names(baseline).c_str()));
    }
    if (refreshes > 0)
        refresh_line(o, refreshes);
    report_lines(o);
    if (const int retries = count_of(o.log_text(), kFailedRefreshCall)) {
        line(formatted("%-10s   thread: %d failed refresh call%s retried at once, without the pause", stamp().c_str(),
                       retries, retries > 1 ? "s" : ""),
             true);
        mark(Mark::kFailedRefresh, formatted("%d failed refresh call%s", retries, retries > 1 ? "s" : ""), retries);
    }
    framerate_line(o);
    // A refresh that set nothing still counts as a moment for the pictures.
    if (o.set_mask || refreshes > 0)
        note_picture(refreshes > 0);
    if (o.set_mask)
        sample();
    return true;
}

void SceneRun::sample()
{
    // Nothing is drawn before the first refresh: until then the records
    // hold the substitute's power-on zeros, not tuning.
    if (result_.refreshes == 0)
        return;
    const double t = static_cast<double>(driver_.now_us()) / 1e6;
    for (size_t i = 0; i < options_.fields.size(); ++i) {
        const double v = read_probe(options_.fields[i]);
        auto &points = result_.series[i].points;
        // Drops a point when both time and value repeat the last one. A value that changes twice
        // at one moment gives two points at the same time, a vertical step in the plot.
        if (points.empty() || points.back().second != v || points.back().first != t)
            points.emplace_back(t, v);
    }
}

void SceneRun::summary()
{
    line(formatted("# end %s: %lld passes, %d refreshes, %d frame-rate changes, marker %s", stamp().c_str(),
                   result_.passes, result_.refreshes, result_.rate_changes,
                   result_.marker_present ? "present" : "absent"));
    char osd[ISPTUNE_OSD_SLOT_SIZE] = {};
    if (lib_.get_debug_info(osd, 0) == 0 && osd[0] != '\0') {
        // The length is bounded by the slot, so a text that fills it without a terminator is still
        // read within the buffer.
        std::string text(osd, strnlen(osd, sizeof osd));
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        line("# osd: " + printable(text));
    }
    // Discards what the debug query printed or called, which is no part of the scene.
    platform_.take(split_);
}

// Interleaves passes and events by virtual time. A pass due at 10 s runs before an event at 10 s,
// while one due at 10.5 s waits until that event is done.
void SceneRun::loop()
{
    int &status = result_.status;
    Progress progress(scene_.end_us);
    for (const Event &ev : scene_.events) {
        // Each pass that ends by the event's time runs first; the event then
        // runs at its own time, inside the pause the thread sits in.
        while (driver_.running() && driver_.next_pass_us() <= ev.time_us && status == 0) {
            if (!pass())
                status = kInternalFault;
            else if (g_interrupted)
                status = 130;
            progress.show(driver_.now_us());
        }
        if (status != 0)
            break;
        // Moves the clock to the event's own time, so the stamps and marks made in host_event
        // carry it.
        driver_.advance_to(ev.time_us);
        host_event(ev);
        // A start returns with the thread paused in its start-up; if it is not running now, no
        // later event could be played.
        if (ev.action == Action::kStart && !driver_.running()) {
            std::fprintf(stderr, "isptune-sim: the tuning thread did not reach its start-up pause\n");
            status = kInternalFault;
            break;
        }
        sample();
    }
    if (status == kInternalFault) {
        // Gives a stuck thread a way to its end before it is stopped: planned failures are lifted
        // and the clock no longer holds it step by step.
        sim_sdk_fail_clear();
        vclock_set_stepping(0);
    }
    // Serves runs that left the loop with the thread still up, such as an interrupted one.
    if (driver_.running())
        driver_.stop();
}

// False means that nothing was played. Trouble after that point is kept in result_.status, and the
// caller still gets the timeline so far.
bool SceneRun::play(std::string &error)
{
    // Installed before the set-up, so that an interrupt during it is remembered and noticed after
    // the first pass.
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    // The marker is touched just when the run has to use the machine's /tmp; otherwise acquire is
    // not called.
    if (!split_.begin(error) || (options_.machine_tmp && !marker_.acquire(stderr, error)))
        return false;
    if (options_.quiet)
        split_.quiet();
    result_.scene = file_name(scene_.path);
    result_.library = short_path(lib_.path);
    platform_.reset();
    Platform::keep_contents(options_.keep_writes);
    Platform::set_cause("thread");
    vclock_reset();
    vclock_set_virtual(1);
    curves_.learn(lib_);
    result_.marker_present = MarkerGuard::present();
    // One series per field, in the same order: sample finds them by index.
    for (const Probe &p : options_.fields)
        result_.series.push_back({p.label, p.title, {}});
    // Gives the mode record a beginning in colour at time 0. The entered list is left alone, as it
    // holds the modes the scene itself switched to.
    result_.modes.push_back({0, 0});
    header();

    const auto wall_start = std::chrono::steady_clock::now();
    loop();
    if (result_.status == 130)
        std::fprintf(stderr, "isptune-sim: interrupted at %s\n", stamp().c_str());
    report_lines(platform_.take(split_));  // what stopping a run cut short did
    // Looked up again because stopping the thread may have changed it, and before the marker guard
    // is released below.
    result_.marker_present = MarkerGuard::present();
    summary();
    result_.end_us = driver_.now_us();
    result_.final_records = all_records_json();
    // Adds a point at the end time, so that the curves run to the end of the plot.
    sample();
    // On a terminal only: elsewhere, standard error holds trouble alone.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    if (isatty(STDERR_FILENO))
        std::fprintf(stderr, "isptune-sim: %s of virtual time in %.2f s\n", format_time(driver_.now_us()).c_str(),
                     wall);
    marker_.release();
    std::string write_error;
    // An earlier fault or interrupt keeps its status; a failed flush is reported just for a run
    // that went well.
    if (result_.status == 0 && !flush_checked(out(), "standard output", write_error))
        result_.status = complain(write_error);
    return true;
}

std::string state_json(const RunResult &r)
{
    Json doc = Json::object();
    doc["scene"] = r.scene;
    doc["end_us"] = r.end_us;
    doc["passes"] = r.passes;
    doc["refreshes"] = r.refreshes;
    doc["frame_rate_changes"] = r.rate_changes;
    doc["marker_present"] = r.marker_present;
    Json log = Json::array();
    for (const RefreshEntry &e : r.refresh_log) {
        Json entry = {{"time_us", e.time_us}, {"mode", e.mode}, {"gain", e.gain}, {"level", e.level}};
        // The column values and the gamma name land beside time_us and mode, not in an object of
        // their own. A column whose record was not set has no key.
        entry.update(e.values);
        if (!e.failures.empty())
            entry["failures"] = e.failures;
        log.push_back(entry);
    }
    doc["refresh_log"] = log;
    doc["records"] = r.final_records;
    return doc.dump(2) + "\n";
}

}  // namespace

RunResult play_scene(Library &lib, const Scene &scene, const RunOptions &options, std::string &library_output)
{
    SceneRun run(lib, scene, options);
    std::string error;
    // A run that could not begin still returns a result, empty but for its status, so callers have
    // one value to test.
    if (!run.play(error)) {
        complain(error);
        run.result().status = kTrouble;
        return run.result();
    }
    if (options.keep_library_output)
        library_output = run.library_output();
    return run.result();
}

int run_scene(const std::string &library_path, const Scene &scene, const RunOptions &options, Outputs &outputs,
              const RunFiles &files)
{
    std::string library_output;
    int status = 0;
    // Without a result, `status` already holds the exit status to pass on.
    const std::optional<RunResult> played = play_in_child(library_path, scene, options, status, &library_output);
    if (!played)
        return status;
    const RunResult &r = *played;
    outputs.put(files.library_log, library_output);
    // The document is built just when its file was asked for; the SVG and the page below follow
    // the same rule.
    if (outputs.wanted(files.json))
        outputs.put(files.json, state_json(r));
    if (outputs.wanted(files.svg))
        outputs.put(files.svg, timeline_svg({&r}, r.scene));
    picture::PictureOutput pictures;
    std::string error;
    // The pictures are made before the page, which embeds their markup, and written to their
    // directory after it. A failure here returns before any output file is committed.
    if (!options.pictures.dir.empty() && !picture::run_pictures(r.scene, r.pictures, options.pictures, pictures, error))
        return complain(error);
    if (outputs.wanted(files.html))
        outputs.put(files.html, run_page(r, options.index_link, pictures.html));
    if (!options.pictures.dir.empty() && !picture::write_pictures(options.pictures.dir, pictures, error))
        return complain(error);
    return finish_outputs(outputs, 0);
}

// The one place where outputs are committed. A nonzero status is handed back unchanged and leaves
// the files uncommitted; a failed commit turns 0 into the status from complain.
int finish_outputs(Outputs &outputs, int status)
{
    if (status != 0)
        return status;
    std::string error;
    if (!outputs.commit(error))
        return complain(error);
    return 0;
}

}  // namespace sim
