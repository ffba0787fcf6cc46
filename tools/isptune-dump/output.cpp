#include "output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dump {
namespace {

// The temporary's name, for the signal handler: static storage, written
// before the handlers are installed.
char g_temporary[4096];

// Signals whose default action does not end the program (or cannot be
// caught) are left alone.
bool ends_the_program(int signal_number)
{
    switch (signal_number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
        return false;
    default:
        return true;
    }
}

// Removes the temporary, then ends the program by the same signal.
void remove_and_reraise(int signal_number)
{
    unlink(g_temporary);
    struct sigaction deflt = {};
    deflt.sa_handler = SIG_DFL;
    sigaction(signal_number, &deflt, nullptr);
    raise(signal_number);
}

void remove_on_signals()
{
    struct sigaction action = {};
    action.sa_handler = remove_and_reraise;
    sigfillset(&action.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction old = {};
        if (!ends_the_program(signal_number) || sigaction(signal_number, nullptr, &old) != 0)
            continue;
        if (old.sa_handler == SIG_IGN)  // ignored by whoever started us: it stays so
            continue;
        sigaction(signal_number, &action, nullptr);  // a signal the C library keeps for itself refuses
    }
}

// What stands at a path that is not a regular file.
const char *kind_of(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// True when path names nothing or a regular file; else one line.
bool may_replace(const char *path)
{
    struct stat st;
    if (fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        std::fprintf(stderr, "isptune-dump: --out %s: %s\n", path, std::strerror(errno));
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    std::fprintf(stderr, "isptune-dump: --out %s is %s, left as it is\n", path, kind_of(st.st_mode));
    return false;
}

}  // namespace

bool write_text(int fd, const char *text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates "<path>.tmp" exclusively and locks it. A temporary that is there
// and not locked was left by a dump killed outright: it is named and
// replaced. One that is locked belongs to a dump still running.
bool Output::create_temporary()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        fd_ = ::open(g_temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return true;
            std::fprintf(stderr, "isptune-dump: cannot lock %s: %s\n", g_temporary, std::strerror(errno));
            discard();
            return false;
        }
        if (errno != EEXIST || attempt > 0)
            break;
        struct stat st;
        const int left = ::open(g_temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (left < 0 || fstat(left, &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "isptune-dump: %s is in the way of the temporary file, left as it is\n", g_temporary);
            if (left >= 0)
                close(left);
            return false;
        }
        const bool running = flock(left, LOCK_EX | LOCK_NB) != 0;
        if (running) {
            std::fprintf(stderr, "isptune-dump: another dump to %s is running (%s)\n", path_, g_temporary);
            close(left);
            return false;
        }
        std::fprintf(stderr, "isptune-dump: removing %s, left by an earlier dump\n", g_temporary);
        const bool removed = unlink(g_temporary) == 0 || errno == ENOENT;
        close(left);
        if (!removed)
            break;
    }
    std::fprintf(stderr, "isptune-dump: cannot create a temporary file beside %s: %s\n", path_, std::strerror(errno));
    fd_ = -1;
    return false;
}

bool Output::open(const char *path)
{
    path_ = path;
    if (path == nullptr)
        return true;
    static constexpr char kSuffix[] = ".tmp";
    const std::size_t length = std::strlen(path);
    if (length == 0 || length + sizeof kSuffix > sizeof g_temporary) {
        std::fprintf(stderr, "isptune-dump: --out: the path is %s\n", length == 0 ? "empty" : "too long");
        return false;
    }
    if (!may_replace(path))
        return false;
    std::memcpy(g_temporary, path, length);
    std::memcpy(g_temporary + length, kSuffix, sizeof kSuffix);
    if (!create_temporary())
        return false;
    // Only once the temporary is ours: a handler removes it by name.
    remove_on_signals();
    // A dump is an ordinary readable file, whatever the umask.
    if (fchmod(fd_, 0644) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot set the mode of %s: %m\n", g_temporary);
        discard();
        return false;
    }
    return true;
}

void Output::discard()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    unlink(g_temporary);
}

bool Output::commit(bool written)
{
    if (path_ == nullptr) {
        if (!written)
            std::fprintf(stderr, "isptune-dump: cannot write standard output: %m\n");
        return written;
    }
    if (!written) {
        std::fprintf(stderr, "isptune-dump: cannot write %s: %m\n", g_temporary);
        discard();
        return false;
    }
    if (fsync(fd_) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot flush %s to disk: %m\n", g_temporary);
        discard();
        return false;
    }
    // Something put at the path while the dump ran is left as it is too.
    if (!may_replace(path_)) {
        discard();
        return false;
    }
    // The lock goes with the descriptor, after the rename: a dump that
    // starts meanwhile finds the temporary locked, not left over.
    if (rename(g_temporary, path_) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot rename %s to %s: %m\n", g_temporary, path_);
        discard();
        return false;
    }
    g_temporary[0] = '\0';  // the name is the dump's now, no longer the temporary's
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot close %s: %m\n", path_);
        return false;
    }
    return true;
}

}  // namespace dump
