// Output files that never lie. Each output is written to a temporary file
// created beside its target and renamed into place only when the whole run
// succeeded, so that a failed run leaves every existing file as it was.
// Every path is checked (its temporary file created) before the run starts.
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
    // Writes, syncs and closes every temporary, then renames them all into
    // place; on any failure nothing is renamed.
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
