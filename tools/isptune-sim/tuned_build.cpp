// Building the library for a tuning file with cmake, into a cache.
#include "tuned_build.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace sim {
namespace {

// The tree this program was built from: its library is the one built.
constexpr const char *kSourceTree = ISPTUNE_SOURCE_DIR;

// Makes one shell word of any text, so that spaces and signs in paths reach cmake unchanged.
// Inside single quotes only the quote itself is special: it closes the word, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const std::string &s)
{
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// realpath fails for a path that does not exist, so the empty result doubles as the test for a
// missing file. It also resolves links, so two ways of writing one file's path lead to the same
// build folder.
std::string absolute(const std::string &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

bool make_folders(const std::string &path)
{
    // Makes the parents first, one prefix at a time: "/a/b" gives "/a", then "/a/b". Starting at 1
    // steps over a leading slash, and EEXIST is passed over because most prefixes are there
    // already on a later build.
    for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, path.find('/', at + 1));
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (part == path)
            break;
    }
    return true;
}

}  // namespace

// Tries XDG_CACHE_HOME first, then HOME, and takes either only as an absolute path. With neither
// it returns an empty string, which build_for_tuning turns into its message about --tuning-cache.
std::string default_tuning_cache()
{
    if (const char *xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
        return std::string(xdg) + "/isptune-sim";
    if (const char *home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::string(home) + "/.cache/isptune-sim";
    return "";
}

std::optional<TunedBuild> build_for_tuning(const std::string &tuning, const std::string &cache, std::string &error)
{
    const std::string file = absolute(tuning);
    if (file.empty()) {
        error = "no such tuning file: " + tuning;
        return std::nullopt;
    }
    if (cache.empty()) {
        error = "no folder for the tuning builds: give --tuning-cache";
        return std::nullopt;
    }
    // One build per tree, toolchain and file, named after the file.
    const size_t hash = std::hash<std::string>{}(std::string(kSourceTree) + "\n" + ISPTUNE_TOOLCHAIN_FILE + "\n" +
                                                 ISPTUNE_SANITIZE_FLAGS + "\n" + file);
    // The hash covers the file's path, not its contents, so an edited file comes back to the same
    // folder and is rebuilt incrementally. Files of the same name in different folders are told
    // apart by the tag, padded with zeros to 16 hex digits.
    char tag[32];
    std::snprintf(tag, sizeof tag, "%016zx", hash);
    const std::string dir = cache + "/" + file_name(file) + "-" + tag;
    if (!make_folders(dir)) {
        error = "cannot make " + dir;
        return std::nullopt;
    }
    // The configure runs the generator (its fault lines go to standard
    // error); the build's own chatter goes to a log in the build folder.
    const std::string log = quoted(dir + "/build.log");
    // The library is built with the toolchain, sanitizers and build type of this program. A
    // setting that is empty here adds no option.
    std::string same_as_this_build;
    if (*ISPTUNE_TOOLCHAIN_FILE)
        same_as_this_build += " -DCMAKE_TOOLCHAIN_FILE=" + quoted(ISPTUNE_TOOLCHAIN_FILE);
    if (*ISPTUNE_SANITIZE_FLAGS)
        same_as_this_build += " -DISPTUNE_SANITIZE=" + quoted(ISPTUNE_SANITIZE_FLAGS);
    if (*ISPTUNE_BUILD_TYPE)
        same_as_this_build += " -DCMAKE_BUILD_TYPE=" + quoted(ISPTUNE_BUILD_TYPE);
    // The configure step starts the log afresh with > and the build appends to it with >>. The &&
    // keeps the build from running after a failed configure.
    const std::string command =
        "cmake -S " + quoted(kSourceTree) + " -B " + quoted(dir) + " -G Ninja -DISPTUNE_TUNING=" + quoted(file) +
        same_as_this_build + " -DISPTUNE_BUILD_TESTS=OFF -DISPTUNE_BUILD_TOOLS=OFF -DISPTUNE_BUILD_BENCH=OFF >" + log +
        " && cmake --build " + quoted(dir) + " --target isptune >>" + log + " 2>&1";
    // The raw wait status is only compared with 0, which covers a shell that did not start as well
    // as a command that failed.
    const int status = std::system(command.c_str());
    if (status != 0) {
        error = "building the library for " + tuning + " failed (see " + dir + "/build.log)";
        return std::nullopt;
    }
    // These paths restate the build tree's layout. index_beside expects the same one: from isp/ it
    // goes up one folder and finds generated/tuning/ there.
    return TunedBuild{dir + "/isp/libisptune.so", dir + "/generated/tuning/tuning_index.tsv"};
}

}  // namespace sim
