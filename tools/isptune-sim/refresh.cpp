// `refresh`: one refresh from the power-on state with the given settings,
// and every field it wrote.
#include <cstring>

#include "messages.h"
#include "records.h"
#include "run.h"
#include "world.h"

namespace sim {
namespace {

// Arrays of up to 16 values are shown in full. Longer ones show the first six, the last two and
// the count, so a gamma table ends in "(257 values, curve night)" when its points match that
// curve.
std::string shown(const Json &value, const std::string &path, const CurveBook &curves, bool night)
{
    std::string s = "[";
    if (!value.is_array())
        return value.dump();
    if (value.size() <= 16) {
        for (size_t i = 0; i < value.size(); ++i)
            s += (i ? ", " : "") + value[i].dump();
        return s + "]";
    }
    for (size_t i = 0; i < 6; ++i)
        s += value[i].dump() + ", ";
    s += "..., " + value[value.size() - 2].dump() + ", " + value.back().dump() + "] (" +
         std::to_string(value.size()) + " values";
    if (path == "au16Table" && value.size() == 257) {
        GammaTable t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = value[i].get<std::uint16_t>();
        s += ", curve " + curves.name_of(t, night);
    }
    return s + ")";
}

void print_failures(FILE *out, const Observed &o, bool verbose)
{
    for (const std::string &line : o.output_lines())
        if (verbose || mentions_failure(line))
            std::fprintf(out, "out: %s\n", printable(line).c_str());
    for (const std::string &line : o.log)
        std::fprintf(out, "log: %s\n", printable(line).c_str());
}

}  // namespace

// The refresh's return code goes into the report and the JSON; it does not become the exit status.
int run_refresh(Library &lib, const RefreshOptions &options, Outputs &outputs)
{
    OutputSplit split;
    std::string error;
    if (!split.begin(error))
        return complain(error);
    FILE *out = split.out();
    Platform platform;
    platform.reset();
    CurveBook curves;
    curves.learn(lib);

    for (const auto &[offset, value] : options.bytes)
        sim_sys_set_byte(offset, static_cast<unsigned char>(value));
    // The whole gain goes into the first factor in steps of 1024, with the other two left at 1024:
    // a gain of 18 is set as 18432.
    platform.set_gains(static_cast<std::uint32_t>(options.gain) * 1024u, 1024, 1024);
    const int level = level_of(options.gain);
    // Taken after the settings and before the refresh, so that the differences printed below are
    // the refresh's own.
    const Json before = all_records_json();
    std::vector<std::uint32_t> nrx_before;
    for (int f = 0; f < nrx_field_count(); ++f)
        nrx_before.push_back(read_nrx(f));
    // The result is dropped on purpose: it clears away what the set-up did, and the next take then
    // describes the refresh alone.
    platform.take(split);
    const int rc = (options.night ? lib.night_refresh : lib.day_refresh)(options.gain, level);
    const Observed o = platform.take(split);

    const char *mode = options.night ? "night" : "colour";
    Json doc = Json::object();
    doc["mode"] = mode;
    doc["gain"] = options.gain;
    doc["level"] = level;
    doc["result"] = rc;
    doc["written"] = Json::object();
    std::fprintf(out, "# %s refresh at G=%d (level %d) returned %d\n", mode, options.gain, level, rc);
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(rec);
        if (!o.was_set(id))
            continue;
        // The JSON gets the whole record, the printed report just the fields that changed.
        const char *name = sim_sdk_record_name(id);
        const Json after = record_json(id);
        doc["written"][name] = after;
        std::fprintf(out, "%s\n", name);
        if (id == SIM_REC_VPSS_GRP_NRX_PARAM_S) {
            // The packed record reads better as its noise-reduction fields.
            for (int f = 0; f < nrx_field_count(); ++f) {
                const std::uint32_t v = read_nrx(f);
                std::fprintf(out, "  %-24s = %u%s\n", nrx_field_name(f).c_str(), v,
                             v == nrx_before[static_cast<size_t>(f)] ? " (unchanged)" : "");
            }
            continue;
        }
        const auto changes = changed_fields(before[name], after);
        // A record can be set to the values it already had; saying so tells this apart from a
        // record that was not set.
        if (changes.empty())
            std::fprintf(out, "  (set, no field changed)\n");
        for (const FieldChange &c : changes)
            std::fprintf(out, "  %-24s = %s\n", c.path.c_str(), shown(c.after, c.path, curves, options.night).c_str());
    }
    print_failures(out, o, options.verbose);
    outputs.put(options.json, doc.dump(2) + "\n");
    outputs.put(options.library_log, split.everything());
    // Comes before finish_outputs commits, so a report that could not be written in full leaves
    // the output files uncommitted.
    if (!flush_checked(out, "standard output", error))
        return complain(error);
    return finish_outputs(outputs, 0);
}

}  // namespace sim
