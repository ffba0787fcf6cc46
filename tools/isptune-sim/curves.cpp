// `curves --svg FILE`: every interpolated table of both modes over integer
// total gains 1..64, read back from what the library's refreshes write, with
// the exported tables' entries checked against the interpolation rule, and
// the gamma curves.
#include <cmath>
#include <limits>

#if __has_include("isptune_tables.h")
#include "isptune_tables.h"
#endif

#include "messages.h"
#include "records.h"
#include "run.h"
#include "svg.h"
#include "world.h"

namespace sim {
namespace {

// Calls the library's day and night refresh at each gain from 1 to 64 and reads back what they
// wrote, then draws the values and checks them against the exported tables. sweep() fills one row
// of values per probe, and run_curves keeps entries, probes and panels in the same order, so that
// one index finds a value's title, data and chart. Values not written stay NaN, which the table
// check uses to tell "not written" from a wrong value. A mismatch is printed and counted, and
// affects the exit status only after the page has been put out.
constexpr int kMaxGain = 64;
// Entries stand at gains 1, 2, 4 .. 2048. The sweep ends at 64, the seventh entry, so the
// interpolation's look at the entry after it stays inside the table.
constexpr int kLevels = 12;

// The refresh tables the library exports, with the value each one feeds.
struct ExportedTable {
    const char *name;
    int element_size;
    const char *probe;
    bool night;
};

// A symbol looked up by name carries no type, so the element size has to be stated here for
// read_table to step correctly. Each probe name must equal the label of one of run_curves' probes,
// because the search there ends on a match.
constexpr ExportedTable kExported[] = {
    {"gColorCompensation", 4, "comp", false}, {"gColorDRCStrength", 1, "drc", false},
    {"gColorDefog", 1, "defog", false},       {"gColorMeshStrength", 4, "mesh", false},
    {"gNightDRCStrength", 1, "drc", true},    {"gNightDefog", 1, "defog", true},
    {"gNightMeshStrength", 4, "mesh", true},
};

#ifdef ISPTUNE_TABLES_H
// Where the tables' header is available, the build stops if an element size no longer fits the
// sizes listed in kExported.
static_assert(sizeof gColorCompensation[0] == 4 && sizeof gColorDRCStrength[0] == 1 &&
              sizeof gColorDefog[0] == 1 && sizeof gColorMeshStrength[0] == 4 && sizeof gNightDRCStrength[0] == 1 &&
              sizeof gNightDefog[0] == 1 && sizeof gNightMeshStrength[0] == 4,
              "element sizes of the exported refresh tables");
#endif

std::vector<double> read_table(const Library &lib, const ExportedTable &t)
{
    const void *p = lib.symbol(t.name);
    // An empty vector means that the library does not export the table; the caller prints that and
    // goes on without counting a mismatch.
    if (p == nullptr)
        return {};
    std::vector<double> v(kLevels);
    for (int i = 0; i < kLevels; ++i)
        v[static_cast<size_t>(i)] = t.element_size == 1 ? static_cast<const std::uint8_t *>(p)[i]
                                                        : static_cast<const std::uint32_t *>(p)[i];
    return v;
}

// The gain-level rule in double precision, truncated toward zero.
double interpolated(const std::vector<double> &table, int gain, int level)
{
    // With 10 at level 2 and 20 at level 3, gain 5 gives 10 + 10 / 4 * 1 = 12.5, cut to 12. The
    // span is a power of two, so the division adds no rounding error and the result can be
    // compared for equality. `level` + 1 must still be a valid entry.
    const double a = table[static_cast<size_t>(level)], b = table[static_cast<size_t>(level) + 1];
    const double low = std::pow(2.0, level), span = std::pow(2.0, level + 1) - low;
    const double x = a + (b - a) / span * (static_cast<double>(gain) - low);
    return x < 0 ? 0 : std::trunc(x);
}

struct ModeSweep {
    std::vector<std::vector<double>> values;  // per probe, per gain
    std::uint32_t written = 0;                // records set at any gain
};

ModeSweep sweep(Library &lib, Platform &platform, OutputSplit &split, bool night, const std::vector<Probe> &probes)
{
    platform.reset();
    ModeSweep s;
    // NaN stands for "not set at this gain". Zero could not serve, as it is a value a refresh may
    // really write.
    s.values.assign(probes.size(), std::vector<double>(kMaxGain, std::numeric_limits<double>::quiet_NaN()));
    std::vector<std::uint32_t> per_gain(kMaxGain);
    for (int gain = 1; gain <= kMaxGain; ++gain) {
        // The whole gain goes into the first word, 5 giving 5120, while the other two stay at
        // 1024, so a single factor of the product varies.
        platform.set_gains(static_cast<std::uint32_t>(gain) * 1024u, 1024, 1024);
        (night ? lib.night_refresh : lib.day_refresh)(gain, level_of(gain));
        const Observed o = platform.take(split);
        s.written |= o.set_mask;
        for (size_t k = 0; k < probes.size(); ++k) {
            // An NR probe is identified by its field index and not by `rec`, so its record is
            // named here. The value is read only if this very refresh set the record; otherwise
            // one left from an earlier gain could be taken for this one.
            const SIM_SDK_RECORD_E rec = probes[k].kind == Probe::Kind::kNrx ? SIM_REC_VPSS_GRP_NRX_PARAM_S : probes[k].rec;
            if (o.was_set(rec))
                s.values[k][static_cast<size_t>(gain - 1)] = read_probe(probes[k]);
        }
    }
    return s;
}

}  // namespace

int run_curves(Library &lib, Outputs &outputs, Outputs::Handle svg, Outputs::Handle library_log)
{
    OutputSplit split;
    std::string error;
    // Has to come before the first call into the library, so that the report written to `out` and
    // the text collected for the library log are kept apart.
    if (!split.begin(error))
        return complain(error);
    FILE *out = split.out();
    Platform platform;
    platform.reset();
    CurveBook curves;
    curves.learn(lib);

    struct Entry {
        std::string title;
        Probe probe;
        bool colour_only;
    };
    std::vector<Entry> entries = {
        {"exposure compensation", *find_probe("comp"), true},
        {"DRC strength", *find_probe("drc"), false},
        {"defog strength", *find_probe("defog"), false},
        {"mesh strength", *find_probe("mesh"), false},
        {"black level", *find_probe("black"), false},
    };
    for (int f = 0; f < nrx_field_count(); ++f) {
        Probe p;
        p.kind = Probe::Kind::kNrx;
        p.nrx = f;
        p.label = nrx_field_name(f);
        entries.push_back({"NR " + nrx_field_name(f), p, false});
    }
    std::vector<Probe> probes;
    for (const Entry &e : entries)
        probes.push_back(e.probe);
    const ModeSweep colour = sweep(lib, platform, split, false, probes);
    const ModeSweep night = sweep(lib, platform, split, true, probes);

    std::vector<CurvePanel> panels;
    for (size_t k = 0; k < entries.size(); ++k) {
        // A value marked colour_only gets an empty night curve, whatever the night sweep found for
        // it.
        CurvePanel p{entries[k].title, colour.values[k], entries[k].colour_only ? std::vector<double>{} : night.values[k],
                     {}, {}};
        panels.push_back(p);
    }

    // The exported tables: their entries as dots, and the refresh's values
    // checked against the rule at every gain.
    int mismatches = 0;
    std::fprintf(out, "%-20s %-44s %s\n", "table", "entries at gain 1, 2, 4 .. 2048", "refresh at G = 1..64");
    for (const ExportedTable &t : kExported) {
        const std::vector<double> table = read_table(lib, t);
        if (table.empty()) {
            std::fprintf(out, "%-20s not exported by this library\n", t.name);
            continue;
        }
        std::string entries_text;
        for (const double v : table)
            entries_text += (entries_text.empty() ? "" : " ") + std::to_string(static_cast<long long>(v));
        size_t k = 0;
        // The index found among the probes also selects the sweep's row and the panel, as the
        // three lists were built in one order.
        while (probes[k].label != t.probe)
            ++k;
        const std::vector<double> &written = (t.night ? night : colour).values[k];
        auto &nodes = t.night ? panels[k].night_nodes : panels[k].colour_nodes;
        // Doubling the gain moves one level up, so this adds seven dots, from gain 1 at level 0 to
        // gain 64 at level 6.
        for (int level = 0, gain = 1; gain <= kMaxGain; ++level, gain *= 2)
            nodes.emplace_back(gain, table[static_cast<size_t>(level)]);
        std::string verdict = "agrees with the rule";
        // The first gain decides: a record the refresh did not set there is reported as not
        // written and does not count as a mismatch.
        if (std::isnan(written[0])) {
            verdict = "not written";
        } else {
            for (int gain = 1; gain <= kMaxGain; ++gain) {
                const double want = interpolated(table, gain, level_of(gain));
                const double got = written[static_cast<size_t>(gain - 1)];
                if (got != want) {
                    ++mismatches;
                    verdict = "G=" + std::to_string(gain) + ": wrote " + std::to_string(static_cast<long long>(got)) +
                              ", rule gives " + std::to_string(static_cast<long long>(want));
                    // Stops at the first gain that disagrees, so a table adds at most 1 to
                    // `mismatches` and its line names the lowest such gain.
                    break;
                }
            }
        }
        std::fprintf(out, "%-20s %-44s %s\n", t.name, entries_text.c_str(), verdict.c_str());
    }
    std::string names;
    for (const auto &c : curves.curves())
        names += (names.empty() ? "" : ", ") + c.label();
    std::fprintf(out, "gamma curves: %s\n", names.empty() ? "none written" : names.c_str());
    const std::string subtitle = "library " + short_path(lib.path);
    outputs.put(svg, curves_svg(subtitle, curves.curves(), panels));
    outputs.put(library_log, split.everything());
    std::fprintf(out, "wrote %zu charts and %zu gamma curves\n", panels.size(), curves.curves().size());
    if (!flush_checked(out, "standard output", error))
        return complain(error);
    // A table that disagrees with what the refreshes write is a fault of the
    // library, reported after the page is written.
    const int status = finish_outputs(outputs, 0);
    return status != 0 ? status : mismatches == 0 ? 0 : kInternalFault;
}

}  // namespace sim
