// `run SCENE`: plays a scene against the library with the real tuning thread
// in virtual time and prints what happened, pass by pass.
#include "run.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>

#include "records.h"
#include "svg.h"
#include "vclock.h"
#include "world.h"

namespace sim {
namespace {

// The values a refresh line shows, each only when its record was set.
struct Column {
    const char *title;
    const char *probe;
    SIM_SDK_RECORD_E rec;
    int width;
};

constexpr Column kColumns[] = {
    {"drc", "drc", SIM_REC_DRC_ATTR, 4},      {"defog", "defog", SIM_REC_DEFOG_ATTR, 6},
    {"mesh", "mesh", SIM_REC_MESH_SHADING_ATTR, 5}, {"black", "black", SIM_REC_BLACK_LEVEL, 6},
    {"nr2d", "nr2d", SIM_REC_VPSS_NRX_PARAM, 5}, {"t1", "t1", SIM_REC_VPSS_NRX_PARAM, 5},
    {"t2", "t2", SIM_REC_VPSS_NRX_PARAM, 5},
};

int count_of(const std::string &text, const char *needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// An interrupted run still stops the thread and puts the marker back.
volatile std::sig_atomic_t g_interrupted = 0;

void on_interrupt(int) { g_interrupted = 1; }

class Progress {
public:
    Progress(long long end_us) : end_us_(end_us), on_(isatty(STDERR_FILENO) && end_us > 60'000'000LL) {}
    void show(long long now_us)
    {
        if (!on_)
            return;
        const int percent = static_cast<int>(std::min(100LL, now_us * 100 / end_us_));
        if (percent == shown_)
            return;
        shown_ = percent;
        char bar[41];
        std::memset(bar, '-', 40);
        std::memset(bar, '#', static_cast<size_t>(percent * 40 / 100));
        bar[40] = '\0';
        std::fprintf(stderr, "\r[%s] %3d%% %s / %s", bar, percent, format_time(now_us).c_str(),
                     format_time(end_us_).c_str());
    }
    ~Progress()
    {
        if (on_)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    long long end_us_;
    bool on_;
    int shown_ = -1;
};

class SceneRun {
public:
    SceneRun(Library &lib, const Scene &scene, const RunOptions &options)
        : lib_(lib), scene_(scene), options_(options), driver_(lib)
    {
        for (const Column &c : kColumns)
            columns_.push_back(*find_probe(c.probe));
    }

    int play();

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
    void write_json();

    FILE *out() const { return split_.out(); }
    std::string stamp() const { return format_time(driver_.now_us()); }

    Library &lib_;
    const Scene &scene_;
    const RunOptions &options_;
    OutputSplit split_;
    Platform platform_;
    ThreadDriver driver_;
    MarkerGuard marker_;
    CurveBook curves_;
    std::vector<Probe> columns_;

    int mode_ = 0;
    bool first_pass_ = false;
    long long passes_ = 0;
    int refreshes_ = 0;
    int rate_changes_ = 0;
    float fps_ = 30.0f;
    bool marker_present_ = false;
    Json refresh_log_ = Json::array();
    std::vector<Series> series_;
    std::vector<ModeSpan> modes_;
};

void SceneRun::header()
{
    std::fprintf(out(), "# scene %s, %zu events, ends at %s\n", scene_.path.c_str(), scene_.events.size(),
                 format_time(scene_.end_us).c_str());
    std::string known;
    for (const auto &c : curves_.curves())
        known += (known.empty() ? "" : ", ") + c.label();
    std::fprintf(out(), "# library %s; gamma curves known: %s\n", lib_.path.c_str(),
                 known.empty() ? "none" : known.c_str());
    std::fprintf(out(), "%-10s %-10s %-7s %4s %2s", "time", "what", "mode", "G", "L");
    for (const Column &c : kColumns)
        std::fprintf(out(), " %*s", c.width, c.title);
    std::fprintf(out(), "  gamma\n");
}

void SceneRun::report_lines(const Observed &o)
{
    for (const std::string &line : o.output_lines()) {
        if (mentions_failure(line))
            std::fprintf(out(), "%-10s   ! %s\n", stamp().c_str(), line.c_str());
        else if (options_.verbose)
            std::fprintf(out(), "%-10s   out: %s\n", stamp().c_str(), line.c_str());
    }
    for (const std::string &line : o.log)
        std::fprintf(out(), "%-10s   %s %s\n", stamp().c_str(), mentions_failure(line) ? "!" : "log:", line.c_str());
}

void SceneRun::host_event(const Event &ev)
{
    const std::string at = stamp();  // a stop lets the thread finish its pause
    switch (ev.action) {
    case Action::kStart:
        first_pass_ = !driver_.running();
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
        mode_ = ev.value;
        (ev.value == 1 ? lib_.set_param_night : lib_.set_param_day)();
        modes_.push_back({driver_.now_us(), ev.value});
        break;
    case Action::kApply:
        lib_.dev.get_config();
        for (const ApplyOp *op : ev.apply)
            (lib_.dev.*(op->slot))();
        break;
    case Action::kFault:
        sim_sdk_fail(ev.op.c_str(), ev.code, ev.skip, ev.times);
        break;
    case Action::kFaultClear:
        sim_sdk_fail_clear();
        break;
    case Action::kRequest:
        __atomic_store_n(lib_.refresh_request, 1, __ATOMIC_SEQ_CST);
        break;
    case Action::kNote:
        break;
    }
    const Observed o = platform_.take(split_);
    std::fprintf(out(), "%-10s > %s\n", at.c_str(), ev.text.c_str());
    if (o.set_mask)
        std::fprintf(out(), "%-10s   wrote %s\n", "", record_names(o.set_mask).c_str());
    report_lines(o);
    if (ev.action == Action::kStart && !driver_.running()) {
        std::fprintf(stderr, "isptune-sim: the tuning thread did not reach its start-up pause\n");
    }
}

std::string SceneRun::record_names(std::uint32_t mask) const
{
    std::string names;
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(rec);
        if (!(mask & (1u << rec)))
            continue;
        names += (names.empty() ? "" : ", ") + std::string(sim_sdk_record_name(id));
        if (id == SIM_REC_GAMMA_ATTR)
            names += " (" + curves_.name_of(read_gamma(), mode_ == 1) + ")";
    }
    return names.empty() ? "nothing" : names;
}

void SceneRun::refresh_line(const Observed &o, int refreshes)
{
    const Gains g = current_gains();
    ++refreshes_;
    std::fprintf(out(), "%-10s %-10s %-7s %4d %2d", stamp().c_str(), refreshes > 1 ? "refresh x" : "refresh",
                 mode_ == 1 ? "night" : "colour", g.gain, g.level);
    Json entry = Json::object();
    entry["time_us"] = driver_.now_us();
    entry["mode"] = mode_ == 1 ? "night" : "colour";
    entry["gain"] = g.gain;
    entry["level"] = g.level;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column &c = kColumns[i];
        if (!o.was_set(c.rec)) {
            std::fprintf(out(), " %*s", c.width, "-");
            continue;
        }
        const double v = read_probe(columns_[i]);
        std::fprintf(out(), " %*g", c.width, v);
        entry[c.title] = v;
    }
    if (o.was_set(SIM_REC_GAMMA_ATTR)) {
        const std::string name = curves_.name_of(read_gamma(), mode_ == 1);
        std::fprintf(out(), "  %s", name.c_str());
        entry["gamma"] = name;
    } else {
        std::fprintf(out(), "  -");
    }
    std::fprintf(out(), "\n");
    refresh_log_.push_back(entry);
}

void SceneRun::framerate_line(const Observed &o)
{
    ISP_PUB_ATTR_S pub;
    sim_sdk_peek(SIM_REC_PUB_ATTR, &pub, sizeof pub);
    const bool present = MarkerGuard::present();
    const bool adjusted = o.count("HI_MPI_ISP_GetPubAttr") > 0;
    if (adjusted) {
        if (pub.f32FrameRate != fps_) {
            ++rate_changes_;
            std::fprintf(out(), "%-10s %-10s %g -> %g fps, marker %s\n", stamp().c_str(), "framerate", fps_,
                         pub.f32FrameRate, present ? "present" : "absent");
        } else {
            const char *what = o.was_set(SIM_REC_PUB_ATTR)                 ? "re-set"
                             : o.count("HI_MPI_ISP_SetPubAttr") > 0 ? "stays (set failed)"
                                                                      : "kept";
            std::fprintf(out(), "%-10s %-10s %g fps %s, marker %s\n", stamp().c_str(), "framerate", pub.f32FrameRate,
                         what, present ? "present" : "absent");
        }
    } else if (present != marker_present_) {
        std::fprintf(out(), "%-10s %-10s %s\n", stamp().c_str(), "marker", present ? "present" : "absent");
    }
    fps_ = pub.f32FrameRate;
    marker_present_ = present;
}

bool SceneRun::pass()
{
    if (!driver_.step()) {
        std::fprintf(stderr,
                     "isptune-sim: %s: the tuning thread did not pause within 5 s (a fault that never clears?)\n",
                     stamp().c_str());
        return false;
    }
    ++passes_;
    Observed o = platform_.take(split_);
    if (first_pass_) {
        // The first step after a start also ran the start-up: the baseline
        // comes before the loop's first exposure query.
        first_pass_ = false;
        const int loop = o.first("HI_MPI_ISP_QueryExposureInfo");
        const std::uint32_t baseline = o.sets_between(0, loop);
        o.set_mask = o.sets_between(loop, static_cast<int>(o.calls.size()));
        std::fprintf(out(), "%-10s %-10s wrote %s\n", stamp().c_str(), "baseline", record_names(baseline).c_str());
    }
    const int refreshes = count_of(o.output, "-refresh-done-");
    if (refreshes > 0)
        refresh_line(o, refreshes);
    report_lines(o);
    if (const int retries = count_of(o.log_text(), "QX_ISP_SetVarParam Failure"))
        std::fprintf(out(), "%-10s   thread: %d failed refresh call%s retried at once, without the pause\n",
                     stamp().c_str(), retries, retries > 1 ? "s" : "");
    framerate_line(o);
    if (o.set_mask)
        sample();
    return true;
}

void SceneRun::sample()
{
    const double t = static_cast<double>(driver_.now_us()) / 1e6;
    for (size_t i = 0; i < options_.fields.size(); ++i) {
        const double v = read_probe(options_.fields[i]);
        auto &points = series_[i].points;
        if (points.empty() || points.back().second != v || points.back().first != t)
            points.emplace_back(t, v);
    }
}

void SceneRun::summary()
{
    std::fprintf(out(), "# end %s: %lld passes, %d refreshes, %d frame-rate changes, marker %s\n",
                 stamp().c_str(), passes_, refreshes_, rate_changes_, marker_present_ ? "present" : "absent");
    char osd[ISPTUNE_OSD_SLOT_SIZE] = {};
    if (lib_.get_debug_info(osd, 0) == 0 && osd[0] != '\0') {
        std::string line(osd, strnlen(osd, sizeof osd));
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        std::fprintf(out(), "# osd: %s\n", line.c_str());
    }
    platform_.take(split_);
}

void SceneRun::write_json()
{
    Json doc = Json::object();
    doc["scene"] = scene_.path;
    doc["end_us"] = driver_.now_us();
    doc["passes"] = passes_;
    doc["refreshes"] = refreshes_;
    doc["frame_rate_changes"] = rate_changes_;
    doc["marker_present"] = marker_present_;
    doc["refresh_log"] = refresh_log_;
    doc["records"] = all_records_json();
    std::fprintf(options_.json, "%s\n", doc.dump(2).c_str());
    std::fflush(options_.json);
}

int SceneRun::play()
{
    std::string error;
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    if (!split_.begin(options_.library_log, error) || !marker_.acquire(stderr, error)) {
        std::fprintf(stderr, "isptune-sim: %s\n", error.c_str());
        return 1;
    }
    platform_.reset();
    vclock_reset();
    vclock_set_virtual(1);
    curves_.learn(lib_);
    marker_present_ = MarkerGuard::present();
    for (const Probe &p : options_.fields)
        series_.push_back({p.label, {}});
    modes_.push_back({0, 0});
    header();
    sample();

    const auto wall_start = std::chrono::steady_clock::now();
    int status = 0;
    {
        Progress progress(scene_.end_us);
        for (const Event &ev : scene_.events) {
            if (!driver_.running())
                driver_.advance_to(ev.time_us);
            while (driver_.running() && driver_.now_us() < ev.time_us && status == 0) {
                if (!pass())
                    status = 1;
                else if (g_interrupted)
                    status = 130;
                progress.show(driver_.now_us());
            }
            if (status != 0)
                break;
            host_event(ev);
            if (ev.action == Action::kStart && !driver_.running()) {
                status = 1;
                break;
            }
            sample();
        }
        if (status == 1) {
            sim_sdk_fail_clear();
            vclock_set_stepping(0);
        }
        if (driver_.running())
            driver_.stop();
    }
    if (status == 130)
        std::fprintf(stderr, "isptune-sim: interrupted at %s\n", stamp().c_str());
    platform_.take(split_);
    marker_present_ = MarkerGuard::present();
    summary();
    std::fflush(out());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    std::fprintf(stderr, "isptune-sim: %s of virtual time in %.2f s\n", format_time(driver_.now_us()).c_str(), wall);
    if (options_.json)
        write_json();
    if (options_.svg) {
        sample();
        write_timeline_svg(options_.svg, scene_.path, series_, modes_, static_cast<double>(driver_.now_us()) / 1e6);
    }
    std::fflush(out());
    marker_.release();
    return status;
}

}  // namespace

int run_scene(Library &lib, const Scene &scene, const RunOptions &options)
{
    SceneRun run(lib, scene, options);
    return run.play();
}

}  // namespace sim
