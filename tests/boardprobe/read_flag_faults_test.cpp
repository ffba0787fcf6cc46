// The reading counterpart of the flag file, with every character it reads
// from the flag file and from the version file failed in turn (the linked-in
// fileops recorder fails them): each failure is reported with the line of
// the file being read, and the result is -1, never a guess.
#include "DeviceCommon.h"
#include "fileops_shim.h"
#include "test_util.h"

#include <limits.h>

#include <string>

namespace {

using bptest::Captured;
using bptest::TempDir;
using bptest::WriteFile;

std::string RealPath(const std::string &strPath)
{
    char chReal[PATH_MAX];
    return (realpath(strPath.c_str(), chReal) != nullptr) ? chReal : strPath;
}

// The first set flag is on the second line (4 and 15 characters); the
// version file's two lines hold 3 and 27.
TEST(ReadFlagFaults, EveryCharacterReadFailedInTurn)
{
    TempDir dir;
    const std::string strFlags = dir / "Device.ini";
    const std::string strVersion = dir / "Ver.ini";
    WriteFile(strFlags, "A=0\nB1T0A1M0C0P1=1\nC=1\n");
    WriteFile(strVersion, "V1\nAAA_BBB_B1T0A1M0C0P1_W_CCC\nBuild 7\n");
    const struct {
        const char *pchName;
        long long s64Reads;
        std::string strLine;
    } astFiles[] = {
        {"Device.ini", 19, "QX_DEV_ReadFlag 30 read " + strFlags + " failed!!\n"},
        {"Ver.ini", 30, "QX_DEV_ReadFlag 50 read " + strVersion + " failed!!\n"},
    };
    FileOpsWatch(RealPath(dir.Path()).c_str());
    for (const auto &stFile : astFiles) {
        for (long long s64K = 0; s64K <= stFile.s64Reads; s64K++) {
            SCOPED_TRACE(std::string(stFile.pchName) + " character read " + std::to_string(s64K));
            FileOpsFailGetc(stFile.pchName, s64K);
            QX_S32 s32Result = -2;
            const std::string strOut =
                Captured([&] { s32Result = QX_DEV_ReadFlagIn(strFlags.c_str(), strVersion.c_str()); });
            FileOpsFailGetc(nullptr, 0);
            const bool bFailed = s64K < stFile.s64Reads;
            EXPECT_EQ(bFailed ? -1 : 1, s32Result);
            EXPECT_EQ(bFailed ? stFile.strLine : "", strOut);
        }
    }
    FileOpsWatch(nullptr);
}

} // namespace
