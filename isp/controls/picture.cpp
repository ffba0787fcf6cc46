// Picture controls: white balance, the video input's colour-space values
// (brightness, contrast, saturation) and sharpness. Each is one
// read-modify-write of one SDK record on the caller's thread; none keeps
// state.
#include <cstdint>
#include <cstdio>

#include "control/platform/sdk.h"
#include "control/platform/held_lines.h"
#include "control/state.h"
#include "isptune_tables.h"

namespace isp::picture {
namespace {

using sdk::Op;
using sdk::with_code;
using sdk::with_decimal_code;

// ---------------------------------------------------------- white balance

// Automatic white balance: the calibration of this sensor and lens. The
// static gains are the white point under the reference illuminant (R, Gr,
// Gb, B; 256 = gain 1), the curve is the fitted Planckian locus in the
// sensor's R/G-B/G plane.
struct AwbCalibration {
    std::uint16_t static_wb[4];
    std::int32_t curve[6];
    std::uint16_t speed;
    std::uint8_t shift_limit;
};

constexpr AwbCalibration kAwbCalibration = {
    {348, 256, 256, 539},
    {62, 178, -16, 195842, 128, -123472},
    1024,
    128,
};

// Manual gains: a setting of 0..255 maps to a channel gain (256 = gain 1)
// in two straight segments. Up to 128 the gain rises gently to the
// channel's neutral point, above it steeply to about 16x, so that the lower
// half of the slider gives fine control around neutral.
struct GainMap {
    std::uint32_t gentle_slope;  // gain = (slope * v) >> gentle_shift for v <= 128
    std::uint32_t gentle_shift;
    std::uint32_t steep_slope;   // gain = (((v - 128) * slope) >> 7) + knee above
    std::uint32_t knee;          // the gain at 128, where both segments meet
};

inline constexpr std::uint32_t kKneeSetting = 128;

constexpr GainMap kRedMap = {466, 7, 3655, 466};
constexpr GainMap kGreenMap = {125, 6, 3845, 250};
constexpr GainMap kBlueMap = {15, 2, 3615, 480};

constexpr std::uint16_t manual_gain(const GainMap &map, std::uint8_t setting)
{
    const std::uint32_t v = setting;
    if (v <= kKneeSetting)
        return static_cast<std::uint16_t>((map.gentle_slope * v) >> map.gentle_shift);
    return static_cast<std::uint16_t>((((v - kKneeSetting) * map.steep_slope) >> 7) + map.knee);
}

constexpr bool segments_meet(const GainMap &map)
{
    return ((map.gentle_slope * kKneeSetting) >> map.gentle_shift) == map.knee;
}

static_assert(segments_meet(kRedMap) && segments_meet(kGreenMap) && segments_meet(kBlueMap),
              "the gentle segment ends at the knee");
static_assert(manual_gain(kRedMap, 255) == 4092 && manual_gain(kGreenMap, 255) == 4064 &&
                  manual_gain(kBlueMap, 255) == 4066,
              "the steepest gain stays below the 12-bit gain limit");

void apply_calibration(ISP_WB_AUTO_S &awb)
{
    for (int i = 0; i < 4; ++i)
        awb.au16StaticWB[i] = kAwbCalibration.static_wb[i];
    for (int i = 0; i < 6; ++i)
        awb.as32CurvePara[i] = kAwbCalibration.curve[i];
    awb.u16Speed = kAwbCalibration.speed;
    awb.u8ShiftLimit = kAwbCalibration.shift_limit;
}

void apply_manual_gains(ISP_WB_MANUAL_S &manual, const ISP_WB_CFG_T &setting)
{
    manual.u16Rgain = manual_gain(kRedMap, setting.u8Red);
    manual.u16Grgain = manual_gain(kGreenMap, setting.u8Green);
    manual.u16Gbgain = manual_gain(kGreenMap, setting.u8Green);
    manual.u16Bgain = manual_gain(kBlueMap, setting.u8Blue);
}

constexpr Op kWhiteBalance{"QX_ISP_SetWBAttr"};
constexpr sdk::Report kWbGetFailed = with_code("HI_MPI_ISP_GetWBAttr failed with %#x\n");
constexpr sdk::Report kWbSetFailed = with_code("HI_MPI_ISP_SetWBAttr failed with %#x\n");

// ------------------------------------------------------ colour-space values

// The video input's colour-space conversion takes its luminance, contrast
// and saturation on a 0..100 scale; the user's settings are 0..255.
inline constexpr std::uint32_t kMaxSetting = 255;
inline constexpr std::uint32_t kMaxCscValue = 100;

struct CscControl {
    Op op;
    HI_U32 VI_CSC_ATTR_S::*field;
    const char *range_message;  // puts() when the setting is above 255
    Format<int> echo;           // printf() of the new value, or nullptr
};

constexpr CscControl kBrightness = {Op{"QX_ISP_SetBrightAttr"}, &VI_CSC_ATTR_S::u32LumaVal,
                                    "get BrightAttr param error param", nullptr};
constexpr CscControl kContrast = {Op{"QX_ISP_SetContrastAttr"}, &VI_CSC_ATTR_S::u32ContrVal,
                                  "get ContrastAttr param error ", "stViAttr.u32ContrVal = %d \n"};
constexpr CscControl kSaturation = {Op{"QX_ISP_SetSaturationAttr"}, &VI_CSC_ATTR_S::u32SatuVal,
                                    "get SaturationAttr param error ", nullptr};

// These two print the SDK's code in decimal.
constexpr sdk::Report kCscGetFailed = with_decimal_code("HI_MPI_VI_GetCSCAttr error %d\n");
constexpr sdk::Report kCscSetFailed = with_decimal_code("HI_MPI_VI_SetCSCAttr error %d\n");

// The setting is checked after the get (a failing get is reported first),
// and an unchanged value is not written back.
int set_csc_value(const CscControl &control, std::uint32_t setting)
{
    const sdk::RecordLock held;
    VI_CSC_ATTR_S csc;
    if (!control.op.get<sdk::ViCsc>(held, csc, kCscGetFailed))
        return -1;
    if (setting > kMaxSetting) {
        isp::sdk::held::puts(control.range_message);
        return -1;
    }
    const std::uint32_t value = setting * kMaxCscValue / kMaxSetting;
    if (csc.*control.field == value)
        return 0;
    csc.*control.field = value;
    if (control.echo)
        isp::sdk::held::print(control.echo, static_cast<int>(value));
    return control.op.set<sdk::ViCsc>(held, csc, kCscSetFailed) ? 0 : -1;
}

// --------------------------------------------------------------- sharpness

// The sharpness setting scales the mode's per-level sharpening strengths:
// 128 is the tuned strength, 0 switches sharpening off, 255 nearly doubles
// it. The factor is x / 128, computed once in single precision.
inline constexpr float kNeutralScale = 0.0078125f;  // 1 / 128
inline constexpr float kMaxSharpness = 255.0f;

struct SharpenTables {
    const std::uint16_t (&ud)[ISPTUNE_GAIN_LEVELS];
    const std::uint8_t (&d)[ISPTUNE_GAIN_LEVELS];
};

constexpr SharpenTables kColourSharpen = {gColorSharpenUd, gColorSharpenD};
constexpr SharpenTables kNightSharpen = {gNightSharpenUd, gNightSharpenD};

static_assert(ISPTUNE_GAIN_LEVELS <= ISP_AUTO_STRENGTH_NUM, "every gain level has an automatic entry");

const SharpenTables *sharpen_tables(int mode)
{
    switch (mode) {
    case kColourMode:
        return &kColourSharpen;
    case kNightMode:
        return &kNightSharpen;
    default:
        return nullptr;
    }
}

// Products are truncated toward zero and narrowed to the field's width
// through a 32-bit value, so no float-to-integer conversion leaves its range.
template <typename Field>
Field scaled(std::uint32_t strength, float factor)
{
    return static_cast<Field>(static_cast<std::uint32_t>(static_cast<float>(strength) * factor));
}

constexpr Op kSharpness{"QX_ISP_SetSharpnessAttr"};
constexpr sdk::Report kSharpenGetFailed = with_code("HI_MPI_ISP_GetSharpenAttr faile with %#x!\n");
constexpr sdk::Report kSharpenSetFailed = with_code("HI_MPI_ISP_SetSharpenAttr faile with %#x!\n");

}  // namespace
}  // namespace isp::picture

using namespace isp::picture;

extern "C" {

ISPTUNE_API int QX_ISP_SetWBAttr(const ISP_WB_CFG_T *pstWB)
{
    const ISP_WB_CFG_T setting = *pstWB;
    const bool ok = kWhiteBalance.modify<isp::sdk::WhiteBalance>(kWbGetFailed, kWbSetFailed, [&](ISP_WB_ATTR_S &wb) {
        if (setting.s32Mode == 0)
            apply_calibration(wb.stAuto);
        else if (setting.s32Mode == 1)
            apply_manual_gains(wb.stManual, setting);
        // Any other mode is handed to the SDK as it is.
        isp::sdk::assign(wb.enOpType, setting.s32Mode);
    });
    return ok ? 0 : -1;
}

ISPTUNE_API int QX_ISP_SetBrightAttr(uint32_t u32Brightness) { return set_csc_value(kBrightness, u32Brightness); }

ISPTUNE_API int QX_ISP_SetContrastAttr(uint32_t u32Contrast) { return set_csc_value(kContrast, u32Contrast); }

ISPTUNE_API int QX_ISP_SetSaturationAttr(uint32_t u32Saturation)
{
    return set_csc_value(kSaturation, u32Saturation);
}

ISPTUNE_API int QX_ISP_SetSharpnessAttr(float fSharpness)
{
    const isp::sdk::RecordLock held;
    ISP_SHARPEN_ATTR_S sharpen;
    if (!kSharpness.get<isp::sdk::Sharpen>(held, sharpen, kSharpenGetFailed))
        return -1;
    // Written so that NaN fails the range check too.
    if (!(fSharpness >= 0.0f && fSharpness <= kMaxSharpness)) {
        isp::sdk::held::puts("get sharpenNum error ");
        return -1;
    }
    sharpen.enOpType = OP_TYPE_AUTO;
    if (const SharpenTables *tables = sharpen_tables(isp::current_mode())) {
        const float factor = fSharpness * kNeutralScale;
        for (int level = 0; level < ISPTUNE_GAIN_LEVELS; ++level) {
            sharpen.stAuto.au16SharpenUd[level] = scaled<HI_U16>(tables->ud[level], factor);
            sharpen.stAuto.au8SharpenD[level] = scaled<HI_U8>(tables->d[level], factor);
        }
    }
    return kSharpness.set<isp::sdk::Sharpen>(held, sharpen, kSharpenSetFailed) ? 0 : -1;
}

}  // extern "C"
