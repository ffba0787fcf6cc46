// The flag and version file operations on real files in a temporary
// directory.
#include "DeviceCommon.h"
#include "test_util.h"

#include <signal.h>
#include <sys/resource.h>

#include <string>

namespace {

using bptest::Captured;
using bptest::Exists;
using bptest::ReadFile;
using bptest::Rewrite;
using bptest::TempDir;
using bptest::WithPath;
using bptest::WriteFile;

// Lowers the limit on the size of files this process writes, so that a
// write fails part-way with EFBIG; restored when it goes out of scope.
class FileSizeLimit {
public:
    // The limit applies to the whole process, so it also binds other files written while the
    // object lives, captured output included. The tests therefore hold the object in an inner
    // scope around the one call they want to fail.
    explicit FileSizeLimit(rlim_t u32Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_stOld);
        struct rlimit stNew = m_stOld;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft limit again without special privileges.
        stNew.rlim_cur = u32Bytes;
        EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &stNew));
        // By default SIGXFSZ ends the process when a write goes beyond the limit. With the signal
        // ignored the write returns an error instead, which is the failure the file operations
        // have to handle.
        m_pfnOld = signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the old signal action returns, so no write on the way out
        // can meet the low limit with that action in force.
        setrlimit(RLIMIT_FSIZE, &m_stOld);
        signal(SIGXFSZ, m_pfnOld);
    }
    // A copy would put the old limit and signal action back a second time, perhaps while the
    // original still needs the low limit.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit m_stOld;
    void (*m_pfnOld)(int);
};

// ---- flag file: the clear step and the write step, as boardprobe runs them

struct FlagCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *pchName;
    std::string strIn;
    const char *pchCode;
    std::string strOut;
};

class FlagFile : public ::testing::TestWithParam<FlagCase> {};

// Clearing turns off other flags that are set, and writing then turns on the flag of pchCode or
// appends a line for it. With code X, the lines A=1, C=1, X=0 become A=0, C=0, X=1. One character
// is replaced by another, so the bytes after it keep their offsets.
TEST_P(FlagFile, ClearThenSetRewritesOnlyDigitsOrAppends)
{
    const FlagCase &stCase = GetParam();
    TempDir dir;
    const std::string strFile = dir / "Device.ini";
    WriteFile(strFile, stCase.strIn);

    EXPECT_EQ(0, QX_DEV_ClearFlagIn(strFile.c_str(), stCase.pchCode));
    EXPECT_EQ(0, QX_DEV_WriteFlagToFileIn(strFile.c_str(), stCase.pchCode, 1));
    EXPECT_EQ(stCase.strOut, ReadFile(strFile));

    // Done once, done for good.
    EXPECT_EQ(0, QX_DEV_ClearFlagIn(strFile.c_str(), stCase.pchCode));
    // The first pass left a line beginning with the code, so this one must find it and not append
    // another.
    EXPECT_EQ(0, QX_DEV_WriteFlagToFileIn(strFile.c_str(), stCase.pchCode, 1));
    EXPECT_EQ(stCase.strOut, ReadFile(strFile));
}

// Fills the line buffer exactly, so text put after it in the same line begins where a second
// bufferful would. A reader that took that piece for a new line would wrongly clear the "A=1" in
// it.
const std::string kLong511(511, 'q');

// Only the first character of a value counts and changes: A=10 becomes A=00, and X=01 becomes
// X=11. A line that merely begins with the code also counts as the code's line, so with code B1
// the line B1X=1 is neither cleared nor followed by a new B1=1. The case with a NUL byte passes
// explicit lengths, because a std::string built from a plain literal would end at the NUL: 9 bytes
// go in, and the appended X=1 line makes 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagFile,
    ::testing::Values(
        FlagCase{"OtherFlagClearedOwnSet", "A=1\nB=0\nB1T0A1M0C0P1=0\n", "B1T0A1M0C0P1",
                 "A=0\nB=0\nB1T0A1M0C0P1=1\n"},
        FlagCase{"TwoOtherFlagsCleared", "A=1\nC=1\nX=0\n", "X", "A=0\nC=0\nX=1\n"},
        FlagCase{"NameBeginningWithCodeLeftAlone", "B1X=1\n", "B1", "B1X=1\n"},
        FlagCase{"AbsentCodeAppended", "A=0\n", "X", "A=0\nX=1\n"},
        FlagCase{"AppendAfterLastLineWithoutLineFeed", "A=1", "X", "A=0\nX=1\n"},
        FlagCase{"EmptyFile", "", "X", "X=1\n"},
        FlagCase{"CarriageReturnLinesKeepTheirEnds", "A=1\r\nX=0\r\n", "X", "A=0\r\nX=1\r\n"},
        FlagCase{"LongerValuesKeepTheirTail", "A=10\nB=1234567\nX=01\n", "X", "A=00\nB=0234567\nX=11\n"},
        // Past the 511 bytes of the line buffer the line goes on: "A=1" and
        // "X=0" here are inside long lines, not lines of their own.
        FlagCase{"LongLinesAreOneLineEach", kLong511 + "A=1\n" + kLong511 + "X=0\n", "X",
                 kLong511 + "A=1\n" + kLong511 + "X=0\nX=1\n"},
        FlagCase{"FlagOfLongLineAndLinesAfterIt", "A=1" + std::string(600, 'v') + "\nB=1\n", "X",
                 "A=0" + std::string(600, 'v') + "\nB=0\nX=1\n"},
        // Offsets count bytes, a NUL byte included.
        FlagCase{"NulByteInLine", std::string("N\0=1\nB=1\n", 9), "X", std::string("N\0=1\nB=0\nX=1\n", 13)}),
    [](const ::testing::TestParamInfo<FlagCase> &stInfo) { return std::string(stInfo.param.pchName); });

// The write step alone leaves other flags as they are, so A=1 stays set. Y has no line yet and
// gets one with value 0, after a line feed that ends the unfinished last line. The value 2 for X
// changes nothing and still returns 0.
TEST(FlagFileWrite, ClearingFlagWritesZero)
{
    TempDir dir;
    const std::string strFile = dir / "Device.ini";
    WriteFile(strFile, "X=0\nA=1");
    EXPECT_EQ(0, QX_DEV_WriteFlagToFileIn(strFile.c_str(), "Y", 0));
    EXPECT_EQ("X=0\nA=1\nY=0\n", ReadFile(strFile));
    EXPECT_EQ(0, QX_DEV_WriteFlagToFileIn(strFile.c_str(), "X", 2));
    EXPECT_EQ("X=0\nA=1\nY=0\n", ReadFile(strFile));
}

// The append needs 13 bytes for "NotSupport=1" and its line feed, but the 4-byte file may only
// grow to 6. The bytes that did get written have to be taken back, or a broken line "No" would
// stay at the end.
TEST(FlagFileWrite, FailedAppendLeavesFileAsItWas)
{
    TempDir dir;
    const std::string strFile = dir / "Device.ini";
    WriteFile(strFile, "A=0\n");
    {
        FileSizeLimit limit(6); // room for two more bytes only
        EXPECT_EQ(-1, QX_DEV_WriteFlagToFileIn(strFile.c_str(), "NotSupport", 1));
    }
    EXPECT_EQ("A=0\n", ReadFile(strFile));
}

// ---- reading the flag back against the version string

struct ReadFlagCase {
    const char *pchName;
    std::string strFlags;
    std::string strVersion;
    // 1 when the set flag's name is found in line two of the version file, 0 when it is not or no
    // flag is set. A file that can't be opened gives -1, which MissingFile checks.
    QX_S32 s32Expected;
};

class ReadFlag : public ::testing::TestWithParam<ReadFlagCase> {};

// The search stops at the first set flag even if a later one would match: with A=1 before B1=1 and
// B1 in the version line, the result is 0. A name that stands only in line one doesn't count, and
// a line one of 600 bytes must not make its own remainder pass for line two.
TEST_P(ReadFlag, FirstSetFlagLookedUpInLineTwo)
{
    const ReadFlagCase &stCase = GetParam();
    TempDir dir;
    WriteFile(dir / "Device.ini", stCase.strFlags);
    WriteFile(dir / "Ver.ini", stCase.strVersion);
    EXPECT_EQ(stCase.s32Expected, QX_DEV_ReadFlagIn((dir / "Device.ini").c_str(), (dir / "Ver.ini").c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFlag,
    ::testing::Values(ReadFlagCase{"SetFlagInVersion", "A=0\nB1=1\n", "V\nX_Y_B1_W_Z\n", 1},
                      ReadFlagCase{"OnlyFirstSetFlagCounts", "A=1\nB1=1\n", "V\nX_Y_B1_W_Z\n", 0},
                      ReadFlagCase{"NoFlagSet", "A=0\n", "V\nX_Y_A_W_Z\n", 0},
                      ReadFlagCase{"ValueLongerThanFourCharacters", "A=1234567890\n", "V\nX_Y_A_W_Z\n", 1},
                      ReadFlagCase{"NameOnlyInLineOne", "A=1\n", "A\nX_Y_B_W_Z\n", 0},
                      ReadFlagCase{"AfterLongLineOne", "A=1\n", std::string(600, 'v') + "\nX_Y_A_W_Z\n", 1}),
    [](const ::testing::TestParamInfo<ReadFlagCase> &stInfo) { return std::string(stInfo.param.pchName); });

// ---- version file

struct VersionCase {
    const char *pchName;
    std::string strIn;
    const char *pchCode;
    std::string strOut;
    std::string strStdout; // '@' stands for the file's path
    QX_S32 s32Result;
};

class VersionFile : public ::testing::TestWithParam<VersionCase> {};

// The code is what stands between the second underscore of line two and "_W_". It may change
// length, so the rest of the file has to move with it.
TEST_P(VersionFile, CodeReplacedKeepingEveryOtherByte)
{
    const VersionCase &stCase = GetParam();
    TempDir dir;
    const std::string strFile = dir / "Ver.ini";
    WriteFile(strFile, stCase.strIn);

    QX_S32 s32Result = 0;
    // Captured returns what the call printed, so the result of the call comes out through the
    // reference capture.
    std::string strOut = Captured([&] { s32Result = QX_DEV_ModifyVersionIn(strFile.c_str(), stCase.pchCode); });
    EXPECT_EQ(stCase.s32Result, s32Result);
    EXPECT_EQ(WithPath(stCase.strStdout, strFile), strOut);
    EXPECT_EQ(stCase.strOut, ReadFile(strFile));
    // The directory must hold nothing but the version file, so a temporary file left behind fails
    // the case, whether the version was changed or refused.
    EXPECT_EQ(std::vector<std::string>{"Ver.ini"}, dir.List());
}

// The number is part of the printed text and has to match it exactly; the same goes for the other
// expected messages.
const std::string kNoNeed = "QX_DEV_ModifyVersion 259 ========= no need to modify version\n";
// 244 bytes with its line feed. After "A_B_X" it makes a line of 249 bytes, which still fits the
// limit of 255, but with the 12-byte code in place of X the line would need 260.
const std::string kLongSuffix = "_W_" + std::string(240, 'c') + "\n";

// In "AAA_W_CCC" the second underscore is the one that ends "_W_", so there is no place for a code
// and the call is refused. In "A_B__W_C" the place exists but is empty, and X is put there.
// Refused cases return -1 and expect the file unchanged. A line that already holds the code
// returns 0, even where it would be too long to rewrite.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFile,
    ::testing::Values(
        VersionCase{"SameLength", "V1\nAAA_BBB_B2T0A1M0C0P1_W_CCC\nT\n", "B1T0A1M0C0P1",
                    "V1\nAAA_BBB_B1T0A1M0C0P1_W_CCC\nT\n", Rewrite("AAA_BBB_", "B1T0A1M0C0P1", "_W_CCC\n"), 0},
        VersionCase{"LongerCodeKeepsWhatFollows", "V1\nAAA_BBB_NotSupport_W_CCC\nTAIL1\nTAIL2\n", "B1T0A1M0C0P1",
                    "V1\nAAA_BBB_B1T0A1M0C0P1_W_CCC\nTAIL1\nTAIL2\n", Rewrite("AAA_BBB_", "B1T0A1M0C0P1", "_W_CCC\n"),
                    0},
        VersionCase{"ShorterCodeLeavesNothingBehind", "V1\nAAA_BBB_B1T0A1M0C0P1_W_CCC\nTAIL1\n", "NotSupport",
                    "V1\nAAA_BBB_NotSupport_W_CCC\nTAIL1\n", Rewrite("AAA_BBB_", "NotSupport", "_W_CCC\n"), 0},
        VersionCase{"CodeAlreadyThere", "V1\nAAA_BBB_NotSupport_W_CCC\n", "NotSupport",
                    "V1\nAAA_BBB_NotSupport_W_CCC\n", kNoNeed, 0},
        VersionCase{"CarriageReturnLines", "V1\r\nA_B_NotSupport_W_C\r\nT", "B1T0A1M0C0P1",
                    "V1\r\nA_B_B1T0A1M0C0P1_W_C\r\nT", Rewrite("A_B_", "B1T0A1M0C0P1", "_W_C\r\n"), 0},
        VersionCase{"NoFinalLineFeed", "V1\nA_B_NotSupport_W_C", "B1T0A1M0C0P1", "V1\nA_B_B1T0A1M0C0P1_W_C",
                    Rewrite("A_B_", "B1T0A1M0C0P1", "_W_C"), 0},
        VersionCase{"EmptyCode", "V1\nA_B__W_C\n", "X", "V1\nA_B_X_W_C\n", Rewrite("A_B_", "X", "_W_C\n"), 0},
        VersionCase{"LongLineOneIsOneLine", std::string(600, 'v') + "\nA_B_NotSupport_W_C\n", "B1",
                    std::string(600, 'v') + "\nA_B_B1_W_C\n", Rewrite("A_B_", "B1", "_W_C\n"), 0},
        VersionCase{"NoW", "V1\nAAA_BBB_CCC\nT\n", "B1", "V1\nAAA_BBB_CCC\nT\n",
                    "QX_DEV_ModifyVersion 233 version line of @ has no _W_, version not modified\n", -1},
        VersionCase{"SecondUnderscoreInsideW", "V1\nAAA_W_CCC\n", "B1", "V1\nAAA_W_CCC\n",
                    "QX_DEV_ModifyVersion 238 version line of @ has no code before _W_, version not modified\n",
                    -1},
        VersionCase{"NoLineTwo", "V1\n", "B1", "V1\n",
                    "QX_DEV_ModifyVersion 226 @ has no version line, version not modified\n", -1},
        VersionCase{"LineTwoLongerThanBuffer", "V1\nA_B_X" + kLongSuffix.substr(0, 200) + std::string(60, 'd') + "\nT\n",
                    "B1", "V1\nA_B_X" + kLongSuffix.substr(0, 200) + std::string(60, 'd') + "\nT\n",
                    "QX_DEV_ModifyVersion 229 version line of @ is longer than 255 bytes, version not modified\n",
                    -1},
        // The code is looked for before any length limit, in the whole line.
        VersionCase{"LongLineTwoHoldingCode", "V1\nA_B_B1_W_" + std::string(300, 'c') + "\nT\n", "B1",
                    "V1\nA_B_B1_W_" + std::string(300, 'c') + "\nT\n", kNoNeed, 0},
        // Line bytes 506 to 517: across the first 512-byte step of the search.
        VersionCase{"CodeBeyondLineBuffer", "V1\nA_B_X_W_" + std::string(498, 'c') + "B1T0A1M0C0P1\nT\n",
                    "B1T0A1M0C0P1", "V1\nA_B_X_W_" + std::string(498, 'c') + "B1T0A1M0C0P1\nT\n", kNoNeed, 0},
        VersionCase{"NewLineWouldOutgrowBuffer", "V1\nA_B_X" + kLongSuffix + "T\n", "B1T0A1M0C0P1",
                    "V1\nA_B_X" + kLongSuffix + "T\n",
                    "QX_DEV_ModifyVersion 243 chTemp1: A_B_\nQX_DEV_ModifyVersion 244 chTemp2: " + kLongSuffix +
                        "\nQX_DEV_ModifyVersion 246 new version line for @ is longer than 255 bytes, version not "
                        "modified\n",
                    -1}),
    [](const ::testing::TestParamInfo<VersionCase> &stInfo) { return std::string(stInfo.param.pchName); });

TEST(VersionFileRewrite, KeepsModeOfOldFile)
{
    TempDir dir;
    const std::string strFile = dir / "Ver.ini";
    WriteFile(strFile, "V1\nA_B_NotSupport_W_C\n");
    // With the common umask of 022 a newly created file would usually get 0644, so 0640 shows that
    // the mode was carried over from the old file.
    ASSERT_EQ(0, chmod(strFile.c_str(), 0640));
    Captured([&] { EXPECT_EQ(0, QX_DEV_ModifyVersionIn(strFile.c_str(), "B1T0A1M0C0P1")); });
    struct stat stFile;
    ASSERT_EQ(0, stat(strFile.c_str(), &stFile));
    // The mask drops the file type bits, which stat returns in the same field.
    EXPECT_EQ(0640u, stFile.st_mode & 07777u);
}

TEST(VersionFileRewrite, WriteFailingPartWayLeavesOldFile)
{
    TempDir dir;
    const std::string strFile = dir / "Ver.ini";
    // The long tail makes the file 1023 bytes, well past the limit of 500, so the write fails
    // after the new version line has already been composed.
    const std::string strOld = "V1\nA_B_NotSupport_W_C\n" + std::string(1000, 't') + "\n";
    WriteFile(strFile, strOld);
    std::string strOut;
    {
        // The new file stops at 500 bytes (the captured output stays below).
        FileSizeLimit limit(500);
        strOut = Captured([&] { EXPECT_EQ(-1, QX_DEV_ModifyVersionIn(strFile.c_str(), "B1T0A1M0C0P1")); });
    }
    // The rewrite messages come out before the write is tried, so a failed run prints them too,
    // followed by the error.
    EXPECT_EQ(Rewrite("A_B_", "B1T0A1M0C0P1", "_W_C\n") + "QX_DEV_ModifyVersion 252 fwrite " + strFile +
                  " failed!!\n",
              strOut);
    EXPECT_EQ(strOld, ReadFile(strFile));
    // The partly written new file must be removed as well, not just kept from replacing the old
    // one.
    EXPECT_EQ(std::vector<std::string>{"Ver.ini"}, dir.List());
}

// ---- missing files are reported and never created

TEST(MissingFile, EveryOperationFailsWithoutCreatingIt)
{
    TempDir dir;
    const std::string strFlags = dir / "Device.ini";
    const std::string strVersion = dir / "Ver.ini";

    EXPECT_EQ("QX_DEV_ClearFlag 78  open " + strFlags + " failed!!\n",
              Captured([&] { EXPECT_EQ(-1, QX_DEV_ClearFlagIn(strFlags.c_str(), "X")); }));
    EXPECT_EQ("QX_DEV_WriteFlagToFile 129 open " + strFlags + " failed!!\n",
              Captured([&] { EXPECT_EQ(-1, QX_DEV_WriteFlagToFileIn(strFlags.c_str(), "X", 1)); }));
    EXPECT_EQ("QX_DEV_ModifyVersion 215 open " + strVersion + " failed!!\n",
              Captured([&] { EXPECT_EQ(-1, QX_DEV_ModifyVersionIn(strVersion.c_str(), "X")); }));
    EXPECT_EQ("QX_DEV_ReadFlag 19 open " + strFlags + " failed!!\n",
              Captured([&] { EXPECT_EQ(-1, QX_DEV_ReadFlagIn(strFlags.c_str(), strVersion.c_str())); }));
    // An open mode that creates files would leave an empty one here, and later runs would take it
    // for a real one.
    EXPECT_TRUE(dir.List().empty());

    // With a set flag in place ReadFlag gets past its first open, so this time the missing version
    // file is what stops it.
    WriteFile(strFlags, "X=1\n");
    EXPECT_EQ("QX_DEV_ReadFlag 44 open " + strVersion + " failed!!\n",
              Captured([&] { EXPECT_EQ(-1, QX_DEV_ReadFlagIn(strFlags.c_str(), strVersion.c_str())); }));
    EXPECT_FALSE(Exists(strVersion));
}

} // namespace
