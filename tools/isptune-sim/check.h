// `check DUMP`: a dump of a running camera (isptune-dump) against what the
// library would write. The dump's records, exposure information, IR-cut
// value and settings bytes are loaded into the substitutes, the library
// runs the refresh for the dump's gain in the dump's mode (with --entry the
// mode entry first), and every field whose dumped value differs from what
// the library wrote is listed, with the table and level it comes from.
//
// Exit status: 0 everything matches, 1 something differs or a record could
// not be judged (its read failed on the camera), 2 a bad dump (one line per
// problem) or trouble with an output.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace sim {

class CheckCommand {
public:
    // Registers the subcommand and its options on the tool's command line.
    explicit CheckCommand(CLI::App &app);
    bool chosen() const { return command_->parsed(); }
    int run(const std::string &library_path);

private:
    CLI::App *command_ = nullptr;
    std::string dump_path_, mode_, html_path_;
    bool entry_ = false;
};

}  // namespace sim
