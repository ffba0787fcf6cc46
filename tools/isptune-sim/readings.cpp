/*
 * Resolves a typed name into a probe and reads probes, gains, noise-reduction fields and gamma
 * tables out of the substitute SDK's records. A probe stores where to look, never a value:
 * find_probe settles the record path or descriptor index once, and read_probe copies the record
 * afresh at each call. The curve book is filled by learn, which runs the library's refreshes in a
 * forked child and takes their tables back through a pipe. name_of then matches a table against
 * that list, so learn has to come first.
 */
#include "readings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "fd_io.h"
#include "gain_measures.h"
#include "records.h"
#include "tuning/nrx_fields.h"

namespace sim {

const char *const kProbeHelp =
    "Fields: gain (integer total gain), drc, defog, mesh, black, comp (colour exposure\n"
    "compensation), fps, t1, t2 (temporal strengths), nr2d (group 4 strength A),\n"
    "a record field by path (ISP_DRC_ATTR_S.stManual.u8Strength, ISP_BLACK_LEVEL_S.au16BlackLevel[1])\n"
    "or a noise-reduction field (nrx.group_2_threshold_1, nrx.tail_16).";

namespace {

// The path is written as field_at takes it. find_probe copies it without trying it, so an entry
// whose path did not resolve would read as 0 instead of being refused.
struct Alias {
    const char *name;
    SIM_SDK_RECORD_E rec;
    const char *path;
    const char *title;
};

constexpr Alias kAliases[] = {
    {"drc", SIM_REC_ISP_DRC_ATTR_S, "stManual.u8Strength", "DRC strength (0-255)"},
    {"defog", SIM_REC_ISP_DEFOG_ATTR_S, "stManual.u8Strength", "defog strength (0-255)"},
    {"mesh", SIM_REC_ISP_SHADING_ATTR_S, "u16MeshStr", "lens-shading mesh strength (1024 = x1)"},
    {"black", SIM_REC_ISP_BLACK_LEVEL_S, "au16BlackLevel[0]", "black level, channel 0 (sensor counts)"},
    {"comp", SIM_REC_ISP_EXPOSURE_ATTR_S, "stAuto.u8Compensation", "exposure compensation (target brightness, 0-255)"},
    {"fps", SIM_REC_ISP_PUB_ATTR_S, "f32FrameRate", "frame rate (frames per second)"},
};

struct NrxAlias {
    const char *name;
    int index;
    const char *title;
};

constexpr NrxAlias kNrxAliases[] = {
    {"t1", isp::tuning::kNrxTemporal1Strength, "temporal noise reduction 1 strength (0-1023)"},
    {"t2", isp::tuning::kNrxTemporal2Strength, "temporal noise reduction 2 strength (0-1023)"},
    {"nr2d", isp::tuning::kNrxGroup4StrengthsA, "2D noise reduction strength, group 4 A"},
};

// Makes a field name one word for the command line: "group 2 threshold 1" becomes
// "group_2_threshold_1".
std::string underscored(std::string s)
{
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

VPSS_GRP_NRX_PARAM_S peek_nrx()
{
    VPSS_GRP_NRX_PARAM_S nrx;
    std::memset(&nrx, 0, sizeof nrx);
    sim_sdk_peek(SIM_REC_VPSS_GRP_NRX_PARAM_S, &nrx, sizeof nrx);
    return nrx;
}

}  // namespace

// Tries "gain", the two alias tables, the "nrx." prefix and last a record path. Aliases and paths
// keep the default kind, kField.
std::optional<Probe> find_probe(const std::string &name)
{
    Probe p;
    p.label = name;
    if (name == "gain") {
        p.kind = Probe::Kind::kGain;
        p.title = "integer total gain (x1 = unity)";
        return p;
    }
    for (const NrxAlias &a : kNrxAliases) {
        if (name == a.name) {
            p.kind = Probe::Kind::kNrx;
            p.nrx = a.index;
            p.title = a.title;
            return p;
        }
    }
    for (const Alias &a : kAliases) {
        if (name == a.name) {
            p.rec = a.rec;
            p.path = a.path;
            p.title = a.title;
            return p;
        }
    }
    // A name with this prefix never reaches the record lookup below: an unknown field is refused
    // here.
    if (name.rfind("nrx.", 0) == 0) {
        for (int i = 0; i < nrx_field_count(); ++i) {
            if (underscored(nrx_field_name(i)) == name.substr(4)) {
                p.kind = Probe::Kind::kNrx;
                p.nrx = i;
                p.title = "noise reduction: " + nrx_field_name(i) + " (VPSS_GRP_NRX_PARAM_S." + nrx_record_path(i) + ")";
                return p;
            }
        }
        return std::nullopt;
    }
    // The first dot ends the record name: "ISP_BLACK_LEVEL_S.au16BlackLevel[1]" splits into
    // "ISP_BLACK_LEVEL_S" and "au16BlackLevel[1]".
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return std::nullopt;
    p.rec = record_by_name(name.substr(0, dot));
    p.path = name.substr(dot + 1);
    // The id is checked first because record_json indexes a table with it. Trying the path on the
    // present record refuses names that lead to no number before any reading starts.
    if (p.rec == SIM_REC_COUNT || !field_at(record_json(p.rec), p.path))
        return std::nullopt;
    p.title = name + " (record value)";
    return p;
}

double read_probe(const Probe &probe)
{
    switch (probe.kind) {
    case Probe::Kind::kGain:
        return current_gains().gain;
    case Probe::Kind::kNrx:
        return read_nrx(probe.nrx);
    case Probe::Kind::kField:
        break;
    }
    return field_at(record_json(probe.rec), probe.path).value_or(0.0);
}

Gains current_gains()
{
    ISP_EXP_INFO_S info;
    sim_sdk_peek(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
    const GainMeasures m = gain_measures(info.u32AGain, info.u32DGain, info.u32ISPDGain);
    // An unfilled record (zeros) reads as gain 1, the least the SDK reports.
    return {std::max(m.integer_total, 1), m.level};
}

int level_of(int gain) { return gain_level_of(gain); }

int nrx_field_count() { return isp::tuning::kNrxFieldCount; }

std::string nrx_field_name(int index) { return isp::tuning::kNrxFields[static_cast<size_t>(index)].name; }

std::string nrx_probe_name(int index) { return "nrx." + underscored(nrx_field_name(index)); }

std::uint32_t read_nrx(int index)
{
    return isp::tuning::nrx_load(peek_nrx(), isp::tuning::kNrxFields[static_cast<size_t>(index)]);
}

GammaTable read_gamma()
{
    ISP_GAMMA_ATTR_S gamma;
    sim_sdk_peek(SIM_REC_ISP_GAMMA_ATTR_S, &gamma, sizeof gamma);
    GammaTable t;
    // std::copy checks no bounds: GammaTable must have at least as many entries as au16Table.
    std::copy(std::begin(gamma.au16Table), std::end(gamma.au16Table), t.begin());
    return t;
}

namespace {

struct Lesson {
    const char *name;
    bool night;
    int gain;
};

// The refreshes switch curves at 17/18 (colour) and 11/12 (night), and the
// first refresh after load always writes one.
constexpr Lesson kLessons[] = {
    {"colour-low", false, 1},
    {"colour-high", false, 18},
    {"night", true, 1},
    {"night-high", true, 12},
};

// Crosses the pipe as raw bytes, so it must stay free of pointers and owning members.
struct LessonResult {
    std::uint8_t written;
    GammaTable points;
};

// Runs in the child: the library's gamma state there starts from load, and
// nothing of it reaches the parent.
void teach(const Library &lib, int fd)
{
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    sim_sdk_reset();
    sim_sys_set_echo(0);
    for (const Lesson &l : kLessons) {
        // The call count tells a written curve from one left in place: after a refresh that sets
        // no gamma, read_gamma would still return the previous lesson's points.
        const int before = sim_sdk_call_count("HI_MPI_ISP_SetGammaAttr");
        (l.night ? lib.night_refresh : lib.day_refresh)(l.gain, level_of(l.gain));
        std::fflush(stdout);
        LessonResult r{};
        r.written = sim_sdk_call_count("HI_MPI_ISP_SetGammaAttr") > before;
        r.points = read_gamma();
        if (!write_all(fd, &r, sizeof r))
            break;
    }
}

}  // namespace

void CurveBook::learn(const Library &lib)
{
    curves_.clear();
    // Comes before the lessons, so that "night" is the first name of this curve. The exported
    // table holds 32-bit entries, narrowed here to the record's 16 bits.
    if (const auto *night = static_cast<const std::int32_t *>(lib.symbol("g_gamma_table_night"))) {
        Curve c{{"night"}, {}};
        for (size_t i = 0; i < c.points.size(); ++i)
            c.points[i] = static_cast<std::uint16_t>(night[i]);
        curves_.push_back(c);
    }
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // fork copies unwritten stdio buffers; emptying them first keeps pending text from existing
    // twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        teach(lib, fds[1]);
        // _exit skips the exit handlers and static destructors inherited from the parent.
        _exit(0);
    }
    // The parent's write end must go, or a child that dies early would leave the read below
    // waiting forever. After a failed fork no writer remains either, so the loop ends at once and
    // the exported table is all that is known.
    close(fds[1]);
    for (const Lesson &l : kLessons) {
        LessonResult r{};
        if (!read_exact(fds[0], &r, sizeof r))
            break;
        if (!r.written)
            continue;
        // Equal points share one entry that gathers the names. The "night" lesson adds nothing to
        // a curve already called "night", while "night-high" with the same points gives "night =
        // night-high".
        auto same = std::find_if(curves_.begin(), curves_.end(), [&](const Curve &c) { return c.points == r.points; });
        if (same == curves_.end())
            curves_.push_back({{l.name}, r.points});
        else if (std::find(same->names.begin(), same->names.end(), l.name) == same->names.end())
            same->names.push_back(l.name);
    }
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
}

std::string CurveBook::Curve::label() const
{
    std::string s;
    for (const std::string &n : names)
        s += (s.empty() ? "" : " = ") + n;
    return s;
}

// For a curve named both "colour-high" and "night-high", night asks yield "night-high" and colour
// asks "colour-high". A curve known just from the other mode keeps its first name, which shows
// that it is out of place.
std::string CurveBook::name_of(const GammaTable &table, bool night) const
{
    const char *prefix = night ? "night" : "colour";
    for (const Curve &c : curves_) {
        if (c.points != table)
            continue;
        for (const std::string &n : c.names)
            if (n.rfind(prefix, 0) == 0)
                return n;
        return c.names.front();
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "other(%u,%u,%u..%u)", table[0], table[1], table[2], table[256]);
    return buf;
}

}  // namespace sim
