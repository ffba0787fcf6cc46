// isptune-sim: the tuning library at work on a desk, without a camera.
//
// It loads libisptune.so with dlopen, as the camera's application does, on
// the substitute media SDK, system library and virtual clock, and drives it
// only through its exported interface and the substitutes' controls:
//
//   run SCENE        plays a scene file with the real tuning thread in
//                    virtual time and prints a timeline of refreshes, host
//                    events, frame-rate changes and the marker file
//   refresh          one colour or night refresh from the power-on state
//   curves           every interpolated table of both modes over gains 1..64
//                    and the gamma curves, as one SVG page
//
// Bad input (unknown subcommand or option, unreadable scene, malformed scene
// line, unknown name, value out of range) gets one line on standard error
// and exit status 2, before anything runs.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "library.h"
#include "run.h"
#include "scene.h"

namespace {

constexpr int kBadInput = 2;

int bad_input(const std::string &why)
{
    std::fprintf(stderr, "isptune-sim: %s\n", why.c_str());
    return kBadInput;
}

std::string with_names(std::string text)
{
    auto fill = [&text](const std::string &key, const std::string &names) {
        const size_t at = text.find(key);
        if (at != std::string::npos)
            text.replace(at, key.size(), names);
    };
    // Wrap the name lists to the help text's indent.
    auto wrapped = [](const std::string &names) {
        std::string s, line;
        std::istringstream in(names);
        for (std::string word; in >> word;) {
            if (line.size() + word.size() > 54) {
                s += line + "\n                        ";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        return s + line;
    };
    fill("NAMES_OF_BYTES", wrapped(sim::setting_names()));
    fill("NAMES_OF_OPS", wrapped(sim::apply_names()));
    return text;
}

FILE *open_output(const std::string &path, std::string &error)
{
    if (path.empty())
        return nullptr;
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        error = "cannot write " + path + ": " + std::strerror(errno);
    return f;
}

struct OutputFile {
    FILE *file = nullptr;
    ~OutputFile()
    {
        if (file)
            std::fclose(file);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    CLI::App app{"isptune-sim: the isptune library at work on a desk. It loads libisptune.so as the camera's\n"
                 "application does, on the substitute SDK and system library, and runs the tuning thread in\n"
                 "virtual time (a ten-minute scene in a few seconds).",
                 "isptune-sim"};
    app.require_subcommand(1);
    app.fallthrough();
    std::string lib_path = sim::default_library_path();
    app.add_option("--lib", lib_path, "libisptune.so to load (default: next to this program)");
    app.footer("Bad input gets one line on standard error and exit status 2.\n"
               "See 'isptune-sim run --help' for the scene grammar.");

    std::string scene_path, json_path, svg_path, library_log, fields_text = "gain,drc,defog,mesh,t1,t2,fps";
    bool verbose = false;
    CLI::App *run = app.add_subcommand("run", "Play a scene file against the library and print its timeline");
    run->add_option("scene", scene_path, "scene file")->required();
    run->add_option("--json", json_path, "write the final state of every SDK record (and the refresh log) here");
    run->add_option("--svg", svg_path, "plot the chosen fields over time into this SVG file");
    run->add_option("--fields", fields_text, "comma-separated fields for --svg")->capture_default_str();
    run->add_option("--library-output", library_log, "keep what the library printed in this file");
    run->add_flag("--verbose", verbose, "show every line the library printed in the timeline");
    run->footer(with_names(sim::kSceneGrammar) + "\n" + sim::kProbeHelp +
                "\n\nThe library writes the real marker path /tmp/FramerateAdjust. For a run, isptune-sim\n"
                "moves an existing marker aside and puts it back afterwards, and removes the one the scene\n"
                "leaves; one run at a time holds it (lock /tmp/isptune-sim.lock).");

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

    if (argc > 1 && argv[1][0] != '-') {
        const std::string first = argv[1];
        if (first != "run" && first != "refresh" && first != "curves")
            return bad_input("unknown subcommand '" + first + "' (run, refresh, curves; see --help)");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);
        return bad_input(e.what());
    }

    // Check every input before anything runs.
    sim::Scene scene;
    sim::RunOptions run_options;
    sim::RefreshOptions refresh_options;
    std::string error;
    if (*run) {
        if (!sim::parse_scene(scene_path, scene, error))
            return bad_input(error);
        std::stringstream list(fields_text);
        for (std::string name; std::getline(list, name, ',');) {
            const auto probe = sim::find_probe(name);
            if (!probe)
                return bad_input("unknown field name '" + name + "' for --fields");
            run_options.fields.push_back(*probe);
        }
        if (run_options.fields.empty())
            return bad_input("--fields names no field");
    }
    if (*refresh) {
        refresh_options.night = mode == "night";
        refresh_options.gain = gain;
        for (const std::string &text : byte_texts) {
            std::string name = text.substr(0, text.find('='));
            long long value = 0;
            if (sim::find_setting(name) == nullptr)
                return bad_input("unknown byte name '" + name + "' for --byte");
            if (!sim::parse_assignment(text, name, value, 0, 255, error))
                return bad_input(error + " for --byte");
            refresh_options.bytes.emplace_back(sim::find_setting(name)->offset, static_cast<int>(value));
        }
    }

    sim::Library lib;
    if (!sim::load_library(lib_path, lib, error))
        return bad_input(error);

    OutputFile json, svg;
    if (*run) {
        json.file = open_output(json_path, error);
        svg.file = open_output(svg_path, error);
    } else if (*refresh) {
        json.file = open_output(refresh_json, error);
    } else {
        svg.file = open_output(curves_svg, error);
    }
    if (!error.empty())
        return bad_input(error);

    if (*run) {
        run_options.json = json.file;
        run_options.svg = svg.file;
        run_options.library_log = library_log;
        run_options.verbose = verbose;
        return sim::run_scene(lib, scene, run_options);
    }
    if (*refresh) {
        refresh_options.json = json.file;
        refresh_options.library_log = library_log;
        refresh_options.verbose = verbose;
        return sim::run_refresh(lib, refresh_options);
    }
    return sim::run_curves(lib, svg.file, library_log);
}
