/*
 * Gives the dump a descriptor to write to: standard output for a null path, otherwise a temporary
 * file next to the target. The order is open(), writing to fd(), then commit() with the outcome of
 * that writing. commit() puts a complete file in place by renaming it, and its failure paths
 * remove the temporary and leave the target alone.
 */
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dump {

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

bool Output::open(const char *path)
{
    path_ = path;
    if (path == nullptr)
        return true;
    static constexpr char kSuffix[] = ".XXXXXX";
    const std::size_t length = std::strlen(path);
    // sizeof kSuffix is 8 with its terminator, so the longest path accepted is 4088 bytes.
    if (length == 0 || length + sizeof kSuffix > sizeof temporary_) {
        std::fprintf(stderr, "isptune-dump: --out: the path is %s\n", length == 0 ? "empty" : "too long");
        return false;
    }
    // "dump.json" becomes "dump.json.XXXXXX", and mkostemp replaces the X's. Staying in the
    // target's directory keeps both names on one file system, which rename requires.
    std::memcpy(temporary_, path, length);
    std::memcpy(temporary_ + length, kSuffix, sizeof kSuffix);
    fd_ = mkostemp(temporary_, O_CLOEXEC);
    if (fd_ < 0) {
        std::fprintf(stderr, "isptune-dump: cannot create a temporary file beside %s: %m\n", path);
        return false;
    }
    // mkostemp makes the file private; a dump is an ordinary readable file.
    if (fchmod(fd_, 0644) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot set the mode of %s: %m\n", temporary_);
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
    unlink(temporary_);
}

bool Output::commit(bool written)
{
    if (path_ == nullptr) {
        if (!written)
            std::fprintf(stderr, "isptune-dump: cannot write standard output: %m\n");
        return written;
    }
    if (!written) {
        // The message comes before discard(), whose close and unlink could change the errno that
        // %m prints.
        std::fprintf(stderr, "isptune-dump: cannot write %s: %m\n", temporary_);
        discard();
        return false;
    }
    // The data must be on disk before the rename; otherwise a power cut could leave the target's
    // name on an incomplete file.
    if (fsync(fd_) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot flush %s to disk: %m\n", temporary_);
        discard();
        return false;
    }
    // fd_ is cleared first because Linux releases the descriptor even when close reports an error,
    // so it must not be closed again.
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot close %s: %m\n", temporary_);
        unlink(temporary_);
        return false;
    }
    if (rename(temporary_, path_) != 0) {
        std::fprintf(stderr, "isptune-dump: cannot rename %s to %s: %m\n", temporary_, path_);
        unlink(temporary_);
        return false;
    }
    return true;
}

}  // namespace dump
