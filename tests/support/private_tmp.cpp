#include "private_tmp.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace isptest {
namespace {

constexpr const char *kTmp = "/tmp";

std::string problem = "make_private_tmp() was not called";

std::string failed(const std::string &what) { return what + ": " + std::strerror(errno); }

bool write_file(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && whole;
}

// A mount namespace of our own. Root (or CAP_SYS_ADMIN) makes one directly;
// anyone else makes a user namespace with it, keeping their uid and gid.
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

bool under_tmp(const std::string &path) { return path.rfind("/tmp/", 0) == 0; }

void make_dirs(const std::string &path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

// The source and build trees may themselves live under /tmp: they are held
// open across the new mount and bound back at their places.
struct KeptDir {
    std::string path;
    int fd;
};

std::vector<KeptDir> hold_trees_under_tmp()
{
    std::vector<KeptDir> kept;
    for (const std::string &tree : trees_under_tmp()) {
        const int fd = open(tree.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            kept.push_back({tree, fd});
    }
    return kept;
}

std::string bind_back(const std::vector<KeptDir> &kept)
{
    for (const KeptDir &k : kept) {
        make_dirs(k.path);
        const std::string source = "/proc/self/fd/" + std::to_string(k.fd);
        if (mount(source.c_str(), k.path.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return failed("binding " + k.path + " back under the private /tmp");
        close(k.fd);
    }
    return {};
}

std::string mount_private_tmp()
{
    if (std::string why = enter_mount_namespace(); !why.empty())
        return why;
    // Mounts made here must not propagate back to the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making / private");
    const std::vector<KeptDir> kept = hold_trees_under_tmp();
    if (mount("tmpfs", kTmp, "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return failed("mounting a tmpfs on /tmp");
    return bind_back(kept);
}

}  // namespace

std::string make_private_tmp()
{
    problem = mount_private_tmp();
    return problem;
}

bool has_private_tmp() { return problem.empty(); }

std::vector<std::string> trees_under_tmp()
{
    std::vector<std::string> trees;
    for (const char *tree : {ISPTEST_SOURCE_DIR, ISPTEST_BINARY_DIR})
        if (under_tmp(tree))
            trees.push_back(tree);
    return trees;
}

const std::string &private_tmp_problem() { return problem; }

}  // namespace isptest
