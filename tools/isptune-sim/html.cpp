/*
 * Builds the report pages as strings: one for a single run and one for a comparison of two, with
 * the style sheet and the SVG plots inlined. Each public builder joins HTML fragments from the
 * helpers and hands the result to page, which adds the head, the title and the glossary. Text
 * taken from runs is escaped where it is joined in, while finished fragments go in as they stand,
 * so a string must be escaped exactly once on its way. For the refresh log, the last written value
 * of each record is carried from refresh to refresh, which makes the order of the timeline matter.
 */
#include "html.h"

#include <tuple>
#include <type_traits>

#include "plot.h"
#include "scene.h"
#include "svg.h"

namespace sim {
namespace {

using plot::escaped;

// The class names here are matched by the strings the functions below emit, so a rename has to be
// made in both places. The literal ends at the first closing parenthesis followed by a double
// quote; a rule containing that pair would cut it short.
constexpr const char *kStyle = R"(
body{font-family:sans-serif;font-size:14px;color:#222;background:#fff;max-width:1180px;margin:0 auto;padding:0 16px 40px}
h1{font-size:22px}h2{font-size:17px;margin-top:28px}h3{font-size:13px;margin:10px 0 4px}
.summary{color:#444}
figure.plot{margin:0}figure.plot svg{display:block;max-width:100%;height:auto;border:1px solid #ddd}
.log{font-family:monospace;font-size:12px}
.log div,.log summary{white-space:pre-wrap;overflow-wrap:anywhere;padding:1px 4px}
.log details{border-left:3px solid #cfd8e6;margin:1px 0}
.log details[open]{background:#f6f8fb}
.trouble,.log details.trouble>summary{background:#fde2e2;color:#7b1010}
.log details.trouble{border-left-color:#d62828}
table{border-collapse:collapse;margin:4px 0 10px}
td,th{border:1px solid #ddd;padding:2px 6px;text-align:left;vertical-align:top;overflow-wrap:anywhere}
table.fields td:last-child{max-width:760px;font-family:monospace}
table.diffs td{font-family:monospace}
pre.notes{white-space:pre-wrap;overflow-wrap:anywhere;font-size:12px;background:#f6f8fb;padding:6px}
tr.changed td{background:#fff3bf}.was{color:#666;font-weight:normal}
.same{color:#1b6e2e;font-weight:bold}.differ{color:#b00020;font-weight:bold}
)";

// Drops whatever stands before the svg element, such as an XML declaration, which has no place
// inside an HTML body. A document without the element comes back whole.
std::string svg_body(const std::string &document)
{
    const size_t at = document.find("<svg");
    return at == std::string::npos ? document : document.substr(at);
}

// A record as "path = value" rows; arrays of numbers on one row. A row
// whose value differs from the record's previous write (`before`, null when
// there was none) is marked, and counted in `changed`; a row the previous
// write held as it is goes to `same`.
void flatten(const Json &node, const Json *before, const std::string &path, std::string &rows, std::string &same,
             int &changed, int &values)
{
    // Finds the counterpart of a child in the previous write. It gives null when there was no
    // previous write, when the key or index did not exist then, or when the node was of another
    // kind; the child's row is then shown unmarked, as at a first write.
    const auto inner = [&](const Json *b, auto key) -> const Json * {
        if (b == nullptr)
            return nullptr;
        // The choice is made at compile time because object keys arrive as strings and array
        // positions as size_t, and neither branch would compile for the other type.
        if constexpr (std::is_convertible_v<decltype(key), std::string>)
            return b->is_object() && b->contains(key) ? &b->at(key) : nullptr;
        else
            return b->is_array() && key < b->size() ? &(*b)[key] : nullptr;
    };
    // Paths grow on the way down: key "stManual" holding "au32Gain" becomes "stManual.au32Gain",
    // and element 2 of an array adds "[2]". An empty object leaves no row.
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            flatten(it.value(), inner(before, it.key()), path.empty() ? it.key() : path + "." + it.key(), rows, same,
                    changed, values);
        return;
    }
    // The first element decides for the whole array: objects or arrays inside mean one recursion
    // per element. The empty test must come first, since front() on an empty array is undefined;
    // an empty array goes on to a single "[]" row.
    if (node.is_array() && !node.empty() && node.front().is_structured()) {
        for (size_t i = 0; i < node.size(); ++i)
            flatten(node[i], inner(before, i), path + "[" + std::to_string(i) + "]", rows, same, changed, values);
        return;
    }
    std::string value;
    // The elements are joined by hand to get a space after each comma, as in "[1, 2, 3]", which
    // gives the browser a place to wrap a long row.
    if (node.is_array()) {
        for (const Json &v : node)
            value += (value.empty() ? "" : ", ") + v.dump();
        value = "[" + value + "]";
    } else {
        value = node.dump();
    }
    // A row counts as one value however many elements it shows, so an array with 5 of its 16
    // numbers altered adds 1 to both values and changed.
    ++values;
    const bool differs = before != nullptr && *before != node;
    changed += differs;
    (before != nullptr && !differs ? same : rows) +=
        std::string(differs ? "<tr class=\"changed\">" : "<tr>") + "<td>" + escaped(path) + "</td><td>" +
        escaped(value) + (differs ? " <span class=\"was\">(was " + escaped(before->dump()) + ")</span>" : "") +
        "</td></tr>\n";
}

// The records one refresh wrote, each against its previous write (kept in
// `last`), and the noise-reduction fields decoded from their packed words.
std::string records_html(const Json &written, const Json &decoded, Json &last)
{
    std::string s;
    for (auto it = written.begin(); it != written.end(); ++it) {
        std::string rows, same;
        int changed = 0, values = 0;
        // This points into last, so it has to be used up before the assignment at the end of the
        // loop body overwrites that record.
        const Json *before = last.contains(it.key()) ? &last.at(it.key()) : nullptr;
        flatten(it.value(), before, "", rows, same, changed, values);
        const std::string note = before == nullptr ? "first write"
                                                   : std::to_string(changed) + " of " + std::to_string(values) +
                                                         " values changed since its previous write";
        s += "<h3>" + escaped(it.key()) + " <span class=\"was\">(" + note + ")</span></h3>\n";
        // When a repeated write altered nothing, rows is empty and the heading is followed by the
        // folded table alone.
        if (!rows.empty())
            s += "<table class=\"fields\">\n" + rows + "</table>\n";
        // What the previous write already held, folded away.
        if (!same.empty())
            s += "<details class=\"unchanged\"><summary>" + std::to_string(values - changed) +
                 " unchanged values</summary>\n<table class=\"fields\">\n" + same + "</table>\n</details>\n";
        // Stored after the comparison, or the record would be compared with itself. A record
        // absent from this refresh keeps its older entry and is compared with that when it is next
        // written.
        last[it.key()] = it.value();
    }
    // The decoded fields are listed without a comparison; changes show in the packed words above.
    if (!decoded.empty()) {
        std::string rows;
        for (auto it = decoded.begin(); it != decoded.end(); ++it)
            rows += "<tr><td>" + escaped(it.key()) + "</td><td>" + escaped(it.value().dump()) + "</td></tr>\n";
        s += "<h3>VPSS_GRP_NRX_PARAM_S, its fields decoded from the packed words</h3>\n<table class=\"fields\">\n" +
             rows + "</table>\n";
    }
    return s.empty() ? "<div>no record written</div>\n" : s;
}

// Walks the timeline in order and passes one shared last through all the refreshes, so each record
// is marked against the refresh that wrote it before, however far back that was.
std::string log_html(const RunResult &run)
{
    Json last = Json::object();  // each record as last written
    std::string s = "<div class=\"log\">\n";
    for (const TimelineLine &line : run.timeline) {
        // A negative refresh marks a plain line; any other value is an index into refresh_log and
        // must lie inside it, as the access below is unchecked.
        if (line.refresh < 0) {
            s += std::string("<div") + (line.trouble ? " class=\"trouble\"" : "") + ">" + escaped(line.text) +
                 "</div>\n";
            continue;
        }
        const RefreshEntry &e = run.refresh_log[static_cast<size_t>(line.refresh)];
        // The red mark of a refresh comes from its own failure list, not from the line's trouble
        // flag. The summary quotes the first failure only.
        const bool failed = !e.failures.empty();
        s += std::string("<details") + (failed ? " class=\"trouble\"" : "") + "><summary>" + escaped(line.text) +
             (failed ? "  (failed: " + escaped(e.failures.front()) + ")" : "") + "</summary>\n" +
             records_html(e.written, e.decoded, last) + "</details>\n";
    }
    return s + "</div>\n";
}


// Escapes the title and the index link but inserts body as it is, so callers must have escaped its
// text already. An empty index leaves the link back out.
std::string page(const std::string &title, const std::string &body, const std::string &index)
{
    const std::string nav =
        index.empty() ? "" : "<nav><a href=\"" + escaped(index) + "\">back to the index of every run</a></nav>\n";
    // The empty data: icon keeps a browser from asking for a favicon that does not exist beside
    // the page.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           escaped(title) + "</title>\n<link rel=\"icon\" href=\"data:,\">\n<style>" + kStyle + kGlossaryStyle +
           "</style>\n</head>\n<body>\n" + nav + "<h1>" + escaped(title) + "</h1>\n" + kGlossary + body +
           "</body>\n</html>\n";
}

// Counts the refreshes that failed, not the failures: one refresh with three failure lines adds 1.
std::string summary(const RunResult &run)
{
    int failures = 0;
    for (const RefreshEntry &e : run.refresh_log)
        failures += !e.failures.empty();
    return "<p class=\"summary\">library " + escaped(run.library) + "; " + escaped(format_time(run.end_us)) +
           " of virtual time, " + std::to_string(run.passes) + " passes, " + std::to_string(run.refreshes) +
           " refreshes (" + std::to_string(failures) + " with failures), " + std::to_string(run.rate_changes) +
           " frame-rate changes, marker " + (run.marker_present ? "present" : "absent") + " at the end.</p>\n";
}

std::string figure(const std::string &svg)
{
    return "<figure class=\"plot\">\n" + svg_body(svg) + "</figure>\n";
}

// Both builds' values of one array the tables change, over its index.
constexpr size_t kOverlays = 3;

// Draws both arrays against one pair of axes. The vertical range is taken from the values of both
// together, so neither curve leaves the frame and the two can be compared by eye.
std::string overlay_svg(const TableChange &c)
{
    using namespace plot;
    constexpr double kW = 1100, kH = 230;
    const Json &a = c.reference_array, &b = c.candidate_array;
    // The reference's length sets the index axis and the loop over both curves, so the candidate
    // must hold at least as many elements.
    const size_t n = a.size();
    std::vector<double> values;
    // A non-number counts as 0 here and again when the curve is drawn; the two must agree for the
    // range to cover the points.
    for (const Json *array : {&a, &b})
        for (const Json &v : *array)
            values.push_back(v.is_number() ? v.get<double>() : 0);
    // Taking at least 2 keeps the horizontal range from having zero width: an array of one element
    // gets 0 to 1.
    Box box{70, 56, kW - 90, kH - 90, {0, static_cast<double>(std::max<size_t>(n, 2) - 1)}, {}};
    const Ticks ticks = round_ticks(values, 5);
    // The range has to be set before the axis and the curves, which are placed by it.
    box.yr = ticks.range;
    std::string svg = svg_open(kW, kH) + "<g class=\"overlay\">\n";
    svg += text(box.x, 22, "head", where_text(c) + ": " + c.record + "." + c.array_path + " (" +
                                       std::to_string(c.elements) + " of " + std::to_string(n) + " elements differ)");
    svg += line(box.x, 38, box.x + 26, 38, kNightInk, 2);
    svg += text(box.x + 30, 42, "", "reference");
    svg += line(box.x + 120, 38, box.x + 146, 38, kColourInk, 2, " stroke-dasharray=\"5 3\"");
    svg += text(box.x + 150, 42, "", "candidate");
    box.frame(svg);
    box.y_axis(svg, ticks.at);
    std::vector<double> at;
    std::vector<std::string> labels;
    // Thins out the index labels: 256 elements give a step of 21 and 13 labels, 0 to 252. Below 12
    // elements the division gives 0, which would loop forever, hence the minimum of 1.
    const size_t step = std::max<size_t>(1, n / 12);
    for (size_t i = 0; i < n; i += step) {
        at.push_back(static_cast<double>(i));
        labels.push_back(std::to_string(i));
    }
    box.x_axis(svg, at, labels);
    // The candidate is drawn second and dashed, so the reference shows through the gaps where the
    // curves coincide.
    for (const auto &[array, ink, dash] :
         {std::tuple{&a, kNightInk, ""}, std::tuple{&b, kColourInk, " stroke-dasharray=\"5 3\""}}) {
        std::string path;
        for (size_t i = 0; i < n; ++i) {
            const double v = (*array)[i].is_number() ? (*array)[i].get<double>() : 0;
            path += (i ? " L" : "M") + number(box.px(static_cast<double>(i))) + " " + number(box.py(v));
        }
        svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + ink + "\" stroke-width=\"1.8\"" + dash + "/>\n";
    }
    return svg + "</g>\n" + svg_close();
}

}  // namespace

// Already HTML and inserted unescaped, so a new entry must write its own entities for special
// characters.
const char *const kGlossary = R"(<details class="legend"><summary>What the words mean</summary>
<dl>
<dt>G</dt><dd>integer total gain: analogue x digital x ISP digital gain of the exposure record, truncated (1 = no gain)</dd>
<dt>L</dt><dd>gain level: the integer part of log2 G (G 1 is level 0, 2-3 level 1, 4-7 level 2 ... 1024-2047 level 10); the tuning tables hold one entry per level, and a refresh interpolates between entries L and L+1</dd>
<dt>pass</dt><dd>one turn of the tuning thread's loop, every 33 ms of virtual time: it reads the gains and refreshes when the gain step, the IR-cut value or a watched setting changed, or a refresh was requested</dd>
<dt>refresh</dt><dd>the colour or night refresh: every gain-dependent record written anew for G and L</dd>
<dt>baseline</dt><dd>the parameters the thread writes once at its start, after its 10-s start-up pause</dd>
<dt>mode entry</dt><dd>the host's switch to colour (day) or night (IR) tuning: writes that mode's fixed settings and whole tables</dd>
<dt>reference, candidate</dt><dd>compare: the build compared against, and the build with the change</dd>
<dt>marker</dt><dd>the file /tmp/FramerateAdjust: present while the library holds the frame rate at 15 fps in low light at night</dd>
<dt>drc, defog, mesh, black</dt><dd>dynamic range compression strength, defog strength, lens-shading (mesh) strength, black level of channel 0</dd>
<dt>nr2d, t1, t2</dt><dd>noise reduction: 2D strength (group 4 A), temporal strengths 1 and 2 (0-1023)</dd>
<dt>dumped, expected</dt><dd>check: the value isptune-dump read on the camera, and the value the library writes at the dump's gain and mode; "expected from" names the table and level it comes from</dd>
<dt>not judged</dt><dd>check: a record whose read failed on the camera: there is nothing to compare</dd>
<dt>!</dt><dd>trouble: a failed SDK call, a failure line of the library or a failed refresh</dd>
</dl></details>
)";

// The terms float in a column of 150px, and the left margin of the definitions must stay wider
// than that to keep the two apart.
const char *const kGlossaryStyle =
    ".legend{font-size:13px;color:#333;margin:6px 0 10px}.legend dl{margin:4px 0}\n"
    ".legend dt{font-weight:bold;float:left;clear:left;width:150px}.legend dd{margin:0 0 3px 160px}\n";

// The pictures argument is ready HTML, placed unescaped between the timeline and the log; an empty
// string leaves no trace.
std::string run_page(const RunResult &run, const std::string &index, const std::string &pictures)
{
    std::string body = summary(run);
    body += "<h2>Timeline</h2>\n" + figure(timeline_svg({&run}, run.scene));
    body += pictures;
    body += "<h2>Refresh log</h2>\n<p>Every line of the run; a refresh opens to the records it wrote. Failures in "
            "red.</p>\n" +
            log_html(run);
    return page(run.scene, body, index);
}

// Goes from the verdict to the detail: the counts, the notes, the plots, the table of differences,
// then the timeline lines around them. An empty diffs is what makes the page say that the builds
// are the same.
std::string compare_page(const RunResult &baseline, const RunResult &candidate, const std::vector<Difference> &diffs,
                         const std::vector<std::string> &said, const std::vector<TableChange> &changes,
                         const std::string &index, const std::string &pictures)
{
    std::string notes;
    // Of the lines in said, those starting with "# " are kept, and the two characters are cut off;
    // rfind from position 0 is a prefix test.
    for (const std::string &line : said)
        if (line.rfind("# ", 0) == 0)
            notes += escaped(line.substr(2)) + "\n";
    std::string body = "<p class=\"summary\">reference " + escaped(baseline.library) + ", candidate " +
                       escaped(candidate.library) + ": " +
                       (diffs.empty() ? "<span class=\"same\">the same</span>"
                                      : "<span class=\"differ\">" +
                                            escaped(counts_text(count_differences(diffs))) + "</span>") +
                       ".</p>\n";
    body += "<h2>What differs between the builds, and what this scene reached</h2>\n<pre class=\"notes\">" + notes +
            "</pre>\n";
    body += "<h2>Timeline</h2>\n" + figure(timeline_svg({&baseline, &candidate}, "compare " + baseline.scene));
    size_t overlays = 0;
    for (const TableChange &c : changes) {
        // A change without arrays is passed over without using up one of the kOverlays places:
        // with five changes of which the first two have none, the other three are drawn.
        if (c.reference_array.is_null() || overlays == kOverlays)
            continue;
        // The heading is written with the first plot, so it does not appear when there is nothing
        // to draw.
        if (overlays++ == 0)
            body += "<h2>Arrays that differ, both builds overlaid</h2>\n";
        body += figure(overlay_svg(c));
    }
    body += pictures;
    body += "<h2>Differences</h2>\n";
    if (diffs.empty()) {
        body += "<p>Every SDK write (baseline, mode entries, refreshes, set_ operations) and the final state are the "
                "same.</p>\n";
    } else {
        body += "<table class=\"diffs\">\n<tr><th>time</th><th>cause</th><th>mode</th><th>G</th><th>L</th><th>record</th>"
                "<th>field</th><th>reference</th><th>candidate</th><th>change</th></tr>\n";
        // A mode of "-" marks a difference that has no gain or level to show, so both cells get a
        // dash instead of a number.
        for (const Difference &d : diffs)
            body += "<tr><td>" + escaped(format_time(d.time_us)) + "</td><td>" + escaped(d.cause) + "</td><td>" +
                    escaped(d.mode) + "</td><td>" + (d.mode == "-" ? "-" : std::to_string(d.gain)) + "</td><td>" +
                    (d.mode == "-" ? "-" : std::to_string(d.level)) + "</td><td>" + escaped(d.record) + "</td><td>" +
                    escaped(d.field) + "</td><td>" + escaped(d.baseline) + "</td><td>" + escaped(d.candidate) +
                    "</td><td>" + escaped(d.change()) + "</td></tr>\n";
        body += "</table>\n";
    }
    // Only the timeline lines at the differing writes, from both builds:
    // the page stays small whatever the scene's length.
    std::vector<std::string> stamps;
    // Comparing with the last stamp alone drops neighbouring repeats, such as ten fields differing
    // in one refresh. A repeat further apart does no harm, as each line is matched once below.
    for (const Difference &d : diffs)
        if (d.cause != "end" && (stamps.empty() || stamps.back() != format_time(d.time_us)))
            stamps.push_back(format_time(d.time_us));
    // Lines are found by text: one is kept when it begins with a stamp exactly as format_time
    // writes it, so the two formats must stay alike.
    const auto lines_at = [&](const RunResult &run) {
        std::string s;
        for (const TimelineLine &line : run.timeline)
            for (const std::string &stamp : stamps)
                if (line.text.rfind(stamp, 0) == 0) {
                    s += std::string("<div") + (line.trouble ? " class=\"trouble\"" : "") + ">" + escaped(line.text) +
                         "</div>\n";
                    // Without this, a line that fits two stamps would be printed twice.
                    break;
                }
        return s.empty() ? "<div>none</div>\n" : s;
    };
    body += "<h2>The timelines at the differing writes</h2>\n";
    body += "<h3>reference " + escaped(baseline.library) + "</h3>\n" + summary(baseline) + "<div class=\"log\">\n" +
            lines_at(baseline) + "</div>\n";
    body += "<h3>candidate " + escaped(candidate.library) + "</h3>\n" + summary(candidate) + "<div class=\"log\">\n" +
            lines_at(candidate) + "</div>\n";
    return page("compare " + baseline.scene, body, index);
}

}  // namespace sim
