// Where the flag and version files' rewrites land and in what order they
// reach the disk: symlinked and hard-linked version files, flushes recorded
// and failed by the linked-in fileops recorder, leftover temporaries, and a
// full file system (a small tmpfs in a private mount namespace).
#include "DeviceCommon.h"
#include "fileops_shim.h"
#include "test_util.h"

#include <gtest/gtest-spi.h>

#include <cctype>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using bptest::Captured;
using bptest::ReadFile;
using bptest::Rewrite;
using bptest::TempDir;
using bptest::WithPath;
using bptest::WriteFile;

// The version file with the code strCode in line 2, and what rewriting it
// prints.
std::string Ver(const std::string &strCode)
{
    return "V1\nAAA_BBB_" + strCode + "_W_CCC\nTAIL\n";
}

std::string Printed(const std::string &strCode)
{
    return Rewrite("AAA_BBB_", strCode, "_W_CCC\n");
}

const char kNotSupport[] = "NotSupport";
const char kB1[] = "B1T0A1M0C0P1";
const char kB2[] = "B2T0A1M0C0P1";

struct stat StatOf(const std::string &strPath)
{
    struct stat stFile {};
    EXPECT_EQ(0, lstat(strPath.c_str(), &stFile)) << strPath;
    return stFile;
}

std::string LinkOf(const std::string &strPath)
{
    std::error_code ec;
    return std::filesystem::read_symlink(strPath, ec).string();
}

// Every name below strDir, symlinks not followed.
std::set<std::string> Tree(const std::string &strDir)
{
    std::set<std::string> setNames;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(strDir)) {
        setNames.insert(std::filesystem::relative(entry.path(), strDir).string());
    }
    return setNames;
}

std::string RealPath(const std::string &strPath)
{
    char chReal[PATH_MAX];
    return (realpath(strPath.c_str(), chReal) != nullptr) ? chReal : strPath;
}

// ---- symlinks and hard links: every name sees the new version

// An entry of the tree a case starts from: a file holding the old version,
// a directory, a symlink holding pchTarget, or a hard link of pchTarget.
enum class Kind { File, Dir, Symlink, HardLink };

struct Entry {
    const char *pchPath;
    Kind enKind;
    const char *pchTarget;
};

struct LinkCase {
    const char *pchName;
    std::vector<Entry> vTree; // always reaches "Ver.ini"; the first File is the real one
    const char *pchOld;
    const char *pchNew;
    bool bSameInode; // rewritten in place
};

void PrintTo(const LinkCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

void MakeTree(const TempDir &dir, const std::vector<Entry> &vTree, const std::string &strText)
{
    for (const Entry &stEntry : vTree) {
        const std::string strPath = dir / stEntry.pchPath;
        switch (stEntry.enKind) {
        case Kind::File:
            WriteFile(strPath, strText);
            ASSERT_EQ(0, chmod(strPath.c_str(), 0640));
            break;
        case Kind::Dir:
            ASSERT_EQ(0, mkdir(strPath.c_str(), 0755));
            break;
        case Kind::Symlink:
            ASSERT_EQ(0, symlink(stEntry.pchTarget, strPath.c_str()));
            break;
        case Kind::HardLink:
            ASSERT_EQ(0, link((dir / stEntry.pchTarget).c_str(), strPath.c_str()));
            break;
        }
    }
}

class LinkedVersionFile : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedVersionFile, EveryNameSeesNewVersion)
{
    const LinkCase &stCase = GetParam();
    TempDir dir;
    MakeTree(dir, stCase.vTree, Ver(stCase.pchOld));
    const std::string strReal = dir / stCase.vTree[stCase.vTree[0].enKind == Kind::Dir ? 1 : 0].pchPath;
    const bool bRoot = geteuid() == 0;
    if (bRoot) {
        ASSERT_EQ(0, lchown(strReal.c_str(), 1234, 2345));
    }
    const struct stat stBefore = StatOf(strReal);
    const std::set<std::string> setBefore = Tree(dir.Path());

    QX_S32 s32Result = -2;
    EXPECT_EQ(Printed(stCase.pchNew),
              Captured([&] { s32Result = QX_DEV_ModifyVersionIn((dir / "Ver.ini").c_str(), stCase.pchNew); }));
    EXPECT_EQ(0, s32Result);

    for (const Entry &stEntry : stCase.vTree) {
        const std::string strPath = dir / stEntry.pchPath;
        if (stEntry.enKind == Kind::Dir) {
            continue;
        }
        EXPECT_EQ(Ver(stCase.pchNew), ReadFile(strPath)) << stEntry.pchPath;
        if (stEntry.enKind == Kind::Symlink) {
            EXPECT_EQ(stEntry.pchTarget, LinkOf(strPath)) << stEntry.pchPath << " is still the same symlink";
        }
    }
    const struct stat stAfter = StatOf(strReal);
    EXPECT_TRUE(S_ISREG(stAfter.st_mode));
    EXPECT_EQ(stCase.bSameInode, stAfter.st_ino == stBefore.st_ino);
    EXPECT_EQ(stBefore.st_nlink, stAfter.st_nlink);
    EXPECT_EQ(0640u, stAfter.st_mode & 07777u);
    if (bRoot) {
        EXPECT_EQ(1234u, stAfter.st_uid);
        EXPECT_EQ(2345u, stAfter.st_gid);
    }
    EXPECT_EQ(setBefore, Tree(dir.Path())) << "nothing left behind";
}

const Entry kPlain = {"Ver.ini", Kind::File, nullptr};
const Entry kData = {"data", Kind::Dir, nullptr};
const Entry kDataFile = {"data/Ver.ini", Kind::File, nullptr};
const Entry kLinkToData = {"Ver.ini", Kind::Symlink, "data/Ver.ini"};

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedVersionFile,
    ::testing::Values(
        LinkCase{"OneLinkSameLength", {kPlain}, kB2, kB1, true},
        LinkCase{"OneLinkLonger", {kPlain}, kNotSupport, kB1, false},
        LinkCase{"SymlinkSameLength", {kData, kDataFile, kLinkToData}, kB2, kB1, true},
        LinkCase{"SymlinkLonger", {kData, kDataFile, kLinkToData}, kNotSupport, kB1, false},
        LinkCase{"SymlinkChainShorter",
                 {kData, kDataFile, {"data/link", Kind::Symlink, "Ver.ini"}, {"Ver.ini", Kind::Symlink, "data/link"}},
                 kB1, kNotSupport, false},
        LinkCase{"HardLinkLonger", {kPlain, {"Ver.bak", Kind::HardLink, "Ver.ini"}}, kNotSupport, kB1, true},
        LinkCase{"HardLinkShorter", {kPlain, {"Ver.bak", Kind::HardLink, "Ver.ini"}}, kB1, kNotSupport, true},
        LinkCase{"SymlinkToHardLinkedLonger",
                 {kData, kDataFile, {"data/Ver.bak", Kind::HardLink, "data/Ver.ini"}, kLinkToData}, kNotSupport, kB1,
                 true}),
    [](const ::testing::TestParamInfo<LinkCase> &stInfo) { return std::string(stInfo.param.pchName); });

// ---- the order in which writes, flushes and renames happen

// The files a case starts from in its directory: no file where the text is
// empty; "Ver.bak" is a hard link of "Ver.ini" when bVersionLinked.
struct Files {
    std::string strFlags;
    std::string strVersion;
    bool bVersionLinked;
};

void MakeFiles(const TempDir &dir, const Files &stFiles)
{
    if (!stFiles.strFlags.empty()) {
        WriteFile(dir / "Device.ini", stFiles.strFlags);
    }
    if (!stFiles.strVersion.empty()) {
        WriteFile(dir / "Ver.ini", stFiles.strVersion);
    }
    if (stFiles.bVersionLinked) {
        ASSERT_EQ(0, link((dir / "Ver.ini").c_str(), (dir / "Ver.bak").c_str()));
    }
}

// Each "Ver.ini.tmp." and the six letters or digits after it become "TMP".
std::string NameTemporaries(std::string strCall)
{
    static const std::string strStem = "Ver.ini.tmp.";
    for (size_t at = strCall.find(strStem); at != std::string::npos; at = strCall.find(strStem, at + 1)) {
        const size_t tail = at + strStem.size();
        size_t n = 0;
        while (n < 6 && tail + n < strCall.size() && std::isalnum(static_cast<unsigned char>(strCall[tail + n])))
            n++;
        if (n == 6)
            strCall.replace(at, strStem.size() + n, "TMP");
    }
    return strCall;
}

// The calls recorded, a run of the same call on the same file counted once,
// temporaries named TMP.
std::vector<std::string> Trace()
{
    std::vector<std::string> vCalls;
    for (size_t i = 0; i < FileOpsCount(); i++) {
        std::string strCall = NameTemporaries(FileOpsCall(i));
        if (vCalls.empty() || vCalls.back() != strCall) {
            vCalls.push_back(strCall);
        }
    }
    return vCalls;
}

using Operation = std::function<void(const std::string &strDir)>;

void ModifyVersion(const std::string &strDir, const char *pchCode)
{
    (void)QX_DEV_ModifyVersionIn((strDir + "/Ver.ini").c_str(), pchCode);
}

void ClearAndSetFlag(const std::string &strDir, const char *pchCode)
{
    const std::string strFlags = strDir + "/Device.ini";
    (void)QX_DEV_ClearFlagIn(strFlags.c_str(), pchCode);
    (void)QX_DEV_WriteFlagToFileIn(strFlags.c_str(), pchCode, 1);
}

struct OrderCase {
    const char *pchName;
    Files stFiles;
    Operation fnRun;
    std::vector<std::string> vTrace;
};

void PrintTo(const OrderCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FlushOrder : public ::testing::TestWithParam<OrderCase> {};

// The new contents reach the disk before they replace the old, and the
// rename itself is flushed with its directory.
TEST_P(FlushOrder, NewContentsFlushedBeforeTheyCount)
{
    const OrderCase &stCase = GetParam();
    TempDir dir;
    MakeFiles(dir, stCase.stFiles);
    FileOpsWatch(RealPath(dir.Path()).c_str());
    Captured([&] { stCase.fnRun(dir.Path()); });
    const std::vector<std::string> vTrace = Trace();
    FileOpsWatch(nullptr);
    EXPECT_EQ(stCase.vTrace, vTrace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlushOrder,
    ::testing::Values(
        OrderCase{"LongerThroughFlushedNewFile",
                  {"", Ver(kNotSupport), false},
                  [](const std::string &strDir) { ModifyVersion(strDir, kB1); },
                  {"pwrite TMP", "fsync TMP", "rename TMP Ver.ini", "fsync ."}},
        OrderCase{"SameLengthInPlace",
                  {"", Ver(kB2), false},
                  [](const std::string &strDir) { ModifyVersion(strDir, kB1); },
                  {"pwrite Ver.ini", "fdatasync Ver.ini"}},
        // The new contents are on disk in the journal, under a name on disk,
        // before the first write into the file; the journal goes last.
        OrderCase{"HardLinkedLongerInPlaceThroughJournal",
                  {"", Ver(kNotSupport), true},
                  [](const std::string &strDir) { ModifyVersion(strDir, kB1); },
                  {"pwrite Ver.ini.journal", "fdatasync Ver.ini.journal", "fsync .", "pwrite Ver.ini",
                   "fdatasync Ver.ini", "unlink Ver.ini.journal"}},
        OrderCase{"HardLinkedShorterInPlaceThroughJournal",
                  {"", Ver(kB1), true},
                  [](const std::string &strDir) { ModifyVersion(strDir, kNotSupport); },
                  {"pwrite Ver.ini.journal", "fdatasync Ver.ini.journal", "fsync .", "pwrite Ver.ini",
                   "ftruncate Ver.ini", "fdatasync Ver.ini", "unlink Ver.ini.journal"}},
        OrderCase{"CodeAlreadyThereWritesNothing",
                  {"", Ver(kB1), false},
                  [](const std::string &strDir) { ModifyVersion(strDir, kB1); },
                  {}},
        OrderCase{"FlagsClearedAndAppendedEachFlushed",
                  {"A=1\n", "", false},
                  [](const std::string &strDir) { ClearAndSetFlag(strDir, "X"); },
                  {"pwrite Device.ini", "fsync Device.ini", "pwrite Device.ini", "fsync Device.ini"}}),
    [](const ::testing::TestParamInfo<OrderCase> &stInfo) { return std::string(stInfo.param.pchName); });

// ---- failed flushes: reported, and what was written whole stays

struct FlushFailCase {
    const char *pchName;
    Files stFiles;
    const char *pchFailing; // flushes of files whose name begins with this fail
    std::function<std::vector<QX_S32>(const std::string &strDir)> fnRun;
    std::vector<QX_S32> vResults;
    std::string strStdout; // '@' stands for the file's path
    const char *pchFile;   // the file checked afterwards
    std::string strAfter;
};

void PrintTo(const FlushFailCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FlushFailure : public ::testing::TestWithParam<FlushFailCase> {};

TEST_P(FlushFailure, ReportedAndWholeWritesKept)
{
    const FlushFailCase &stCase = GetParam();
    TempDir dir;
    MakeFiles(dir, stCase.stFiles);
    FileOpsWatch(RealPath(dir.Path()).c_str());
    FileOpsFailSync(stCase.pchFailing);
    std::vector<QX_S32> vResults;
    const std::string strOut = Captured([&] { vResults = stCase.fnRun(dir.Path()); });
    FileOpsFailSync(nullptr);
    FileOpsWatch(nullptr);

    EXPECT_EQ(stCase.vResults, vResults);
    EXPECT_EQ(WithPath(stCase.strStdout, dir / stCase.pchFile), strOut);
    EXPECT_EQ(stCase.strAfter, ReadFile(dir / stCase.pchFile));
    EXPECT_EQ(std::vector<std::string>{stCase.pchFile}, dir.List());
}

std::vector<QX_S32> ModifyVersionResult(const std::string &strDir, const char *pchCode)
{
    return {QX_DEV_ModifyVersionIn((strDir + "/Ver.ini").c_str(), pchCode)};
}

const std::string kVersionSyncFailed = "QX_DEV_ModifyVersion 253 fsync @ failed!!\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FlushFailure,
    ::testing::Values(
        // The clear step has cleared every other flag: the new one must stay.
        FlushFailCase{"AppendedFlagStays",
                      {"A=1\n", "", false},
                      "Device.ini",
                      [](const std::string &strDir) {
                          const std::string strFlags = strDir + "/Device.ini";
                          return std::vector<QX_S32>{QX_DEV_ClearFlagIn(strFlags.c_str(), "X"),
                                                     QX_DEV_WriteFlagToFileIn(strFlags.c_str(), "X", 1)};
                      },
                      {-1, -1},
                      "QX_DEV_ClearFlag 110 fsync @ failed!!\nQX_DEV_WriteFlagToFile 163 fsync @ failed!!\n",
                      "Device.ini",
                      "A=0\nX=1\n"},
        FlushFailCase{"SetDigitStays",
                      {"X=0\n", "", false},
                      "Device.ini",
                      [](const std::string &strDir) {
                          return std::vector<QX_S32>{
                              QX_DEV_WriteFlagToFileIn((strDir + "/Device.ini").c_str(), "X", 1)};
                      },
                      {-1},
                      "QX_DEV_WriteFlagToFile 147 fsync @ failed!!\n",
                      "Device.ini",
                      "X=1\n"},
        FlushFailCase{"SameLengthVersionStays",
                      {"", Ver(kB2), false},
                      "Ver.ini",
                      [](const std::string &strDir) { return ModifyVersionResult(strDir, kB1); },
                      {-1},
                      Printed(kB1) + kVersionSyncFailed,
                      "Ver.ini",
                      Ver(kB1)},
        // Not known to be on disk, the new file must not replace the old.
        FlushFailCase{"UnflushedNewFileDropped",
                      {"", Ver(kNotSupport), false},
                      "Ver.ini.tmp",
                      [](const std::string &strDir) { return ModifyVersionResult(strDir, kB1); },
                      {-1},
                      Printed(kB1) + kVersionSyncFailed,
                      "Ver.ini",
                      Ver(kNotSupport)},
        // Renamed already: the new version is there, its rename not flushed.
        FlushFailCase{"UnflushedRenameReported",
                      {"", Ver(kNotSupport), false},
                      ".",
                      [](const std::string &strDir) { return ModifyVersionResult(strDir, kB1); },
                      {-1},
                      Printed(kB1) + kVersionSyncFailed,
                      "Ver.ini",
                      Ver(kB1)}),
    [](const ::testing::TestParamInfo<FlushFailCase> &stInfo) { return std::string(stInfo.param.pchName); });

// ---- leftover temporaries of an interrupted run

enum class Leftover { RegularFile, SymlinkToFile, DanglingSymlink, Directory };

class LeftoverTemporary : public ::testing::TestWithParam<Leftover> {};

TEST_P(LeftoverTemporary, NeverBlocksAndOnlyOursRemoved)
{
    // Under the old fixed name and under the pattern of today's names.
    const std::vector<std::string> vOurs = {"Ver.ini.tmp", "Ver.ini.tmp.AbC123"};
    // Names like ours, but not ours.
    const std::set<std::string> setOthers = {"Ver.ini.bak", "Ver.ini.tmp.abc", "Ver.ini.tmp.AbC1234", "Ver.ini.tmpX",
                                             "victim"};
    TempDir dir;
    WriteFile(dir / "Ver.ini", Ver(kNotSupport));
    for (const std::string &strName : setOthers) {
        WriteFile(dir / strName, "keep\n");
    }
    for (const std::string &strName : vOurs) {
        const std::string strPath = dir / strName;
        switch (GetParam()) {
        case Leftover::RegularFile:
            WriteFile(strPath, "stale\n");
            break;
        case Leftover::SymlinkToFile:
            ASSERT_EQ(0, symlink("victim", strPath.c_str()));
            break;
        case Leftover::DanglingSymlink:
            ASSERT_EQ(0, symlink("nowhere/Ver.ini", strPath.c_str()));
            break;
        case Leftover::Directory:
            ASSERT_EQ(0, mkdir(strPath.c_str(), 0755));
            break;
        }
    }

    // Twice, and back: the leftovers block none of the rewrites.
    for (const char *pchCode : {kB1, kNotSupport, kB1}) {
        QX_S32 s32Result = -2;
        Captured([&] { s32Result = QX_DEV_ModifyVersionIn((dir / "Ver.ini").c_str(), pchCode); });
        EXPECT_EQ(0, s32Result) << pchCode;
        EXPECT_EQ(Ver(pchCode), ReadFile(dir / "Ver.ini"));
    }
    std::set<std::string> setExpected = setOthers;
    setExpected.insert("Ver.ini");
    if (GetParam() == Leftover::Directory) {
        setExpected.insert(vOurs.begin(), vOurs.end()); // not a file: left alone
    }
    EXPECT_EQ(setExpected, Tree(dir.Path()));
    for (const std::string &strName : setOthers) {
        EXPECT_EQ("keep\n", ReadFile(dir / strName)) << strName;
    }
}

std::string LeftoverName(const ::testing::TestParamInfo<Leftover> &stInfo)
{
    static const char *const apchNames[] = {"RegularFile", "SymlinkToFile", "DanglingSymlink", "Directory"};
    return apchNames[static_cast<int>(stInfo.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, LeftoverTemporary,
                         ::testing::Values(Leftover::RegularFile, Leftover::SymlinkToFile, Leftover::DanglingSymlink,
                                           Leftover::Directory),
                         LeftoverName);

// ---- a full file system

// Runs fnBody in a child process that has a tmpfs of u32Bytes mounted on
// strMount in a mount namespace of its own, so nothing is mounted for
// anyone else and the mount goes with the child. Failures inside the child
// are reported here; a machine that cannot make the mount skips the test.
void InPrivateTmpfs(const std::string &strMount, const char *pchSize, const std::function<void()> &fnBody)
{
    int aFds[2];
    ASSERT_EQ(0, pipe(aFds));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        (void)close(aFds[0]);
        std::string strReport;
        const std::string strOptions = std::string("size=") + pchSize;
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", strMount.c_str(), "tmpfs", 0, strOptions.c_str()) != 0) {
            strReport = std::string("no private tmpfs here: ") + strerror(errno) +
                        " (needs root and mount namespaces)";
            (void)!write(aFds[1], strReport.data(), strReport.size());
            _exit(77);
        }
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            fnBody();
        }
        for (int i = 0; i < results.size(); i++) {
            const ::testing::TestPartResult &result = results.GetTestPartResult(i);
            strReport += std::string(result.file_name() != nullptr ? result.file_name() : "") + ":" +
                         std::to_string(result.line_number()) + ": " + result.message() + "\n";
        }
        (void)!write(aFds[1], strReport.data(), strReport.size());
        _exit(0);
    }
    (void)close(aFds[1]);
    std::string strReport;
    char chBuf[512];
    ssize_t s32Got = 0;
    while ((s32Got = read(aFds[0], chBuf, sizeof(chBuf))) > 0) {
        strReport.append(chBuf, (size_t)s32Got);
    }
    (void)close(aFds[0]);
    int s32Status = 0;
    ASSERT_EQ(pid, waitpid(pid, &s32Status, 0));
    ASSERT_TRUE(WIFEXITED(s32Status)) << "child ended by signal " << WTERMSIG(s32Status);
    if (WEXITSTATUS(s32Status) == 77) {
        GTEST_SKIP() << strReport;
    }
    EXPECT_EQ(0, WEXITSTATUS(s32Status));
    EXPECT_EQ("", strReport);
}

// Fills the file system holding strDir until a write fails for want of space.
void FillUp(const std::string &strDir)
{
    const int s32Fd = open((strDir + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(s32Fd, 0);
    const std::string strBlock(4096, 'f');
    ssize_t s32Done = 0;
    while ((s32Done = write(s32Fd, strBlock.data(), strBlock.size())) > 0) {
    }
    const int s32Errno = errno;
    (void)close(s32Fd);
    ASSERT_EQ(ENOSPC, s32Errno) << "the file system is full";
}

struct FullDiskCase {
    const char *pchName;
    std::string strIn;
    bool bHardLinked;
    const char *pchCode;
    QX_S32 s32Result;
    std::string strStdout; // '@' stands for the file's path
    std::string strAfter;
    bool bSameInode;
};

void PrintTo(const FullDiskCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, SameLengthNeedsNoSpaceOthersLeaveOldFile)
{
    const FullDiskCase &stCase = GetParam();
    TempDir dir;
    const std::string strMount = dir / "mnt";
    ASSERT_EQ(0, mkdir(strMount.c_str(), 0755));
    InPrivateTmpfs(strMount, "64k", [&] {
        const std::string strFile = strMount + "/Ver.ini";
        WriteFile(strFile, stCase.strIn);
        if (stCase.bHardLinked) {
            ASSERT_EQ(0, link(strFile.c_str(), (strMount + "/Ver.bak").c_str()));
        }
        FillUp(strMount);
        const ino_t u32Inode = StatOf(strFile).st_ino;

        QX_S32 s32Result = -2;
        const std::string strOut =
            Captured([&] { s32Result = QX_DEV_ModifyVersionIn(strFile.c_str(), stCase.pchCode); });
        EXPECT_EQ(stCase.s32Result, s32Result);
        EXPECT_EQ(WithPath(stCase.strStdout, strFile), strOut);
        EXPECT_EQ(stCase.strAfter, ReadFile(strFile));
        EXPECT_EQ(stCase.bSameInode, StatOf(strFile).st_ino == u32Inode);
        std::set<std::string> setExpected = {"Ver.ini", "filler"};
        if (stCase.bHardLinked) {
            setExpected.insert("Ver.bak");
            EXPECT_EQ(stCase.strAfter, ReadFile(strMount + "/Ver.bak"));
        }
        EXPECT_EQ(setExpected, Tree(strMount));
    });
}

const std::string kVersionWriteFailed = "QX_DEV_ModifyVersion 252 fwrite @ failed!!\n";
// Lines after the version that fill a version file to exactly one 4 KiB
// page, so that growing it needs a new page. Bytes differ from their
// neighbours, so that text moved by the wrong amount shows.
std::string PagePadding()
{
    std::string strPadding;
    for (unsigned u32Line = 0; strPadding.size() < 4096; u32Line++) {
        strPadding += "line " + std::to_string(u32Line) + "\n";
    }
    return strPadding.substr(0, 4096 - Ver(kNotSupport).size());
}

const std::string kPagePadding = PagePadding();

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(
        FullDiskCase{"SameLengthWrittenInPlace", Ver(kB2), false, kB1, 0, Printed(kB1), Ver(kB1), true},
        FullDiskCase{"NewFileDoesNotFit", Ver(kNotSupport), false, kB1, -1, Printed(kB1) + kVersionWriteFailed,
                     Ver(kNotSupport), true},
        FullDiskCase{"HardLinkedGrowthDoesNotFit", Ver(kNotSupport) + kPagePadding, true, kB1, -1,
                     Printed(kB1) + kVersionWriteFailed, Ver(kNotSupport) + kPagePadding, true},
        // A shrink in place needs no space of its own, but its journal does.
        FullDiskCase{"HardLinkedShrinkNeedsRoomForJournal", Ver(kB1) + kPagePadding, true, kNotSupport, -1,
                     Printed(kNotSupport) + kVersionWriteFailed, Ver(kB1) + kPagePadding, true}),
    [](const ::testing::TestParamInfo<FullDiskCase> &stInfo) { return std::string(stInfo.param.pchName); });

} // namespace
