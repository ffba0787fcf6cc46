// Runs isptune-sim as a user does (through a cross build's emulator where
// there is one), alone or inside a private mount namespace, and the small
// file helpers its tests share.
#pragma once

#include <string>
#include <vector>

namespace simtest {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string &path);
std::vector<std::string> lines_of(const std::string &text);
// Standard error's lines less the notes of a run that had to share the
// machine-wide marker (waiting for another run, a marker moved aside).
std::vector<std::string> trouble_lines(const std::string &err);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    std::string write(const std::string &name, const std::string &text) const;

private:
    std::string path_;
};

// The program and options of a cross build's emulator (a ;-list), if any:
// the words that go before a program of the build to run it.
std::vector<std::string> emulator();

// The tool with `args`; standard output into a file, or into `stdout_path`.
ToolRun sim(const std::vector<std::string> &args, const std::string &stdout_path = "");

// The tool inside a private mount namespace with a private /tmp, and the
// test's folder at /mnt: `setup` (sh) runs first, as root, then the tool (as
// user nobody when `as_nobody`), then `after`; the run's status is the
// tool's. Mounts made there vanish with it.
struct Namespaced {
    std::string folder;  // seen as /mnt
    std::string setup;
    std::string after;
    bool as_nobody = false;
};
ToolRun sim_in_namespace(const Namespaced &how, const std::vector<std::string> &args);
// Whether this machine lets the tests make a private mount namespace.
bool namespaces_work();

std::string scene_path(const char *name);

// Well-formed XML: every tag closed in order, attributes quoted, no stray
// '<' or '&' in text.
bool well_formed_xml(const std::string &doc, std::string &why);

}  // namespace simtest
