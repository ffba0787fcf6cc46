// The journal of in-place version edits of a hard-linked version file: an
// edit whose writes into the file fail part-way (the linked-in fileops
// recorder fails them) is finished by the next run, on a full disk, on a
// device numbered anew, and when the journal cannot be removed; a journal cut
// short, torn or of a file written by someone else since is not applied, and
// the next edit is made afresh; a journal name that is taken blocks the edit;
// each outcome with its line.
#include "DeviceCommon.h"
#include "fileops_shim.h"
#include "test_util.h"

#include <errno.h>
#include <limits.h>

#include <set>
#include <string>

namespace {

using bptest::Captured;
using bptest::ReadFile;
using bptest::Rewrite;
using bptest::TempDir;
using bptest::WriteFile;

const char kNotSupport[] = "NotSupport";
const char kB1[] = "B1T0A1M0C0P1";
const char kB2[] = "B2T0A1M0C0P1";

// Lines of differing bytes after the version line: 3 KB, so that moving them
// takes several writes and text moved by the wrong amount shows.
std::string Tail()
{
    std::string strTail;
    for (unsigned u32Line = 0; strTail.size() < 3000; u32Line++) {
        strTail += "line " + std::to_string(u32Line) + "\n";
    }
    return strTail;
}

const std::string kTail = Tail();

std::string Ver(const std::string &strCode)
{
    return "V1\nAAA_BBB_" + strCode + "_W_CCC\n" + kTail;
}

std::string Printed(const std::string &strCode)
{
    return Rewrite("AAA_BBB_", strCode, "_W_CCC\n");
}

const std::string kNoNeed = "QX_DEV_ModifyVersion 259 ========= no need to modify version\n";

// The lines of the journal's recovery, '@' standing for the version file.
const std::string kFinished = "QX_DEV_ModifyVersion 217 finished the interrupted rewrite of @\n";
const std::string kNotFinished = "QX_DEV_ModifyVersion 218 cannot finish the interrupted rewrite of @, version not "
                                 "modified\n";
const std::string kChanged = "QX_DEV_ModifyVersion 220 @ has changed since the interrupted rewrite, its journal is "
                             "not applied\n";
const std::string kNotBegun = "QX_DEV_ModifyVersion 222 the interrupted rewrite of @ had not begun, its incomplete "
                              "journal is dropped\n";

std::string RealPath(const std::string &strPath)
{
    char chReal[PATH_MAX];
    return (realpath(strPath.c_str(), chReal) != nullptr) ? chReal : strPath;
}

std::set<std::string> Names(const TempDir &dir)
{
    const std::vector<std::string> vNames = dir.List();
    return std::set<std::string>(vNames.begin(), vNames.end());
}

// A directory holding the version file with strCode as "Ver.ini" and its
// hard link "Ver.bak".
class JournalTest : public ::testing::Test {
protected:
    void MakeVersion(const std::string &strCode)
    {
        WriteFile(File(), Ver(strCode));
        ASSERT_EQ(0, link(File().c_str(), (m_dir / "Ver.bak").c_str()));
    }
    std::string File() const { return m_dir / "Ver.ini"; }
    std::string Journal() const { return m_dir / "Ver.ini.journal"; }

    // Runs the version step for strCode; returns what it printed.
    std::string Modify(const char *pchCode, QX_S32 *ps32Result)
    {
        return Captured([&] { *ps32Result = QX_DEV_ModifyVersionIn(File().c_str(), pchCode); });
    }

    // Both names hold the version with strCode, and nothing else is there.
    void ExpectOnly(const std::string &strCode)
    {
        EXPECT_EQ(Ver(strCode), ReadFile(File()));
        EXPECT_EQ(Ver(strCode), ReadFile(m_dir / "Ver.bak"));
        EXPECT_EQ((std::set<std::string>{"Ver.bak", "Ver.ini"}), Names(m_dir));
    }

    // The journal an edit from strOld to pchNew leaves when its first write
    // into the file fails (which leaves the file as it was); the journal is
    // taken away, the file and its link stay.
    std::string JournalOf(const std::string &strOld, const char *pchNew)
    {
        const std::string strJournal = LeaveJournal(strOld, pchNew, 0);
        EXPECT_EQ(0, unlink(Journal().c_str()));
        EXPECT_EQ(Ver(strOld), ReadFile(File()));
        return strJournal;
    }

    // The edit from strOld to pchNew with u32Allowed writes into the file
    // let through: the journal and the file it leaves; returns the journal.
    std::string LeaveJournal(const std::string &strOld, const char *pchNew, size_t u32Allowed)
    {
        MakeVersion(strOld);
        QX_S32 s32Result = 0;
        FileOpsWatch(RealPath(m_dir.Path()).c_str());
        FileOpsFailWrite("Ver.ini", u32Allowed);
        (void)Modify(pchNew, &s32Result);
        FileOpsFailWrite(nullptr, 0);
        FileOpsWatch(nullptr);
        EXPECT_EQ(-1, s32Result);
        return ReadFile(Journal());
    }

    TempDir m_dir;
};

struct CutCase {
    const char *pchName;
    const char *pchOld;
    const char *pchNew;
};

void PrintTo(const CutCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class InterruptedEdit : public JournalTest, public ::testing::WithParamInterface<CutCase> {};

// The writes into the file fail after each number of them: whatever the
// first run left, the next one finishes the edit from the journal.
TEST_P(InterruptedEdit, FinishedByTheNextRun)
{
    const CutCase &stCase = GetParam();
    const std::string strFile = RealPath(m_dir.Path()) + "/Ver.ini";
    for (size_t u32Allowed = 0; u32Allowed < 12; u32Allowed++) {
        SCOPED_TRACE("writes allowed: " + std::to_string(u32Allowed));
        (void)unlink(File().c_str());
        (void)unlink((m_dir / "Ver.bak").c_str());
        MakeVersion(stCase.pchOld);
        QX_S32 s32Result = -2;
        FileOpsWatch(RealPath(m_dir.Path()).c_str());
        FileOpsFailWrite("Ver.ini", u32Allowed);
        const std::string strFirst = Modify(stCase.pchNew, &s32Result);
        FileOpsFailWrite(nullptr, 0);
        FileOpsWatch(nullptr);
        if (s32Result == 0) {
            // Enough writes for the whole edit: done, nothing left over.
            EXPECT_EQ(Printed(stCase.pchNew), strFirst);
            ExpectOnly(stCase.pchNew);
            EXPECT_GE(u32Allowed, 2u);
            continue;
        }
        EXPECT_EQ(Printed(stCase.pchNew) + "QX_DEV_ModifyVersion 252 fwrite " + strFile + " failed!!\n", strFirst);
        EXPECT_TRUE(bptest::Exists(Journal()));

        EXPECT_EQ("QX_DEV_ModifyVersion 217 finished the interrupted rewrite of " + strFile + "\n" + kNoNeed,
                  Modify(stCase.pchNew, &s32Result));
        EXPECT_EQ(0, s32Result);
        ExpectOnly(stCase.pchNew);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedEdit,
                         ::testing::Values(CutCase{"Longer", kNotSupport, kB1}, CutCase{"Shorter", kB1, kNotSupport}),
                         [](const ::testing::TestParamInfo<CutCase> &stInfo) {
                             return std::string(stInfo.param.pchName);
                         });

// A journal cut short at any length, or with a byte changed, is not applied:
// it is removed and the edit is made afresh.
TEST_F(JournalTest, IncompleteOrTornJournalDropped)
{
    const std::string strJournal = JournalOf(kNotSupport, kB1);
    ASSERT_GT(strJournal.size(), Ver(kB1).size());
    std::vector<std::string> vBad;
    for (size_t u32Len = 0; u32Len < strJournal.size(); u32Len += (u32Len + 40 < strJournal.size()) ? 97 : 1) {
        vBad.push_back(strJournal.substr(0, u32Len));
    }
    for (size_t u32Pos : {size_t{0}, size_t{20}, Ver(kB1).size() - 1, Ver(kB1).size(), strJournal.size() - 1}) {
        std::string strTorn = strJournal;
        strTorn[u32Pos] ^= 0x20;
        vBad.push_back(strTorn);
    }
    for (const std::string &strBad : vBad) {
        SCOPED_TRACE("journal of " + std::to_string(strBad.size()) + " bytes");
        (void)unlink(File().c_str());
        (void)unlink((m_dir / "Ver.bak").c_str());
        MakeVersion(kNotSupport);
        WriteFile(Journal(), strBad);
        QX_S32 s32Result = -2;
        EXPECT_EQ(bptest::WithPath(kNotBegun, File()) + Printed(kB1), Modify(kB1, &s32Result));
        EXPECT_EQ(0, s32Result);
        ExpectOnly(kB1);
    }
}

// The version file was replaced since the journal was written: the journal
// is not the new file's, and goes with its line.
TEST_F(JournalTest, JournalOfReplacedFileDropped)
{
    const std::string strJournal = JournalOf(kNotSupport, kB1);
    // The old file lives on as Ver.bak while the new one is made, so that
    // the new one cannot get its inode.
    ASSERT_EQ(0, unlink(File().c_str()));
    WriteFile(File(), Ver(kB2));
    ASSERT_EQ(0, unlink((m_dir / "Ver.bak").c_str()));
    ASSERT_EQ(0, link(File().c_str(), (m_dir / "Ver.bak").c_str()));
    WriteFile(Journal(), strJournal);
    QX_S32 s32Result = -2;
    EXPECT_EQ(bptest::WithPath(kChanged, File()) + Printed(kB1), Modify(kB1, &s32Result));
    EXPECT_EQ(0, s32Result);
    ExpectOnly(kB1);
}

// Something that is not a journal under its name is left alone, and the edit
// that needs the journal is not made.
TEST_F(JournalTest, TakenJournalNameBlocksTheEdit)
{
    MakeVersion(kNotSupport);
    ASSERT_EQ(0, mkdir(Journal().c_str(), 0755));
    QX_S32 s32Result = -2;
    EXPECT_EQ("QX_DEV_ModifyVersion 224 " + RealPath(Journal()) + " is not a journal, left alone\n" + Printed(kB1) +
                  "QX_DEV_ModifyVersion 250 cannot create a journal in " + RealPath(m_dir.Path()) + ": File exists\n",
              Modify(kB1, &s32Result));
    EXPECT_EQ(-1, s32Result);
    EXPECT_EQ(Ver(kNotSupport), ReadFile(File()));
    EXPECT_EQ(Ver(kNotSupport), ReadFile(m_dir / "Ver.bak"));
    EXPECT_EQ((std::set<std::string>{"Ver.bak", "Ver.ini", "Ver.ini.journal"}), Names(m_dir));
}

// Another program wrote the file in place (same inode, same device) after
// the run that left the journal was killed: its text is kept, and this run's
// edit is made on it.
TEST_F(JournalTest, FileWrittenSinceKeepsItsText)
{
    const std::string strJournal = JournalOf(kNotSupport, kB1);
    const std::string strOther = "V2\nAAA_BBB_" + std::string(kB2) + "_W_CCC\nother\n";
    WriteFile(File(), strOther);
    WriteFile(Journal(), strJournal);
    QX_S32 s32Result = -2;
    EXPECT_EQ(bptest::WithPath(kChanged, File()) + Printed(kB1), Modify(kB1, &s32Result));
    EXPECT_EQ(0, s32Result);
    const std::string strNew = "V2\nAAA_BBB_" + std::string(kB1) + "_W_CCC\nother\n";
    EXPECT_EQ(strNew, ReadFile(File()));
    EXPECT_EQ(strNew, ReadFile(m_dir / "Ver.bak"));
    EXPECT_EQ((std::set<std::string>{"Ver.bak", "Ver.ini"}), Names(m_dir));
}

// The disk is full when the next run finds the journal of a longer text:
// the file must grow before anything is copied, so it stays as it was until
// there is room, and the journal stays for the run after.
TEST_F(JournalTest, FullDiskLeavesTheFileAsItWas)
{
    const std::string strJournal = JournalOf(kNotSupport, kB1);
    WriteFile(Journal(), strJournal);
    const std::string strFile = RealPath(m_dir.Path()) + "/Ver.ini";
    for (long long s64Room : {0LL, 1LL}) {
        SCOPED_TRACE("room for " + std::to_string(s64Room) + " more bytes");
        FileOpsWatch(RealPath(m_dir.Path()).c_str());
        FileOpsFullDisk("Ver.ini", static_cast<long long>(Ver(kNotSupport).size()) + s64Room);
        QX_S32 s32Result = -2;
        const std::string strOut = Modify(kB1, &s32Result);
        FileOpsFullDisk(nullptr, 0);
        FileOpsWatch(nullptr);
        EXPECT_EQ(bptest::WithPath(kNotFinished, File()), strOut);
        EXPECT_EQ(-1, s32Result);
        EXPECT_EQ(Ver(kNotSupport), ReadFile(File()));
        EXPECT_EQ(Ver(kNotSupport), ReadFile(m_dir / "Ver.bak"));
        EXPECT_EQ(strJournal, ReadFile(Journal()));
    }
    QX_S32 s32Result = -2;
    EXPECT_EQ(bptest::WithPath(kFinished, File()) + kNoNeed, Modify(kB1, &s32Result));
    EXPECT_EQ(0, s32Result);
    ExpectOnly(kB1);
}

// The file system is mounted under another device number when the next run
// finds the journal of an edit cut short: the torn file is finished from it.
TEST_F(JournalTest, RenumberedDeviceStillFinishesTheEdit)
{
    for (const CutCase &stCase : {CutCase{"Longer", kNotSupport, kB1}, CutCase{"Shorter", kB1, kNotSupport}}) {
        SCOPED_TRACE(stCase.pchName);
        (void)LeaveJournal(stCase.pchOld, stCase.pchNew, 2);
        ASSERT_NE(Ver(stCase.pchOld), ReadFile(File())) << "the edit left the file as it was";
        FileOpsShiftDevice(1);
        QX_S32 s32Result = -2;
        const std::string strOut = Modify(stCase.pchNew, &s32Result);
        FileOpsShiftDevice(0);
        EXPECT_EQ(bptest::WithPath(kFinished, File()) + kNoNeed, strOut);
        EXPECT_EQ(0, s32Result);
        ExpectOnly(stCase.pchNew);
        (void)unlink(File().c_str());
        (void)unlink((m_dir / "Ver.bak").c_str());
    }
}

// A journal that cannot be removed (a read-only folder) is said to stay, run
// after run, and the file, finished once, is left as it is.
TEST_F(JournalTest, JournalThatStaysIsSaidToStay)
{
    (void)LeaveJournal(kNotSupport, kB1, 2);
    const std::string strStays = "QX_DEV_ModifyVersion 219 cannot remove the journal " + RealPath(Journal()) +
                                 ": Read-only file system, it stays\n";
    for (int s32Run = 0; s32Run < 2; s32Run++) {
        SCOPED_TRACE("run " + std::to_string(s32Run));
        FileOpsWatch(RealPath(m_dir.Path()).c_str());
        FileOpsFailUnlink("Ver.ini.journal", EROFS);
        QX_S32 s32Result = -2;
        const std::string strOut = Modify(kB1, &s32Result);
        FileOpsFailUnlink(nullptr, 0);
        FileOpsWatch(nullptr);
        EXPECT_EQ(bptest::WithPath(kFinished, File()) + strStays + kNoNeed, strOut);
        EXPECT_EQ(0, s32Result);
        EXPECT_EQ(Ver(kB1), ReadFile(File()));
        EXPECT_EQ(Ver(kB1), ReadFile(m_dir / "Ver.bak"));
        EXPECT_TRUE(bptest::Exists(Journal()));
    }
    QX_S32 s32Result = -2;
    EXPECT_EQ(bptest::WithPath(kFinished, File()) + kNoNeed, Modify(kB1, &s32Result));
    ExpectOnly(kB1);
}

// The path cannot be resolved (an I/O error): no journal can be looked for,
// and none is reported unfinished.
TEST_F(JournalTest, UnresolvablePathIsNotAnUnfinishedRewrite)
{
    MakeVersion(kNotSupport);
    FileOpsFailRealpath(EIO);
    QX_S32 s32Result = -2;
    const std::string strOut = Modify(kB1, &s32Result);
    FileOpsFailRealpath(0);
    EXPECT_EQ("QX_DEV_ModifyVersion 221 cannot resolve " + File() + ": Input/output error, version not modified\n",
              strOut);
    EXPECT_EQ(-1, s32Result);
    EXPECT_EQ(Ver(kNotSupport), ReadFile(File()));
    EXPECT_EQ((std::set<std::string>{"Ver.bak", "Ver.ini"}), Names(m_dir));
}

} // namespace
