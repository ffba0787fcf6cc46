// The settings snapshot: which byte of the ISP block lands in which field.
#include <algorithm>
#include <cstring>

#include "isp_world.h"

namespace {

using isptest::IspWorld;

class Config : public IspWorld {};

TEST_F(Config, EverySourceByteLandsInItsField)
{
    // Distinct values per byte, so a swapped pair shows.
    const struct { int offset; unsigned char value; } bytes[] = {
        {1300, 200}, {1301, 11}, {1302, 12}, {1303, 13}, {1305, 15}, {1307, 0}, {1308, 18},
        {1309, 19}, {1310, 20}, {1311, 21}, {1312, 22}, {1313, 23}, {1316, 99}, {1319, 29},
        {1320, 30}, {1322, 32}, {1323, 33}, {1324, 34}, {1325, 35}, {1326, 36}, {1327, 37},
        {1328, 38}, {1329, 39}, {1331, 41}, {1332, 42}, {1403, 43},
    };
    // Offset 1307 holds 0 because its field is reduced to 0 or 1 and could not show a distinct
    // value; the next test covers that reduction.
    for (const auto &b : bytes)
        set_byte(b.offset, b.value);
    ISP_CONFIG_T c;
    ASSERT_EQ(QX_ISP_GetConfig(&c), &c);
    EXPECT_EQ(c.u32Brightness, 200u);
    EXPECT_EQ(c.u32Contrast, 11u);
    EXPECT_EQ(c.u32Saturation, 12u);
    EXPECT_EQ(c.fSharpness, 13.0f);
    EXPECT_EQ(c.stExposure.s32Gain, 15);
    EXPECT_EQ(c.stWB.s32Mode, 0);
    EXPECT_EQ(c.stWB.u8Red, 18);
    EXPECT_EQ(c.stWB.u8Green, 19);
    EXPECT_EQ(c.stWB.u8Blue, 20);
    EXPECT_EQ(c.stBLC.u8Enable, 21);
    EXPECT_EQ(c.stBLC.u8Level, 22);
    EXPECT_EQ(c.u8Flicker, 23);
    EXPECT_EQ(c.stExposure.s32Shutter, 29);
    EXPECT_EQ(c.stExposure.s32Mode, 30);
    EXPECT_EQ(c.stWDR.u8Mode, 32);
    EXPECT_EQ(c.stWDR.u8Level, 33);
    EXPECT_EQ(c.stDNR.u8Mode, 34);
    EXPECT_EQ(c.stDNR.u8Level2D, 35);
    EXPECT_EQ(c.stDNR.u8Level3D, 36);
    EXPECT_EQ(c.stDefog.u8Mode, 37);
    EXPECT_EQ(c.stDefog.u8Reserved, 38);
    EXPECT_EQ(c.stDefog.u8Strength, 39);
    EXPECT_EQ(c.stSLInhibition.u8Enable, 41);
    EXPECT_EQ(c.stSLInhibition.u8Level, 42);
    EXPECT_EQ(c.stSLInhibition.u8DRCStrength, 43);
    // The watched byte (99) appears nowhere in the record.
    const auto *raw = reinterpret_cast<const unsigned char *>(&c);
    // The count runs over the raw bytes of the whole record, so a stray copy shows up even in a
    // reserved byte that no field check reads. It relies on no expected field containing a byte of
    // 99.
    EXPECT_EQ(std::count(raw, raw + sizeof c, 99), 0);
}

TEST_F(Config, NormalisesWhiteBalanceModeAndConvertsSharpness)
{
    // Any non-zero white balance byte must become 1, as 7 and 255 do. Sharpness values of 128 and
    // above catch a byte read as signed, where 200 would turn into -56. Every byte value is exact
    // as a float, so plain equality is enough.
    const struct { unsigned char wb; int mode; unsigned char sharp; float f; } cases[] = {
        {0, 0, 128, 128.0f}, {1, 1, 255, 255.0f}, {7, 1, 0, 0.0f}, {255, 1, 200, 200.0f},
    };
    for (const auto &k : cases) {
        set_byte(1307, k.wb);
        set_byte(1303, k.sharp);
        ISP_CONFIG_T c;
        QX_ISP_GetConfig(&c);
        EXPECT_EQ(c.stWB.s32Mode, k.mode) << int(k.wb);
        EXPECT_EQ(c.fSharpness, k.f) << int(k.sharp);
    }
}

TEST_F(Config, ReservedBytesAndIrisAreZeroed)
{
    // Source bytes are 0xEE and the record is prefilled with 0xFF, so a zero found afterwards can
    // only have been written by the call, neither copied from the settings nor left over.
    for (int offset = 1300; offset < 1404; ++offset)
        set_byte(offset, 0xEE);
    ISP_CONFIG_T c;
    std::memset(&c, 0xFF, sizeof c);
    QX_ISP_GetConfig(&c);
    const auto *raw = reinterpret_cast<const unsigned char *>(&c);
    // These are byte offsets into ISP_CONFIG_T, so a change to the record's layout means revising
    // the list.
    for (int offset : {0, 1, 2, 3, 4, 5, 6, 7, 27, 28, 50, 63, 69, 70, 77, 78, 79, 99})
        EXPECT_EQ(raw[offset], 0) << "byte " << offset;
}

TEST_F(Config, MissingSettingsRecordGivesZerosAndALogLine)
{
    sim_sys_set_null(1);
    begin();
    ISP_CONFIG_T c;
    std::memset(&c, 0xFF, sizeof c);
    // The record's address comes back on failure too, so the return value does not tell a caller
    // that the settings were missing.
    EXPECT_EQ(QX_ISP_GetConfig(&c), &c);
    const auto *raw = reinterpret_cast<const unsigned char *>(&c);
    // Every byte is counted, padding included, against the 0xFF prefill; a field left unwritten
    // would lower the count.
    EXPECT_EQ(std::count(raw, raw + sizeof c, 0), static_cast<long>(sizeof c));
    const auto log = isptest::sys_log();
    // An ASSERT, since log[0] below must not be read from an empty log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, SIM_LOG_SYSLOG);
    EXPECT_EQ(log[0].module, 14);
    EXPECT_EQ(log[0].text, "GetSysInfo failed\n");
}

}  // namespace
