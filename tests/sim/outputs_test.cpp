// Outputs that never lie: a run that cannot write everything says so in one
// line and exits 2, and leaves every existing file as it was; a run that
// succeeds replaces its outputs whole. The full disk, the read-only folder
// and the other user run inside a private mount namespace (skipped where the
// machine allows none).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <set>
#include <string>

#include "sim_runner.h"

namespace {

using namespace simtest;

// A scene that never starts the thread: the outputs are the point.
constexpr const char *kShortScene = "0 mode night\n1 end\n";

// Lists a folder for comparison with an exact set of expected names. Hidden entries are dropped
// unless their name contains "isptune-sim", so a hidden leftover carrying the tool's name still
// makes such a comparison fail. A folder that cannot be opened gives an empty set.
std::set<std::string> names_in(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (const dirent *e = readdir(d))
            if (e->d_name[0] != '.' || std::string(e->d_name).find("isptune-sim") != std::string::npos)
                names.insert(e->d_name);
        closedir(d);
    }
    names.erase(".");
    names.erase("..");
    return names;
}

// The common form of a refusal: status 2 and exactly one trouble line, which starts with the
// tool's name and contains `says`. The ASSERT guards `lines[0]`, but it returns from this helper
// only, so the calling test goes on with its own checks.
void expect_one_line(const ToolRun &r, const std::string &says)
{
    EXPECT_EQ(r.status, 2) << r.err;
    const auto lines = trouble_lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    // rfind with position 0 can match only at the start of the line, which makes this a prefix
    // test.
    EXPECT_EQ(lines[0].rfind("isptune-sim: ", 0), 0u) << r.err;
    EXPECT_NE(lines[0].find(says), std::string::npos) << r.err;
}

TEST(Outputs, ABadPathLeavesEveryExistingOutputAsItWas)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kShortScene);
    dir.write("prev.svg", "the plot of yesterday\n");
    mkdir(dir.file("adir").c_str(), 0755);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // In the `run` rows the good target prev.svg comes before the bad one, so a tool that wrote
    // its outputs one by one would already have replaced it when the second failed. /dev/full
    // exists and can be opened but refuses the data, so those rows fail at the write and not at
    // the path.
    const Case cases[] = {
        {{"run", scene, "--svg", dir.file("prev.svg"), "--json", dir.file("adir")}, "adir: Is a directory"},
        {{"run", scene, "--svg", dir.file("prev.svg"), "--library-output", dir.file("adir")}, "adir: Is a directory"},
        {{"run", scene, "--svg", dir.file("prev.svg"), "--html", dir.file("no/such/x.html")},
         "no/such/x.html: No such file or directory"},
        {{"run", scene, "--svg", dir.file("prev.svg"), "--json", "/dev/full"}, "cannot write /dev/full: No space left"},
        {{"run", scene, "--svg", dir.file("prev.svg"), "--json", dir.file("prev.svg")}, "named for two outputs"},
        {{"curves", "--svg", dir.file("adir")}, "adir: Is a directory"},
        {{"refresh", "--mode", "night", "--gain", "3", "--json", "/dev/full"}, "/dev/full: No space left"},
    };
    for (const Case &c : cases) {
        const ToolRun r = sim(c.args);
        expect_one_line(r, c.says);
        EXPECT_EQ(slurp(dir.file("prev.svg")), "the plot of yesterday\n") << c.says;
        // The exact set also rules out a new output or a temporary left by any earlier row, since
        // all rows share one folder.
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"adir", "prev.svg", "s.scene"})) << c.says;
    }
}

// Here the JSON target is good and only standard output fails, yet the JSON must not appear
// either: the run's outputs stand or fall together.
TEST(Outputs, StandardOutputThatCannotBeWrittenFailsTheRun)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kShortScene);
    const ToolRun r = sim({"run", scene, "--json", dir.file("state.json")}, "/dev/full");
    expect_one_line(r, "cannot write standard output: No space left on device");
    EXPECT_NE(access(dir.file("state.json").c_str(), F_OK), 0) << "no output of a failed run";
}

TEST(Outputs, ASuccessfulRunReplacesItsOutputsWholeAndKeepsTheirMode)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kShortScene);
    // A long filler, so that writing over the old file without truncating it would leave a run of
    // x behind any shorter new text.
    dir.write("state.json", std::string(100000, 'x'));
    chmod(dir.file("state.json").c_str(), 0640);
    const ToolRun r = sim({"run", scene, "--json", dir.file("state.json"), "--svg", dir.file("new.svg"),
                           "--library-output", dir.file("lib.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string state = slurp(dir.file("state.json"));
    EXPECT_EQ(state.find("xxxx"), std::string::npos);
    EXPECT_EQ(state.back(), '\n');
    struct stat st {};
    ASSERT_EQ(stat(dir.file("state.json").c_str(), &st), 0);
    // The mask strips the file-type bits from st_mode, leaving the permissions set above.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(slurp(dir.file("new.svg")).find("</svg>"), std::string::npos);
    EXPECT_NE(slurp(dir.file("lib.txt")).find("u16ColorTemp"), std::string::npos) << "what the library printed";
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"lib.txt", "new.svg", "s.scene", "state.json"}));
}

// Each test gets a new fixture, hence its own folder, which the namespace shows as /mnt: what a
// test makes under `dir` the tool sees there, and what the shell steps write to /mnt can be read
// back through `dir`. A skip in SetUp also skips the test's body.
class OutputsInNamespace : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!namespaces_work())
            GTEST_SKIP() << "no private mount namespace on this machine (unshare --mount failed)";
        // The run as user nobody must be able to enter the folder and read the scene, whatever the
        // umask of the test.
        chmod(dir.path().c_str(), 0755);
        dir.write("s.scene", kShortScene);
        chmod(dir.file("s.scene").c_str(), 0644);
    }
    TempDir dir;
};

TEST_F(OutputsInNamespace, AFullDiskLeavesTheOldFilesAndNoHalfWrittenOnes)
{
    mkdir(dir.file("disk").c_str(), 0755);
    Namespaced how;
    how.folder = dir.path();
    // dd has no count, so it writes until the 64k are used up and then fails; `|| true` keeps that
    // expected failure from ending the setup. The old plot is written first, while there is still
    // room.
    how.setup = "mount -t tmpfs -o size=64k tmpfs /mnt/disk\n"
                "printf 'old plot\\n' > /mnt/disk/plot.svg\n"
                "dd if=/dev/zero of=/mnt/disk/filler bs=4k 2>/dev/null || true";
    // The tmpfs is private to the namespace, so the evidence is copied out to the shared folder
    // before it goes away.
    how.after = "ls -a /mnt/disk > /mnt/after.list; cp /mnt/disk/plot.svg /mnt/after.svg";
    const ToolRun r = sim_in_namespace(how, {"run", "/mnt/s.scene", "--svg", "/mnt/disk/plot.svg", "--json",
                                             "/mnt/disk/state.json"});
    expect_one_line(r, "cannot write /mnt/disk/");
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir.file("after.svg")), "old plot\n");
    // `ls -a` shows hidden names too, so neither state.json nor any temporary may remain on the
    // full disk.
    EXPECT_EQ(lines_of(slurp(dir.file("after.list"))), (std::vector<std::string>{".", "..", "filler", "plot.svg"}));
}

TEST_F(OutputsInNamespace, AFolderThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    mkdir(dir.file("ro").c_str(), 0755);
    Namespaced how;
    how.folder = dir.path();
    how.setup = "mount -t tmpfs -o ro tmpfs /mnt/ro";
    const ToolRun r = sim_in_namespace(how, {"run", "/mnt/s.scene", "--svg", "/mnt/ro/plot.svg"});
    expect_one_line(r, "cannot write /mnt/ro/plot.svg: Read-only file system");
    // A run prints its timeline to standard output, so empty output shows that the refusal came
    // first.
    EXPECT_EQ(r.out, "") << "nothing ran";
}

TEST_F(OutputsInNamespace, TheLockServesEveryUser)
{
    // Another user's lock file, readable only: the run of user nobody still
    // takes it.
    Namespaced how;
    how.folder = dir.path();
    how.as_nobody = true;
    // A checkout in a folder closed to other users (mktemp -d makes 0700
    // folders) leaves nobody without the tool itself.
    if (const ToolRun probe = sim_in_namespace(how, {"--version"}); probe.status != 0)
        GTEST_SKIP() << "user nobody cannot run the tool from this build folder: " << probe.err;
    how.setup = "touch /tmp/isptune-sim.lock && chmod 0644 /tmp/isptune-sim.lock";
    const ToolRun r = sim_in_namespace(how, {"--machine-tmp", "run", "/mnt/s.scene"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# end"), std::string::npos) << r.out;

    // Nobody's own lock file, made under a tight umask, serves root after.
    how.setup = "umask 077";
    how.after = "stat -c %a /tmp/isptune-sim.lock > /mnt/mode";
    const ToolRun made = sim_in_namespace(how, {"--machine-tmp", "run", "/mnt/s.scene"});
    EXPECT_EQ(made.status, 0) << made.err;
    // A file created under umask 077 gets at most mode 600, so 644 shows that the lock's mode is
    // set explicitly and does not depend on the umask.
    EXPECT_EQ(slurp(dir.file("mode")), "644\n");
}

TEST_F(OutputsInNamespace, ALockThatCannotBeOpenedIsTroubleNotAFault)
{
    Namespaced how;
    how.folder = dir.path();
    // A dangling link takes the lock's place. The run must end with status 2 and a message naming
    // the lock's path.
    how.setup = "ln -s /nowhere /tmp/isptune-sim.lock";
    const ToolRun r = sim_in_namespace(how, {"--machine-tmp", "run", "/mnt/s.scene"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("cannot open /tmp/isptune-sim.lock"), std::string::npos) << r.err;
}

}  // namespace
