// A scene played against one build of the library in a child process of its
// own, forked before the library is loaded: the child loads the build, makes
// its private /tmp and plays; the parent keeps the machine's view of the
// files (the scene, the outputs under /tmp) and writes the outputs. Two
// builds share a soname and would share the substitutes' state in one
// process; a child gives each the load state and virtual clock of a plain
// run. The child hands back what the library printed and its result.
#pragma once

#include <optional>
#include <string>

#include "run.h"

namespace sim {

// Runs `work` in a child process on the library at `library_path`, loaded
// there, in a private /tmp where one can be made (`tmp_problem` says why
// not, "" when it is private); its text comes back in `payload`. False with
// the exit status the tool should end with.
using ChildWork = std::string (*)(Library &lib, const std::string &tmp_problem, const void *context, int &status);
bool in_child(const std::string &library_path, bool machine_tmp, ChildWork work, const void *context,
              std::string &payload, int &status);

// The result, or nullopt with the exit status the tool should end with.
std::optional<RunResult> play_in_child(const std::string &library_path, const Scene &scene,
                                       const RunOptions &options, int &status, std::string *library_output);

}  // namespace sim
