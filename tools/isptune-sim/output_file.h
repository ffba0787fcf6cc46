// Output files that never lie. Each output is written to a temporary file
// created beside its target and renamed into place only when the whole run
// succeeded and every output is written and synced, so that a run that fails
// leaves every existing file as it was. Every path is checked (its temporary
// file created) before the run starts.
//
// The renames are one per file and cannot be taken back: when a later rename
// fails, the outputs renamed before it are already in place, new, and the
// rest keep what they held. The error names both. A device or pipe given as
// an output is written directly, and what was written to it stays written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace sim {

class Outputs {
public:
    using Handle = int;
    static constexpr Handle kNone = -1;

    Outputs() = default;
    Outputs(const Outputs &) = delete;
    Outputs &operator=(const Outputs &) = delete;
    ~Outputs();

    // Registers an output; an empty path is no output (kNone).
    Handle add(const std::string &path);
    // Creates every temporary file, or opens a device or pipe given as a
    // target. On failure: "cannot write PATH: reason".
    bool prepare(std::string &error);
    void put(Handle h, std::string content);
    bool wanted(Handle h) const { return h != kNone; }
    // Writes, syncs and closes every temporary, then renames them into
    // place in the order they were added. A failure before the renames
    // leaves every file as it was; a failed rename leaves the ones before it
    // in place and says so: "cannot write PATH: reason; already in place:
    // PATH, ...".
    bool commit(std::string &error);

private:
    struct Target {
        std::string path;      // as given, for messages
        std::string real;      // where it lands (a symbolic link followed)
        std::string temporary; // empty for a device or pipe written directly
        int fd = -1;
        std::string content;
    };
    bool prepare_one(Target &t, std::string &error);
    bool write_one(Target &t, std::string &error);
    std::vector<Target> targets_;
};

// Flushes a stream the tool wrote to; on failure "cannot write NAME: reason".
bool flush_checked(FILE *stream, const std::string &name, std::string &error);

}  // namespace sim
