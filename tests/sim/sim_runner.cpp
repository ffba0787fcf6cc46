/*
 * Builds command lines for the tool, runs each as a child process and gives back its exit status
 * and what it wrote to standard output and error. The children write to files in a temporary
 * folder, which are read back once the child has ended. The plain run and the run in a mount
 * namespace differ in the argument list they build and meet in one spawn function; the probe for
 * namespace support goes through it too. Around this stand small text helpers and an XML checker
 * that walks a document tag by tag with a stack of open elements.
 */
#include "sim_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "private_tmp.h"

extern char **environ;

namespace simtest {

// A file that cannot be opened reads as the empty string: nothing is copied from the closed buffer
// and no error is raised.
std::string slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A newline at the very end makes no extra empty line, but empty lines inside are kept: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Both notes are known by a piece of their wording, so a change of that wording in the tool turns
// them into trouble here.
std::vector<std::string> trouble_lines(const std::string &err)
{
    std::vector<std::string> lines;
    for (const std::string &line : lines_of(err))
        if (line.find("waiting for another isptune-sim run") == std::string::npos &&
            line.find("/tmp/FramerateAdjust existed") == std::string::npos)
            lines.push_back(line);
    return lines;
}

TempDir::TempDir()
{
    // mkdtemp writes the chosen letters over the X's, so the name must be a writable array.
    char name[] = "/tmp/isptune-sim-test-XXXXXX";
    path_ = mkdtemp(name);
}

TempDir::~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }

std::string TempDir::write(const std::string &name, const std::string &text) const
{
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is handed out. Writing to the same name again replaces the old text.
    std::ofstream(file(name)) << text;
    return file(name);
}

std::vector<std::string> emulator()
{
    std::vector<std::string> words;
    std::stringstream list(ISPTUNE_SIM_EMULATOR);
    // Empty words are dropped, so an empty list puts nothing before the program.
    for (std::string word; std::getline(list, word, ';');)
        if (!word.empty())
            words.push_back(word);
    return words;
}

namespace {

// Takes its own copy of the words because posix_spawnp wants pointers to mutable characters; they
// point into these strings, which must stay untouched until the call. A program that cannot be
// started leaves the status at -1.
ToolRun spawn(std::vector<std::string> argv, const std::string &stdout_path)
{
    TempDir dir;
    std::vector<char *> cargv;
    for (auto &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: nobody has to read while the child runs, and it cannot block on a
    // full pipe.
    const std::string out = stdout_path.empty() ? dir.file("out") : stdout_path;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("err").c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t pid;
    ToolRun r;
    if (posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal gets the shell's number: signal 11 gives 139.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (stdout_path.empty())
        r.out = slurp(dir.file("out"));
    // Read before the return, because the folder and the files in it go when `dir` is destroyed.
    r.err = slurp(dir.file("err"));
    return r;
}

}  // namespace

ToolRun sim(const std::vector<std::string> &args, const std::string &stdout_path)
{
    std::vector<std::string> argv = emulator();
    argv.push_back(ISPTUNE_SIM);
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, stdout_path);
}

namespace {

// A fresh tmpfs on /tmp, with the source and build trees that live under
// /tmp held open across the mount and bound back at their places.
std::string fresh_tmp()
{
    const std::vector<std::string> trees = isptest::trees_under_tmp();
    std::string hold, bind_back;
    for (size_t i = 0; i < trees.size(); ++i) {
        // Descriptors 0 to 2 are the standard streams, so the first tree gets 3, the second 4.
        const std::string fd = std::to_string(3 + i);
        hold += "exec " + fd + "<'" + trees[i] + "'\n";
        // The descriptor still reaches the tree that the new /tmp hides. Without
        // --no-canonicalize, mount would resolve the link to the old path, which now leads into
        // the tmpfs.
        bind_back += "mkdir -p '" + trees[i] + "'\nmount --no-canonicalize --bind /proc/self/fd/" + fd + " '" +
                     trees[i] + "'\nexec " + fd + "<&-\n";
    }
    return hold + "mount -t tmpfs -o mode=1777 tmpfs /tmp\n" + bind_back;
}

}  // namespace

ToolRun sim_in_namespace(const Namespaced &how, const std::vector<std::string> &args)
{
    // The folder is bound to /mnt first, since it may itself lie under the /tmp about to be
    // covered. Under "set -e" a failed setup step ends the script before the tool runs; "set +e"
    // then lets the tool fail and `after` still run, with the tool's status kept in rc.
    const std::string script = "set -e\nmount --bind '" + how.folder + "' /mnt\n" + fresh_tmp() + how.setup +
                               "\nset +e\n\"$@\"\nrc=$?\n" + how.after + "\nexit $rc\n";
    // The last "sh" becomes $0 of the script, so the words appended below are exactly its "$@".
    std::vector<std::string> argv = {"unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh"};
    // setpriv stands before the tool's words inside "$@", so setup and `after` keep root.
    if (how.as_nobody)
        argv.insert(argv.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    const std::vector<std::string> tool = emulator();
    argv.insert(argv.end(), tool.begin(), tool.end());
    argv.push_back(ISPTUNE_SIM);
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, "");
}

// Tries a real tmpfs mount, not just unshare, since the runs need both. A missing unshare gives
// status -1 and so false as well.
bool namespaces_work()
{
    const ToolRun r = spawn({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                             "mount -t tmpfs tmpfs /mnt && umount /mnt"},
                            "");
    return r.status == 0;
}

std::string scene_path(const char *name) { return std::string(ISPTUNE_SIM_SCENES) + "/" + name; }

bool well_formed_xml(const std::string &doc, std::string &why)
{
    std::vector<std::string> open;
    size_t i = 0;
    bool root_seen = false;
    while (i < doc.size()) {
        if (doc[i] != '<') {
            if (doc[i] == '&') {
                const size_t semi = doc.find(';', i);
                // Checks the length of an entity, not its name: the semicolon may stand at most 8
                // characters after the &, as in "&amp;", where it is 4.
                if (semi == std::string::npos || semi - i > 8) {
                    why = "bare & at " + std::to_string(i);
                    return false;
                }
            }
            if (open.empty() && root_seen && !std::isspace(static_cast<unsigned char>(doc[i]))) {
                why = "text after the root element";
                return false;
            }
            ++i;
            continue;
        }
        const size_t close = doc.find('>', i);
        if (close == std::string::npos) {
            why = "unclosed tag at " + std::to_string(i);
            return false;
        }
        std::string tag = doc.substr(i + 1, close - i - 1);
        i = close + 1;
        if (tag.front() == '?' || tag.front() == '!')
            continue;
        if (tag.front() == '/') {
            // The stack's top is the innermost open element, and a closing tag must name that one.
            if (open.empty() || open.back() != tag.substr(1)) {
                why = "mismatched </" + tag.substr(1) + ">";
                return false;
            }
            open.pop_back();
            continue;
        }
        const bool self_closing = tag.back() == '/';
        if (self_closing)
            tag.pop_back();
        const std::string name = tag.substr(0, tag.find_first_of(" \n\t"));
        // attributes: name="value" ...
        size_t a = name.size();
        // Each round takes one name="value" pair and leaves `a` just behind the closing quote.
        while (a < tag.size()) {
            while (a < tag.size() && std::isspace(static_cast<unsigned char>(tag[a])))
                ++a;
            if (a >= tag.size())
                break;
            const size_t eq = tag.find('=', a);
            if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"') {
                why = "unquoted attribute in <" + name + ">";
                return false;
            }
            const size_t end = tag.find('"', eq + 2);
            if (end == std::string::npos || tag.substr(eq + 2, end - eq - 2).find('<') != std::string::npos) {
                why = "bad attribute value in <" + name + ">";
                return false;
            }
            a = end + 1;
        }
        // An empty stack after a root was seen means that the root is closed, so this tag would
        // start another.
        if (open.empty() && root_seen) {
            why = "second root element <" + name + ">";
            return false;
        }
        root_seen = true;
        if (!self_closing)
            open.push_back(name);
    }
    if (!open.empty()) {
        why = "<" + open.back() + "> never closed";
        return false;
    }
    return root_seen;
}


}  // namespace simtest
