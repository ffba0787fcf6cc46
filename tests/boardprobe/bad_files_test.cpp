// Flag and version files that are not what they should be: unreadable,
// not regular files, beside a folder where nothing can be created. Each
// operation reports it with its line, writes nothing and returns -1; the real
// program on the fake board ends with those lines, and keeps what it printed.
#include "DeviceCommon.h"
#include "fake_board.h"

#include <limits.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bptest::BoardRun;
using bptest::Captured;
using bptest::ReadFile;
using bptest::Rewrite;
using bptest::TempDir;
using bptest::WithPath;
using bptest::WriteFile;

const char kB1[] = "B1T0A1M0C0P1";

std::string RealPath(const std::string &strPath)
{
    char chReal[PATH_MAX];
    return (realpath(strPath.c_str(), chReal) != nullptr) ? chReal : strPath;
}

// ---- every operation on a file that is not a regular one, or not readable

enum class Bad { Fifo, DevZero, Unreadable };

// Puts the bad kind of file at strPath. The unreadable one is a regular file
// whose every read fails with EIO: the process's own memory, read at
// address 0.
void MakeBad(Bad enBad, const std::string &strPath)
{
    switch (enBad) {
    case Bad::Fifo:
        ASSERT_EQ(0, mkfifo(strPath.c_str(), 0644));
        break;
    case Bad::DevZero:
        ASSERT_EQ(0, symlink("/dev/zero", strPath.c_str()));
        break;
    case Bad::Unreadable:
        ASSERT_EQ(0, symlink("/proc/self/mem", strPath.c_str()));
        break;
    }
}

struct OperationCase {
    const char *pchName;
    std::function<QX_S32(const std::string &strFlags, const std::string &strVersion)> fnRun;
    bool bOnVersion;        // the bad file is the version file
    const char *pchNotFile; // its line for a file that is not regular ('@': the path)
    const char *pchUnread;  // its line for a read error
};

void PrintTo(const OperationCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class BadFile : public ::testing::TestWithParam<OperationCase> {};

TEST_P(BadFile, ReportedWithItsLineAndLeftAlone)
{
    const OperationCase &stCase = GetParam();
    alarm(20); // a read of the FIFO would never end: the test process ends instead
    for (Bad enBad : {Bad::Fifo, Bad::DevZero, Bad::Unreadable}) {
        SCOPED_TRACE(enBad == Bad::Fifo ? "FIFO" : enBad == Bad::DevZero ? "/dev/zero" : "read error");
        TempDir dir;
        const std::string strFlags = dir / "Device.ini";
        const std::string strVersion = dir / "Ver.ini";
        // The other file is a good one that names the flag set.
        WriteFile(stCase.bOnVersion ? strFlags : strVersion,
                  stCase.bOnVersion ? "B1T0A1M0C0P1=1\n" : "V1\nAAA_BBB_NotSupport_W_CCC\n");
        const std::string strBad = stCase.bOnVersion ? strVersion : strFlags;
        MakeBad(enBad, strBad);

        QX_S32 s32Result = -2;
        EXPECT_EQ(WithPath(enBad == Bad::Unreadable ? stCase.pchUnread : stCase.pchNotFile, strBad),
                  Captured([&] { s32Result = stCase.fnRun(strFlags, strVersion); }));
        EXPECT_EQ(-1, s32Result);
        struct stat stBad;
        ASSERT_EQ(0, lstat(strBad.c_str(), &stBad));
        EXPECT_EQ(enBad == Bad::Fifo, S_ISFIFO(stBad.st_mode)) << "left as it was";
        EXPECT_EQ(2u, dir.List().size()) << "nothing created";
    }
    alarm(0);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BadFile,
    ::testing::Values(
        OperationCase{"ClearFlag",
                      [](const std::string &strFlags, const std::string &) {
                          return QX_DEV_ClearFlagIn(strFlags.c_str(), "X");
                      },
                      false, "QX_DEV_ClearFlag 79 @ is not a regular file, left alone\n",
                      "QX_DEV_ClearFlag 96 read @ failed!!\n"},
        // Unread, the code's line may be there: nothing may be appended.
        OperationCase{"WriteFlagToFile",
                      [](const std::string &strFlags, const std::string &) {
                          return QX_DEV_WriteFlagToFileIn(strFlags.c_str(), "X", 1);
                      },
                      false, "QX_DEV_WriteFlagToFile 130 @ is not a regular file, left alone\n",
                      "QX_DEV_WriteFlagToFile 134 read @ failed!!\n"},
        OperationCase{"ModifyVersion",
                      [](const std::string &, const std::string &strVersion) {
                          return QX_DEV_ModifyVersionIn(strVersion.c_str(), kB1);
                      },
                      true, "QX_DEV_ModifyVersion 216 @ is not a regular file, left alone\n",
                      "QX_DEV_ModifyVersion 227 read @ failed!!\n"},
        OperationCase{"ReadFlagOnFlagFile",
                      [](const std::string &strFlags, const std::string &strVersion) {
                          return QX_DEV_ReadFlagIn(strFlags.c_str(), strVersion.c_str());
                      },
                      false, "QX_DEV_ReadFlag 20 @ is not a regular file, left alone\n",
                      "QX_DEV_ReadFlag 30 read @ failed!!\n"},
        OperationCase{"ReadFlagOnVersionFile",
                      [](const std::string &strFlags, const std::string &strVersion) {
                          return QX_DEV_ReadFlagIn(strFlags.c_str(), strVersion.c_str());
                      },
                      true, "QX_DEV_ReadFlag 45 @ is not a regular file, left alone\n",
                      "QX_DEV_ReadFlag 50 read @ failed!!\n"}),
    [](const ::testing::TestParamInfo<OperationCase> &stInfo) { return std::string(stInfo.param.pchName); });

// ---- a new file that cannot be created beside the version file

// A version file whose name leaves no room in the folder's 255-byte names
// for the temporary ("<name>.tmp.XXXXXX") or the journal ("<name>.journal")
// of a rewrite that changes its length.
TEST(UncreatableNewFile, ReportedWithFolderAndReason)
{
    struct Case {
        const char *pchWhat;
        bool bHardLinked;
    };
    for (const Case &stCase : {Case{"a temporary file", false}, Case{"a journal", true}}) {
        SCOPED_TRACE(stCase.pchWhat);
        TempDir dir;
        const std::string strFile = dir / std::string(250, 'V');
        const std::string strOld = "V1\nAAA_BBB_NotSupport_W_CCC\nT\n";
        WriteFile(strFile, strOld);
        if (stCase.bHardLinked) {
            ASSERT_EQ(0, link(strFile.c_str(), (dir / "Ver.bak").c_str()));
        }
        QX_S32 s32Result = -2;
        EXPECT_EQ(Rewrite("AAA_BBB_", kB1, "_W_CCC\n") + "QX_DEV_ModifyVersion 250 cannot create " + stCase.pchWhat +
                      " in " + RealPath(dir.Path()) + ": File name too long\n",
                  Captured([&] { s32Result = QX_DEV_ModifyVersionIn(strFile.c_str(), kB1); }));
        EXPECT_EQ(-1, s32Result);
        EXPECT_EQ(strOld, ReadFile(strFile));
        EXPECT_EQ(stCase.bHardLinked ? 2u : 1u, dir.List().size());
    }
}

// ---- the real program on the fake board (fake_board.h)

struct BoardCase {
    const char *pchName;
    const char *pchBad; // the file of /hisi/etc that is bad
    Bad enBad;
    const char *pchAdc; // nullptr: no I/O device
    std::string strStdout;
    std::string strDevice; // Device.ini afterwards, when not the bad one
    std::string strVersion;
};

void PrintTo(const BoardCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FakeBoardBadFile : public ::testing::TestWithParam<BoardCase> {};

// One line for each step the bad file stops, the other file recorded as
// ever, and an end within the guard: no read of a FIFO that never ends,
// none of an endless device.
TEST_P(FakeBoardBadFile, EndsWithOneLinePerStep)
{
    const BoardCase &stCase = GetParam();
    TempDir dir;
    const std::string strRoot = dir / "root";
    const std::string strEtc = strRoot + "/hisi/etc";
    ASSERT_NO_FATAL_FAILURE(bptest::MakeFakeBoard(strRoot, "1\n", stCase.pchAdc, "A=1\nB1T0A1M0C0P1=0\n",
                                                  "V1.0 2017\nAAA_BBB_NotSupport_W_CCC\nBuild 7\n"));
    ASSERT_EQ(0, unlink((strEtc + "/" + stCase.pchBad).c_str()));
    MakeBad(stCase.enBad, strEtc + "/" + stCase.pchBad);

    // A run that has not ended after 20 s is killed.
    const BoardRun stRun = bptest::RunOnFakeBoard(dir, strRoot, 20);
    ASSERT_TRUE(stRun.bEnded) << "the run hangs; it had printed:\n" << stRun.strOut;
    EXPECT_EQ(0, stRun.s32Status);
    EXPECT_EQ(stCase.strStdout, stRun.strOut);
    if (std::string(stCase.pchBad) != "Device.ini") {
        EXPECT_EQ(stCase.strDevice, ReadFile(strEtc + "/Device.ini"));
    }
    if (std::string(stCase.pchBad) != "Ver.ini") {
        EXPECT_EQ(stCase.strVersion, ReadFile(strEtc + "/Ver.ini"));
    }
}

const std::string kFlagsSet = "A=0\nB1T0A1M0C0P1=1\n";
const std::string kVersionSet = "V1.0 2017\nAAA_BBB_B1T0A1M0C0P1_W_CCC\nBuild 7\n";
const std::string kVersionOld = "V1.0 2017\nAAA_BBB_NotSupport_W_CCC\nBuild 7\n";
const std::string kVersionLines = "QX_DEV_ModifyVersion 243 chTemp1: AAA_BBB_\n"
                                  "QX_DEV_ModifyVersion 244 chTemp2: _W_CCC\n\n"
                                  "QX_DEV_ModifyVersion 248 version: AAA_BBB_B1T0A1M0C0P1_W_CCC\n\n";
const std::string kFlagFileRefused =
    "QX_DEV_ClearFlag 79 /hisi/etc/Device.ini is not a regular file, left alone\n"
    "QX_DEV_WriteFlagToFile 130 /hisi/etc/Device.ini is not a regular file, left alone\n";
const std::string kVersionFileRefused = "QX_DEV_ModifyVersion 216 /hisi/etc/Ver.ini is not a regular file, left alone\n";
// Without the I/O device every reading is -1.0 V: window 0, "NotSupport".
const std::string kNoDevice = "open /dev/io_dev failed!\n" + std::string("QX_DEV_GetADCValue failed!!!\n") +
                              "QX_DEV_GetADCValue failed!!!\nQX_DEV_GetADCValue failed!!!\n"
                              "QX_DEV_GetADCValue failed!!!\nQX_DEV_GetADCValue failed!!!\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeBoardBadFile,
    ::testing::Values(
        BoardCase{"FlagFileFifo", "Device.ini", Bad::Fifo, "256", kFlagFileRefused + kVersionLines, "", kVersionSet},
        BoardCase{"FlagFileDevZero", "Device.ini", Bad::DevZero, "256", kFlagFileRefused + kVersionLines, "",
                  kVersionSet},
        BoardCase{"VersionFileFifo", "Ver.ini", Bad::Fifo, "256", kVersionFileRefused, kFlagsSet, ""},
        BoardCase{"VersionFileDevZero", "Ver.ini", Bad::DevZero, "256", kVersionFileRefused, kFlagsSet, ""},
        // What the probes printed before the files were reached is kept, in
        // order, on standard output going to a file.
        BoardCase{"ProbeLinesKeptBeforeRefusedFlagFile", "Device.ini", Bad::Fifo, nullptr,
                  kNoDevice + kFlagFileRefused +
                      "QX_DEV_ModifyVersion 259 ========= no need to modify version\n",
                  "", kVersionOld}),
    [](const ::testing::TestParamInfo<BoardCase> &stInfo) { return std::string(stInfo.param.pchName); });

} // namespace
