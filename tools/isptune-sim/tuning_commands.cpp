// compare's tuning files and the tuning-diff subcommand.
#include "tuning_commands.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "messages.h"
#include "tuned_build.h"
#include "tuning_names.h"

namespace sim {
namespace {

// The table generator of the tree this program was built from: it reads
// and compares the files (Python's standard library only).
const std::string kGenerator = std::string(ISPTUNE_SOURCE_DIR) + "/tools/gen_tables/gen_tuning.py";

// One side of a compare: a library as given, or one built for a file.
int resolve_side(const char *side, const std::string &tuning, const std::string &cache, std::string &library,
                 std::string &label, std::string &index)
{
    // Exactly one of the two sources must be given. Both checks come before any work, so a wrong
    // command line does not cost a build.
    if (!tuning.empty() && !library.empty())
        return complain(std::string("give --") + side + " or --" + side + "-tuning, not both");
    if (tuning.empty() && library.empty())
        return complain(std::string("compare needs --") + side + " (a library) or --" + side + "-tuning (a file)");
    if (tuning.empty()) {
        // The result may be empty when no index lies near the library, which is not an error here.
        // The label is left as it came.
        index = index_beside(library);
        return 0;
    }
    std::string error;
    // A steady clock, so that a change of the system time during a long build cannot distort the
    // figure.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<TunedBuild> build = build_for_tuning(tuning, cache, error);
    if (!build)
        return complain(error);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "isptune-sim: the library for %s built in %.1f s\n", tuning.c_str(), took);
    library = build->library;
    index = build->index;
    // A label the user gave is kept. Otherwise the tuning file's path as typed stands in, which
    // says more than the library's path inside the cache.
    if (label.empty())
        label = tuning;
    return 0;
}

}  // namespace

// CLI11 keeps references to these fields and fills them while parsing, so the options must outlive
// the parse.
void add_tuning_options(CLI::App &compare, TuningOptions &options)
{
    compare.add_option("--reference-tuning", options.reference,
                       "the reference as a tuning file: the library is built for it from the current tree");
    compare.add_option("--candidate-tuning", options.candidate, "the candidate as a tuning file, likewise");
    compare.add_option("--tuning-cache", options.cache,
                       "folder of the libraries built for tuning files (default: ~/.cache/isptune-sim)");
}

CLI::App *add_tuning_diff(CLI::App &app, TuningOptions &options)
{
    CLI::App *diff = app.add_subcommand(
        "tuning-diff", "Print the values a tuning file changes against another: key, level, line, reference,\n"
                       "candidate, change (exit 0; 1 when a file has faults, each on a line file:line: key: reason)");
    // A required argument makes the parse itself fail when it is missing, so both paths have been
    // given by the time the subcommand runs.
    diff->add_option("reference", options.diff_reference, "the reference tuning file")->required();
    diff->add_option("candidate", options.diff_candidate, "the candidate tuning file")->required();
    return diff;
}

int resolve_compare_builds(const TuningOptions &tuning, CompareOptions &compare)
{
    const std::string cache = tuning.cache.empty() ? default_tuning_cache() : tuning.cache;
    // The strings in compare serve both ways: they bring in the libraries from the command line
    // and take the built ones back. A second call on the same options would therefore find both a
    // library and a tuning file and complain. Trouble with the reference ends it before the
    // candidate is built.
    if (int status = resolve_side("reference", tuning.reference, cache, compare.baseline, compare.reference_label,
                                  compare.reference_index))
        return status;
    return resolve_side("candidate", tuning.candidate, cache, compare.candidate, compare.candidate_label,
                        compare.candidate_index);
}

int run_tuning_diff(const TuningOptions &options)
{
    // The child writes to the same standard output directly. Without the flush, text still
    // buffered here would appear after the table instead of before it.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0)
        return complain("cannot start the tuning generator");
    // No shell is involved, so the paths need no quoting. The list must end in a null of pointer
    // type, hence the cast, as a variadic call does not convert it.
    if (child == 0) {
        ::execlp("python3", "python3", kGenerator.c_str(), "--diff", options.diff_reference.c_str(),
                 options.diff_candidate.c_str(), static_cast<char *>(nullptr));
        // Reached only if execlp failed. The child must then leave by _exit, which skips the exit
        // handlers and buffers copied from the parent.
        std::fprintf(stderr, "isptune-sim: cannot run python3 %s\n", kGenerator.c_str());
        ::_exit(2);
    }
    int status = 0;
    // A child killed by a signal has no exit status to read, so it is reported here.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return complain("the tuning generator did not finish");
    // Passes on 0 and 1, the two results the subcommand documents, and folds the rest into 2: an
    // exit status of 127 becomes 2.
    return WEXITSTATUS(status) == 0 ? 0 : WEXITSTATUS(status) == 1 ? 1 : 2;
}

}  // namespace sim
