/*
 * Runs one build's mode entries and refreshes level by level in a child process, and turns the
 * sweeps of two builds into a list of the fields that differ. sweep_work records the writes in the
 * child, sweep_in_child parses them back in the parent, and table_changes pairs them by mode,
 * level and record. mark_reach then holds that list against a scene's run, so the reached flags
 * say nothing before it has been called. The other public functions put changes and gains into
 * words, except decoded_record, which overwrites a record in the calling process's own store as it
 * decodes.
 */
#include "sweep.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "child_run.h"
#include "gain_measures.h"
#include "messages.h"
#include "records.h"
#include "world.h"

namespace sim {
namespace {

// Mode entry, then the refresh at gain 2^L for every level, each from the
// power-on state, so that no step carries another's values.
std::string sweep_work(Library &lib, const std::string &, const void *, int &status)
{
    OutputSplit split;
    std::string error;
    if (!split.begin(error)) {
        status = complain(error);
        return {};
    }
    split.quiet();
    Platform platform;
    Json writes = Json::array();
    // Files the writes taken from the platform under the given step, so it has to follow directly
    // on that step's library call.
    const auto keep = [&](int mode, int level) {
        for (const SetCall &set : platform.take(split).sets)
            writes.push_back(SweepWrite{mode, level, sim_sdk_record_name(set.rec), to_hex(set.contents)});
    };
    for (int mode = 0; mode < 2; ++mode) {
        platform.reset();
        Platform::keep_contents(true);
        (mode == 1 ? lib.set_param_night : lib.set_param_day)();
        keep(mode, kModeEntry);
        for (int level = 0; level < kSweepLevels; ++level) {
            const int gain = 1 << level;
            platform.reset();
            Platform::keep_contents(true);
            // The whole gain goes into the first argument and the other two stay at 1024: level 3
            // sets 8192, 1024, 1024. The largest product, 2048 * 1024 at level 11, still fits 32
            // bits.
            platform.set_gains(static_cast<std::uint32_t>(gain) * 1024u, 1024, 1024);
            (mode == 1 ? lib.night_refresh : lib.day_refresh)(gain, level);
            keep(mode, level);
        }
    }
    return writes.dump();
}

// A string is taken as it is, without the quotes that dump() would put round it.
std::string shown(const Json &v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Appends one change, narrowed to a single element for arrays of equal length: [10, 20, 30]
// against [10, 25, 28] gives index 1, values 20 and 25, difference 5 and elements 2. Arrays of
// unequal length are shown whole, with difference 0 and elements 1.
void add_change(std::vector<TableChange> &out, const SweepWrite &at, const FieldChange &c)
{
    TableChange t{at.mode, at.level, at.record, c.path, shown(c.before), shown(c.after)};
    if (c.before.is_number() && c.after.is_number())
        t.difference = c.after.get<double>() - c.before.get<double>();
    if (c.before.is_array() && c.after.is_array() && c.before.size() == c.after.size()) {
        // The element that differs most first, with its index.
        int count = 0;
        size_t largest = 0;
        // Lower than every absolute difference, so the first differing element is taken even when
        // it is not a number and d is 0.
        double most = -1;
        for (size_t i = 0; i < c.before.size(); ++i) {
            if (c.before[i] == c.after[i])
                continue;
            ++count;
            const double d = c.before[i].is_number() && c.after[i].is_number()
                                 ? c.after[i].get<double>() - c.before[i].get<double>()
                                 : 0;
            // Strictly greater, so the lowest index wins a tie. The sizes are compared, but
            // t.difference keeps the sign.
            if (std::fabs(d) > most) {
                most = std::fabs(d);
                largest = i;
                t.difference = d;
            }
        }
        t.field = c.path + "[" + std::to_string(largest) + "]";
        t.array_path = c.path;
        t.reference_array = c.before;
        t.candidate_array = c.after;
        t.reference = shown(c.before[largest]);
        t.candidate = shown(c.after[largest]);
        t.elements = count;
    }
    out.push_back(t);
}

bool same_step(const SweepWrite &a, const SweepWrite &b)
{
    return a.mode == b.mode && a.level == b.level && a.record == b.record;
}

// Whether a refresh at `gain` reads entry `level` of a per-level table.
bool reads_entry(int gain, int level)
{
    if (level == 0)
        return gain < 2;
    // A gain between two powers of two reads both neighbours, a power of two just its own entry:
    // gain 5 reads 2 (2 < 5 < 8) and 3 (4 < 5 < 16), gain 4 only 2. The test on level + 1 keeps
    // the second shift within an int.
    return gain > (1 << (level - 1)) && (level + 1 >= 31 || gain < (1 << (level + 1)));
}

}  // namespace

std::optional<std::vector<SweepWrite>> sweep_in_child(const std::string &library_path, bool machine_tmp,
                                                      int &status)
{
    std::string payload;
    if (!in_child(library_path, machine_tmp, sweep_work, nullptr, payload, status))
        return std::nullopt;
    // An exception from the parse or the conversion ends as a message and a status, so the caller
    // has just nullopt to test for.
    try {
        return Json::parse(payload).get<std::vector<SweepWrite>>();
    } catch (const std::exception &e) {
        status = complain("the sweep of " + library_path + " handed back no result: " + std::string(e.what()));
        return std::nullopt;
    }
}

std::vector<TableChange> table_changes(const std::vector<SweepWrite> &reference,
                                       const std::vector<SweepWrite> &candidate)
{
    std::vector<TableChange> out;
    for (const SweepWrite &a : reference) {
        const auto b = std::find_if(candidate.begin(), candidate.end(),
                                    [&](const SweepWrite &w) { return same_step(a, w); });
        // With no counterpart there are no fields to compare, so the missing write itself becomes
        // the change, under the pseudo field "(written)".
        if (b == candidate.end()) {
            out.push_back({a.mode, a.level, a.record, "(written)", "yes", "no"});
            continue;
        }
        if (a.contents == b->contents)
            continue;
        // Both calls use the same store, but each has built its own Json before the other starts,
        // so neither spoils the other's result.
        for (const FieldChange &c : changed_fields(decoded_record(a.record, a.contents),
                                                   decoded_record(b->record, b->contents)))
            add_change(out, a, c);
    }
    // The loop above cannot see records that the candidate alone wrote; they are added here and so
    // come last in the list.
    for (const SweepWrite &b : candidate)
        if (std::none_of(reference.begin(), reference.end(), [&](const SweepWrite &w) { return same_step(b, w); }))
            out.push_back({b.mode, b.level, b.record, "(written)", "no", "yes"});
    return out;
}

void mark_reach(std::vector<TableChange> &changes, const RunResult &run)
{
    for (TableChange &c : changes) {
        if (c.level == kModeEntry) {
            c.reached = std::find(run.entered.begin(), run.entered.end(), c.mode) != run.entered.end();
            continue;
        }
        // The mode is the index here, so it must be 0 or 1. With no refresh in that mode the list
        // is empty and the change stays unreached.
        const std::vector<int> &gains = run.refresh_gains[static_cast<size_t>(c.mode)];
        c.reached = std::any_of(gains.begin(), gains.end(), [&](int g) { return reads_entry(g, c.level); });
    }
}

const char *mode_name(int mode) { return mode == 1 ? "night" : "colour"; }

std::string levels_text(const std::vector<int> &gains)
{
    // The set sorts the levels and drops repeats, which the search for unbroken stretches below
    // relies on.
    std::set<int> levels;
    for (const int g : gains)
        levels.insert(gain_level_of(g));
    std::string text;
    for (auto it = levels.begin(); it != levels.end();) {
        const int first = *it;
        int last = first;
        // This condition also moves the outer loop's iterator on, which is why the for has no step
        // of its own. Levels 0, 1 and 4 become "0-1, 4".
        while (++it != levels.end() && *it == last + 1)
            last = *it;
        if (!text.empty())
            text += ", ";
        text += std::to_string(first);
        if (last != first)
            text += '-' + std::to_string(last);
    }
    std::string said = levels.size() == 1 ? "level " : "levels ";
    return said += text;
}

// Looks at the two ends of the list alone, so they are the lowest and highest gain only if the
// list is in ascending order.
std::string gains_text(const std::vector<int> &gains)
{
    if (gains.empty())
        return "no gain";
    return gains.front() == gains.back() ? "gain " + std::to_string(gains.front())
                                         : "gains " + std::to_string(gains.front()) + "-" + std::to_string(gains.back());
}

std::string where_text(const TableChange &c)
{
    if (c.level == kModeEntry)
        return std::string(mode_name(c.mode)) + " mode entry";
    // The whole gains that pass reads_entry for this level: level 3 gives 5 to 15, level 1 gives 2
    // to 3. Among the swept levels the cap of 2047 changes only level 11, which gives 1025 to
    // 2047.
    const int low = c.level == 0 ? 1 : (1 << (c.level - 1)) + 1;
    const int high = c.level == 0 ? 1 : std::min((1 << (c.level + 1)) - 1, 2047);
    std::string text = mode_name(c.mode);
    text += " refresh level " + std::to_string(c.level);
    if (low == high)
        text += " (gain " + std::to_string(low) + ")";
    else
        text += " (gains " + std::to_string(low) + "-" + std::to_string(high) + ")";
    return text;
}

// Does not test c.reached itself, so the caller must pass only changes that mark_reach left
// unmarked.
std::string unreached_text(const TableChange &c, const RunResult &run)
{
    const std::string mode = mode_name(c.mode);
    if (c.level == kModeEntry)
        return mode + " mode entry's " + c.record + "." + c.field + " differs; this scene never entered " + mode +
               " mode";
    const std::vector<int> &gains = run.refresh_gains[static_cast<size_t>(c.mode)];
    const std::string ran = gains.empty() ? "this scene ran no " + mode + " refresh"
                                          : "this scene's " + mode + " refreshes ran at " + levels_text(gains) +
                                                " (" + gains_text(gains) + ")";
    return mode + " " + c.record + "." + c.field + " level " + std::to_string(c.level) + " differs; " + ran;
}

// Gives a null Json for an unknown record name or when the poke fails.
Json decoded_record(const std::string &record, const std::string &hex)
{
    const SIM_SDK_RECORD_E rec = record_by_name(record);
    if (rec == SIM_REC_COUNT)
        return Json();
    const std::string bytes = from_hex(hex);
    // The poke replaces the record in this process's store and record_json reads it back from
    // there, so nothing may write that record in between.
    if (sim_sdk_poke(rec, bytes.data(), bytes.size()) != 0)
        return Json();
    return record_json(rec);
}

}  // namespace sim
