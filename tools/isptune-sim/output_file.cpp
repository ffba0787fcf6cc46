#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "fd_io.h"

namespace sim {
namespace {

std::string cannot_write(const std::string &path, int err)
{
    return "cannot write " + path + ": " + std::strerror(err);
}

// The process's file-creation mask, read before main and so before any thread
// exists: reading it means setting it, and a file created by another thread
// while the mask is 0 would get a mode the user did not ask for.
const mode_t kCreationMask = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}();

mode_t new_file_mode() { return 0666 & ~kCreationMask; }

std::string folder_of(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Outputs::~Outputs()
{
    for (Target &t : targets_) {
        if (t.fd >= 0)
            close(t.fd);
        if (!t.temporary.empty())
            unlink(t.temporary.c_str());
    }
}

Outputs::Handle Outputs::add(const std::string &path)
{
    if (path.empty())
        return kNone;
    targets_.push_back({path, path, {}, -1, {}});
    return static_cast<Handle>(targets_.size() - 1);
}

bool Outputs::prepare(std::string &error)
{
    for (size_t i = 0; i < targets_.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (targets_[i].path == targets_[j].path) {
                error = targets_[i].path + " is named for two outputs";
                return false;
            }
        }
        if (!prepare_one(targets_[i], error))
            return false;
    }
    return true;
}

bool Outputs::prepare_one(Target &t, std::string &error)
{
    struct stat st {};
    if (stat(t.path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = cannot_write(t.path, EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe (/dev/full, /dev/stdout, a FIFO): written
            // directly, since it cannot be replaced.
            t.fd = open(t.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (t.fd < 0) {
                error = cannot_write(t.path, errno);
                return false;
            }
            return true;
        }
        char resolved[PATH_MAX];
        if (realpath(t.path.c_str(), resolved) != nullptr)
            t.real = resolved;
    }
    std::string pattern = folder_of(t.real) + "/." + name_of(t.real) + ".isptune-sim-XXXXXX";
    t.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (t.fd < 0) {
        error = cannot_write(t.path, errno);
        return false;
    }
    t.temporary = pattern;
    // The new file gets the mode it would have had from a plain open: the
    // old file's mode when it replaces one, otherwise 0666 less the umask.
    const mode_t mode = stat(t.real.c_str(), &st) == 0 ? (st.st_mode & 07777) : new_file_mode();
    if (fchmod(t.fd, mode) != 0) {
        error = cannot_write(t.path, errno);
        return false;
    }
    return true;
}

void Outputs::put(Handle h, std::string content)
{
    if (h != kNone)
        targets_[static_cast<size_t>(h)].content = std::move(content);
}

bool Outputs::write_one(Target &t, std::string &error)
{
    if (!write_all(t.fd, t.content)) {
        error = cannot_write(t.path, errno);
        return false;
    }
    // Some file systems report a full disk only at sync or close.
    if (!t.temporary.empty() && fsync(t.fd) != 0) {
        error = cannot_write(t.path, errno);
        return false;
    }
    const int fd = t.fd;
    t.fd = -1;
    if (close(fd) != 0) {
        error = cannot_write(t.path, errno);
        return false;
    }
    return true;
}

bool Outputs::commit(std::string &error)
{
    for (Target &t : targets_)
        if (!write_one(t, error))
            return false;
    std::string in_place;
    for (Target &t : targets_) {
        if (t.temporary.empty())
            continue;
        if (rename(t.temporary.c_str(), t.real.c_str()) != 0) {
            error = cannot_write(t.path, errno);
            if (!in_place.empty())
                error += "; already in place: " + in_place;
            return false;
        }
        t.temporary.clear();
        in_place += (in_place.empty() ? "" : ", ") + t.path;
    }
    return true;
}

bool flush_checked(FILE *stream, const std::string &name, std::string &error)
{
    errno = 0;
    if (std::fflush(stream) == 0 && !std::ferror(stream))
        return true;
    error = cannot_write(name, errno != 0 ? errno : EIO);
    return false;
}

}  // namespace sim
