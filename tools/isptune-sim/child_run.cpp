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

// On the pipe: the library's output (its length, then its bytes, which need
// not be UTF-8), then the result as JSON up to the end.
bool hand_back(int fd, const std::string &library_output, const RunResult &r)
{
    const std::uint64_t size = library_output.size();
    return write_all(fd, &size, sizeof size) && write_all(fd, library_output) && write_all(fd, Json(r).dump());
}

[[noreturn]] void play_child(const std::string &path, const Scene &scene, RunOptions options, int fd)
{
    Library lib;
    std::string error;
    if (!load_library(path, lib, error))
        _exit(complain(error));
    if (!options.machine_tmp) {
        options.tmp_problem = make_private_tmp();
        options.machine_tmp = !options.tmp_problem.empty();
    } else {
        options.tmp_problem = "--machine-tmp";
    }
    std::string library_output;
    const RunResult r = play_scene(lib, scene, options, library_output);
    if (r.status != 0)
        _exit(r.status);
    _exit(hand_back(fd, library_output, r) ? 0 : kInternalFault);
}

}  // namespace

std::optional<RunResult> play_in_child(const std::string &library_path, const Scene &scene,
                                       const RunOptions &options, int &status, std::string *library_output)
{
    int fds[2];
    if (pipe(fds) != 0) {
        status = complain(std::string("cannot make a pipe: ") + std::strerror(errno));
        return std::nullopt;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        status = complain(std::string("cannot start a process: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        play_child(library_path, scene, options, fds[1]);
    }
    close(fds[1]);
    // An interrupt from the terminal reaches the child too, which stops the
    // thread and ends with 130; the parent waits for it.
    const auto previous = std::signal(SIGINT, SIG_IGN);
    std::uint64_t size = 0;
    std::string output, text;
    const bool got = read_exact(fds[0], &size, sizeof size) && size < (1ull << 40) &&
                     (output.resize(size), read_exact(fds[0], output.data(), size)) && read_to_end(fds[0], text);
    close(fds[0]);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    std::signal(SIGINT, previous);
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
        status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kTrouble;
        if (!WIFEXITED(wait_status))
            complain("the run of " + library_path + " ended by signal " + std::to_string(WTERMSIG(wait_status)));
        return std::nullopt;
    }
    try {
        if (!got)
            throw std::runtime_error("the pipe ended early");
        if (library_output)
            *library_output = std::move(output);
        return Json::parse(text).get<RunResult>();
    } catch (const std::exception &e) {
        status = kInternalFault;
        complain("the run of " + library_path + " handed back no result: " + e.what());
        return std::nullopt;
    }
}

}  // namespace sim
