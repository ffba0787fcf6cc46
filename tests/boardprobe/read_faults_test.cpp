// boardprobe on the fake board with its reads of /hisi/etc failed: every
// character read from the two files failed in turn, wherever it falls in a
// line, in each of the three operations; every pread cut short and then
// failed, in the rewrite and in the run that finds a journal. Each failure
// gives its operation's line and no other, and the files hold what the
// steps before it wrote. Journals are written here by hand, in the
// program's format: the new contents, the old contents, a trailer.
#include "fake_board.h"

#include <stdint.h>
#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using bptest::BoardRun;
using bptest::ReadFile;
using bptest::TempDir;
using bptest::WriteFile;

const char kB1[] = "B1T0A1M0C0P1";
const std::string kDevice = "A=1\nB=0\nB1T0A1M0C0P1=0\n";
const std::string kDeviceNew = "A=0\nB=0\nB1T0A1M0C0P1=1\n";

std::string Ver(const std::string &strCode)
{
    return "V1.0 2017\nAAA_BBB_" + strCode + "_W_CCC\nBuild 7\n";
}

const std::string kRewrite = bptest::Rewrite("AAA_BBB_", kB1, "_W_CCC\n");
const std::string kFinished = "QX_DEV_ModifyVersion 217 finished the interrupted rewrite of /hisi/etc/Ver.ini\n";
const std::string kNoNeed = "QX_DEV_ModifyVersion 259 ========= no need to modify version\n";
const std::string kNotFinished =
    "QX_DEV_ModifyVersion 218 cannot finish the interrupted rewrite of /hisi/etc/Ver.ini, version not modified\n";

// A variable of the fake board's for the runs of one scope.
class FakeEnv {
public:
    FakeEnv(const char *pchName, const std::string &strValue) : m_pchName(pchName)
    {
        setenv(pchName, strValue.c_str(), 1);
    }
    ~FakeEnv() { unsetenv(m_pchName); }

private:
    const char *m_pchName;
};

class ReadFaults : public ::testing::Test {
protected:
    // The board of code B1 (GPIO 1, 0.825 V) with the flag file kDevice and
    // the version file of strCode; with bLinked, both files have a second
    // name in /data.
    void MakeBoard(const std::string &strCode, bool bLinked = false)
    {
        m_root = m_dir / ("board" + std::to_string(m_u32Boards++));
        ASSERT_NO_FATAL_FAILURE(bptest::MakeFakeBoard(m_root, "1\n", "256", kDevice, Ver(strCode)));
        if (bLinked) {
            ASSERT_EQ(0, mkdir((m_root + "/data").c_str(), 0755));
            for (const char *pchName : {"Device.ini", "Ver.ini"}) {
                ASSERT_EQ(0, link((Etc() + pchName).c_str(), (m_root + "/data/" + pchName).c_str()));
            }
        }
    }
    std::string Etc() const { return m_root + "/hisi/etc/"; }
    BoardRun Run() { return bptest::RunOnFakeBoard(m_dir, m_root, 10); }
    // The names in /hisi/etc, sorted.
    std::string EtcNames() const
    {
        std::string strNames;
        DIR *pDir = opendir(Etc().c_str());
        std::vector<std::string> vNames;
        while (struct dirent *pEntry = (pDir != nullptr) ? readdir(pDir) : nullptr) {
            if (pEntry->d_name[0] != '.') {
                vNames.push_back(pEntry->d_name);
            }
        }
        if (pDir != nullptr) {
            closedir(pDir);
        }
        std::sort(vNames.begin(), vNames.end());
        for (const std::string &strName : vNames) {
            strNames += strName + " ";
        }
        return strNames;
    }

    TempDir m_dir;
    std::string m_root;
    unsigned m_u32Boards = 0;
    FakeEnv m_noSleep{"BOARDPROBE_FAKE_NO_SLEEP", "1"};
};

// The K-th character read fails. The clear step reads the flag file to its
// end (23 characters and the end), the write step up to the code's line (23),
// the version step the version file's first two lines (10 and 25): a failure
// ends that step alone, with its line, after what it wrote before it.
TEST_F(ReadFaults, EveryCharacterReadFailedInTurn)
{
    const long s64Clear = 24;
    const long s64Write = s64Clear + 23;
    const long s64Version = s64Write + 35;
    for (long s64K = 0; s64K <= s64Version; s64K++) {
        SCOPED_TRACE("character read " + std::to_string(s64K));
        MakeBoard("NotSupport");
        std::string strOut = kRewrite;
        std::string strDevice = kDeviceNew;
        std::string strVersion = Ver(kB1);
        if (s64K < s64Clear) {
            strOut = "QX_DEV_ClearFlag 96 read /hisi/etc/Device.ini failed!!\n" + kRewrite;
            // "A=1\n" is cleared once it is read whole.
            strDevice = (s64K < 4 ? "A=1" : "A=0") + kDeviceNew.substr(3);
        } else if (s64K < s64Write) {
            strOut = "QX_DEV_WriteFlagToFile 134 read /hisi/etc/Device.ini failed!!\n" + kRewrite;
            strDevice = "A=0\nB=0\nB1T0A1M0C0P1=0\n";
        } else if (s64K < s64Version) {
            strOut = "QX_DEV_ModifyVersion 227 read /hisi/etc/Ver.ini failed!!\n";
            strVersion = Ver("NotSupport");
        }
        FakeEnv fail("BOARDPROBE_FAKE_GETC_FAIL", std::to_string(s64K));
        const BoardRun stRun = Run();
        EXPECT_TRUE(stRun.bEnded);
        EXPECT_EQ(0, stRun.s32Status);
        EXPECT_EQ(strOut, stRun.strOut);
        EXPECT_EQ(strDevice, ReadFile(Etc() + "Device.ini"));
        EXPECT_EQ(strVersion, ReadFile(Etc() + "Ver.ini"));
        EXPECT_EQ("Device.ini Ver.ini ", EtcNames());
    }
}

// Every pread of the version step cut short, the next one failed: the step
// ends with its read line, before or after it printed the new line; the
// version file is left as it was, with nothing beside it, or, when an edit in
// place through the journal was cut, the journal stays and the next run
// finishes the edit. Plain and hard-linked; the run after the last pread is
// clean.
TEST_F(ReadFaults, EveryPreadCutShortThenFailed)
{
    const std::string strRead = "QX_DEV_ModifyVersion 227 read /hisi/etc/Ver.ini failed!!\n";
    for (bool bLinked : {false, true}) {
        SCOPED_TRACE(bLinked ? "hard-linked" : "plain");
        unsigned u32Faulty = 0;
        for (long s64N = 1; s64N < 40; s64N++) {
            SCOPED_TRACE("pread " + std::to_string(s64N));
            MakeBoard("NotSupport", bLinked);
            BoardRun stRun;
            {
                FakeEnv cut("BOARDPROBE_FAKE_PREAD_CUT", std::to_string(s64N));
                stRun = Run();
            }
            EXPECT_EQ(0, stRun.s32Status);
            EXPECT_EQ(kDeviceNew, ReadFile(Etc() + "Device.ini"));
            if (stRun.strOut == kRewrite) {
                EXPECT_EQ(Ver(kB1), ReadFile(Etc() + "Ver.ini"));
                EXPECT_EQ("Device.ini Ver.ini ", EtcNames());
                break;
            }
            u32Faulty++;
            EXPECT_TRUE(stRun.strOut == strRead || stRun.strOut == kRewrite + strRead) << stRun.strOut;
            if (bptest::Exists(Etc() + "Ver.ini.journal")) {
                EXPECT_EQ(kFinished + kNoNeed, Run().strOut);
                EXPECT_EQ(Ver(kB1), ReadFile(Etc() + "Ver.ini"));
                EXPECT_EQ(Ver(kB1), ReadFile(m_root + "/data/Ver.ini"));
            } else {
                EXPECT_EQ(Ver("NotSupport"), ReadFile(Etc() + "Ver.ini"));
            }
            EXPECT_EQ("Device.ini Ver.ini ", EtcNames());
        }
        // The search of the version line, and the copy of the old text.
        EXPECT_GE(u32Faulty, 3u);
    }
}

// FNV-1a, 32 bits, the journal's checksum.
uint32_t Fnv(uint32_t u32Sum, const std::string &strData)
{
    for (unsigned char u8Byte : strData) {
        u32Sum = (u32Sum ^ u8Byte) * 16777619u;
    }
    return u32Sum;
}

std::string Le(uint64_t u64Value, size_t u32Bytes)
{
    std::string strOut;
    for (size_t i = 0; i < u32Bytes; i++) {
        strOut += static_cast<char>((u64Value >> (8 * i)) & 0xff);
    }
    return strOut;
}

// A journal: the new contents, the old contents, then "QXJRNL2\n", both
// lengths (64 bits each), the checksum of all that and a zero word.
std::string Journal(const std::string &strNew, const std::string &strOld)
{
    const std::string strHead = "QXJRNL2\n" + Le(strNew.size(), 8) + Le(strOld.size(), 8);
    return strNew + strOld + strHead + Le(Fnv(Fnv(2166136261u, strNew + strOld), strHead), 4) + Le(0, 4);
}

// A journal of the program's first format: the new contents, then
// "QXJRNL1\n", the device, the inode, the length, the checksum, a zero word.
std::string JournalV1(const std::string &strNew, uint64_t u64Dev, uint64_t u64Ino)
{
    const std::string strHead = "QXJRNL1\n" + Le(u64Dev, 8) + Le(u64Ino, 8) + Le(strNew.size(), 8);
    return strNew + strHead + Le(Fnv(Fnv(2166136261u, strNew), strHead), 4) + Le(0, 4);
}

// What an edit from NotSupport to B1 leaves when cut after it grew the file:
// the old text, then the new text's last two bytes.
const std::string kTorn = Ver("NotSupport") + Ver(kB1).substr(Ver("NotSupport").size());

// The run that finds the journal of that edit, with each of its preads cut
// short and then failed: it says it cannot finish, leaves the journal, and
// the next run finishes the edit.
TEST_F(ReadFaults, TheRunThatFindsAJournalWithEveryPreadFailed)
{
    unsigned u32Faulty = 0;
    for (long s64N = 1; s64N < 40; s64N++) {
        SCOPED_TRACE("pread " + std::to_string(s64N));
        MakeBoard("NotSupport", true);
        WriteFile(Etc() + "Ver.ini", kTorn);
        const std::string strJournal = Journal(Ver(kB1), Ver("NotSupport"));
        WriteFile(Etc() + "Ver.ini.journal", strJournal);
        BoardRun stRun;
        {
            FakeEnv cut("BOARDPROBE_FAKE_PREAD_CUT", std::to_string(s64N));
            stRun = Run();
        }
        EXPECT_EQ(kDeviceNew, ReadFile(Etc() + "Device.ini"));
        if (stRun.strOut == kFinished + kNoNeed) {
            break;
        }
        if (stRun.strOut.rfind(kFinished, 0) == 0) {
            // Finished; a pread of the version step after it failed.
            EXPECT_EQ(kFinished + "QX_DEV_ModifyVersion 227 read /hisi/etc/Ver.ini failed!!\n", stRun.strOut);
        } else {
            u32Faulty++;
            EXPECT_EQ(kNotFinished, stRun.strOut);
            EXPECT_EQ(strJournal, ReadFile(Etc() + "Ver.ini.journal"));
            EXPECT_EQ(kFinished + kNoNeed, Run().strOut);
        }
        EXPECT_EQ(Ver(kB1), ReadFile(Etc() + "Ver.ini"));
        EXPECT_EQ(Ver(kB1), ReadFile(m_root + "/data/Ver.ini"));
        EXPECT_EQ("Device.ini Ver.ini ", EtcNames());
    }
    // The journal's trailer and contents, the file judged, the copy.
    EXPECT_GE(u32Faulty, 3u);
}

// Journals of the first format: finished when the file is still the same
// inode, whatever its device number now; refused when the file has been
// replaced since.
TEST_F(ReadFaults, FirstFormatJournalsAreStillRead)
{
    struct stat stFile;
    for (bool bSameInode : {true, false}) {
        SCOPED_TRACE(bSameInode ? "same inode" : "replaced");
        MakeBoard("NotSupport", true);
        WriteFile(Etc() + "Ver.ini", kTorn);
        ASSERT_EQ(0, stat((Etc() + "Ver.ini").c_str(), &stFile));
        const uint64_t u64Ino = stFile.st_ino + (bSameInode ? 0 : 1);
        WriteFile(Etc() + "Ver.ini.journal", JournalV1(Ver(kB1), stFile.st_dev + 1, u64Ino));
        const BoardRun stRun = Run();
        if (bSameInode) {
            EXPECT_EQ(kFinished + kNoNeed, stRun.strOut);
            EXPECT_EQ(Ver(kB1), ReadFile(Etc() + "Ver.ini"));
        } else {
            // The torn text is the file's now: its version line is edited.
            EXPECT_EQ("QX_DEV_ModifyVersion 220 /hisi/etc/Ver.ini has changed since the interrupted rewrite, its "
                      "journal is not applied\n" +
                          kRewrite,
                      stRun.strOut);
            EXPECT_EQ(Ver(kB1) + "7\n", ReadFile(Etc() + "Ver.ini"));
        }
        EXPECT_EQ("Device.ini Ver.ini ", EtcNames());
    }
}

} // namespace
