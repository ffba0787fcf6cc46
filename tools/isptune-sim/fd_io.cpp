/*
 * Loops over the raw POSIX calls until the whole amount has moved, since one call may transfer
 * less than asked or be interrupted. read_small_file builds on this for whole text files: it
 * opens, checks type and size, reads through read_to_end, then checks the size again. Failures of
 * the system travel as errno values, refusals as a ready message in error.
 */
#include "fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

bool write_all(int fd, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for callers that print it.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_exact(int fd, void *data, std::size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_to_end(int fd, std::string &text)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool read_small_file(const std::string &path, const char *kind, long long limit, std::string &text,
                     std::string &error)
{
    const std::string what = kind;
    const std::string mib = std::to_string(limit >> 20);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // Takes the first failure in the order open, fstat, directory; 0 lets the checks below go on.
    int err = fd < 0 ? errno : fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err == 0 && !S_ISREG(st.st_mode))
        error = path + ": not a regular file (a " + what + " is a text file)";
    else if (err == 0 && st.st_size > limit)
        error = path + ": " + std::to_string(st.st_size) + " bytes, more than a " + what + " may hold (" + mib +
                " MiB)";
    else if (err == 0 && !read_to_end(fd, text))
        err = errno;
    // A file can grow after fstat, so the length actually read is tested as well.
    if (err == 0 && error.empty() && static_cast<long long>(text.size()) > limit)
        error = path + ": grew past " + mib + " MiB while it was read";
    if (fd >= 0)
        close(fd);
    if (err != 0)
        error = path + ": cannot read " + what + " file: " + std::strerror(err);
    // Success is told by an empty error, so the caller must pass in an empty string.
    return error.empty();
}

}  // namespace sim
