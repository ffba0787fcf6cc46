// boardprobe on a fake board whose readings the case controls step by step:
// conversions that change between the five voltage readings, the GPIO
// reading failing at each of its four file steps, and every cell of the
// GPIO-by-window mapping onto the model table.
#include "fake_board.h"

#include <string>

namespace {

using bptest::BoardRun;
using bptest::ReadFile;
using bptest::TempDir;
using bptest::VersionLines;
using bptest::WriteFile;

const std::string kDevice = "A=1\nB=0\n";
const std::string kVersion = "V1.0 2017\nAAA_BBB_OLD_W_CCC\nBuild 7\n";
const std::string kInvalid = "Invalid param or Not Support Device Type\n";

// The flag file after the code was recorded: the set flag A cleared, the
// code appended.
std::string DeviceWith(const std::string &strCode)
{
    return "A=0\nB=0\n" + strCode + "=1\n";
}

std::string VersionWith(const std::string &strCode)
{
    return "V1.0 2017\nAAA_BBB_" + strCode + "_W_CCC\nBuild 7\n";
}

struct ReadingsCase {
    const char *pchName;
    const char *pchGpio;
    const char *pchAdc;      // the five conversions in turn (the last repeats)
    const char *pchCode;     // recorded code, nullptr: nothing written
    std::string strStdout;   // besides the version lines
    std::string strStderr;
};

void PrintTo(const ReadingsCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FakeBoardReadings : public ::testing::TestWithParam<ReadingsCase> {};

// Voltages: raw x 3.3 / 1024 in single precision: 100 -> 0.32, 200 -> 0.64,
// 300 -> 0.97, 400 -> 1.29, 256 -> 0.825 (window 1), 683 -> 2.2011 (window 3),
// 30 -> 0.0967 (window 0), 130 -> 0.419 (between windows 0 and 1).
TEST_P(FakeBoardReadings, TheFifthReadingIsTheOneKept)
{
    const ReadingsCase &stCase = GetParam();
    TempDir dir;
    const std::string strRoot = dir / "root";
    bptest::MakeFakeBoard(strRoot, stCase.pchGpio, stCase.pchAdc, kDevice, kVersion);
    const BoardRun stRun = bptest::RunOnFakeBoard(dir, strRoot);
    EXPECT_EQ(0, stRun.s32Status);
    EXPECT_EQ(stCase.strStderr, stRun.strErr);
    const std::string strCode = stCase.pchCode != nullptr ? stCase.pchCode : "";
    EXPECT_EQ(stCase.strStdout + (stCase.pchCode != nullptr ? VersionLines(strCode) : ""), stRun.strOut);
    EXPECT_EQ(stCase.pchCode != nullptr ? DeviceWith(strCode) : kDevice, ReadFile(strRoot + "/hisi/etc/Device.ini"));
    EXPECT_EQ(stCase.pchCode != nullptr ? VersionWith(strCode) : kVersion, ReadFile(strRoot + "/hisi/etc/Ver.ini"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeBoardReadings,
    ::testing::Values(
        ReadingsCase{"RisingToWindow1", "1\n", "100 200 300 400 256", "B1T0A1M0C0P1", "",
                     "f32CurVoltage = 0.32 \nf32CurVoltage = 0.64 \nf32CurVoltage = 0.97 \n"
                     "f32CurVoltage = 1.29 \nf32CurVoltage = 0.82 \ns32GPIO = 1 \nfADC    = 0.825000 \n"},
        // Four readings in window 1, the fifth in window 3: window 3 counts.
        ReadingsCase{"FifthOutvotesTheFirstFour", "1\n", "256 256 256 256 683", "B2T0A1M0C0P1", "",
                     "f32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \n"
                     "f32CurVoltage = 0.82 \nf32CurVoltage = 2.20 \ns32GPIO = 1 \nfADC    = 2.201074 \n"},
        ReadingsCase{"FirstReadingIsNotKept", "1\n", "683 683 683 683 256", "B1T0A1M0C0P1", "",
                     "f32CurVoltage = 2.20 \nf32CurVoltage = 2.20 \nf32CurVoltage = 2.20 \n"
                     "f32CurVoltage = 2.20 \nf32CurVoltage = 0.82 \ns32GPIO = 1 \nfADC    = 0.825000 \n"},
        // Only the fifth request fails: -1.0 lands in window 0, index 6.
        ReadingsCase{"FifthReadingFails", "1\n", "256 256 256 256 EIO", "NotSupport", "QX_DEV_GetADCValue failed!!!\n",
                     "f32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \n"
                     "f32CurVoltage = 0.82 \ns32GPIO = 1 \nfADC    = -1.000000 \n"},
        ReadingsCase{"EarlierFailuresAreForgotten", "1\n", "EIO EIO 100 EIO 256", "B1T0A1M0C0P1",
                     "QX_DEV_GetADCValue failed!!!\nQX_DEV_GetADCValue failed!!!\nQX_DEV_GetADCValue failed!!!\n",
                     "f32CurVoltage = 0.32 \nf32CurVoltage = 0.82 \ns32GPIO = 1 \nfADC    = 0.825000 \n"},
        // A fifth reading between windows selects nothing, whatever came before.
        ReadingsCase{"FifthBetweenWindows", "1\n", "256 256 256 256 130", nullptr, "",
                     "f32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \n"
                     "f32CurVoltage = 0.82 \nf32CurVoltage = 0.42 \ns32GPIO = 1 \nfADC    = 0.418945 \n"},
        ReadingsCase{"FifthInWindow0", "0\n", "683 683 683 683 30", "NotSupport", "",
                     "f32CurVoltage = 2.20 \nf32CurVoltage = 2.20 \nf32CurVoltage = 2.20 \n"
                     "f32CurVoltage = 2.20 \nf32CurVoltage = 0.10 \ns32GPIO = 0 \nfADC    = 0.096680 \n"}),
    [](const ::testing::TestParamInfo<ReadingsCase> &stInfo) { return std::string(stInfo.param.pchName); });

// The GPIO reading's four file steps, each made to fail in its turn: the
// export and unexport files refuse to open when they are folders, the
// direction and value files when they are missing.
struct GpioStepCase {
    const char *pchName;
    const char *pchBlocked;     // path below sys/class/gpio
    bool bFolder;               // blocked by a folder (else removed)
    std::string strGpioErr;     // what the GPIO reading writes to standard error
    const char *pchGpio;        // the reading printed
    const char *pchExport;      // export file afterwards, nullptr: none
    const char *pchUnexport;    // unexport file afterwards, nullptr: none
};

void PrintTo(const GpioStepCase &stCase, std::ostream *pOs)
{
    *pOs << stCase.pchName;
}

class FakeBoardGpioSteps : public ::testing::TestWithParam<GpioStepCase> {};

TEST_P(FakeBoardGpioSteps, AFailedStepEndsTheReadingAsDefined)
{
    const GpioStepCase &stCase = GetParam();
    TempDir dir;
    const std::string strRoot = dir / "root";
    const std::string strGpio = strRoot + "/sys/class/gpio";
    bptest::MakeFakeBoard(strRoot, "1\n", "256", kDevice, kVersion);
    const std::string strBlocked = strGpio + "/" + stCase.pchBlocked;
    if (stCase.bFolder) {
        ASSERT_EQ(0, mkdir(strBlocked.c_str(), 0755));
    } else {
        ASSERT_EQ(0, unlink(strBlocked.c_str()));
    }
    const BoardRun stRun = bptest::RunOnFakeBoard(dir, strRoot);
    EXPECT_EQ(0, stRun.s32Status);
    const std::string strVoltages = "f32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \n"
                                    "f32CurVoltage = 0.82 \nf32CurVoltage = 0.82 \n";
    EXPECT_EQ(stCase.strGpioErr + strVoltages + "s32GPIO = " + stCase.pchGpio + " \nfADC    = 0.825000 \n",
              stRun.strErr);
    // Every failure leaves a reading outside 0..3: nothing is recorded.
    EXPECT_EQ(kInvalid, stRun.strOut);
    EXPECT_EQ(kDevice, ReadFile(strRoot + "/hisi/etc/Device.ini"));
    EXPECT_EQ(kVersion, ReadFile(strRoot + "/hisi/etc/Ver.ini"));
    if (stCase.pchExport != nullptr) {
        EXPECT_EQ(stCase.pchExport, ReadFile(strGpio + "/export"));
    } else if (!stCase.bFolder) {
        EXPECT_FALSE(bptest::Exists(strGpio + "/export"));
    }
    if (stCase.pchUnexport != nullptr) {
        EXPECT_EQ(stCase.pchUnexport, ReadFile(strGpio + "/unexport"));
    } else if (std::string(stCase.pchBlocked) != "unexport") {
        EXPECT_FALSE(bptest::Exists(strGpio + "/unexport"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeBoardGpioSteps,
    ::testing::Values(
        GpioStepCase{"Export", "export", true, "Cannot open /sys/class/gpio/export.\nGpioExport failed \n", "-1",
                     nullptr, nullptr},
        // The line stays exported: no unexport.
        GpioStepCase{"Direction", "gpio2/direction", false,
                     "Cannot open /sys/class/gpio/gpio2/direction.\nGpioConfigDir failed \n", "-1", "2", nullptr},
        // The value read's result is ignored: the cleared buffer gives 0 - '0'.
        GpioStepCase{"Value", "gpio2/value", false, "Cannot open /sys/class/gpio/gpio2/value.\n", "-48", "2", "2"},
        GpioStepCase{"Unexport", "unexport", true, "Cannot open /sys/class/gpio/unexport.\nGpioUnExport failed \n",
                     "-1", "2", nullptr}),
    [](const ::testing::TestParamInfo<GpioStepCase> &stInfo) { return std::string(stInfo.param.pchName); });

// Every cell of the mapping: index = GPIO x 6 + window. Only indexes 7 and 9
// carry a code of their own; index 24 ("LENSFLIP") is never selected.
struct CellCase {
    int s32Gpio;
    int s32Window;
};

class FakeBoardModelTable : public ::testing::TestWithParam<CellCase> {};

TEST_P(FakeBoardModelTable, EveryCellRecordsItsEntrysCode)
{
    // A raw result inside each window.
    static const char *const apchRaw[] = {"30", "256", "512", "683", "850", "1000"};
    const CellCase stCell = GetParam();
    const int s32Index = stCell.s32Gpio * 6 + stCell.s32Window;
    const std::string strCode = s32Index == 7 ? "B1T0A1M0C0P1" : s32Index == 9 ? "B2T0A1M0C0P1" : "NotSupport";
    TempDir dir;
    const std::string strRoot = dir / "root";
    const std::string strGpio = std::to_string(stCell.s32Gpio) + "\n";
    bptest::MakeFakeBoard(strRoot, strGpio.c_str(), apchRaw[stCell.s32Window], kDevice, kVersion);
    const BoardRun stRun = bptest::RunOnFakeBoard(dir, strRoot);
    EXPECT_EQ(0, stRun.s32Status);
    EXPECT_EQ(VersionLines(strCode), stRun.strOut);
    EXPECT_EQ(DeviceWith(strCode), ReadFile(strRoot + "/hisi/etc/Device.ini"));
    EXPECT_EQ(VersionWith(strCode), ReadFile(strRoot + "/hisi/etc/Ver.ini"));
}

INSTANTIATE_TEST_SUITE_P(Cells, FakeBoardModelTable,
                         ::testing::ValuesIn([] {
                             std::vector<CellCase> vCells;
                             for (int s32Gpio = 0; s32Gpio < 4; s32Gpio++) {
                                 for (int s32Window = 0; s32Window < 6; s32Window++) {
                                     vCells.push_back({s32Gpio, s32Window});
                                 }
                             }
                             return vCells;
                         }()),
                         [](const ::testing::TestParamInfo<CellCase> &stInfo) {
                             return "Gpio" + std::to_string(stInfo.param.s32Gpio) + "Window" +
                                    std::to_string(stInfo.param.s32Window);
                         });

} // namespace
