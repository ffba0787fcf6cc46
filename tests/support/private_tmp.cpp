/*
 * Moves the process onto a /tmp of its own while keeping directories that live under the old one
 * reachable. The trees are opened before the new mount hides them, the empty /tmp is mounted, and
 * each held descriptor is then bound back at its former path. Failures travel up as a non-empty
 * reason, which ends in one shared string that the accessors read.
 */
#include "private_tmp.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "../../tools/common/private_mount.h"

namespace isptest {
namespace {

// Not empty from the start, so has_private_tmp() answers false until a call has succeeded.
std::string problem = "make_private_tmp() was not called";

bool under_tmp(const std::string &path) { return path.rfind("/tmp/", 0) == 0; }

void make_dirs(const std::string &path)
{
    // The search starts at 1 to pass the leading slash: /tmp/a/b makes /tmp, then /tmp/a, and the
    // last mkdir makes /tmp/a/b.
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
        // The path itself now leads into the new tmpfs; the descriptor's /proc link still leads to
        // the old tree.
        const std::string source = "/proc/self/fd/" + std::to_string(k.fd);
        if (mount(source.c_str(), k.path.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return private_mount::failed("binding " + k.path + " back under the private /tmp");
        close(k.fd);
    }
    return {};
}

std::string mount_private_tmp()
{
    if (std::string why = private_mount::enter_private_namespace(); !why.empty())
        return why;
    const std::vector<KeptDir> kept = hold_trees_under_tmp();
    if (std::string why = private_mount::mount_fresh_tmp(); !why.empty())
        return why;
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
