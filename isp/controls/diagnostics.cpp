// Read-outs for the host: the exposure snapshot, and the one-line OSD debug
// text of exposure, gains, luminance, colour temperature, frame rate and the
// system's PMC reading. Neither changes any attribute or library state.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/platform/sdk.h"
#include "control/platform/system.h"
#include "control/state.h"

namespace isp::diagnostics {
namespace {

using sdk::Op;

constexpr Op kExposureInfo{"QX_ISP_GetExposureInfo"};
constexpr Op kDebugInfo{"QX_ISP_GetDebugInfo"};

constexpr sdk::Report kQueryExposureFailed = sdk::with_code("HI_MPI_ISP_QueryExposureInfo failed with %#x\n");
constexpr sdk::Report kGetPublicFailed = sdk::logs("HI_MPI_ISP_GetPubAttr failue!!!\n");
constexpr sdk::Report kQueryWbFailed = sdk::says("HI_MPI_ISP_QueryWBInfo failed");

// The OSD overlay draws at most 53 characters on one line. A longer line
// is built again without the colour temperature, the widest figure that
// the overlay can do without.
inline constexpr std::size_t kOsdLineLimit = 53;
inline constexpr int kPlaceholderColourTemp = 9999;
inline constexpr std::size_t kLineBufferSize = 256;

static_assert(kLineBufferSize <= ISPTUNE_OSD_SLOT_SIZE, "a whole line with its terminator fits one slot");

using LineBuffer = char[kLineBufferSize];

// The figures of one line, in the units shown.
struct OsdReading {
    int exposure_ms;
    int long_exposure_ms;
    double again;
    double dgain;
    double ispdgain;
    int luma;
    int colour_temp;
    double frame_rate;
    double pmc;
};

constexpr double kGainUnit = 1.0 / 1024;

OsdReading reading_of(const ISP_EXP_INFO_S &exposure, const ISP_WB_INFO_S &wb, const ISP_PUB_ATTR_S &pub,
                      double pmc)
{
    return {
        static_cast<int>(exposure.u32ExpTime / 1000u),
        static_cast<int>(exposure.u32LongExpTime / 1000u),
        exposure.u32AGain * kGainUnit,
        exposure.u32DGain * kGainUnit,
        exposure.u32ISPDGain * kGainUnit,
        exposure.u8AveLum,
        wb.u16ColorTemp,
        static_cast<double>(pub.f32FrameRate),
        pmc,
    };
}

// The lines are built with a bounded formatter: absurd readings (huge
// gains, an unbounded PMC value) cut the line at the buffer's end instead
// of running past it. The length that counts is that of what the buffer
// holds, not the untruncated length the formatter reports.
std::size_t full_line(LineBuffer &line, const OsdReading &r, int colour_temp)
{
    std::memset(line, 0, sizeof line);
    std::snprintf(line, sizeof line, "%s%d%s%d%s%.1f%s%.1f%s%.1f%s%d%s%d%s%.1f%s%.2f", "S:", r.exposure_ms, " L:",
                  r.long_exposure_ms, " A:", r.again, " D:", r.dgain, " I:", r.ispdgain, " L:", r.luma, " C:",
                  colour_temp, " F:", r.frame_rate, " T:", r.pmc);
    return std::strlen(line);
}

std::size_t short_line(LineBuffer &line, const OsdReading &r)
{
    std::memset(line, 0, sizeof line);
    std::snprintf(line, sizeof line, "%s%d%s%d%s%.1f%s%.1f%s%.1f%s%d%s%.1f%s%.2f", "S:", r.exposure_ms, " L:",
                  r.long_exposure_ms, " A:", r.again, " D:", r.dgain, " I:", r.ispdgain, " L:", r.luma, " F:",
                  r.frame_rate, " T:", r.pmc);
    return std::strlen(line);
}

// Builds the line the overlay gets, printing each length on the way. A line
// that is still too long after the shortening is delivered as it is.
void compose(LineBuffer &line, const OsdReading &r)
{
    const std::size_t length = full_line(line, r, r.colour_temp);
    std::printf("strlen(aStr) = %d\n", static_cast<int>(length));
    if (length <= kOsdLineLimit)
        return;
    std::puts("nStrNum > 53 byte, OSD is not OK");
    std::printf("[Change One]strlen(aStr) = %d\n", static_cast<int>(full_line(line, r, kPlaceholderColourTemp)));
    std::printf("[Change Two]strlen(aStr) = %d\n", static_cast<int>(short_line(line, r)));
}

// The public attributes are shared with the frame-rate adjustment: read
// under the record lock, so that the figure is never one of a change under
// way.
HI_S32 read_public(ISP_PUB_ATTR_S &pub)
{
    const sdk::RecordLock held;
    return kDebugInfo.fetch<sdk::Public>(held, pub, kGetPublicFailed);
}

}  // namespace
}  // namespace isp::diagnostics

using namespace isp::diagnostics;

extern "C" {

ISPTUNE_API int QX_ISP_GetExposureInfo(ISP_EXPOSURE_INFO_T *pstInfo)
{
    ISP_EXP_INFO_S exposure = {};
    if (HI_S32 rc = isp::sdk::query_exposure(exposure)) {
        kExposureInfo.report(kQueryExposureFailed, rc);
        return -1;
    }
    pstInfo->u32ExposureTime = exposure.u32ExpTime;
    pstInfo->u32AGain = exposure.u32AGain;
    pstInfo->u32DGain = exposure.u32DGain;
    pstInfo->u32ISPDGain = exposure.u32ISPDGain;
    pstInfo->u32ExposureValue = exposure.u32Exposure;
    pstInfo->u32ExposureAtMax = exposure.bExposureIsMax;
    pstInfo->u8AverageLuma = exposure.u8AveLum;
    pstInfo->s16HistogramError = exposure.s16HistError;
    return 0;
}

ISPTUNE_API int QX_ISP_GetDebugInfo(char *pchText, int s32Index)
{
    // Without a text area or with a slot before its start there is nowhere
    // the line may go.
    if (pchText == nullptr || s32Index < 0)
        return -1;

    ISP_PUB_ATTR_S pub;
    if (HI_S32 rc = read_public(pub))
        return rc;
    ISP_EXP_INFO_S exposure = {};
    if (HI_S32 rc = isp::sdk::query_exposure(exposure)) {
        kDebugInfo.report(kQueryExposureFailed, rc);
        return -1;
    }
    ISP_WB_INFO_S wb = {};
    if (HI_S32 rc = isp::sdk::query_white_balance(wb)) {
        kDebugInfo.report(kQueryWbFailed, rc);
        return -1;
    }
    const OsdReading reading = reading_of(exposure, wb, pub, isp::sys::pmc_reading());

    LineBuffer line;
    compose(line, reading);
    std::printf("stWbInfo.u16ColorTemp = %d\n", reading.colour_temp);

    char *slot = pchText + static_cast<std::size_t>(s32Index) * ISPTUNE_OSD_SLOT_SIZE;
    std::memcpy(slot, line, std::strlen(line) + 1);
    return 0;
}

}  // extern "C"
