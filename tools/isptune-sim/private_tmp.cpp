#include "private_tmp.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {
namespace {

std::string failed(const std::string &what) { return what + ": " + std::strerror(errno); }

bool write_file(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && whole;
}

// Root (or CAP_SYS_ADMIN) makes a mount namespace directly; anyone else
// makes a user namespace with it, keeping their uid and gid.
std::string enter_mount_namespace()
{
    if (unshare(CLONE_NEWNS) == 0)
        return {};
    const std::string direct = failed("unshare(CLONE_NEWNS)");
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return direct + "; " + failed("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    if (!write_file("/proc/self/setgroups", "deny") ||
        !write_file("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1") ||
        !write_file("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1"))
        return failed("user namespace id maps");
    return {};
}

}  // namespace

std::string make_private_tmp()
{
    if (std::string why = enter_mount_namespace(); !why.empty())
        return why;
    // Mounts made here must not propagate back to the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making / private");
    if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return failed("mounting a tmpfs on /tmp");
    return {};
}

}  // namespace sim
