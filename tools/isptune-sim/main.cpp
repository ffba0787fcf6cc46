// isptune-sim: the tuning library at work on a desk, without a camera.
//
// It loads libisptune.so with dlopen, as the camera's application does, on
// the substitute media SDK, system library and virtual clock, and drives it
// only through its exported interface and the substitutes' controls:
//
//   run SCENE        plays a scene file with the real tuning thread in
//                    virtual time and prints a timeline of refreshes, host
//                    events, frame-rate changes and the marker file
//   compare SCENE    plays a scene against two builds of the library and
//                    prints the refreshes whose records differ
//   refresh          one colour or night refresh from the power-on state
//   curves           every interpolated table of both modes over gains 1..64
//                    and the gamma curves, as one SVG page
//   check DUMP       a dump of a running camera (isptune-dump) against what
//                    the library would write at its exposure and mode
//
// Bad input (unknown subcommand or option, unreadable scene, malformed scene
// line, unknown name, value out of range, an output that cannot be
// written) gets one line on standard error and exit status 2, before
// anything runs.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include "check.h"
#include "tuning_commands.h"
#include "library.h"
#include "messages.h"
#include "run.h"
#include "scene.h"

#ifndef ISPTUNE_VERSION
// Fallback for a build that defines no version, so that --version has text to print and this file
// still compiles.
#define ISPTUNE_VERSION "unknown"
#endif

namespace {

// Fills the two placeholders of the scene grammar with the names the program accepts, so the help
// text follows the tables and not a list kept by hand. The text is taken by value and edited in
// place.
std::string with_names(std::string text)
{
    auto fill = [&text](const std::string &key, const std::string &names) {
        // Only the first occurrence of a placeholder is replaced, and a text without it passes
        // through unchanged.
        const size_t at = text.find(key);
        if (at != std::string::npos)
            text.replace(at, key.size(), names);
    };
    // Wrap the name lists to the help text's indent.
    auto wrapped = [](const std::string &names) {
        // `line` collects words until the next one would not fit, then moves to `s` with a line
        // break and the indent of the help column.
        std::string s, line;
        std::istringstream in(names);
        for (std::string word; in >> word;) {
            // The joining space is not counted: a line of 50 characters still takes a word of 4
            // (54 is not above 54) and becomes 55 long.
            if (line.size() + word.size() > 54) {
                s += line + "\n                        ";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        // The last line never met the overflow branch, so it is still in `line` and has to be
        // added here.
        return s + line;
    };
    fill("NAMES_OF_BYTES", wrapped(sim::setting_names()));
    fill("NAMES_OF_OPS", wrapped(sim::apply_names()));
    return text;
}

// Splits the text at commas and appends the probe of each name to `fields`, keeping the user's
// order. It stops at the first unknown name, so after a false return `fields` may hold the names
// before it. A trailing comma is harmless: "gain," gives one field, because getline finds nothing
// after it.
bool parse_fields(const std::string &text, std::vector<sim::Probe> &fields, std::string &error)
{
    std::stringstream list(text);
    for (std::string name; std::getline(list, name, ',');) {
        const auto probe = sim::find_probe(name);
        if (!probe) {
            error = "unknown field name '" + name + "' for --fields";
            return false;
        }
        fields.push_back(*probe);
    }
    // Reached with an empty list when the text itself was empty, as with --fields "", since the
    // loop then never ran.
    if (fields.empty())
        error = "--fields names no field";
    return !fields.empty();
}

const char *const kMarkerNote =
    "\n\nThe library works on the fixed marker path /tmp/FramerateAdjust. A run plays it in a /tmp\n"
    "of its own (a mount namespace with a fresh tmpfs), so the machine's marker is never touched.\n"
    "Where no namespace can be made (or with --machine-tmp), it uses the machine's /tmp: an\n"
    "existing marker is moved aside and put back afterwards, the one the scene leaves is removed,\n"
    "and one run at a time holds it (lock /tmp/isptune-sim.lock, shared by every user). The run's\n"
    "header says which.";

}  // namespace

// Works in a fixed order: declare the options, parse, hand over to the subcommands that need no
// scene or outputs, validate the input, prepare the output files, and only then load or run a
// library. A new check belongs before the first step that runs something, so that bad input costs
// the user nothing.
int main(int argc, char **argv)
{
    CLI::App app{"isptune-sim: the isptune library at work on a desk. It loads libisptune.so as the camera's\n"
                 "application does, on the substitute SDK and system library, and runs the tuning thread in\n"
                 "virtual time (a ten-minute scene in a few seconds).",
                 "isptune-sim"};
    // Exactly one subcommand must be given. The if/else chains below rely on this when they treat
    // the last remaining case as curves.
    app.require_subcommand(1);
    // Lets options of the main program stand after the subcommand, as in "run SCENE --lib PATH".
    // Subcommands inherit the setting when they are created, so it must come before the first
    // add_subcommand.
    app.fallthrough();
    app.set_version_flag("--version", std::string("isptune-sim ") + ISPTUNE_VERSION);
    std::string lib_path = sim::default_library_path();
    app.add_option("--lib", lib_path, "libisptune.so to load (default: next to this program)");
    bool machine_tmp = false;
    std::string index_link, pictures_dir;
    std::vector<std::string> at_texts;
    app.add_option("--pictures", pictures_dir,
                   "run and compare: draw the test scene through a model of an ISP driven by the records in force,\n"
                   "write the PNGs and index.json into this folder, and show them on the --html page");
    app.add_option("--at", at_texts, "run and compare: with --pictures, a picture at this time too, mm:ss[.fff] (repeatable)");
    app.add_option("--index-link", index_link,
                   "run and compare: the --html page links back to this page (such as the main job's index.html)");
    app.add_flag("--machine-tmp", machine_tmp,
                 "run and compare: play the library in the machine's /tmp (its marker moved aside, one run at\n"
                 "a time) even where a /tmp of the run's own can be made");
    app.footer("Exit status: 0 done, 1 an internal fault (curves: a table disagrees with its refresh;\n"
               "compare: the builds differ), 2 bad input or an output that cannot be written (one line\n"
               "on standard error; every output is replaced only when the whole run succeeded).\n"
               "See 'isptune-sim run --help' for the scene grammar.");

    // Several subcommands bind their options to the same variables here (the scene, the fields,
    // the library's output). They cannot collide, because one run of the program parses only one
    // subcommand.
    std::string scene_path, json_path, svg_path, html_path, library_log, fields_text = "gain,drc,defog,mesh,t1,t2,fps";
    bool verbose = false;
    CLI::App *run = app.add_subcommand("run", "Play a scene file against the library and print its timeline");
    run->add_option("scene", scene_path, "scene file")->required();
    run->add_option("--json", json_path, "write the final state of every SDK record (and the refresh log) here");
    run->add_option("--svg", svg_path, "plot the chosen fields over time into this SVG file");
    run->add_option("--fields", fields_text, "comma-separated fields for --svg and --html")
        ->capture_default_str();
    run->add_option("--html", html_path, "write one report page: plot, refresh log, records at each refresh");
    run->add_option("--library-output", library_log, "keep what the library printed in this file");
    run->add_flag("--verbose", verbose, "show every line the library printed in the timeline");
    run->footer(with_names(sim::kSceneGrammar) + "\n" + sim::kProbeHelp + kMarkerNote);

    sim::CompareOptions compare_options;
    // Compare has its own path variables for the plot and the page, so code below must choose by
    // subcommand, as it does for the pictures' html_path.
    std::string compare_svg, compare_html;
    CLI::App *compare = app.add_subcommand(
        "compare", "Play a scene against two builds of the library in the same virtual time and print every\n"
                   "SDK write that differs, with its time and cause, and which table entries of the builds differ\n"
                   "and whether the scene reached them (exit 0 the same, 1 different, 2 trouble, as diff)");
    compare->add_option("scene", scene_path, "scene file")->required();
    compare->add_option("--reference,--baseline", compare_options.baseline, "the reference build: the library as it was");
    compare->add_option("--candidate", compare_options.candidate, "the library with the change");
    sim::TuningOptions tuning_options;
    sim::add_tuning_options(*compare, tuning_options);
    compare->add_option("--reference-label,--baseline-label", compare_options.reference_label,
                        "the reference build's name on the terminal and the page (default: its folder and file\n"
                        "name with a short hash of its contents)");
    compare->add_option("--candidate-label", compare_options.candidate_label, "the candidate's name, likewise");
    compare->add_option("--svg", compare_svg, "plot both builds over time into this SVG file");
    compare->add_option("--fields", fields_text, "comma-separated fields for --svg and --html")
        ->capture_default_str();
    compare->add_option("--html", compare_html, "write one report page: plot, differences, both refresh logs");
    compare->footer("Each build runs in a process of its own, from the same power-on state and virtual clock.");

    // The initial values of mode and gain are placeholders only, as both options are required. The
    // level follows from the gain: G = 10 gives floor(log2 10) = 3.
    std::string mode = "colour";
    int gain = 1;
    std::vector<std::string> byte_texts;
    std::string refresh_json;
    CLI::App *refresh = app.add_subcommand("refresh", "One refresh from the power-on state; prints every field it wrote");
    refresh->add_option("--mode", mode, "colour or night")->required()->check(CLI::IsMember({"colour", "night"}));
    refresh->add_option("--gain", gain, "integer total gain G, 1..2047 (level = floor(log2 G))")
        ->required()
        ->check(CLI::Range(1, 2047));
    refresh->add_option("--byte", byte_texts, "ISP settings byte NAME=VALUE (repeatable): " + sim::setting_names());
    refresh->add_option("--json", refresh_json, "write the records it set, whole, as JSON here");
    refresh->add_option("--library-output", library_log, "keep what the library printed in this file");
    refresh->add_flag("--verbose", verbose, "show every line the library printed");

    std::string curves_svg;
    CLI::App *curves = app.add_subcommand(
        "curves", "Every interpolated table of both modes over gains 1..64, and the gamma curves, as one SVG page;\n"
                  "the exported refresh tables are checked against what the refreshes write (exit 1 on a mismatch)");
    curves->add_option("--svg", curves_svg, "SVG file to write")->required();
    curves->add_option("--library-output", library_log, "keep what the library printed in this file");

    // Whatever adds a subcommand to the app has to come before the list of names is taken below,
    // or the name would be refused as unknown.
    sim::CheckCommand check(app);
    CLI::App *tuning_diff = sim::add_tuning_diff(app, tuning_options);

    // The subcommands' names, in the order they were added, for the lines
    // that list them.
    std::vector<std::string> subcommands;
    // The filter that accepts everything makes CLI11 return all declared subcommands; without a
    // filter it returns those found by parsing, and nothing has been parsed yet.
    for (const CLI::App *sub : app.get_subcommands([](const CLI::App *) { return true; }))
        subcommands.push_back(sub->get_name());
    // Joins the names with commas and puts `last_join` before the last one: for names a, b and c,
    // " or " gives "a, b or c".
    auto listed = [&subcommands](const char *last_join) {
        std::string s;
        for (size_t i = 0; i < subcommands.size(); ++i)
            s += (i == 0 ? "" : i + 1 == subcommands.size() ? last_join : ", ") + subcommands[i];
        return s;
    };
    // Looks at the first word before CLI11 does, so that a mistyped subcommand is answered with
    // the list of valid ones. A first argument that starts with a dash is an option and is left to
    // the parser.
    if (argc > 1 && argv[1][0] != '-') {
        const std::string first = argv[1];
        if (std::find(subcommands.begin(), subcommands.end(), first) == subcommands.end())
            return sim::complain("unknown subcommand '" + first + "' (" + listed(", ") + "; see --help)");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // CLI11 reports --help and --version as exceptions too, with exit code 0. Its own exit()
        // prints the text, and the program ends with success.
        if (e.get_exit_code() == 0)
            return app.exit(e);
        // A RequiredError is also thrown for a missing scene or option, so the empty subcommand
        // list is what tells that no subcommand was given. Only then is the whole help printed.
        if (app.get_subcommands().empty() && dynamic_cast<const CLI::RequiredError *>(&e)) {
            std::fputs(app.help().c_str(), stderr);
            return sim::complain("a subcommand is required: " + listed(" or "));
        }
        // Every other parse error ends with this tool's single line and status 2 in place of
        // CLI11's own exit codes.
        return sim::complain(e.what());
    }

    // These two subcommands return before the scene, the options and the output files below are
    // handled, so nothing that follows applies to them.
    if (check.chosen())
        return check.run(lib_path);
    if (*tuning_diff)
        return sim::run_tuning_diff(tuning_options);

    // Check every input, and every output path, before anything runs.
    sim::Scene scene;
    sim::RunOptions run_options;
    sim::RefreshOptions refresh_options;
    std::string error;
    if (*run || *compare) {
        CLI::App *sub = *run ? run : compare;
        // The parser accepts --lib after compare because of the fallthrough, so it has to be
        // refused by hand; otherwise it would be silently ignored.
        if (*compare && app.count("--lib") > 0)
            return sim::complain("--lib does not apply to compare: it loads --reference and --candidate");
        if (!sim::parse_scene(scene_path, scene, error))
            return sim::complain(error);
        // The count is asked and not the text, since fields_text has a default and is never empty
        // unless the user made it so.
        if (sub->count("--fields") > 0 && sub->count("--svg") == 0 && sub->count("--html") == 0)
            return sim::complain("--fields chooses what --svg or --html plots; give one of them");
        // The names are checked even if the list is dropped again just below.
        if (!parse_fields(fields_text, run_options.fields, error))
            return sim::complain(error);
        // Only the outputs asked for keep anything beyond the terminal.
        const bool page = sub->count("--html") > 0;
        if (!page && sub->count("--svg") == 0)
            run_options.fields.clear();
        // The refresh log has two readers, the page and run's JSON file. The records of each
        // refresh are kept for run's page alone.
        run_options.keep_log = page || (*run && !json_path.empty());
        run_options.keep_records = *run && page;
        run_options.keep_library_output = *run && !library_log.empty();
    }
    if (*refresh) {
        // The option check has already limited the mode to two words, so anything but "night"
        // means colour.
        refresh_options.night = mode == "night";
        refresh_options.gain = gain;
        for (const std::string &text : byte_texts) {
            // Without an equals sign find() gives npos and the whole text is taken as the name.
            // The name is looked up first, so an unknown one gets its own message before the value
            // is parsed.
            std::string name = text.substr(0, text.find('='));
            long long value = 0;
            if (sim::find_setting(name) == nullptr)
                return sim::complain("unknown byte name '" + name + "' for --byte");
            // The limits are those of one byte: NAME=255 passes and NAME=256 is refused.
            if (!sim::parse_assignment(text, name, value, 0, 255, error))
                return sim::complain(error + " for --byte");
            refresh_options.bytes.emplace_back(static_cast<int>(sim::find_setting(name)->offset), static_cast<int>(value));
        }
    }

    // Owns the temporary files. Its destructor closes and removes those not renamed into place, so
    // every early return below leaves none behind.
    sim::Outputs outputs;
    sim::RunFiles run_files;
    // An empty path gives kNone, so the log can be added without asking which subcommand runs.
    // Being added first, it is also the first to be renamed into place on commit.
    sim::Outputs::Handle curves_file = sim::Outputs::kNone, log_file = outputs.add(library_log);
    if (*run) {
        // Filled by position, so the order must match the members of RunFiles. A braced list is
        // evaluated from left to right, which also fixes the order of the renames.
        run_files = {outputs.add(json_path), outputs.add(svg_path), outputs.add(html_path),
                     log_file};
    } else if (*compare) {
        compare_options.svg = outputs.add(compare_svg);
        compare_options.html = outputs.add(compare_html);
    } else if (*refresh) {
        refresh_options.json = outputs.add(refresh_json);
        refresh_options.library_log = log_file;
    } else {
        // Only curves is left here.
        curves_file = outputs.add(curves_svg);
    }
    // Creates the temporary files, so an unwritable folder or a path named twice is reported
    // before a long scene is played.
    if (!outputs.prepare(error))
        return sim::complain(error);

    run_options.machine_tmp = machine_tmp;
    run_options.index_link = index_link;
    if (!at_texts.empty() && pictures_dir.empty())
        return sim::complain("--at chooses the moments of --pictures; give --pictures DIR");
    if (!pictures_dir.empty()) {
        if (!*run && !*compare)
            return sim::complain("--pictures applies to run and compare");
        // The times are turned into microseconds, and all of them are parsed before the folder is
        // prepared, so a bad --at is reported first.
        for (const std::string &text : at_texts) {
            long long us = 0;
            if (!picture::parse_at(text, us))
                return sim::complain("--at " + text + ": not a time (mm:ss or seconds)");
            run_options.pictures.at_us.push_back(us);
        }
        run_options.pictures.dir = pictures_dir;
        run_options.pictures.html_path = *run ? html_path : compare_html;
        if (!picture::prepare_dir(pictures_dir, error))
            return sim::complain(error);
    }
    if (*run) {
        run_options.verbose = verbose;
        // Gets the library's path, not a loaded library; the loading further down serves refresh
        // and curves only.
        return sim::run_scene(lib_path, scene, run_options, outputs, run_files);
    }
    if (*compare) {
        // A status other than 0 becomes the program's exit status, and no scene is played.
        if (const int status = sim::resolve_compare_builds(tuning_options, compare_options))
            return status;
        // Assigned this late because run_options has to be complete: fields, kept data, link and
        // pictures are all set above.
        compare_options.run = run_options;
        return sim::run_compare(scene, compare_options, outputs);
    }
    sim::Library lib;
    if (!sim::load_library(lib_path, lib, error))
        return sim::complain(error);
    if (*refresh) {
        refresh_options.verbose = verbose;
        return sim::run_refresh(lib, refresh_options, outputs);
    }
    return sim::run_curves(lib, outputs, curves_file, log_file);
}
