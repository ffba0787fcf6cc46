// boardprobe on a fake board: the real program, with its fixed paths and its
// ADC request, runs with the fakeboard shim preloaded, which maps the paths
// into a test directory and answers the ADC request with the raw result the
// case chooses. Also the voltage windows against their raw-result ranges.
#include "DeviceGetInfo.h"
#include "fake_board.h"

#include <math.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

using bptest::BoardRun;
using bptest::ReadFile;
using bptest::TempDir;
using bptest::VersionLines;
using bptest::WriteFile;

// The three version files differ only in the code field, so one can be the input of a case and
// another its expected result. Lines one and three have to come through a run unchanged.
const std::string kVerB1 = "V1.0 2017\nAAA_BBB_B1T0A1M0C0P1_W_CCC\nBuild 7\n";
const std::string kVerB2 = "V1.0 2017\nAAA_BBB_B2T0A1M0C0P1_W_CCC\nBuild 7\n";
const std::string kVerNotSupport = "V1.0 2017\nAAA_BBB_NotSupport_W_CCC\nBuild 7\n";

// The names in strDir.
std::set<std::string> ListOf(const std::string &strDir)
{
    // Directory entries come in no fixed order; a set lets the callers compare names without
    // depending on it.
    std::set<std::string> setNames;
    for (const auto &entry : std::filesystem::directory_iterator(strDir)) {
        setNames.insert(entry.path().filename().string());
    }
    return setNames;
}

// The program takes five ADC readings and reports each one. The fake device gives the same answer
// each time, so the expected text is one line repeated.
std::string Times5(const std::string &strLine)
{
    return strLine + strLine + strLine + strLine + strLine;
}

struct BoardCase {
    const char *pchName;
    // With no interface the export fails and the program goes on with the GPIO value -1.
    const char *pchGpioValue; // value file content; nullptr: no GPIO interface
    // Either the raw result as decimal text or, as in "EIO", the name of the error the request
    // fails with.
    const char *pchAdc;       // fake device content; nullptr: no device
    std::string strDevIn;
    std::string strVerIn;
    std::string strDevOut;
    std::string strVerOut;
    std::string strStdout;
    std::string strStderr;
};

// GoogleTest finds this overload through the namespace of BoardCase and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const BoardCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class BoardprobeRun : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardprobeRun, RecordsVariantAndReports)
{
    const BoardCase &stCase = GetParam();
    TempDir dir;
    const std::string strRoot = dir / "root";
    // The program uses absolute paths, so the fake tree repeats them below strRoot.
    const std::string strGpio = strRoot + "/sys/class/gpio";
    const std::string strEtc = strRoot + "/hisi/etc";
    bptest::MakeFakeBoard(strRoot, stCase.pchGpioValue, stCase.pchAdc, stCase.strDevIn, stCase.strVerIn);

    BoardRun stFirst = bptest::RunOnFakeBoard(dir, strRoot);
    // The status is 0 also when the GPIO value is invalid, the ADC fails or no window matches.
    // Such cases show up only in the output and the two files.
    EXPECT_EQ(0, stFirst.s32Status);
    EXPECT_EQ(stCase.strStdout, stFirst.strOut);
    EXPECT_EQ(stCase.strStderr, stFirst.strErr);
    EXPECT_EQ(stCase.strDevOut, ReadFile(strEtc + "/Device.ini"));
    EXPECT_EQ(stCase.strVerOut, ReadFile(strEtc + "/Ver.ini"));
    EXPECT_FALSE(bptest::Exists(strEtc + "/Ver.ini.tmp"));
    // Without the GPIO interface there are no such files to read back. Otherwise they hold what
    // the program wrote: pin 2 exported, made an input, and released again.
    if (stCase.pchGpioValue != nullptr) {
        EXPECT_EQ("2", ReadFile(strGpio + "/export"));
        EXPECT_EQ("in", ReadFile(strGpio + "/gpio2/direction"));
        EXPECT_EQ("2", ReadFile(strGpio + "/unexport"));
    }

    // The board is already recorded: a second run changes neither file.
    BoardRun stSecond = bptest::RunOnFakeBoard(dir, strRoot);
    // Output isn't compared here because it may differ from the first run: once the version line
    // holds the code, the program reports that no change is needed.
    EXPECT_EQ(0, stSecond.s32Status);
    EXPECT_EQ(stCase.strDevOut, ReadFile(strEtc + "/Device.ini"));
    EXPECT_EQ(stCase.strVerOut, ReadFile(strEtc + "/Ver.ini"));
}

// One flag is set and the B1T0A1M0C0P1 flag is present but clear, so a run for that variant has to
// clear one line and set another without appending.
const std::string kDev = "A=1\nB=0\nB1T0A1M0C0P1=0\n";
// What kDev becomes for the variant NotSupport: A is cleared, and since NotSupport has no line
// yet, one is added at the end.
const std::string kDevNotSupport = "A=0\nB=0\nB1T0A1M0C0P1=0\nNotSupport=1\n";
const std::string kGpio1Invalid = "Invalid param or Not Support Device Type\n";

// Raw 256 gives 256 * 3.3 / 1024 = 0.825 V, which lies in window 1, and with GPIO 1 selects
// B1T0A1M0C0P1. Raw 63 and 100 lie between windows: the readings are still reported, but both
// files stay as they are. Four GPIO values and six windows make 24 combinations, so GPIO 3 with
// window 5 is index 23. When the last case runs, the version file already names NotSupport, so
// only the flag file changes.
INSTANTIATE_TEST_SUITE_P(
    FakeBoard, BoardprobeRun,
    ::testing::Values(
        BoardCase{"Gpio1Raw256", "1\n", "256", kDev, kVerNotSupport, "A=0\nB=0\nB1T0A1M0C0P1=1\n", kVerB1,
                  VersionLines("B1T0A1M0C0P1"),
                  Times5("f32CurVoltage = 0.82 \n") + "s32GPIO = 1 \nfADC    = 0.825000 \n"},
        // Last line without a line feed: the new flag gets a line of its own.
        BoardCase{"Gpio1Raw683", "1\n", "683", "A=1\nB1T0A1M0C0P1=1", kVerB1,
                  "A=0\nB1T0A1M0C0P1=0\nB2T0A1M0C0P1=1\n", kVerB2, VersionLines("B2T0A1M0C0P1"),
                  Times5("f32CurVoltage = 2.20 \n") + "s32GPIO = 1 \nfADC    = 2.201074 \n"},
        BoardCase{"Gpio0Raw512", "0\n", "512", "A=1\nB=0\nB1T0A1M0C0P1=1\n", kVerB1, kDevNotSupport,
                  kVerNotSupport, VersionLines("NotSupport"),
                  Times5("f32CurVoltage = 1.65 \n") + "s32GPIO = 0 \nfADC    = 1.650000 \n"},
        BoardCase{"Gpio1Raw62HighestOfWindow0", "1\n", "62", kDev, kVerB1, kDevNotSupport, kVerNotSupport,
                  VersionLines("NotSupport"),
                  Times5("f32CurVoltage = 0.20 \n") + "s32GPIO = 1 \nfADC    = 0.199805 \n"},
        BoardCase{"Gpio1Raw63AboveWindow0", "1\n", "63", kDev, kVerB1, kDev, kVerB1, "",
                  Times5("f32CurVoltage = 0.20 \n") + "s32GPIO = 1 \nfADC    = 0.203027 \n"},
        BoardCase{"Gpio1Raw100BetweenWindows", "1\n", "100", kDev, kVerB1, kDev, kVerB1, "",
                  Times5("f32CurVoltage = 0.32 \n") + "s32GPIO = 1 \nfADC    = 0.322266 \n"},
        // Index 23, the last one selectable: not the unselected "LENSFLIP".
        BoardCase{"Gpio3Raw1023", "3\n", "1023", kDev, kVerB1, kDevNotSupport, kVerNotSupport,
                  VersionLines("NotSupport"),
                  Times5("f32CurVoltage = 3.30 \n") + "s32GPIO = 3 \nfADC    = 3.296777 \n"},
        BoardCase{"EmptyGpioValueIsMinus48", "", "256", kDev, kVerB1, kDev, kVerB1, kGpio1Invalid,
                  Times5("f32CurVoltage = 0.82 \n") + "s32GPIO = -48 \nfADC    = 0.825000 \n"},
        BoardCase{"Gpio4", "4\n", "256", kDev, kVerB1, kDev, kVerB1, kGpio1Invalid,
                  Times5("f32CurVoltage = 0.82 \n") + "s32GPIO = 4 \nfADC    = 0.825000 \n"},
        BoardCase{"GpioExportFails", nullptr, "256", kDev, kVerB1, kDev, kVerB1, kGpio1Invalid,
                  "Cannot open /sys/class/gpio/export.\nGpioExport failed \n" +
                      Times5("f32CurVoltage = 0.82 \n") + "s32GPIO = -1 \nfADC    = 0.825000 \n"},
        // A failed reading (-1.0) lands in window 0.
        BoardCase{"DeviceMissing", "1\n", nullptr, kDev, kVerB1, kDevNotSupport, kVerNotSupport,
                  "open /dev/io_dev failed!\n" + Times5("QX_DEV_GetADCValue failed!!!\n") +
                      VersionLines("NotSupport"),
                  "s32GPIO = 1 \nfADC    = -1.000000 \n"},
        BoardCase{"DeviceFailsRequest", "0\n", "EIO", "NotSupport=0\nA=1\n", kVerNotSupport,
                  "NotSupport=1\nA=0\n", kVerNotSupport,
                  Times5("QX_DEV_GetADCValue failed!!!\n") +
                      "QX_DEV_ModifyVersion 259 ========= no need to modify version\n",
                  "s32GPIO = 0 \nfADC    = -1.000000 \n"}),
    [](const ::testing::TestParamInfo<BoardCase> &stInfo) { return std::string(stInfo.param.pchName); });

// Firmware trees keep /hisi/etc files as symlinks into a writable
// partition: the file behind the link gets the new version, the link stays.
TEST(FakeBoardLinkedFiles, SymlinkedVersionFileUpdatedBehindTheLink)
{
    TempDir dir;
    const std::string strRoot = dir / "root";
    const std::string strEtc = strRoot + "/hisi/etc";
    const std::string strData = strRoot + "/data";
    bptest::MakeFakeBoardTree(strRoot, "1\n", "256");
    ASSERT_EQ(0, mkdir(strData.c_str(), 0755));
    WriteFile(strData + "/Ver.ini", kVerNotSupport);
    // The target is relative to the directory of the link, so two steps up from hisi/etc lead to
    // the fake root. An absolute target would point at the host's own /data.
    ASSERT_EQ(0, symlink("../../data/Ver.ini", (strEtc + "/Ver.ini").c_str()));
    WriteFile(strEtc + "/Device.ini", kDev);

    // The first run rewrites the version through the link; the second finds the code already there
    // and must leave link and file alone.
    for (int s32Run = 0; s32Run < 2; s32Run++) {
        BoardRun stResult = bptest::RunOnFakeBoard(dir, strRoot);
        EXPECT_EQ(0, stResult.s32Status);
        EXPECT_EQ(s32Run == 0 ? VersionLines("B1T0A1M0C0P1")
                              : "QX_DEV_ModifyVersion 259 ========= no need to modify version\n",
                  stResult.strOut);
        EXPECT_EQ("A=0\nB=0\nB1T0A1M0C0P1=1\n", ReadFile(strEtc + "/Device.ini"));
        EXPECT_EQ(kVerB1, ReadFile(strData + "/Ver.ini"));
        // readlink adds no terminating NUL, so the buffer starts zeroed and its last byte is held
        // back.
        char chLink[64] = {};
        // 18 is the length of "../../data/Ver.ini". If a rename had put a regular file in place of
        // the link, readlink would return -1.
        EXPECT_EQ(18, readlink((strEtc + "/Ver.ini").c_str(), chLink, sizeof(chLink) - 1));
        EXPECT_STREQ("../../data/Ver.ini", chLink);
        // Checking both directories also catches a temporary file left beside the link or beside
        // its target. The extra parentheses keep the macro from splitting its arguments at the
        // comma inside the braces.
        EXPECT_EQ((std::set<std::string>{"Device.ini", "Ver.ini"}), ListOf(strEtc));
        EXPECT_EQ(std::set<std::string>{"Ver.ini"}, ListOf(strData));
    }
}

// Every raw conversion result selects the window its voltage belongs to: the
// bounds are double constants compared with the single-precision voltage.
TEST(VoltageWindow, RawResultsLandInTheirWindows)
{
    // Both ends belong to the range, and -1 stands for a voltage between two windows.
    struct Range {
        unsigned u32Low;
        unsigned u32High;
        QX_S32 s32Window;
    };
    // The ranges join without gaps from 0 to 1023, so each 10-bit result is checked once. The
    // edges follow from the bounds: raw 193 gives about 0.622 V and raw 194 about 0.6252 V, on
    // either side of 0.625.
    const Range astRanges[] = {{0, 62, 0},     {63, 193, -1},   {194, 318, 1},  {319, 449, -1},
                               {450, 574, 2},  {575, 620, -1},  {621, 744, 3},  {745, 791, -1},
                               {792, 915, 4},  {916, 961, -1},  {962, 1023, 5}};
    for (const Range &stRange : astRanges) {
        for (unsigned u32Raw = stRange.u32Low; u32Raw <= stRange.u32High; u32Raw++) {
            // Dividing by 1024 keeps the highest raw result, 1023, at about 3.297 V, so the upper
            // bound of window 5 is out of reach here and is tested separately below.
            const QX_FLOAT fVoltage = static_cast<QX_FLOAT>(u32Raw) * 3.3f / 1024.0f;
            EXPECT_EQ(stRange.s32Window, QX_DEV_GetVoltageWindow(fVoltage)) << "raw " << u32Raw;
        }
    }
}

TEST(VoltageWindow, BoundsAreComparedInDoublePrecision)
{
    // As a float, 0.2 is slightly larger than the double bound, so it falls outside window 0.
    // Comparing in single precision would make the two equal and give another window.
    EXPECT_EQ(-1, QX_DEV_GetVoltageWindow(0.2f)); // 0.2000000030 is above 0.2
    // nextafter gives the neighbouring float, the smallest step that can cross a bound.
    EXPECT_EQ(0, QX_DEV_GetVoltageWindow(std::nextafter(0.2f, 0.0f)));
    // -1.0 is also what a failed ADC reading yields, so window 0 has to accept negative voltages.
    EXPECT_EQ(0, QX_DEV_GetVoltageWindow(-1.0f));
    EXPECT_EQ(-1, QX_DEV_GetVoltageWindow(1.85f)); // 1.8500000238 is above 1.8499999999999999
    EXPECT_EQ(2, QX_DEV_GetVoltageWindow(std::nextafter(1.85f, 0.0f)));
    EXPECT_EQ(-1, QX_DEV_GetVoltageWindow(2.4f)); // 2.4000000954 is above 2.4000000000000004
    EXPECT_EQ(-1, QX_DEV_GetVoltageWindow(3.1f)); // 3.0999999046 is below 3.0999999999999996
    EXPECT_EQ(5, QX_DEV_GetVoltageWindow(std::nextafter(3.1f, 4.0f)));
    // 0.625 and 3.5 are exact in binary, so float and double agree on them. These checks show that
    // both bounds belong to their windows and that one float step beyond gives -1.
    EXPECT_EQ(1, QX_DEV_GetVoltageWindow(0.625f));
    EXPECT_EQ(-1, QX_DEV_GetVoltageWindow(std::nextafter(0.625f, 0.0f)));
    EXPECT_EQ(5, QX_DEV_GetVoltageWindow(3.5f));
    EXPECT_EQ(-1, QX_DEV_GetVoltageWindow(std::nextafter(3.5f, 4.0f)));
}

} // namespace
