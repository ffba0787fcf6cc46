// What one run of a scene produced, apart from the terminal: the timeline's
// lines, every refresh with the records it wrote, the plotted series, the
// mode spans and the trouble marks. The outputs (JSON, SVG, HTML) are drawn
// from it, and compare carries it from each build's process as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace sim {

using Json = nlohmann::ordered_json;

struct TimelineLine {
    std::string text;
    bool trouble = false;  // a failed call of the substitute, a failure line of the library or the thread
    int refresh = -1;      // index into the refresh log for a refresh line
};

struct RefreshEntry {
    long long time_us = 0;
    std::string mode;
    int gain = 0, level = 0;
    Json values = Json::object();   // the timeline's columns that were written
    std::vector<std::string> failures;  // the substitute's failed calls and the library's failure lines of that pass
    Json written = Json::object();  // each record the refresh set, whole
    Json decoded = Json::object();  // the noise-reduction fields by name, when it set that record
};

struct Series {
    std::string label;
    std::string title;  // in words, with the unit
    std::vector<std::pair<double, double>> points;  // (seconds, value), held until the next
};

struct ModeSpan {
    long long from_us = 0;
    int mode = 0;  // 0 colour, 1 night
};

// Trouble on the timeline: calls of one SDK operation that the substitute
// failed in one pass (whether the library reported them or not), the
// thread's failed refresh calls of one pass, a fault plan the scene set; and
// for compare, a refresh whose records differ between the builds.
struct Mark {
    enum Kind { kFailedCall, kFailedRefresh, kFaultPlan, kDiffers };
    long long time_us = 0;
    int kind = kFailedCall;
    std::string text;
    int count = 1;     // the failed calls it stands for
    std::string what;  // the failed SDK operation, named on the strip ("" none)
};

// One successful SDK set, in the order of the run: when, what caused it
// ("baseline", "colour-entry", "night-entry", "refresh", "requested-refresh",
// "frame-rate", "set_wdr", "thread", ...), the record and its bytes as
// written, in hex. Kept for compare only.
struct Write {
    long long time_us = 0;
    std::string cause;
    std::string record;
    std::string contents;
    std::string mode;  // the mode in force, and G and L of the exposure then
    int gain = 0, level = 0;
};

// A host action drawn on the timeline with its words ("apply wdr", "mode night").
struct HostAction {
    long long time_us = 0;
    std::string text;
};

// The thread's start-up pause: from a start to the baseline.
struct Pause {
    long long from_us = 0, to_us = 0;
};

struct RunResult {
    std::string scene;    // file name of the scene
    std::string library;  // file name of the library and its folder's name
    int status = 0;
    long long end_us = 0;
    long long passes = 0;
    int refreshes = 0;
    int rate_changes = 0;
    bool marker_present = false;
    std::vector<TimelineLine> timeline;
    std::vector<RefreshEntry> refresh_log;
    std::vector<Series> series;
    std::vector<ModeSpan> modes;
    std::vector<Mark> marks;
    std::vector<Write> writes;
    // The scene's reach: the integer total gains its refreshes ran at, per
    // mode (0 colour, 1 night), ascending; the modes it entered.
    std::vector<std::vector<int>> refresh_gains = {{}, {}};
    std::vector<int> entered;
    // For the plots only (kept when a plot is asked for): when each refresh
    // ran, the host's actions, the start-up pauses.
    std::vector<long long> refresh_times;
    std::vector<HostAction> actions;
    std::vector<Pause> pauses;
    Json final_records = Json::object();
    // The records in force for the pictures, when asked for (picture/capture.h).
    Json pictures = Json::object();
};

// nlohmann's own macro serves nlohmann::json only; the same for the ordered
// kind, so that records keep their fields in declaration order. LINKAGE is
// inline for conversions defined in a header, empty for those defined in one
// source file.
#define SIM_JSON_CONVERSIONS(linkage, Type, ...)                                                                 \
    linkage void to_json(Json &nlohmann_json_j, const Type &nlohmann_json_t)                                     \
    {                                                                                                            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                                 \
    }                                                                                                            \
    linkage void from_json(const Json &nlohmann_json_j, Type &nlohmann_json_t)                                   \
    {                                                                                                            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))                               \
    }

#define SIM_JSON_FIELDS(Type, ...) SIM_JSON_CONVERSIONS(inline, Type, __VA_ARGS__)

// To and from JSON, field by field (run_result.cpp): declared here, made
// once there, so that the files that only use the records do not
// instantiate the conversions.
void to_json(Json &j, const TimelineLine &v);
void from_json(const Json &j, TimelineLine &v);
void to_json(Json &j, const RefreshEntry &v);
void from_json(const Json &j, RefreshEntry &v);
void to_json(Json &j, const Series &v);
void from_json(const Json &j, Series &v);
void to_json(Json &j, const ModeSpan &v);
void from_json(const Json &j, ModeSpan &v);
void to_json(Json &j, const Mark &v);
void from_json(const Json &j, Mark &v);
void to_json(Json &j, const Write &v);
void from_json(const Json &j, Write &v);
void to_json(Json &j, const HostAction &v);
void from_json(const Json &j, HostAction &v);
void to_json(Json &j, const Pause &v);
void from_json(const Json &j, Pause &v);
void to_json(Json &j, const RunResult &v);
void from_json(const Json &j, RunResult &v);

// The last part of a path ("dusk-to-night.scene").
std::string file_name(const std::string &path);
// Bytes as lower-case hex and back (for records carried as JSON).
std::string to_hex(const std::string &bytes);
std::string from_hex(const std::string &hex);

// "folder/file" of a path: enough to tell two builds of one library apart.
std::string short_path(const std::string &path);

}  // namespace sim
