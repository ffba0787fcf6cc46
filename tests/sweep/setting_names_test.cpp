// The settings bytes by name, as isptune-dump writes them, isptune-sim
// check reads them back and isptune-sim's scenes (`byte NAME=V`) and
// `refresh --byte` set them (one shared table, so a round trip cannot see
// two names swapped), and as the library reads them: each name against the
// offset of its byte in the settings record's ISP block, written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dumped_records.h"

namespace {

struct Byte {
    const char *name;  // the name in a dump and a scene
    int offset;
    const char *what;
};

constexpr Byte kIspBlock[] = {
    {"brightness", 1300, "brightness byte"},
    {"contrast", 1301, "contrast byte"},
    {"saturation", 1302, "saturation byte"},
    {"sharpness", 1303, "sharpness byte"},
    {"exposure_gain", 1305, "exposure gain byte"},
    {"wb_mode", 1307, "white-balance mode byte"},
    {"wb_red", 1308, "white-balance red byte"},
    {"wb_green", 1309, "white-balance green byte"},
    {"wb_blue", 1310, "white-balance blue byte"},
    {"blc_enable", 1311, "BLC enable byte"},
    {"blc_level", 1312, "BLC level byte"},
    {"flicker", 1313, "flicker byte"},
    {"watched", 1316, "watched byte"},
    {"shutter", 1319, "shutter byte"},
    {"exposure_mode", 1320, "exposure mode byte"},
    {"wdr_mode", 1322, "WDR mode byte"},
    {"wdr_level", 1323, "WDR level byte"},
    {"dnr_mode", 1324, "DNR mode byte"},
    {"dnr_2d_level", 1325, "2D DNR level byte"},
    {"dnr_3d_level", 1326, "3D DNR level byte"},
    {"defog_mode", 1327, "defog mode byte"},
    {"defog_reserved", 1328, "defog reserved byte"},
    {"defog_strength", 1329, "defog strength byte"},
    {"sl_enable", 1331, "strong-light inhibition enable byte"},
    {"sl_level", 1332, "strong-light inhibition level byte"},
    {"sl_drc_strength", 1403, "strong-light DRC strength byte"},
};

// Every byte of the block, once, in the block's order, under its name.
TEST(SettingNames, DumpAndCheckNameEveryByteAtItsOffset)
{
    ASSERT_EQ(std::size(records::kSettingBytes), std::size(kIspBlock));
    for (std::size_t i = 0; i < std::size(kIspBlock); ++i) {
        SCOPED_TRACE(kIspBlock[i].what);
        EXPECT_STREQ(records::kSettingBytes[i].name, kIspBlock[i].name);
        EXPECT_EQ(static_cast<int>(records::kSettingBytes[i].offset), kIspBlock[i].offset);
    }
}

// The library's own names of the bytes it reads.
TEST(SettingNames, LibraryReadsEachByteAtItsOffset)
{
    using isp::sys::Setting;
    const struct {
        Setting setting;
        const char *name;
    } library[] = {
        {Setting::kBrightness, "brightness"},     {Setting::kContrast, "contrast"},
        {Setting::kSaturation, "saturation"},     {Setting::kSharpness, "sharpness"},
        {Setting::kExposureGain, "exposure_gain"}, {Setting::kWbMode, "wb_mode"},
        {Setting::kWbRed, "wb_red"},               {Setting::kWbGreen, "wb_green"},
        {Setting::kWbBlue, "wb_blue"},             {Setting::kBlcEnable, "blc_enable"},
        {Setting::kBlcLevel, "blc_level"},         {Setting::kFlicker, "flicker"},
        {Setting::kWatched, "watched"},            {Setting::kShutter, "shutter"},
        {Setting::kExposureMode, "exposure_mode"}, {Setting::kWdrMode, "wdr_mode"},
        {Setting::kWdrLevel, "wdr_level"},         {Setting::kDnrMode, "dnr_mode"},
        {Setting::kDnr2DLevel, "dnr_2d_level"},    {Setting::kDnr3DLevel, "dnr_3d_level"},
        {Setting::kDefogMode, "defog_mode"},       {Setting::kDefogReserved, "defog_reserved"},
        {Setting::kDefogStrength, "defog_strength"}, {Setting::kSlEnable, "sl_enable"},
        {Setting::kSlLevel, "sl_level"},           {Setting::kSlDrcStrength, "sl_drc_strength"},
    };
    for (const auto &entry : library) {
        const Byte *byte = nullptr;
        for (const Byte &b : kIspBlock)
            if (std::strcmp(b.name, entry.name) == 0)
                byte = &b;
        ASSERT_NE(byte, nullptr) << entry.name;
        EXPECT_EQ(static_cast<int>(entry.setting), byte->offset) << byte->what;
    }
}

}  // namespace
