// The pictures on the pages and in the --pictures folder.
#include "pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "chart_reference.h"
#include "figures.h"
#include "isp_model.h"
#include "png_out.h"
#include "scene.h"

namespace picture {
namespace {

// A picture starts as a Moment, a time plus the records in force then, which draw turns into a
// Drawn. From there it goes two ways: its PNG joins the list of files that write_pictures later
// puts on disk, and its figures go into both index.json and the page's HTML. run_pictures makes
// one Drawn per moment; compare_pictures makes two, from the same time but different records.
struct Moment {
    long long time_us = 0;
    Params params;
};

// Keeps the picture, its figures and its file name together, so the PNG list, the index entry and
// the page's link all use the same name.
struct Drawn {
    Moment moment;
    Image image;
    Figures figures;
    std::string file;
};

// Works one character at a time, so the ampersand of an entity it has just added is not escaped
// again. The double quote is covered because the results also go inside double-quoted attributes
// such as src and alt.
std::string escaped(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
    return out;
}

std::string number(double v, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The plus sign depends on the printed text, not on the value: 0.002 at two decimals prints as
// "0.00" and gets no sign, while 0.25 becomes "+0.25". Negative values already carry theirs.
std::string signed_number(double v, int decimals)
{
    const std::string text = number(v, decimals);
    return v >= 0 && text.find_first_not_of("0.") != std::string::npos ? "+" + text : text;
}

// The records in force at `t`: the last state noted at or before it.
std::optional<Params> state_at(const Json &book, long long t)
{
    // A run without a book has no records at any time, so each lookup gives nothing instead of
    // throwing in at().
    if (!book.is_object())
        return std::nullopt;
    std::optional<Params> found;
    for (const Json &m : book.at("moments")) {
        // Stopping at the first later moment relies on the book listing its moments in rising time
        // order. With moments at 0 s and 10 s, t = 9 s gives the first state and t = 10 s the
        // second; a t before the first moment gives nothing.
        if (m.at("time_us").get<long long>() > t)
            break;
        // A moment holds only an index into "states", so several moments can share one stored
        // state.
        found = book.at("states").at(m.at("state").get<size_t>()).get<Params>();
    }
    return found;
}

// "00m10.000s" for file names: no colons.
std::string file_time(long long us)
{
    char text[32];
    // Fixed-width, zero-padded fields make names sort by time. 75,250,000 us gives 1 minute, 75 %
    // 60 = 15 seconds and 250 ms, so "001m15.250s"; what is left below a millisecond is cut off,
    // not rounded.
    std::snprintf(text, sizeof text, "%03lldm%02lld.%03llds", us / 60'000'000, us / 1'000'000 % 60, us / 1000 % 1000);
    return text;
}

std::string mode_of(const Params &p) { return p.night ? "night" : "colour"; }

// Where the page finds the folder's files, relative to the page's own folder.
std::string link_prefix(const PictureOptions &options)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path page_dir = fs::absolute(fs::path(options.html_path), ec).parent_path();
    const fs::path dir = fs::absolute(fs::path(options.dir), ec);
    // Both paths are made absolute and canonical first, because lexically_relative only compares
    // path text and would be misled by symbolic links or "..". With the page in /a/web and the
    // pictures in /a/pics the result is "../pics".
    const fs::path relative = fs::weakly_canonical(dir, ec).lexically_relative(fs::weakly_canonical(page_dir, ec));
    // An empty result means that no relative path exists, so the links fall back to the absolute
    // folder. A result of "." means page and pictures share a folder, and the links then need no
    // prefix.
    std::string prefix = relative.empty() ? dir.string() : relative.string();
    return prefix == "." ? "" : prefix + "/";
}

Drawn draw(const Moment &m, const std::string &file)
{
    // The seed is the moment's time: both builds of a compare see the same noise.
    Image image = picture_of(m.params, static_cast<std::uint64_t>(m.time_us));
    // Must run before the return statement, which moves the image into the result.
    const Figures f = figures_of(image);
    return {m, std::move(image), f, file};
}

Json figures_json(const Figures &f)
{
    // Decimal figures as they print: the same run gives the same file.
    auto round = [](double v, int decimals) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return std::strtod(text, nullptr);
    };
    return {{"de2000_mean", round(f.de_mean, 2)},
            {"de2000_worst", round(f.de_worst, 2)},
            {"de2000_worst_patch", kChartReference[f.de_worst_patch].id},
            {"luma_noise", round(f.noise, 2)},
            {"mtf50", round(f.mtf50, 3)},
            {"clipped_shadows_percent", round(f.shadows, 2)},
            {"clipped_highlights_percent", round(f.highlights, 2)}};
}

// Describes one figure by a pointer to its member in Figures, so the run's table and the compare's
// side-by-side table loop over the same rows and show the same names, decimals and units.
// figures_json has its own list, so a new figure has to be added there as well.
struct FigureRow {
    const char *name;
    double Figures::*field;
    int decimals;
    const char *unit;
};
constexpr FigureRow kFigureRows[] = {
    {"colour error, CIEDE2000 mean", &Figures::de_mean, 2, ""},
    {"colour error, CIEDE2000 worst", &Figures::de_worst, 2, ""},
    {"luma noise (flat patches)", &Figures::noise, 2, " levels"},
    {"detail, MTF50", &Figures::mtf50, 3, " cy/px"},
    {"clipped shadows", &Figures::shadows, 2, " %"},
    {"clipped highlights", &Figures::highlights, 2, " %"},
};

std::string figures_table(const Figures &f)
{
    std::string html = "<table class=\"figures\">\n";
    // In f.*row.field the dot binds tighter than .*, so it reads as f.*(row.field): the member of
    // f that this row points to.
    for (const FigureRow &row : kFigureRows)
        html += std::string("<tr><td>") + row.name + "</td><td>" + number(f.*row.field, row.decimals) + row.unit +
                "</td></tr>\n";
    return html + "</table>\n";
}

std::string model_note()
{
    std::string html =
        "<p><b>These pictures are a model of an ISP, not the camera's.</b> A synthetic test scene (24-patch chart with its "
        "published reference colours, grey ramp, slanted edge, fine-detail wedge, flat dark patches, a backlit window, "
        "lens vignetting) is rendered as a raw Bayer frame with the photon and read noise of the run's gains, lit by "
        "near-infrared in night mode, and developed by an open ISP model driven by the records in force. Blocks whose "
        "meaning the records fix are exact; the others are approximate:</p>\n<details><summary>the model's blocks"
        "</summary>\n<table class=\"blocks\">\n";
    for (int i = 0; i < kBlockCount; ++i)
        html += std::string("<tr><td>") + kBlocks[i].name + "</td><td>" + (kBlocks[i].exact ? "exact" : "approximate") +
                "</td><td>" + escaped(kBlocks[i].what) + "</td></tr>\n";
    return html + "</table>\n</details>\n";
}

std::string caption(const Moment &m)
{
    return sim::format_time(m.time_us) + " " + mode_of(m.params) + " G=" + std::to_string(m.params.gain);
}

// The build is "reference" or "candidate" in a compare and null in a run, where the key is left
// out altogether. Json is an ordered type, so the keys are written in the order they are added
// here.
Json entry(const Drawn &d, const char *build)
{
    Json e = {{"time", sim::format_time(d.moment.time_us)},
              {"time_us", d.moment.time_us},
              {"mode", mode_of(d.moment.params)},
              {"gain", d.moment.params.gain},
              {"level", d.moment.params.level}};
    if (build)
        e["build"] = build;
    e["figures"] = figures_json(d.figures);
    e["file"] = d.file;
    return e;
}

// The bytes join the output only after encoding succeeds, so a failed picture adds no entry;
// pictures added before it stay in out.
bool add_png(PictureOutput &out, const std::string &name, const Image &img, std::string &error)
{
    std::string bytes;
    if (!png_bytes(img, bytes, error))
        return false;
    out.files.emplace_back(name, std::move(bytes));
    return true;
}

std::string index_json(const std::string &scene, const Json &pictures)
{
    Json doc = {{"scene", scene},
                {"note", "a model of an ISP, not the camera's"},
                {"width", kWidth},
                {"height", kHeight},
                {"pictures", pictures}};
    return doc.dump(2) + "\n";
}

}  // namespace

bool run_pictures(const std::string &scene, const Json &book, const PictureOptions &options, PictureOutput &out,
                  std::string &error)
{
    std::vector<Moment> moments;
    // Explicit times replace the per-refresh choice and are not thinned to kStripMost. A time
    // before the first noted moment has no state and is dropped.
    if (!options.at_us.empty()) {
        for (long long t : options.at_us)
            if (auto p = state_at(book, t))
                moments.push_back({t, *p});
    } else if (book.is_object()) {
        std::vector<Moment> all;
        for (const Json &m : book.at("moments"))
            if (m.at("refresh").get<bool>())
                all.push_back({m.at("time_us").get<long long>(),
                               book.at("states").at(m.at("state").get<size_t>()).get<Params>()});
        // At most kStripMost refreshes are drawn, since each one costs a full rendering and a PNG.
        const size_t shown = std::min<size_t>(all.size(), kStripMost);
        // When there are too many, the indices are spread evenly and keep both ends. With 47
        // refreshes and 24 shown, k * 46 / 23 picks 0, 2, 4 and so on up to 46. When all are
        // shown, k is used directly, which also avoids dividing by shown - 1 = 0 for a single
        // refresh.
        for (size_t k = 0; k < shown; ++k)
            moments.push_back(all[shown == all.size() ? k : k * (all.size() - 1) / (shown - 1)]);
    }
    const std::string prefix = link_prefix(options);
    std::string strip;
    Json index = Json::array();
    for (size_t k = 0; k < moments.size(); ++k) {
        char name[64];
        // The leading number counts from 1 and keeps names distinct even when two moments print
        // the same time and mode.
        std::snprintf(name, sizeof name, "%02zu-%s-%s.png", k + 1, file_time(moments[k].time_us).c_str(),
                      mode_of(moments[k].params).c_str());
        const Drawn d = draw(moments[k], name);
        if (!add_png(out, name, d.image, error))
            return false;
        index.push_back(entry(d, nullptr));
        const std::string src = escaped(prefix + name), text = escaped(caption(d.moment));
        strip += "<details class=\"picture\"><summary><img src=\"" + src + "\" width=\"160\" height=\"90\" alt=\"" + text +
                 "\"><br>" + text + "</summary>\n<a href=\"" + src + "\"><img src=\"" + src +
                 "\" width=\"640\" height=\"360\" alt=\"" + text + "\"></a>\n" + figures_table(d.figures) + "</details>\n";
    }
    // Added after the pictures, because write_pictures keeps this order. It is added even when
    // nothing was drawn, with an empty list of pictures.
    out.files.emplace_back("index.json", index_json(scene, index));
    // Without a page the files are still complete; only the HTML section is skipped.
    if (options.html_path.empty())
        return true;
    out.html = "<h2>Pictures along the timeline</h2>\n" + model_note() +
               (moments.empty() ? "<p>No refresh ran, and no --at time falls after one: nothing to draw.</p>\n"
                                : "<p>" + std::string(options.at_us.empty() ? "One picture per refresh" : "One picture per --at time") +
                                      " (open one for its full size and figures).</p>\n<div class=\"strip\" "
                                      "style=\"display:flex;flex-wrap:wrap;gap:6px;align-items:flex-start\">\n" +
                                      strip + "</div>\n");
    return true;
}

bool compare_pictures(const std::string &scene, const Json &reference, const Json &candidate,
                      const std::vector<long long> &differing_us, const PictureOptions &options, PictureOutput &out,
                      std::string &error)
{
    std::vector<long long> times;
    // Times where the writes differ come first and so take the kCompareMost places before any --at
    // time: with six of them, no --at time is drawn. Repeated times count once.
    for (long long t : differing_us)
        if (std::find(times.begin(), times.end(), t) == times.end() && times.size() < kCompareMost)
            times.push_back(t);
    for (long long t : options.at_us)
        if (std::find(times.begin(), times.end(), t) == times.end() && times.size() < kCompareMost)
            times.push_back(t);
    // The places were given out by priority, so the times are now put back in order for the page
    // and the file numbers.
    std::sort(times.begin(), times.end());
    const std::string prefix = link_prefix(options);
    std::string rows;
    Json index = Json::array();
    int k = 0;
    for (long long t : times) {
        // Both sides need a state at this time, or there is nothing to compare. The skip comes
        // before k is counted, so file numbers have no gaps and k == 0 afterwards means that
        // nothing was drawn.
        const auto a = state_at(reference, t), b = state_at(candidate, t);
        if (!a || !b)
            continue;
        ++k;
        char stem[64];
        // The three files of a moment share this stem, for example "01-000m10.000s", and so sort
        // next to each other.
        std::snprintf(stem, sizeof stem, "%02d-%s", k, file_time(t).c_str());
        const Drawn ref = draw({t, *a}, std::string(stem) + "-reference.png");
        const Drawn cand = draw({t, *b}, std::string(stem) + "-candidate.png");
        int largest = 0;
        const Image diff = amplified_difference(ref.image, cand.image, kAmplify, largest);
        const std::string diff_file = std::string(stem) + "-difference.png";
        // The || chain stops at the first failure, so error keeps the reason of the picture that
        // failed.
        if (!add_png(out, ref.file, ref.image, error) || !add_png(out, cand.file, cand.image, error) ||
            !add_png(out, diff_file, diff, error))
            return false;
        index.push_back(entry(ref, "reference"));
        index.push_back(entry(cand, "candidate"));
        index.push_back({{"time", sim::format_time(t)},
                         {"time_us", t},
                         {"build", "difference"},
                         {"amplified", kAmplify},
                         {"largest_difference", largest},
                         {"file", diff_file}});
        auto cell = [&](const std::string &file, const std::string &what) {
            const std::string src = escaped(prefix + file);
            return "<figure style=\"margin:0\"><a href=\"" + src + "\"><img src=\"" + src +
                   "\" width=\"370\" height=\"208\" alt=\"" + escaped(what) + "\"></a><figcaption>" + escaped(what) +
                   "</figcaption></figure>\n";
        };
        // The time, mode and gain in the heading are the candidate's. The remark about the records
        // compares every field of Params, so it can appear even where the two pictures look alike.
        rows += "<h3>" + escaped(caption(cand.moment)) + (ref.moment.params == cand.moment.params ? "" : ": the records differ") +
                "</h3>\n<div style=\"display:flex;gap:6px\">\n" + cell(ref.file, "reference") +
                cell(cand.file, "candidate") +
                cell(diff_file, "difference x" + std::to_string(kAmplify) + " about mid grey (largest " +
                                    std::to_string(largest) + " levels)") +
                "</div>\n<table class=\"figures\">\n<tr><th>figure</th><th>reference</th><th>candidate</th><th>change"
                "</th></tr>\n";
        for (const FigureRow &row : kFigureRows) {
            const double x = ref.figures.*row.field, y = cand.figures.*row.field;
            // The change is taken from the unrounded figures, so it may not equal the difference
            // of the two printed ones: 1.004 and 1.006 print as 1.00 and 1.01, but the change
            // prints as 0.00.
            rows += std::string("<tr><td>") + row.name + "</td><td>" + number(x, row.decimals) + row.unit + "</td><td>" +
                    number(y, row.decimals) + row.unit + "</td><td>" + signed_number(y - x, row.decimals) + "</td></tr>\n";
        }
        rows += "</table>\n";
    }
    out.files.emplace_back("index.json", index_json(scene, index));
    if (options.html_path.empty())
        return true;
    out.html = "<h2>Pictures: reference, candidate and their difference</h2>\n" + model_note() +
               (k == 0 ? "<p>No moment to draw: the writes do not differ after a refresh, and no --at time was given.</p>\n"
                       : "<p>At each moment where the writes differ, and at each --at time: both builds' pictures of the "
                         "same raw frames, the difference amplified, and the figures side by side.</p>\n" + rows);
    return true;
}

bool prepare_dir(const std::string &dir, std::string &error)
{
    // In a build without libpng, png_bytes fails at once and sets the reason, so it is called with
    // an empty image just to fetch that message. The folder is not created in that case.
    if (!png_available()) {
        std::string unused;
        return png_bytes({}, unused, error);
    }
    // An existing name is accepted here, and the stat below then tells a folder from a file. mkdir
    // creates only the last part of the path, so a missing parent is reported as an error.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot write " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot write " + dir + ": not a folder";
        return false;
    }
    // Creating and renaming files in a folder needs both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Stops at the first failure. Files already renamed stay in place, and since index.json is last in
// the list, a new index never appears before the pictures it names.
bool write_pictures(const std::string &dir, const PictureOutput &out, std::string &error)
{
    for (const auto &[name, bytes] : out.files) {
        const std::string target = dir + "/" + name;
        // mkstemp needs the six X's at the end and replaces them in this string, so temporary then
        // holds the real name. Staying in the same folder keeps the rename within one file system,
        // where it replaces the target in one step.
        std::string temporary = dir + "/." + name + ".XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) {
            error = "cannot write " + target + ": " + std::strerror(errno);
            return false;
        }
        size_t done = 0;
        // write may take only part of the data, so the loop goes on from done. A call interrupted
        // by a signal is repeated; any other failure leaves done short, which the check below
        // catches.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // mkstemp creates the file readable by its owner alone, so the mode is widened for other
        // readers. fsync comes before the rename so that the final name does not point to data
        // that has not reached the disk.
        const bool written = done == bytes.size() && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
        // Saved now because the close below may change errno, and the message should give the
        // first cause.
        const int saved = errno;
        // close comes first in the chain so that the descriptor is released on every path; the
        // rename is reached only if all the steps before it succeeded.
        if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
            error = "cannot write " + target + ": " + std::strerror(written ? errno : saved);
            ::unlink(temporary.c_str());
            return false;
        }
    }
    return true;
}

// Sets us only on success. "1:02.5" gives 60,000,000 + 2,500,000 = 62,500,000, and plain "90"
// gives 90,000,000.
bool parse_at(const std::string &text, long long &us)
{
    const size_t colon = text.find(':');
    unsigned minutes = 0;
    char tail = 0;
    // The %c catches trailing characters: a clean number converts exactly one item, "5x" converts
    // two. The test for a first digit is needed because sscanf would also take leading spaces or a
    // sign.
    if (colon != std::string::npos &&
        (std::sscanf(text.substr(0, colon).c_str(), "%u%c", &minutes, &tail) != 1 || text[0] < '0' || text[0] > '9'))
        return false;
    const std::string rest = colon == std::string::npos ? text : text.substr(colon + 1);
    double seconds = -1;
    // Seconds must stay below 60 only when minutes are given, so "1:90" is refused while "90" is
    // accepted. An empty rest, as in "5:", and a second colon, as in "1:2:3", are refused too.
    if (rest.empty() || rest[0] < '0' || rest[0] > '9' || std::sscanf(rest.c_str(), "%lf%c", &seconds, &tail) != 1 ||
        (colon != std::string::npos && seconds >= 60))
        return false;
    us = static_cast<long long>(minutes) * 60'000'000 + std::llround(seconds * 1e6);
    return true;
}

}  // namespace picture
