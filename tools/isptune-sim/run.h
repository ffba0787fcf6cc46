// The three subcommands and compare. Each returns the process exit status;
// input was checked before they are called, and every output path has its
// temporary file already (see Outputs).
#pragma once

#include <string>
#include <vector>

#include "library.h"
#include "output_file.h"
#include "picture/pages.h"
#include "readings.h"
#include "run_result.h"
#include "scene.h"

namespace sim {

struct RunOptions {
    std::vector<Probe> fields;
    bool verbose = false;
    bool quiet = false;  // no timeline on standard output
    bool keep_writes = false;  // every SDK set with its cause and contents (compare)
    // What a run keeps beyond the terminal, only for the outputs that need
    // it, so that memory follows the outputs asked for, not the scene's
    // length: the timeline's lines and the refresh log (--json, --html),
    // and the records each refresh wrote (the --html page).
    bool keep_log = false;
    bool keep_records = false;
    bool keep_library_output = false;  // --library-output
    // The library in the machine's /tmp (the marker moved aside, one run at
    // a time) rather than a private one; why, for the run's header.
    bool machine_tmp = false;
    std::string tmp_problem;
    std::string index_link;  // the --html page links back to it ("" none)
    // --pictures: the run notes the records in force as they change
    // (picture/capture.h) and the pictures are drawn from them afterwards.
    picture::PictureOptions pictures;
};

// Plays the scene against a loaded library; result.status is the exit
// status (0, 1 for an internal fault, 2 for trouble, 130 interrupted).
// `library_output` receives everything the library printed.
RunResult play_scene(Library &lib, const Scene &scene, const RunOptions &options, std::string &library_output);

struct RunFiles {
    Outputs::Handle json = Outputs::kNone, svg = Outputs::kNone, html = Outputs::kNone,
                    library_log = Outputs::kNone;
};
// Plays in a child process of its own (child_run.h) and writes the outputs.
int run_scene(const std::string &library_path, const Scene &scene, const RunOptions &options, Outputs &outputs,
              const RunFiles &files);

struct RefreshOptions {
    bool night = false;
    int gain = 1;
    std::vector<std::pair<int, int>> bytes;  // (offset, value)
    bool verbose = false;
    Outputs::Handle json = Outputs::kNone, library_log = Outputs::kNone;
};
int run_refresh(Library &lib, const RefreshOptions &options, Outputs &outputs);

int run_curves(Library &lib, Outputs &outputs, Outputs::Handle svg, Outputs::Handle library_log);

struct CompareOptions {
    std::string baseline, candidate;  // library paths: the reference build and the candidate
    std::string reference_label, candidate_label;  // "" for the default
    // The builds' tuning indexes (tuning_names.h), "" where there is none.
    std::string reference_index, candidate_index;
    RunOptions run;
    Outputs::Handle svg = Outputs::kNone, html = Outputs::kNone;
};
// Exit status as diff's: 0 the same, 1 different, 2 trouble.
int run_compare(const Scene &scene, const CompareOptions &options, Outputs &outputs);

// After a run that ended with `status` 0: commits every output; a failure
// is one line on standard error and kTrouble. Any other status is returned
// as it is, and nothing is renamed into place.
int finish_outputs(Outputs &outputs, int status);

}  // namespace sim
