// The steps to a /tmp of the process's own, shared by isptune-sim and the
// tests' support (header only, so that whatever builds either of them needs
// nothing more): a mount namespace whose mounts stay in it, and a fresh
// tmpfs on /tmp. Each returns an empty string on success, else what failed
// and why.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace private_mount {

inline std::string failed(const std::string &what) { return what + ": " + std::strerror(errno); }

inline bool write_file(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && whole;
}

// A mount namespace of our own. Root (or CAP_SYS_ADMIN) makes one directly;
// anyone else makes a user namespace with it, keeping their uid and gid.
// Mounts made in it then do not propagate back to the machine's namespace.
// Must run while the process has one thread.
inline std::string enter_private_namespace()
{
    if (unshare(CLONE_NEWNS) != 0) {
        const std::string direct = failed("unshare(CLONE_NEWNS)");
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return direct + "; " + failed("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        if (!write_file("/proc/self/setgroups", "deny") ||
            !write_file("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1") ||
            !write_file("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1"))
            return failed("user namespace id maps");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making / private");
    return {};
}

// An empty tmpfs on /tmp, open to everyone like the machine's.
inline std::string mount_fresh_tmp()
{
    if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return failed("mounting a tmpfs on /tmp");
    return {};
}

}  // namespace private_mount
