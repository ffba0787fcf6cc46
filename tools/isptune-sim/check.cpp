/*
 * Takes the JSON dump of a camera, puts its records, settings bytes and IR-cut value into
 * substitutes for the SDK and system, runs the library's refresh on them and reports the fields
 * the library left different. Data goes from JSON through read_dump into a Dump, then
 * load_into_substitutes, the library call, judge, and finally print_verdict and page. The
 * templates near the top walk a record's members through records::Fields, once to decode values
 * and once to find byte offsets. Problems in the dump are collected and reported together, and
 * nothing is judged unless that list is empty. The substitutes are shared state, so the order in
 * run matters: load, snapshot, refresh, compare.
 */
#include "check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>

#include "dumped_records.h"
#include "check_gain.h"
#include "dump_json.h"
#include "fd_io.h"
#include "html.h"
#include "messages.h"
#include "output_file.h"
#include "plot.h"
#include "readings.h"
#include "records.h"
#include "run.h"
#include "tuning_names.h"
#include "tuning/nrx_fields.h"
#include "world.h"

namespace sim {
namespace {

using Problems = std::vector<std::string>;

// A dump is one JSON document of a few hundred kilobytes.
constexpr long long kDumpSizeLimit = 16 << 20;

// ------------------------------------------------------------ loading ---

template <typename T> void decode(const Json &j, T &out, const std::string &path, Problems &problems);

// Called back by records::Fields<T>::visit for each member of a record. It and decode call each
// other, which is how nested structures are followed; decode is declared above for that reason.
template <typename T> struct DecodeMembers {
    const Json &object;
    T &record;
    const std::string &path;
    Problems &problems;
    template <typename C, typename M> void operator()(const char *name, M C::*member, size_t) const
    {
        // A member without a name is left untouched, so it keeps the zero that load_record put
        // there.
        if (name == nullptr)
            return;
        const std::string where = path + "." + name;
        // A missing field is noted and the visit goes on, so one pass finds the problems of the
        // whole record.
        if (!object.contains(name))
            problems.push_back(where + ": missing");
        else
            decode(object.at(name), record.*member, where, problems);
    }
};

// Gathers the names DecodeMembers looks for, so that decode can also spot keys the record does not
// have.
template <typename T> struct NamedMembers {
    std::vector<std::string> &names;
    template <typename C, typename M> void operator()(const char *name, M C::*, size_t) const
    {
        if (name != nullptr)
            names.emplace_back(name);
    }
};

// An integer of the dump checked against the type it is stored in, with
// the words that say what is wrong: "not a number", "not an integer", "out
// of range lo..hi". True with the value in out.
template <typename T> bool integer_of(const Json &j, T &out, const std::string &path, Problems &problems)
{
    using Limits = std::numeric_limits<T>;
    if (!j.is_number()) {
        problems.push_back(path + ": " + excerpt(j) + " is not a number");
        return false;
    }
    // The JSON library keeps 3.0 as a float, so it is refused here although its value is whole.
    if (j.is_number_float()) {
        problems.push_back(path + ": " + excerpt(j) + " is not an integer");
        return false;
    }
    // The parser stores a non-negative integer as unsigned and a negative one as signed, and each
    // is compared in its own 64-bit type to avoid wrapping. For an unsigned char, 300 fails 300 <=
    // 255 and -1 fails -1 >= 0; both are then reported as out of range 0..255.
    const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max())
                                             : j.get<std::int64_t>() >= static_cast<std::int64_t>(Limits::min()) &&
                                                   j.get<std::int64_t>() <= static_cast<std::int64_t>(Limits::max());
    if (!fits) {
        problems.push_back(path + ": " + excerpt(j) + " is out of range " + std::to_string(Limits::min()) + ".." +
                           std::to_string(Limits::max()));
        return false;
    }
    // Reached only when the value fits, so the cast loses nothing; on each failure above, out
    // keeps what it held.
    out = j.is_number_unsigned() ? static_cast<T>(j.get<std::uint64_t>()) : static_cast<T>(j.get<std::int64_t>());
    return true;
}

// Picks the branch from the C++ type of the field, not from the JSON, so the record decides what
// the dump must contain. A problem is appended with the full path of the field, and decoding
// carries on with its neighbours.
template <typename T> void decode(const Json &j, T &out, const std::string &path, Problems &problems)
{
    // The three words are tested before is_number because they are strings and would be refused by
    // it. An integer in the dump is accepted for a floating-point field.
    if constexpr (std::is_floating_point_v<T>) {
        // isptune-dump writes a value that is not finite as "nan", "inf" or "-inf".
        if (j == "nan" || j == "inf" || j == "-inf")
            out = j == "nan" ? std::numeric_limits<T>::quiet_NaN()
                             : (j == "inf" ? 1 : -1) * std::numeric_limits<T>::infinity();
        else if (!j.is_number())
            problems.push_back(path + ": " + excerpt(j) + " is not a number");
        else
            out = j.get<T>();
    } else if constexpr (std::is_integral_v<T>) {
        integer_of(j, out, path, problems);
    } else if constexpr (std::is_enum_v<T>) {  // a C enum field of the SDK header: its number
        // The range checked is that of the underlying integer type. A number that matches no
        // enumerator is stored as it is, so that it can still be compared.
        std::underlying_type_t<T> number{};
        if (integer_of(j, number, path, problems))
            out = static_cast<T>(number);
    } else if constexpr (std::is_array_v<T>) {
        constexpr size_t n = std::extent_v<T>;
        // The length must match exactly. This also keeps j[i] below within the array, and a wrong
        // length gives one problem instead of one for each element.
        if (!j.is_array() || j.size() != n) {
            problems.push_back(path + ": not an array of " + std::to_string(n) + " values");
            return;
        }
        for (size_t i = 0; i < n; ++i)
            decode(j[i], out[i], path + "[" + std::to_string(i) + "]", problems);
    } else {
        if (!j.is_object()) {
            problems.push_back(path + ": not an object");
            return;
        }
        records::Fields<T>::visit(DecodeMembers<T>{j, out, path, problems});
        // DecodeMembers has reported fields the dump lacks; this second visit finds the reverse,
        // keys that the record lacks. Together they make the two sets of names agree exactly.
        std::vector<std::string> names;
        records::Fields<T>::visit(NamedMembers<T>{names});
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(names.begin(), names.end(), it.key()) == names.end())
                problems.push_back(path + "." + excerpt(it.key()) + ": no such field");
    }
}

// A record's bytes from its dumped fields (reserved members zero).
template <typename T> std::vector<unsigned char> load_record(const Json &j, const std::string &name, Problems &problems)
{
    // The whole object is cleared first, padding included, because decode skips members without a
    // name and those with a problem. The bytes are copied out as they lie in memory, so T has to
    // be a plain C structure.
    T record;
    std::memset(&record, 0, sizeof record);
    decode(j, record, name, problems);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
    return {bytes, bytes + sizeof record};
}

// Hides the record's type behind a function pointer, so read_dump can go through records of
// different types in one loop.
struct RecordKind {
    const char *name;
    std::vector<unsigned char> (*load)(const Json &, const std::string &, Problems &);
};

// Expands one entry of the ISPTUNE_SDK_RECORDS list into a table row. Only the type is used; the
// other parameters are there because the list passes them. The trailing comma separates the rows.
#define KIND(trait, type, unit, get, set, sharing) RecordKind{records::Fields<type>::kName, load_record<type>},
// The set of records a dump must have: read_dump reports a row without a record and a record
// without a row. The exposure record gets a row of its own beside the list.
const RecordKind kKinds[] = {
    {records::kExposureInfoName, load_record<ISP_EXP_INFO_S>},
    ISPTUNE_SDK_RECORDS(KIND)
};
#undef KIND

// Holds either the bytes of a record or the reason it could not be read. An empty failure means
// that bytes is filled, and the later steps test failure to tell the two apart.
struct DumpedRecord {
    std::string name;
    SIM_SDK_RECORD_E id = SIM_REC_COUNT;
    std::string failure;  // "HI_MPI_ISP_GetGammaAttr failed with 0xa01c8003" when not read
    std::vector<unsigned char> bytes;
};

// The dump after decoding. It may be partly filled when read_dump returns problems, so it is to be
// used only when that list is empty.
struct Dump {
    std::string tool_version, time;
    std::vector<DumpedRecord> records;
    std::vector<std::pair<int, int>> settings;  // offset, value
    std::string settings_failure;
    int ircut = 0;
    DumpedGains gains;
};

// Null both when the value is not an object and when the key is absent, so callers need one test.
// The pointer leads into the document and is valid only as long as that is.
const Json *member(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) ? &object.at(key) : nullptr;
}

// A string of the dump as the report quotes it.
std::string text_of(const Json *j)
{
    return j != nullptr && j->is_string() ? excerpt(j->get_ref<const std::string &>()) : std::string();
}

// A dumped read that failed: {"failed": CALL, "code": "0x..."}.
bool failed_read(const Json &entry, std::string &failure)
{
    // The presence of "failed" alone marks a failed read; a missing or non-string code only
    // shortens the message.
    const Json *call = member(entry, "failed");
    if (call == nullptr)
        return false;
    const Json *code = member(entry, "code");
    failure = text_of(call) + " failed" + (code != nullptr && code->is_string() ? " with " + text_of(code) : "");
    return true;
}

// The gain measures beside the exposure record, each optional (a dump
// made by hand from a scene run has none), each of its type when given.
void read_gains(const Json &doc, DumpedGains &gains, Problems &problems)
{
    // An absent block or member leaves out empty without a problem, while a value of the wrong
    // type or range is reported and also leaves it empty.
    auto integer = [&](const Json *block, const char *name, std::optional<int> &out, const std::string &where) {
        int number = 0;
        if (const Json *j = block != nullptr ? member(*block, name) : nullptr; j && integer_of(*j, number, where, problems))
            out = number;
    };
    integer(member(doc, "ircut"), "gain_step", gains.step, "ircut.gain_step");
    // The block as a whole may be absent, but once it is there the loop below requires all three
    // of its members.
    const Json *block = member(doc, "gain");
    if (block == nullptr)
        return;
    if (!block->is_object()) {
        problems.push_back("gain: not an object");
        return;
    }
    for (const char *name : {"total", "integer", "level"})
        if (member(*block, name) == nullptr)
            problems.push_back(std::string("gain.") + name + ": missing");
    if (const Json *total = member(*block, "total"); total != nullptr) {
        if (total->is_number())
            gains.total = total->get<double>();
        else
            problems.push_back("gain.total: " + excerpt(*total) + " is not a number");
    }
    integer(block, "integer", gains.integer, "gain.integer");
    integer(block, "level", gains.level, "gain.level");
}

// Fills dump and returns what is wrong with the document. A wrong format or missing records end it
// at once with that one problem; after that, problems add up so that they can be shown together.
Problems read_dump(const Json &doc, Dump &dump)
{
    Problems problems;
    const Json *format = member(doc, "format");
    if (format == nullptr || !format->is_number_integer() || format->get<long long>() != records::kDumpFormat)
        return {"format " + (format != nullptr ? excerpt(*format) : std::string("missing")) + ": this isptune-sim reads format " +
                std::to_string(records::kDumpFormat) + " of isptune-dump"};
    dump.tool_version = text_of(member(doc, "version"));
    dump.time = text_of(member(doc, "time"));
    const Json *recs = member(doc, "records");
    if (recs == nullptr || !recs->is_object())
        return {"records: missing"};
    for (const RecordKind &kind : kKinds) {
        DumpedRecord r;
        r.name = kind.name;
        r.id = record_by_name(r.name);
        const Json *entry = member(*recs, kind.name);
        if (entry == nullptr) {
            problems.push_back(r.name + ": missing record");
            continue;
        }
        // A record whose read failed on the camera is not a problem of the dump. It is kept with
        // empty bytes, so that judge can list it as not judged.
        if (!failed_read(*entry, r.failure))
            r.bytes = kind.load(*entry, r.name, problems);
        dump.records.push_back(std::move(r));
    }
    // The loop above found records the dump lacks; this one finds names in the dump that have no
    // row in kKinds.
    for (auto it = recs->begin(); it != recs->end(); ++it)
        if (std::none_of(std::begin(kKinds), std::end(kKinds), [&](const RecordKind &k) { return it.key() == k.name; }))
            problems.push_back(excerpt(it.key()) + ": no such record");

    const Json *ircut = member(doc, "ircut");
    const Json *value = ircut != nullptr ? member(*ircut, "value") : nullptr;
    if (value == nullptr)
        problems.push_back("ircut.value: missing");
    else
        integer_of(*value, dump.ircut, "ircut.value", problems);
    read_gains(doc, dump.gains, problems);

    const Json *settings = member(doc, "settings");
    if (settings == nullptr || !settings->is_object()) {
        problems.push_back("settings: missing");
    } else if (!failed_read(*settings, dump.settings_failure)) {
        // The value is read as an unsigned char, so integer_of limits it to 0..255 before it is
        // kept with its offset.
        for (const records::SettingByte &s : records::kSettingBytes) {
            const Json *byte = member(*settings, s.name);
            const std::string where = std::string("settings.") + s.name;
            unsigned char number = 0;
            if (byte == nullptr)
                problems.push_back(where + ": missing");
            else if (integer_of(*byte, number, where, problems))
                dump.settings.emplace_back(static_cast<int>(s.offset), number);
        }
    }
    return problems;
}

// ------------------------------------------------------------ sources ---

// Where the library's value of a field comes from, for the refresh fields
// that a table decides.
struct Context {
    // The mode and gains the refresh is run with, kept so that a difference can be traced to the
    // table that applied there.
    bool night;
    int gain, level;
    int blc_level;
};

// Gives text such as "gNightDefog at G=20 (level 4)", followed by the tuning key in brackets when
// there is one.
std::string at_gain(const char *table, const Context &c)
{
    const std::string key = tuning_key_of(table);
    return std::string(table) + " at G=" + std::to_string(c.gain) + " (level " + std::to_string(c.level) + ")" +
           (key.empty() ? "" : " [" + key + "]");
}

// An empty result means that no table is named at this gain. With the default limits, night gives
// BlackLevelTable up to 54, nothing for 55 to 60 and BlackLevelTable_60 from 61.
std::string black_level_table(const Context &c)
{
    // The shipped tuning: colour switches at 36, night keeps its value
    // between 55 and 60; a library's tuning index gives its own gains.
    if (c.night)
        return c.gain > tuning_constant("night.black_level.high_above", 60)  ? "BlackLevelTable_60"
               : c.gain <= tuning_constant("night.black_level.low_up_to", 54) ? "BlackLevelTable"
                                                                               : "";
    // Both comparisons are strict, so the switch gain itself names no table: with 36, a gain of 35
    // gives BlackLevelTable and 37 gives BlackLevelTable_60.
    const int colour_switch = tuning_constant("colour.black_level.switch_gain", 36);
    return c.gain > colour_switch ? "BlackLevelTable_60" : c.gain < colour_switch ? "BlackLevelTable" : "";
}

// The switch gain belongs to the low side. With the defaults, night changes curve between 11 and
// 12, and colour between 17 and 18.
std::string gamma_curve(const Context &c)
{
    if (c.night)
        return c.gain > tuning_constant("night.gamma.switch_gain", 11) ? "night high-gain gamma curve"
                                                                       : "g_gamma_table_night";
    return c.gain > tuning_constant("colour.gamma.switch_gain", 17) ? "colour high-gain gamma curve"
                                                                    : "colour low-gain gamma curve";
}

// Record and path are compared as exact text with the names in the dump and the paths from
// changed_fields, so a misspelt row would never match and its source would stay blank.
struct FieldSource {
    const char *record;
    const char *path;
    const char *colour;  // table of the colour refresh, or null
    const char *night;
};

constexpr FieldSource kSources[] = {
    {"ISP_EXPOSURE_ATTR_S", "stAuto.u8Compensation", "gColorCompensation", nullptr},
    {"ISP_DRC_ATTR_S", "stManual.u8Strength", "gColorDRCStrength", "gNightDRCStrength"},
    {"ISP_DEFOG_ATTR_S", "stManual.u8Strength", "gColorDefog", "gNightDefog"},
    {"ISP_SHADING_ATTR_S", "u16MeshStr", "gColorMeshStrength", "gNightMeshStrength"},
};

// Byte spans of a record's fields at the paths changed_fields() reports.
struct Span {
    std::string path;
    size_t offset, size;
};

template <typename T> void spans(const std::string &path, size_t base, std::vector<Span> &out);

// The offset given by visit counts from the start of T, so base is added to make it count from the
// start of the outermost record. An empty path marks that record, whose members get no leading
// dot.
template <typename T> struct SpanMembers {
    const std::string &path;
    size_t base;
    std::vector<Span> &out;
    template <typename C, typename M> void operator()(const char *name, M C::*, size_t offset) const
    {
        if (name != nullptr)
            spans<M>(path.empty() ? name : path + "." + name, base + offset, out);
    }
};

// Goes down through structures and arrays of structures, and records a number or an array of
// numbers as one span. Three structures of 8 bytes starting at 16 are visited at 16, 24 and 32,
// with [0], [1] and [2] in their paths.
template <typename T> void spans(const std::string &path, size_t base, std::vector<Span> &out)
{
    using E = std::remove_all_extents_t<T>;
    if constexpr (std::is_class_v<T>) {
        records::Fields<T>::visit(SpanMembers<T>{path, base, out});
    } else if constexpr (std::is_array_v<T> && std::is_class_v<E>) {
        using Inner = std::remove_extent_t<T>;
        for (size_t i = 0; i < std::extent_v<T>; ++i)
            spans<Inner>(path + "[" + std::to_string(i) + "]", base + i * sizeof(Inner), out);
    } else {
        out.push_back({path, base, sizeof(T)});
    }
}

// The noise-reduction fields (the library's bit fields) inside a span whose
// values differ between the two records.
std::string nrx_sources(const std::vector<unsigned char> &dumped, const std::vector<unsigned char> &expected,
                        const Span &span, const Context &c)
{
    // Both vectors must hold at least a whole structure. source_of calls this only for the
    // noise-reduction record, and judge makes the expected bytes as long as the dumped ones.
    VPSS_GRP_NRX_PARAM_S a, b;
    std::memcpy(&a, dumped.data(), sizeof a);
    std::memcpy(&b, expected.data(), sizeof b);
    std::string names;
    for (const isp::tuning::NrxField &f : isp::tuning::kNrxFields) {
        // Both ranges exclude their end. A field of three 2-byte units at offset 10 ends at 16, so
        // it overlaps a span starting at 12 but not one starting at 16.
        const size_t end = f.offset + static_cast<size_t>(f.unit) * f.count;
        if (end <= span.offset || f.offset >= span.offset + span.size)
            continue;
        // Overlap alone is not enough, since several bit fields can share the same bytes. Only
        // those whose own value changed in some element are named.
        bool differs = false;
        for (int k = 0; k < f.count; ++k)
            differs = differs || isp::tuning::nrx_load(a, f, k) != isp::tuning::nrx_load(b, f, k);
        if (differs)
            names += (names.empty() ? "" : ", ") + std::string(f.name);
    }
    if (names.empty())
        return "";
    return std::string(c.night ? "night" : "colour") + " noise-reduction table of " + names + " at G=" +
           std::to_string(c.gain) + " (level " + std::to_string(c.level) + ")";
}

// Names the likely origin of an expected value, or returns an empty string when none is known. The
// result is only text for the report and has no effect on the verdict.
std::string source_of(const DumpedRecord &r, const std::string &path, const std::vector<unsigned char> &expected,
                      const Context &c)
{
    for (const FieldSource &s : kSources)
        if (r.name == s.record && path == s.path) {
            // A row that matches settles the answer even when its table is null for this mode; the
            // source is then blank.
            const char *table = c.night ? s.night : s.colour;
            return table != nullptr ? at_gain(table, c) : "";
        }
    if (r.name == "ISP_BLACK_LEVEL_S") {
        const std::string table = black_level_table(c);
        // The key is looked up with the namespace of the mode, because the same table names are
        // used for colour and night. The text returned keeps the short name.
        const std::string key =
            table.empty() ? "" : tuning_key_of(std::string(c.night ? "isp::night::" : "isp::colour::") + table);
        return key.empty() ? table : table + " [" + key + "]";
    }
    if (r.name == "ISP_GAMMA_ATTR_S" && path == "au16Table")
        return gamma_curve(c);
    if (r.name == "ISP_EXPOSURE_ATTR_S" && (path == "stAuto.enAEStrategyMode" || path == "stAuto.u16HistRatioSlope" ||
                                            path == "stAuto.u8MaxHistOffset"))
        return "backlight compensation at BLC level " + std::to_string(c.blc_level);
    if (r.id == SIM_REC_VPSS_GRP_NRX_PARAM_S) {
        // changed_fields gives a path but no offset, so the spans are worked out to turn the path
        // back into the bytes that nrx_sources needs.
        std::vector<Span> all;
        spans<VPSS_GRP_NRX_PARAM_S>("", 0, all);
        for (const Span &s : all)
            if (s.path == path)
                return nrx_sources(r.bytes, expected, s, c);
    }
    return "";
}

// ------------------------------------------------------------ report ---

struct Finding {
    std::string record, field, dumped, expected, source;
};

// A value as the report shows it: numbers as they are, a long array by its
// size and first difference.
std::string shown(const Json &value, const Json &other)
{
    // Up to 8 values are printed in full. A longer array is cut to its first difference: ten
    // values that first differ at index 4, where this one holds 7, become "[10 values, [4] = 7]".
    // Swapping the arguments gives the same index, so the dumped and expected columns line up.
    if (!value.is_array() || value.size() <= 8)
        return value.dump();
    size_t i = 0;
    while (i < value.size() && i < other.size() && value[i] == other[i])
        ++i;
    return "[" + std::to_string(value.size()) + " values, [" + std::to_string(i) + "] = " +
           (i < value.size() ? value[i].dump() : "-") + "]";
}

// Builds the report as one string. Titles, findings and unjudged lines contain text from the dump
// or the command line, so each goes through escaped before it joins the markup.
std::string page(const std::string &title, const std::string &summary, const std::vector<Finding> &findings,
                 const std::vector<std::string> &unjudged)
{
    using plot::escaped;
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" + escaped(title) +
                       "</title>\n<style>\n"
                       "body{font-family:sans-serif;font-size:14px;color:#222;background:#fff;max-width:1180px;"
                       "margin:0 auto;padding:0 16px 40px}\nh1{font-size:22px}h2{font-size:17px;margin-top:28px}\n"
                       ".summary{color:#444}\ntable{border-collapse:collapse;margin:4px 0 10px}\n"
                       "td,th{border:1px solid #ddd;padding:2px 6px;text-align:left;vertical-align:top;"
                       "overflow-wrap:anywhere}\ntable.diffs td{font-family:monospace}\n"
                       ".same{color:#1b6e2e;font-weight:bold}.differ{color:#b00020;font-weight:bold}\n"
                       ".trouble{background:#fde2e2;color:#7b1010}\n" + kGlossaryStyle + "</style></head><body>\n<h1>" +
                       escaped(title) + "</h1>\n" + kGlossary + "<p class=\"summary\">" + escaped(summary) + "</p>\n";
    // The same test as Verdict::matches, so the page and the exit status agree: a record that
    // could not be judged counts against a match.
    const bool same = findings.empty() && unjudged.empty();
    html += std::string("<p class=\"") + (same ? "same\">Everything matches." : "differ\">Not everything matches.") +
            "</p>\n";
    if (!findings.empty()) {
        html += "<h2>Fields that differ</h2>\n<table class=\"diffs\"><tr><th>record</th><th>field</th><th>dumped</th>"
                "<th>expected</th><th>expected from</th></tr>\n";
        for (const Finding &f : findings)
            html += "<tr><td>" + escaped(f.record) + "</td><td>" + escaped(f.field) + "</td><td>" + escaped(f.dumped) +
                    "</td><td>" + escaped(f.expected) + "</td><td>" + escaped(f.source) + "</td></tr>\n";
        html += "</table>\n";
    }
    if (!unjudged.empty()) {
        html += "<h2>Not judged</h2>\n";
        for (const std::string &line : unjudged)
            html += "<p class=\"trouble\">" + escaped(line) + "</p>\n";
    }
    return html + "</body></html>\n";
}

// The dump's state in the substitutes: its records (those it could read),
// settings bytes and IR-cut value. False with a reason on a record the
// substitute does not take.
bool load_into_substitutes(const Dump &dump, std::string &error)
{
    // Records that failed to read are passed over, so the substitutes keep what they already had
    // for them. An error may leave earlier records loaded, and the caller gives up in that case.
    for (const DumpedRecord &r : dump.records)
        if (r.failure.empty() && sim_sdk_poke(r.id, r.bytes.data(), r.bytes.size()) != 0) {
            error = r.name + ": the substitute does not take a record of " + std::to_string(r.bytes.size()) + " bytes";
            return false;
        }
    for (const auto &[offset, value] : dump.settings)
        sim_sys_set_byte(offset, static_cast<unsigned char>(value));
    sim_sys_set_ircut(dump.ircut);
    return true;
}

// The exposure record when its read failed, else null. The gains depend on it, so run stops early
// on a result here.
const DumpedRecord *unread_exposure(const Dump &dump)
{
    for (const DumpedRecord &r : dump.records)
        if (r.id == SIM_REC_ISP_EXP_INFO_S && !r.failure.empty())
            return &r;
    return nullptr;
}

// The outcome of a comparison. judged counts the records compared, whether or not they differ;
// gain and settings entries do not add to it.
struct Verdict {
    std::vector<Finding> findings;
    std::vector<std::string> unjudged;
    int judged = 0;
    bool matches() const { return findings.empty() && unjudged.empty(); }
};

// Every field of the dumped records against the substitutes' records after
// the library ran (`expected`, and the substitute's state for the bytes).
Verdict judge(const Dump &dump, const Json &dumped, const Json &expected, const Context &context)
{
    Verdict v;
    for (const DumpedRecord &r : dump.records) {
        if (!r.failure.empty()) {
            v.unjudged.push_back(r.name + ": not judged, its read failed on the camera (" + r.failure + ")");
            continue;
        }
        ++v.judged;
        // Must run while the substitutes still hold what the refresh wrote. The raw bytes are for
        // source_of, because the bit fields are read from bytes, not from JSON.
        std::vector<unsigned char> after(r.bytes.size());
        sim_sdk_peek(r.id, after.data(), after.size());
        // Both documents come from all_records_json, so they have the same form, and "before" is
        // the dumped value while "after" is the expected one.
        for (const FieldChange &c : changed_fields(dumped[r.name], expected[r.name]))
            v.findings.push_back({r.name, c.path, shown(c.before, c.after), shown(c.after, c.before),
                                  source_of(r, c.path, after, context)});
    }
    // Stays zero if the exposure record has no bytes, but run has already returned in that case.
    ISP_EXP_INFO_S info{};
    for (const DumpedRecord &r : dump.records)
        if (r.id == SIM_REC_ISP_EXP_INFO_S && r.bytes.size() == sizeof info)
            std::memcpy(&info, r.bytes.data(), sizeof info);
    // Checks the dump's gain measures against its own exposure record, not against the library's
    // output. A disagreement is a finding like any other and makes the check fail.
    for (const GainDisagreement &d : gain_disagreements(dump.gains, info.u32AGain, info.u32DGain, info.u32ISPDGain))
        v.findings.push_back({d.block, d.field, d.dumped, d.expected, kGainSource});
    if (!dump.settings_failure.empty())
        v.unjudged.push_back("settings: not read on the camera (" + dump.settings_failure +
                             "); the library ran with every settings byte at its power-on value");
    return v;
}

void print_verdict(FILE *out, const Verdict &v)
{
    if (!v.findings.empty())
        std::fprintf(out, "%-26s %-34s %12s %12s  %s\n", "record", "field", "dumped", "expected", "expected from");
    for (const Finding &f : v.findings)
        std::fprintf(out, "%-26s %-34s %12s %12s  %s\n", f.record.c_str(), f.field.c_str(), f.dumped.c_str(),
                     f.expected.c_str(), f.source.empty() ? "-" : f.source.c_str());
    for (const std::string &line : v.unjudged)
        std::fprintf(out, "%s\n", line.c_str());
    // The closing line starts with # like the opening one. Its wording follows the number of
    // findings: "1 field differs", "2 fields differ".
    if (v.matches())
        std::fprintf(out, "# everything matches: %d records judged\n", v.judged);
    else
        std::fprintf(out, "# different: %zu field%s differ%s, %zu not judged, %d records judged\n", v.findings.size(),
                     v.findings.size() == 1 ? "" : "s", v.findings.size() == 1 ? "s" : "", v.unjudged.size(),
                     v.judged);
}

}  // namespace

// The options are bound to members of this object, which CLI11 fills while parsing, so the object
// has to stay in place until then and run is to be called afterwards.
CheckCommand::CheckCommand(CLI::App &app)
{
    command_ = app.add_subcommand(
        "check", "Check a dump of a running camera (isptune-dump) against what the library would write at its\n"
                 "exposure and mode; prints every field that differs (exit 0 all match, 1 differ, 2 bad dump)");
    command_->add_option("dump", dump_path_, "JSON document written by isptune-dump")->required();
    command_->add_option("--mode", mode_, "colour or night (default: night when the dumped IR-cut value is not 0)")
        ->check(CLI::IsMember({"colour", "night"}));
    command_->add_flag("--entry", entry_, "run the mode entry before the refresh");
    command_->add_option("--html", html_path_, "write a report page here");
    command_->footer("The host's own mode word lives in the host process: the dump records the IR-cut value, and\n"
                     "--mode overrides the mode taken from it.");
}

// Returns the exit status. Each step that fails ends the command through complain, so the later
// steps can rely on the earlier ones.
int CheckCommand::run(const std::string &library_path)
{
    std::string text, error;
    if (!read_small_file(dump_path_, "dump", kDumpSizeLimit, text, error))
        return complain(error);
    Json doc;
    if (!parse_dump_json(text, doc, error))
        return complain(dump_path_ + ": " + error);
    Dump dump;
    const Problems problems = read_dump(doc, dump);
    if (!problems.empty()) {
        // One line each, up to a screenful.
        constexpr size_t kShown = 20;
        for (size_t i = 0; i < problems.size() && i < kShown; ++i)
            complain(dump_path_ + ": " + problems[i]);
        if (problems.size() > kShown)
            complain(dump_path_ + ": and " + std::to_string(problems.size() - kShown) + " more problems");
        return kTrouble;
    }

    // Prepared before the library is loaded, so a report that cannot be set up ends the command
    // before the check has run.
    Outputs outputs;
    const Outputs::Handle html = outputs.add(html_path_);
    if (!outputs.prepare(error))
        return complain(error);
    Library lib;
    load_naming_index(library_path);
    if (!load_library(library_path, lib, error))
        return complain(error);
    OutputSplit split;
    if (!split.begin(error))
        return complain(error);
    FILE *out = split.out();
    if (const DumpedRecord *r = unread_exposure(dump)) {
        // Without the exposure there is no gain to judge anything at.
        std::fprintf(out, "# check %s: nothing judged: %s: its query failed on the camera (%s)\n",
                     dump_path_.c_str(), r->name.c_str(), r->failure.c_str());
        // Returns 1 and not 0, because a dump about which nothing could be judged does not count
        // as a match.
        return flush_checked(out, "standard output", error) ? 1 : complain(error);
    }

    Platform platform;
    // Reset comes before loading; the other way round it would undo the dumped state.
    platform.reset();
    if (!load_into_substitutes(dump, error))
        return complain(error);
    // Any non-zero IR-cut value means night. The option parser has limited a given mode to the two
    // words, so whatever is not "night" is colour.
    const bool night = mode_.empty() ? dump.ircut != 0 : mode_ == "night";
    // Takes no arguments and so works from the substitutes, which is why it has to follow
    // load_into_substitutes. The same gains go to the refresh and to the report.
    const Gains gains = current_gains();
    const Context context{night, gains.gain, gains.level,
                          sim_sys_get_byte(static_cast<int>(isp::sys::Setting::kBlcLevel))};
    const std::string mode_from =
        mode_.empty() ? "from the IR-cut value " + std::to_string(dump.ircut) : std::string("from --mode");
    const std::string summary = std::string(entry_ ? "mode entry and " : "") + (night ? "night" : "colour") +
                                " refresh at G=" + std::to_string(gains.gain) + " (level " +
                                std::to_string(gains.level) + "), mode " + mode_from + "; dump of isptune-dump " +
                                dump.tool_version + " at " + dump.time;
    std::fprintf(out, "# check %s: %s\n", dump_path_.c_str(), summary.c_str());

    // What the library writes from the dumped state; what it prints is
    // kept apart from the report.
    const Json dumped = all_records_json();
    // The snapshot above has to precede the first library call: the library writes into the same
    // substitutes, and a later one would compare its output with itself.
    platform.take(split);
    if (entry_)
        (night ? lib.set_param_night : lib.set_param_day)();
    (night ? lib.night_refresh : lib.day_refresh)(gains.gain, gains.level);
    platform.take(split);

    // The second snapshot is taken here, after the refresh, and gives the expected values. Nothing
    // may change the substitutes before judge is done, as it also reads their bytes.
    const Verdict verdict = judge(dump, dumped, all_records_json(), context);
    print_verdict(out, verdict);
    outputs.put(html, page("check " + dump_path_, summary, verdict.findings, verdict.unjudged));
    if (!flush_checked(out, "standard output", error))
        return complain(error);
    // Trouble with the report page takes precedence over the verdict, so 0 and 1 are returned
    // below only when the outputs were finished.
    const int status = finish_outputs(outputs, 0);
    if (status != 0)
        return status;
    return verdict.matches() ? 0 : 1;
}

}  // namespace sim
