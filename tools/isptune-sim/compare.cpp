// `compare SCENE --reference LIB --candidate LIB`: plays one scene against two
// builds of the library, each in a process of its own (child_run.h); the
// scene's virtual time is the same in both. ("Baseline" is the thread's
// start-up parameters; the build compared against is the reference.)
#include "compare.h"

#include "child_run.h"
#include "sweep.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fd_io.h"
#include "html.h"
#include "messages.h"
#include "records.h"
#include "run.h"
#include "svg.h"
#include "tuning_names.h"

namespace sim {
namespace {

// Turns two builds' recorded writes into a flat list of Difference rows, from which the terminal
// text, the plot marks, the page and the exit status draw. run_compare sweeps both builds' tables
// first, because the changed tables decide which extra fields the plays must follow, and then
// plays the scene on each build. differences() walks the two write lists and then the final
// records, going through add_record and add_field down to one row per value. The counting and
// summary functions gather those rows back into writes and fields by time, cause and name, so the
// rows of one write must stay next to each other. Terminal text goes through one Said object,
// whose lines the page receives again.
constexpr size_t kElementsShown = 6;  // per array field and refresh

// Strings come out without the quotes dump() would add. Numbers come out as bare text, which
// change() and the field summary later parse back with strtod.
std::string shown(const Json &v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Numeric arrays element by element, the elements that differ most first
// (a few shown, the rest counted); anything else whole.
void add_field(std::vector<Difference> &out, const Difference &at, const FieldChange &c)
{
    // Each row starts as a copy of `at`, so time, cause, record, mode, gain and level are carried
    // over and just the field and the two values are filled in.
    const auto row = [&](const std::string &field, const std::string &a, const std::string &b) {
        Difference d = at;
        d.field = field;
        d.baseline = a;
        d.candidate = b;
        out.push_back(d);
    };
    // Arrays of unequal length have no element-by-element pairing, so they are shown whole, like
    // scalars. Past this point both sides have the same size and one index serves both.
    if (!c.before.is_array() || !c.after.is_array() || c.before.size() != c.after.size()) {
        row(c.path, shown(c.before), shown(c.after));
        return;
    }
    std::vector<std::pair<double, size_t>> differing;  // (|difference|, index)
    for (size_t i = 0; i < c.before.size(); ++i) {
        if (c.before[i] == c.after[i])
            continue;
        // Elements that differ without both being numbers get distance 0, which sorts them after
        // the numeric differences but still lists or counts them.
        const bool numbers = c.before[i].is_number() && c.after[i].is_number();
        differing.emplace_back(numbers ? std::fabs(c.after[i].get<double>() - c.before[i].get<double>()) : 0, i);
    }
    // The stable sort keeps equal distances in index order, so the same input gives the same rows.
    // With distances 2, 9, 2 at indexes 0, 1, 2 the order is 1, 0, 2.
    std::stable_sort(differing.begin(), differing.end(),
                     [](const auto &x, const auto &y) { return x.first > y.first; });
    for (size_t k = 0; k < differing.size() && k < kElementsShown; ++k) {
        const size_t i = differing[k].second;
        row(c.path + "[" + std::to_string(i) + "]", shown(c.before[i]), shown(c.after[i]));
    }
    // With 10 differing elements, 6 get rows and this one says "4 more elements differ". The empty
    // candidate makes change() print "-" and keeps the row out of the largest difference, while
    // the "[...]" ending lets field_of fold it into the same field as its elements.
    if (differing.size() > kElementsShown)
        row(c.path + "[...]", std::to_string(differing.size() - kElementsShown) + " more elements differ", "");
}

void add_record(std::vector<Difference> &out, const Difference &at, const Json &a, const Json &b)
{
    for (const FieldChange &c : changed_fields(a, b))
        add_field(out, at, c);
}

Json decoded(const Write &w)
{
    return decoded_record(w.record, w.contents);
}

bool same_write(const Write &a, const Write &b)
{
    // Contents are left out on purpose: the same set call with other values must pair up and be
    // compared field by field, not appear as two writes that one build each made.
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
            // The raw contents are compared first, so equal writes are not decoded at all. Unequal
            // ones give rows for the fields changed_fields reports, stamped with the reference's
            // time, mode, gain and level.
            if (a[i].contents != b[j].contents)
                add_record(out, {a[i].time_us, a[i].cause, a[i].record, "", "", "", a[i].mode, a[i].gain, a[i].level},
                           decoded(a[i]), decoded(b[j]));
            ++i;
            ++j;
            continue;
        }
        // Takes the earlier unpaired write, the reference's on a tie, or whatever remains once one
        // list has run out; the order of the tests keeps both indexes in range. With writes at 100
        // and 300 against 100, 200 and 300, the candidate's 200 becomes a row "no"/"yes" and the
        // two at 300 still meet.
        const bool in_a = j >= b.size() || (i < a.size() && a[i].time_us <= b[j].time_us);
        const Write &w = in_a ? a[i++] : b[j++];
        out.push_back({w.time_us, w.cause, w.record, "(written)", in_a ? "yes" : "no", in_a ? "no" : "yes", w.mode,
                       w.gain, w.level});
    }
}

// Compare's words on the terminal, kept for the page as well.
class Said {
public:
    // The attribute lets the compiler check arguments against the format. Its positions are 2 and
    // 3 because a member function's hidden `this` counts as the first.
    void operator()(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (n < 0)
            return;
        std::fputs(buffer, stdout);
        // vsnprintf returns the length the whole text would have had, which can exceed the buffer,
        // so it is capped at the characters really stored. One closing newline is dropped because
        // each entry of `lines` is a line by itself.
        std::string text(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(std::move(text));
    }
    std::vector<std::string> lines;
};

// The sweep's changes, whether the scene reached each, and the scene's reach.
void print_reach(Said &said, const RunResult &run, const std::vector<TableChange> &changes,
                 const TuningIndex *tuning)
{
    // Builds one phrase per mode, with the mode number also being the index into refresh_gains. A
    // mode the scene never refreshed reads "none" in place of an empty list.
    std::string reach;
    for (int mode = 0; mode < 2; ++mode) {
        const std::vector<int> &gains = run.refresh_gains[static_cast<size_t>(mode)];
        reach += std::string(mode == 0 ? "" : "; ") + mode_name(mode) + " refreshes " +
                 (gains.empty() ? std::string("none")
                                : "at " + levels_text(gains) + " (" + gains_text(gains) + ")");
    }
    std::string entered;
    for (const int mode : run.entered)
        entered += (entered.empty() ? "" : ", ") + std::string(mode_name(mode));
    said("# the scene's reach: %s; mode entries: %s\n", reach.c_str(), entered.empty() ? "none" : entered.c_str());
    if (changes.empty()) {
        said("# tables: the builds write the same in both mode entries and at every level of both modes\n");
        return;
    }
    said("# tables: %zu entr%s written differently (both mode entries, refreshes at gains 1, 2, 4 .. 2048):\n",
                changes.size(), changes.size() == 1 ? "y" : "ies");
    said("#   %-38s %-44s %10s %10s %8s  %s\n", "where", "field", "reference", "candidate", "change",
                "this scene");
    for (const TableChange &c : changes) {
        // Stays empty when the change holds no numeric difference, which leaves the column blank
        // instead of printing "+0".
        char change[32] = "";
        if (c.difference != 0)
            std::snprintf(change, sizeof change, "%+g", c.difference);
        std::string more = c.elements > 1 ? " (" + std::to_string(c.elements) + " elements differ)" : "";
        // The tuning name is an extra: without an index, or when the index has no value for this
        // mode, level and field, the line is printed without it.
        if (const TuningValue *v = tuning ? value_for_field(*tuning, c.mode, c.level, c.record, c.field) : nullptr)
            more += "  " + tuning_name(*tuning, *v);
        said("#   %-38s %-44s %10s %10s %8s  %s%s\n", where_text(c).c_str(),
                    (c.record + "." + c.field).c_str(), c.reference.c_str(), c.candidate.c_str(), change,
                    c.reached ? "reached" : "not reached", more.c_str());
    }
    for (const TableChange &c : changes)
        if (!c.reached)
            said("# %s\n", unreached_text(c, run).c_str());
}

// One line per differing field of the scene's writes: how many writes,
// when first and last, whether the final state differs too, and the largest
// difference (absolute and relative to the reference). An array counts as
// one field, its largest element shown.
void print_field_summary(Said &said, const std::vector<Difference> &diffs)
{
    struct FieldSummary {
        std::string name;
        int writes = 0;
        bool final_state = false;
        // -1 marks "no write counted yet" in `first` and `last_counted`, so a difference at time 0
        // still counts as the first one.
        long long first = -1, last = 0, last_counted = -1;
        std::string last_cause;
        double largest = 0, reference = 0;
        std::string at;
    };
    std::vector<FieldSummary> fields;
    for (const Difference &d : diffs) {
        const std::string name = field_of(d);
        auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldSummary &f) { return f.name == name; });
        if (it == fields.end()) {
            fields.push_back(FieldSummary{});
            fields.back().name = name;
            it = fields.end() - 1;
        }
        // Final-state rows set a flag and are not counted as writes. A field that differs nowhere
        // else keeps writes at 0, and its time range is then left out of the line.
        if (d.cause == "end") {
            // An array gives several rows for one set call, so a row adds to the count just when
            // its time or cause differs from the last one counted. Six element rows of one refresh
            // therefore count as 1 write.
            it->final_state = true;
        } else if (it->last_counted != d.time_us || it->last_cause != d.cause) {
            ++it->writes;
            it->last_counted = d.time_us;
            it->last_cause = d.cause;
            it->first = it->first < 0 ? d.time_us : it->first;
            it->last = d.time_us;
        }
        char *end_a = nullptr, *end_b = nullptr;
        const double a = std::strtod(d.baseline.c_str(), &end_a), b = std::strtod(d.candidate.c_str(), &end_b);
        // Both texts must parse to their very end as numbers. Rows such as "(written)" with "yes"
        // and "no", or a whole array, take part in the counts but not in the largest difference.
        if (d.baseline.empty() || d.candidate.empty() || *end_a != '\0' || *end_b != '\0')
            continue;
        // Magnitudes are compared but the signed difference is kept, together with the reference
        // value of that same row, so the percentage belongs to it: 40 against 50 prints "+10
        // (+25.0%)". On a tie the earlier row stays.
        if (std::fabs(b - a) > std::fabs(it->largest)) {
            it->largest = b - a;
            it->reference = a;
            // `name` is the record, a dot and the field without its index, so this offset is the
            // length of the bare field. For "curve[17]" it is 5 and leaves "[17]"; for a scalar it
            // leaves "".
            it->at = d.field.substr(name.size() - d.record.size() - 1);  // an array's index, or ""
        }
    }
    if (fields.empty())
        return;
    said("# per field: the writes that differ, first and last, whether the final state differs, the largest "
         "difference\n");
    for (const FieldSummary &f : fields) {
        char relative[32] = "";
        // A reference of 0 has no relative difference, so the percentage is left out. fabs keeps
        // the sign that of the change when the reference is negative.
        if (f.reference != 0)
            std::snprintf(relative, sizeof relative, " (%+.1f%%)", 100.0 * f.largest / std::fabs(f.reference));
        const std::string when =
            f.writes == 0 ? "" : "  " + format_time(f.first) + " .. " + format_time(f.last);
        said("#   %-48s %5d write%s%s%s  largest %+g%s%s\n", f.name.c_str(), f.writes, f.writes == 1 ? " " : "s",
             when.c_str(), f.final_state ? (f.writes == 0 ? ", the final state" : ", and the final state") : "",
             f.largest, relative, f.at.empty() ? "" : (" at " + f.at).c_str());
    }
}

constexpr size_t kChangedPanels = 3;

void add_changed_fields(std::vector<Probe> &fields, const std::vector<TableChange> &changes)
{
    size_t added = 0;
    for (const TableChange &c : changes) {
        if (added == kChangedPanels)
            break;
        const std::string name = c.record + "." + c.field;
        std::optional<Probe> probe = find_probe(name);
        // Skips fields that have no probe and those already plotted, compared by what they read
        // and not by their label. Skipped ones do not use up the limit, so later changes can still
        // get a panel.
        if (!probe || std::any_of(fields.begin(), fields.end(), [&](const Probe &p) {
                return p.kind == probe->kind && p.rec == probe->rec && p.path == probe->path;
            }))
            continue;
        probe->title = "differs between the builds: " + name;
        fields.push_back(*probe);
        ++added;
    }
}

// A build's contents, or "" when it cannot be read (loading it reports why).
std::string contents_of(const std::string &path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        read_to_end(fd, bytes);
        close(fd);
    }
    return bytes;
}

// Short hash of a build (FNV-1a, 64 bits, the first 8 hex digits): tells two
// builds with one file name apart.
std::string short_hash(const std::string &bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and flip the upper bits of the hash as well.
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char text[17];
    // Zero padding to 16 digits keeps the first 8 characters equal to the upper 32 bits, even when
    // the hash begins with zeros.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return std::string(text, 8);
}

}  // namespace

std::string field_of(const Difference &d)
{
    std::string base = d.field;
    // Just an index at the very end is removed: "curve[17]" and "curve[...]" both become "curve",
    // while an index in the middle of a path stays. The record goes in front so that equal field
    // names of two records remain apart.
    if (const size_t bracket = base.rfind('['); bracket != std::string::npos && base.back() == ']')
        base.erase(bracket);
    return d.record + "." + base;
}

DifferenceCounts count_differences(const std::vector<Difference> &diffs)
{
    DifferenceCounts counts;
    std::vector<std::string> fields;
    const Difference *last_write = nullptr;
    for (const Difference &d : diffs) {
        const std::string name = field_of(d);
        if (std::find(fields.begin(), fields.end(), name) == fields.end())
            fields.push_back(name);
        if (d.cause == "end") {
            counts.final_state = true;
            continue;
        }
        // Looks at the previous row alone, which works because compare_writes emits the rows of
        // one write together. The record is part of the test here since a write is one set call of
        // one record; two records set by one refresh are 2 writes.
        if (!last_write || last_write->time_us != d.time_us || last_write->cause != d.cause ||
            last_write->record != d.record)
            ++counts.writes;
        last_write = &d;
    }
    counts.fields = static_cast<int>(fields.size());
    return counts;
}

std::string counts_text(const DifferenceCounts &counts)
{
    std::string text = std::to_string(counts.fields) + (counts.fields == 1 ? " field differs" : " fields differ");
    std::string where;
    if (counts.writes > 0)
        where = "in " + std::to_string(counts.writes) + (counts.writes == 1 ? " write" : " writes");
    if (counts.final_state)
        where += (where.empty() ? "" : " and ") + std::string("in the final state");
    return where.empty() ? text : text + ", " + where;
}

// strtod stops at the first character it cannot use, so requiring the end of the text rejects "4
// more elements differ". The empty test is needed separately, as an empty text also ends at its
// start.
std::string Difference::change() const
{
    char *end_a = nullptr, *end_b = nullptr;
    const double a = std::strtod(baseline.c_str(), &end_a), b = std::strtod(candidate.c_str(), &end_b);
    if (baseline.empty() || candidate.empty() || *end_a != '\0' || *end_b != '\0')
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%+g", b - a);
    return text;
}

std::vector<Difference> differences(const RunResult &baseline, const RunResult &candidate)
{
    std::vector<Difference> out;
    compare_writes(out, baseline.writes, candidate.writes);
    const Json &a = baseline.final_records, &b = candidate.final_records;
    // Final records are paired by name, and one that the candidate lacks gives no row. Mode, gain
    // and level are not passed, so they keep the defaults that the listing prints as "-".
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.contains(it.key()))
            add_record(out, {baseline.end_us, "end", it.key(), "", "", ""}, it.value(), b.at(it.key()));
    return out;
}

int run_compare(const Scene &scene, const CompareOptions &options, Outputs &outputs)
{
    RunOptions quiet = options.run;
    quiet.quiet = true;
    // differences() works from the recorded writes, so both plays have to keep them.
    quiet.keep_writes = true;
    int status = 0;
    const auto reference_sweep = sweep_in_child(options.baseline, quiet.machine_tmp, status);
    if (!reference_sweep)
        return status;
    const auto candidate_sweep = sweep_in_child(options.candidate, quiet.machine_tmp, status);
    if (!candidate_sweep)
        return status;
    std::vector<TableChange> changes = table_changes(*reference_sweep, *candidate_sweep);
    // The plots add a panel for each of the first few fields the tables
    // change, so that the change itself is drawn; the rest are listed.
    if (!quiet.fields.empty())
        add_changed_fields(quiet.fields, changes);
    auto baseline = play_in_child(options.baseline, scene, quiet, status, nullptr);
    if (!baseline)
        return status;
    auto candidate = play_in_child(options.candidate, scene, quiet, status, nullptr);
    if (!candidate)
        return status;
    const std::string reference_bytes = contents_of(options.baseline), candidate_bytes = contents_of(options.candidate);
    // A label given by the caller wins. Otherwise the short path gets " #" and the hash, so that
    // two builds with the same file name can be told apart in the text and on the page.
    baseline->library = !options.reference_label.empty() ? options.reference_label
                                                         : short_path(options.baseline) + " #" + short_hash(reference_bytes);
    candidate->library = !options.candidate_label.empty()
                             ? options.candidate_label
                             : short_path(options.candidate) + " #" + short_hash(candidate_bytes);
    const std::vector<Difference> diffs = differences(*baseline, *candidate);
    Said said;
    // Sets `reached` in the changes from the reference's run, so it has to come before print_reach
    // and the page, which both use it.
    mark_reach(changes, *baseline);

    said("# compare %s: reference %s, candidate %s\n", printable(file_name(scene.path)).c_str(),
                printable(baseline->library).c_str(), printable(candidate->library).c_str());
    if (reference_bytes == candidate_bytes)
        said("# the reference and the candidate are identical files: nothing can differ\n");
    said("# refreshes: %d in the reference, %d in the candidate\n", baseline->refreshes,
                candidate->refreshes);
    // The tuning files' names for the values that differ, where both
    // builds came with the generator's index.
    std::optional<TuningIndex> reference_tuning, candidate_tuning;
    if (!options.reference_index.empty() && !options.candidate_index.empty()) {
        std::string error;
        reference_tuning = load_tuning_index(options.reference_index, error);
        candidate_tuning = load_tuning_index(options.candidate_index, error);
        if (!reference_tuning || !candidate_tuning)
            return complain(error);
        for (const std::string &line : tuning_change_lines(*reference_tuning, *candidate_tuning))
            said("%s\n", line.c_str());
    }
    print_reach(said, *baseline, changes, candidate_tuning ? &*candidate_tuning : nullptr);
    if (!diffs.empty())
        said("%-10s %-17s %-6s %4s %2s  %-26s %-30s %10s %10s %7s\n", "time", "cause", "mode", "G", "L", "record",
             "field", "reference", "candidate", "change");
    for (const Difference &d : diffs) {
        said("%-10s %-17s %-6s %4s %2s  %-26s %-30s %10s %10s %7s\n", format_time(d.time_us).c_str(), d.cause.c_str(),
             d.mode.c_str(), d.mode == "-" ? "-" : std::to_string(d.gain).c_str(),
             d.mode == "-" ? "-" : std::to_string(d.level).c_str(), d.record.c_str(), d.field.c_str(),
             d.baseline.c_str(), d.candidate.c_str(), d.change().c_str());
    }
    print_field_summary(said, diffs);
    // No differing write does not mean equal builds: the table sweep may have found changes at
    // levels the scene never used, and that case gets its own wording and still ends with status
    // 1.
    if (diffs.empty() && !changes.empty())
        said("# the same writes in this scene (%zu in each build), but the builds' tables differ where "
                    "the scene did not reach\n",
                    baseline->writes.size());
    else if (diffs.empty())
        said("# the same: every SDK write (%zu in each build: baseline, mode entries, refreshes, set_ "
                    "operations) and the final state are the same\n",
                    baseline->writes.size());
    else
        said("# different: %s\n", counts_text(count_differences(diffs)).c_str());

    // The differing refreshes marked on the candidate's row of the plot.
    RunResult marked = *candidate;
    // Several rows at one time share a single mark, which carries the cause and field of the
    // first. The marks go on a copy, so the candidate's own result stays as it was played.
    for (const Difference &d : diffs)
        if (marked.marks.empty() || marked.marks.back().kind != Mark::kDiffers ||
            marked.marks.back().time_us != d.time_us)
            marked.marks.push_back({d.time_us, Mark::kDiffers, d.cause + ": " + d.record + " " + d.field, 1, ""});
    const std::string title = "compare " + file_name(scene.path);
    outputs.put(options.svg, timeline_svg({&*baseline, &marked}, title));
    picture::PictureOutput pictures;
    if (!options.run.pictures.dir.empty()) {
        std::vector<long long> differing;
        // The final state is no moment in the scene at which a write differed, so its rows add no
        // time to the list for the pictures.
        for (const Difference &d : diffs)
            if (d.cause != "end")
                differing.push_back(d.time_us);
        std::string error;
        if (!picture::compare_pictures(file_name(scene.path), baseline->pictures, candidate->pictures, differing,
                                       options.run.pictures, pictures, error) ||
            !picture::write_pictures(options.run.pictures.dir, pictures, error))
            return complain(error);
    }
    if (outputs.wanted(options.html))
        outputs.put(options.html, compare_page(*baseline, marked, diffs, said.lines, changes, options.run.index_link,
                                               pictures.html));
    std::string error;
    if (!flush_checked(stdout, "standard output", error))
        return complain(error);
    status = finish_outputs(outputs, 0);
    // Trouble with an output outranks the verdict. After that, 0 needs both the scene's writes and
    // the swept tables to agree; a difference in either gives 1.
    return status != 0 ? status : diffs.empty() && changes.empty() ? 0 : 1;
}

}  // namespace sim
