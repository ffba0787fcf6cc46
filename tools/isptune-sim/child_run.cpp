/*
 * Runs a piece of work on one build of the library in a forked process and carries its text back
 * over a pipe. in_child forks, child loads the library and calls the work function, and the parent
 * reads the pipe to its end before it collects the exit status. play_in_child is the caller that
 * plays a scene: play_work packs the printed output and the result into one payload, which
 * play_in_child takes apart again. A non-zero exit status outranks whatever came through the pipe.
 */
#include "child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fd_io.h"
#include "messages.h"
#include "private_tmp.h"

namespace sim {
namespace {

// The child's payload goes back through a pipe whole; its exit status says
// whether it is complete.
[[noreturn]] void child(const std::string &path, bool machine_tmp, ChildWork work, const void *context, int fd)
{
    Library lib;
    std::string error;
    if (!load_library(path, lib, error))
        _exit(complain(error));
    // Any non-empty text means /tmp is not private; play_work turns it back into the machine_tmp
    // option, so a failed private /tmp and a requested machine /tmp play alike.
    const std::string tmp_problem = machine_tmp ? "--machine-tmp" : make_private_tmp();
    int status = 0;
    const std::string payload = work(lib, tmp_problem, context, status);
    if (status != 0)
        _exit(status);
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(write_all(fd, payload) ? 0 : kInternalFault);
}

struct Play {
    const Scene &scene;
    const RunOptions &options;
};

// What the library printed (its length, then its bytes, which need not be
// UTF-8), then the result as JSON.
std::string play_work(Library &lib, const std::string &tmp_problem, const void *context, int &status)
{
    const Play &play = *static_cast<const Play *>(context);
    RunOptions options = play.options;
    options.machine_tmp = !tmp_problem.empty();
    options.tmp_problem = tmp_problem;
    std::string library_output;
    const RunResult r = play_scene(lib, play.scene, options, library_output);
    status = r.status;
    // The length is in native byte order, which is enough because both ends are the same program
    // on the same machine.
    const std::uint64_t size = library_output.size();
    return std::string(reinterpret_cast<const char *>(&size), sizeof size) + library_output + Json(r).dump();
}

}  // namespace

bool in_child(const std::string &library_path, bool machine_tmp, ChildWork work, const void *context,
              std::string &payload, int &status)
{
    int fds[2];
    if (pipe(fds) != 0) {
        status = complain(std::string("cannot make a pipe: ") + std::strerror(errno));
        return false;
    }
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        status = complain(std::string("cannot start a process: ") + std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        child(library_path, machine_tmp, work, context, fds[1]);
    }
    // The pipe reaches its end only when every write end is closed, so the parent must drop its
    // own before reading.
    close(fds[1]);
    // An interrupt from the terminal reaches the child too, which stops the
    // thread and ends with 130; the parent waits for it.
    const auto previous = std::signal(SIGINT, SIG_IGN);
    // Reading comes before waitpid: a child with more payload than the pipe holds blocks until
    // somebody reads, and would never exit.
    const bool read = read_to_end(fds[0], payload);
    close(fds[0]);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    std::signal(SIGINT, previous);
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
        status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kTrouble;
        if (!WIFEXITED(wait_status))
            complain("the run of " + library_path + " ended by signal " + std::to_string(WTERMSIG(wait_status)));
        return false;
    }
    if (!read) {
        status = complain("cannot read the result of " + library_path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

std::optional<RunResult> play_in_child(const std::string &library_path, const Scene &scene,
                                       const RunOptions &options, int &status, std::string *library_output)
{
    const Play play{scene, options};
    std::string payload;
    if (!in_child(library_path, options.machine_tmp, play_work, &play, payload, status))
        return std::nullopt;
    std::uint64_t size = 0;
    try {
        if (payload.size() < sizeof size)
            throw std::runtime_error("the pipe ended early");
        std::memcpy(&size, payload.data(), sizeof size);
        // The check above keeps this subtraction from wrapping: a 20-byte payload leaves at most
        // 12 bytes of output.
        if (size > payload.size() - sizeof size)
            throw std::runtime_error("the pipe ended early");
        if (library_output)
            *library_output = payload.substr(sizeof size, size);
        return Json::parse(payload.begin() + static_cast<std::ptrdiff_t>(sizeof size + size), payload.end())
            .get<RunResult>();
    } catch (const std::exception &e) {
        status = kInternalFault;
        complain("the run of " + library_path + " handed back no result: " + e.what());
        return std::nullopt;
    }
}

}  // namespace sim
