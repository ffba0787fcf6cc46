// The exposure read-out and the OSD debug line: its figures, its shortening,
// its printed lengths and where (and how far) it is written.
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "control/platform/sdk_types.h"
#include "isp_world.h"

namespace {

using isptest::IspWorld;

// The cut-line test reads byte 256 of a buffer of exactly one slot, so the slot has to be larger
// than 256 bytes.
constexpr size_t kSlot = ISPTUNE_OSD_SLOT_SIZE;

// The defaults compose a line of exactly 53 characters, the longest that is delivered unshortened,
// so one extra digit in a single reading tips it over.
struct Readings {
    HI_U32 exposure = 40000, long_exposure = 0;
    // Gains are fixed point with 1024 as 1.0: 1536 prints as 1.5 and 16384 as 16.0.
    HI_U32 again = 1024, dgain = 1024, ispdgain = 1024;
    HI_U8 luma = 56;
    HI_U16 colour_temp = 5000;
    HI_FLOAT frame_rate = 25.0f;
    double pmc = 45.5;
};

class DebugInfo : public IspWorld {
protected:
    // Writes every reading on each call, so a value set for one case cannot leak into the next.
    static void arrange(const Readings &r)
    {
        isptest::edit_sdk_record<ISP_EXP_INFO_S>([&](ISP_EXP_INFO_S &e) {
            e.u32ExpTime = r.exposure;
            e.u32LongExpTime = r.long_exposure;
            e.u32AGain = r.again;
            e.u32DGain = r.dgain;
            e.u32ISPDGain = r.ispdgain;
            e.u8AveLum = r.luma;
        });
        isptest::edit_sdk_record<ISP_WB_INFO_S>([&](ISP_WB_INFO_S &wb) { wb.u16ColorTemp = r.colour_temp; });
        isptest::edit_sdk_record<ISP_PUB_ATTR_S>([&](ISP_PUB_ATTR_S &p) { p.f32FrameRate = r.frame_rate; });
        sim_sys_set_pmc(r.pmc);
    }
};

struct LineCase {
    const char *name;
    Readings readings;
    std::string printed;
    std::string delivered;
};

TEST_F(DebugInfo, LineIsComposedAndShortenedAbove53Characters)
{
    Readings fine;
    // 999 / 1000 truncates to "S:0". The lost digits in S and luma are balanced by the longer L
    // and A figures, so the line stays at 53 characters.
    fine.exposure = 999;
    fine.long_exposure = 40000;
    fine.again = 16384;
    fine.dgain = 1536;
    fine.luma = 5;
    Readings hot;
    // One digit more than 5000 makes 54 characters, the smallest excess. Dropping "C:10000 "
    // removes 8 of them, leaving 46; the printed steps go 54, 53, 46, so the second change follows
    // even once the first has reached 53.
    hot.colour_temp = 10000;
    Readings hot_bright = hot;
    hot_bright.luma = 156;

    const LineCase cases[] = {
        {"typical, 53 characters", {},
         "strlen(aStr) = 53\nstWbInfo.u16ColorTemp = 5000\n",
         "S:40 L:0 A:1.0 D:1.0 I:1.0 L:56 C:5000 F:25.0 T:45.50"},
        {"truncated milliseconds and fractional gains", fine,
         "strlen(aStr) = 53\nstWbInfo.u16ColorTemp = 5000\n",
         "S:0 L:40 A:16.0 D:1.5 I:1.0 L:5 C:5000 F:25.0 T:45.50"},
        {"10000 K, 54 characters", hot,
         "strlen(aStr) = 54\nnStrNum > 53 byte, OSD is not OK\n[Change One]strlen(aStr) = 53\n"
         "[Change Two]strlen(aStr) = 46\nstWbInfo.u16ColorTemp = 10000\n",
         "S:40 L:0 A:1.0 D:1.0 I:1.0 L:56 F:25.0 T:45.50"},
        {"10000 K and a bright scene, 55 characters", hot_bright,
         "strlen(aStr) = 55\nnStrNum > 53 byte, OSD is not OK\n[Change One]strlen(aStr) = 54\n"
         "[Change Two]strlen(aStr) = 47\nstWbInfo.u16ColorTemp = 10000\n",
         "S:40 L:0 A:1.0 D:1.0 I:1.0 L:156 F:25.0 T:45.50"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.readings);
        std::vector<char> area(kSlot, '\x7f');
        begin();
        // The filled area holds no terminator, so a failed call must end the test before the area
        // is read as a string.
        ASSERT_EQ(QX_ISP_GetDebugInfo(area.data(), 0), 0);
        EXPECT_EQ(output(), c.printed);
        EXPECT_STREQ(area.data(), c.delivered.c_str());
        // The terminator sits at index size(), so this is the first byte past it. For the
        // 46-character result it would also expose a longer draft composed in the caller's area.
        EXPECT_EQ(area[c.delivered.size() + 1], '\x7f') << "nothing is written after the terminator";
    }
}

TEST_F(DebugInfo, AbsurdReadingsAreCutAtTheLineBuffer)
{
    Readings absurd;
    // 4294967295 / 1000 truncates to 4294967, while 4294967295 / 1024 = 4194303.999 rounds to
    // 4194304.0 at one decimal.
    absurd.exposure = absurd.long_exposure = 0xFFFFFFFFu;
    absurd.again = absurd.dgain = absurd.ispdgain = 0xFFFFFFFFu;
    absurd.luma = 255;
    absurd.colour_temp = 65535;
    absurd.frame_rate = FLT_MAX;
    // Printed in full this takes 301 digits before the point, so the line is still cut at 255
    // characters after the colour temperature has been dropped.
    absurd.pmc = 1e300;
    arrange(absurd);
    std::vector<char> area(kSlot, '\x7f');  // exactly one slot: an overrun shows under the sanitizers
    begin();
    ASSERT_EQ(QX_ISP_GetDebugInfo(area.data(), 0), 0);
    EXPECT_EQ(output(),
              "strlen(aStr) = 255\nnStrNum > 53 byte, OSD is not OK\n[Change One]strlen(aStr) = 255\n"
              "[Change Two]strlen(aStr) = 255\nstWbInfo.u16ColorTemp = 65535\n");
    const std::string line(area.data());
    EXPECT_EQ(line.size(), 255u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. F directly after L:255 shows that the C field is gone.
    EXPECT_EQ(line.rfind("S:4294967 L:4294967 A:4194304.0 D:4194304.0 I:4194304.0 L:255 F:3402823", 0), 0u) << line;
    EXPECT_EQ(area[256], '\x7f');
}

TEST_F(DebugInfo, LineGoesToTheStartOfItsSlot)
{
    arrange({});
    std::vector<char> area(3 * kSlot, '\x7f');
    ASSERT_EQ(QX_ISP_GetDebugInfo(area.data(), 2), 0);
    EXPECT_EQ(std::string(area.begin(), area.begin() + 2 * kSlot), std::string(2 * kSlot, '\x7f'));
    EXPECT_STREQ(&area[2 * kSlot], "S:40 L:0 A:1.0 D:1.0 I:1.0 L:56 C:5000 F:25.0 T:45.50");
}

TEST_F(DebugInfo, NoTextAreaOrNegativeSlotIsRefused)
{
    arrange({});
    std::vector<char> area(2 * kSlot, '\x7f');
    begin();
    EXPECT_EQ(QX_ISP_GetDebugInfo(nullptr, 0), -1);
    // Slot -1 counted from the middle of the array is its first half, so a wrongly accepted index
    // would show in the final comparison instead of writing outside the array.
    EXPECT_EQ(QX_ISP_GetDebugInfo(area.data() + kSlot, -1), -1);
    EXPECT_EQ(output(), "");
    EXPECT_TRUE(isptest::sdk_calls().empty());
    EXPECT_EQ(std::string(area.begin(), area.end()), std::string(2 * kSlot, '\x7f'));
}

TEST_F(IspWorld, ExposureInfoCopiesTheEightFields)
{
    isptest::edit_sdk_record<ISP_EXP_INFO_S>([](ISP_EXP_INFO_S &e) {
        e.u32ExpTime = 33000;
        e.u32LongExpTime = 12345;
        e.u32AGain = 2048;
        e.u32DGain = 1100;
        e.u32ISPDGain = 1200;
        e.u32Exposure = 777;
        isp::sdk::assign(e.bExposureIsMax, 1);
        // A negative value shows that the sign survives the copy.
        e.s16HistError = -42;
        e.u8AveLum = 99;
    });
    unsigned char host[sizeof(ISP_EXPOSURE_INFO_T)];
    std::memset(host, 0xEE, sizeof host);
    ISP_EXPOSURE_INFO_T *info = reinterpret_cast<ISP_EXPOSURE_INFO_T *>(host);
    ASSERT_EQ(QX_ISP_GetExposureInfo(info), 0);
    EXPECT_EQ(info->u32ExposureTime, 33000u);
    EXPECT_EQ(info->u32AGain, 2048u);
    EXPECT_EQ(info->u32DGain, 1100u);
    EXPECT_EQ(info->u32ISPDGain, 1200u);
    EXPECT_EQ(info->u32ExposureValue, 777u);
    EXPECT_EQ(info->u32ExposureAtMax, 1u);
    EXPECT_EQ(info->u8AverageLuma, 99);
    EXPECT_EQ(info->s16HistogramError, -42);
    // Six 32-bit fields and the luma byte fill bytes 0 to 24, and the histogram error fills 32 and
    // 33. The bytes between and after them must keep the caller's 0xEE.
    for (size_t i = 25; i < 32; ++i)
        EXPECT_EQ(host[i], 0xEE) << "byte " << i;
    for (size_t i = 34; i < sizeof host; ++i)
        EXPECT_EQ(host[i], 0xEE) << "byte " << i;
}

}  // namespace
