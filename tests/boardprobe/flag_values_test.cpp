// Flag values other than 0 and 1: each rule reads only the value's first
// character, so "2", "" or " 1" must be told apart from "not zero" and "not
// one".
#include "DeviceCommon.h"
#include "test_util.h"

#include <string>

namespace {

using bptest::Captured;
using bptest::ReadFile;
using bptest::TempDir;
using bptest::WriteFile;

struct ClearCase {
    const char *pchName;
    std::string strIn;
    std::string strOut;
};

void PrintTo(const ClearCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FlagValueClear : public ::testing::TestWithParam<ClearCase> {};

// The clear step clears a flag whose value begins with '1' only.
TEST_P(FlagValueClear, OnlyAValueBeginningWithOneIsCleared)
{
    const ClearCase &stCase = GetParam();
    TempDir dir;
    const std::string strFile = dir / "Device.ini";
    WriteFile(strFile, stCase.strIn);
    EXPECT_EQ("", Captured([&] { EXPECT_EQ(0, QX_DEV_ClearFlagIn(strFile.c_str(), "X")); }));
    EXPECT_EQ(stCase.strOut, ReadFile(strFile));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FlagValueClear,
    ::testing::Values(ClearCase{"Two", "A=2\n", "A=2\n"},             // not "not zero"
                      ClearCase{"Nine", "A=9\nB=1\n", "A=9\nB=0\n"},
                      ClearCase{"Letter", "A=y\n", "A=y\n"},
                      ClearCase{"Empty", "A=\nB=1\n", "A=\nB=0\n"},
                      ClearCase{"BlankBeforeOne", "A= 1\n", "A= 1\n"},
                      ClearCase{"ZeroThenOne", "A=01\n", "A=01\n"},
                      ClearCase{"OneThenMore", "A=1x\n", "A=0x\n"},
                      ClearCase{"NoEqualsSign", "A1\nB=1\n", "A1\nB=0\n"}),
    [](const ::testing::TestParamInfo<ClearCase> &stInfo) { return std::string(stInfo.param.pchName); });

struct WriteCase {
    const char *pchName;
    std::string strIn;
    std::string strOut;
};

void PrintTo(const WriteCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FlagValueWrite : public ::testing::TestWithParam<WriteCase> {};

// The write step sets the code's flag only when its value begins with '0';
// any other value of a line beginning with the code is left as it is, and
// nothing is appended.
TEST_P(FlagValueWrite, OnlyAValueBeginningWithZeroIsSet)
{
    const WriteCase &stCase = GetParam();
    TempDir dir;
    const std::string strFile = dir / "Device.ini";
    WriteFile(strFile, stCase.strIn);
    EXPECT_EQ("", Captured([&] { EXPECT_EQ(0, QX_DEV_WriteFlagToFileIn(strFile.c_str(), "X", 1)); }));
    EXPECT_EQ(stCase.strOut, ReadFile(strFile));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FlagValueWrite,
    ::testing::Values(WriteCase{"Two", "X=2\n", "X=2\n"},             // not "not one"
                      WriteCase{"Letter", "A=0\nX=n\n", "A=0\nX=n\n"},
                      WriteCase{"Empty", "X=\n", "X=\n"},
                      WriteCase{"BlankBeforeZero", "X= 0\n", "X= 0\n"},
                      WriteCase{"ZeroThenMore", "X=0n\n", "X=1n\n"},
                      // The first line beginning with the code decides.
                      WriteCase{"FirstLineWithTheCodeDecides", "X=2\nX=0\n", "X=2\nX=0\n"}),
    [](const ::testing::TestParamInfo<WriteCase> &stInfo) { return std::string(stInfo.param.pchName); });

struct ReadCase {
    const char *pchName;
    std::string strFlags;
    QX_S32 s32Expected;
};

void PrintTo(const ReadCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FlagValueRead : public ::testing::TestWithParam<ReadCase> {};

// The flag looked for is the first whose value begins with '1'; the
// version line names B1 only.
TEST_P(FlagValueRead, TheFirstValueBeginningWithOneIsTheSetFlag)
{
    const ReadCase &stCase = GetParam();
    TempDir dir;
    WriteFile(dir / "Device.ini", stCase.strFlags);
    WriteFile(dir / "Ver.ini", "V\nX_Y_B1_W_Z\n");
    EXPECT_EQ(stCase.s32Expected, QX_DEV_ReadFlagIn((dir / "Device.ini").c_str(), (dir / "Ver.ini").c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FlagValueRead,
    ::testing::Values(ReadCase{"TwoIsNotSet", "A=2\nB1=1\n", 1},      // not "not zero"
                      ReadCase{"LetterIsNotSet", "A=y\nB1=1\n", 1},
                      ReadCase{"BlankBeforeOneIsNotSet", "A= 1\nB1=1\n", 1},
                      ReadCase{"OneThenMoreIsSet", "A=1x\nB1=1\n", 0},
                      ReadCase{"OnlyOtherValues", "A=2\nB1=7\n", 0},
                      ReadCase{"SetFlagAfterOtherValues", "A=\nC=9\nB1=10\n", 1}),
    [](const ::testing::TestParamInfo<ReadCase> &stInfo) { return std::string(stInfo.param.pchName); });

} // namespace
