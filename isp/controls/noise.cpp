// Noise-reduction and defog controls. The user's manual 2D (spatial) and 3D
// (temporal) strengths go into the VPSS group's noise-reduction record
// through the same field descriptors as the refreshes use; the refreshes
// then leave those strengths alone under the manual DNR modes.
#include <array>
#include <cstdint>

#include "control/platform/sdk.h"
#include "control/platform/system.h"
#include "control/state.h"
#include "tuning/nrx_fields.h"

namespace isp::noise {
namespace {

using sdk::Op;
using sys::Setting;
using namespace isp::tuning;

// One manual strength: the fields that receive it (each keeps the bits of
// its storage unit that lie outside the field) and the setter's name and
// line literal for its failure line.
struct StrengthSetter {
    Op op;
    int get_line;
    std::array<int, 2> fields;
};

// The two temporal-strength words carry the 3D strength in bits 0 to 9;
// their upper bits are the refreshes' temporal parameters.
constexpr StrengthSetter kStrength3D = {
    Op{"QX_ISP_Set3DNRAttr"}, 3133, {kNrxTemporal1Strength, kNrxTemporal2Strength}};
// Group 4 strengths A and B: six consecutive 16-bit fields, written whole.
constexpr StrengthSetter kStrength2D = {
    Op{"QX_ISP_Set2DNRAttr"}, 3097, {kNrxGroup4StrengthsA, kNrxGroup4StrengthsB}};

static_assert(kNrxFields[kNrxTemporal1Strength].width == 10 && kNrxFields[kNrxTemporal2Strength].width == 10);
static_assert(kNrxFields[kNrxGroup4StrengthsA].width == 16 && kNrxFields[kNrxGroup4StrengthsA].count == 3 &&
              kNrxFields[kNrxGroup4StrengthsB].width == 16 && kNrxFields[kNrxGroup4StrengthsB].count == 3);

constexpr sdk::AtLineFormat kNrxGetFailed = "HI_MPI_VPSS_GetGrpNRXParam %s %d failed %#x !!!\n";
constexpr sdk::Report kNrxSetFailed = sdk::with_code("HI_MPI_VPSS_SetGrpNRXParam failed %#x\n");

int set_strength(const StrengthSetter &setter, int strength)
{
    const bool ok = setter.op.modify<sdk::NoiseReduction>(
        sdk::at_line(kNrxGetFailed, setter.get_line), kNrxSetFailed, [&](VPSS_GRP_NRX_PARAM_S &nrx) {
            for (int field : setter.fields)
                nrx_store(nrx, kNrxPlaces[field], static_cast<std::uint32_t>(strength));
        });
    return ok ? 0 : -1;
}

// DNR modes: which manual strengths each sets. The 3D strength goes first;
// the control's result is that of the last setter it called. Automatic
// mode puts both strengths back to the neutral 100.
enum Strengths : std::uint8_t { k3D = 1, k2D = 2 };

constexpr std::array<std::uint8_t, 4> kDnrModes = {
    k3D | k2D,  // 0 automatic
    k2D,        // 1 manual 2D
    k3D,        // 2 manual 3D
    k3D | k2D,  // 3 manual 2D and 3D
};

inline constexpr std::uint8_t kAutomaticDnr = 0;
inline constexpr std::uint8_t kNeutralStrength = 100;

// Defog modes; any mode but automatic is stored as the enable flag itself.
inline constexpr std::uint8_t kDefogAutomatic = 2;

constexpr Op kDefog{"QX_ISP_SetDefogAttr"};
constexpr sdk::Report kDefogGetFailed = sdk::with_code("HI_MPI_ISP_GetDeFogAttr failed with %#x\n");
constexpr sdk::Report kDefogSetFailed = sdk::with_code("HI_MPI_ISP_SetDeFogAttr failed with %#x\n");

}  // namespace
}  // namespace isp::noise

using namespace isp::noise;

extern "C" {

// Internal strength setters: the library's own, not part of the exported
// surface.
__attribute__((visibility("hidden"))) int QX_ISP_Set3DNRAttr(int s32Strength)
{
    return set_strength(kStrength3D, s32Strength);
}

__attribute__((visibility("hidden"))) int QX_ISP_Set2DNRAttr(int s32Strength)
{
    return set_strength(kStrength2D, s32Strength);
}

ISPTUNE_API int QX_ISP_SetDNRAttr(const ISP_DNR_CFG_T *pstDNR)
{
    const isp::sys::SystemInfo info = isp::sys::system_info_or_say();
    if (!info)
        return -1;
    const ISP_DNR_CFG_T setting = *pstDNR;
    int result = 0;
    if (setting.u8Mode < kDnrModes.size()) {
        const std::uint8_t strengths = kDnrModes[setting.u8Mode];
        const bool automatic = setting.u8Mode == kAutomaticDnr;
        if (automatic) {
            info.store(Setting::kDnr2DLevel, kNeutralStrength);
            info.store(Setting::kDnr3DLevel, kNeutralStrength);
        }
        if (strengths & k3D)
            result = QX_ISP_Set3DNRAttr(automatic ? kNeutralStrength : setting.u8Level3D);
        if (strengths & k2D)
            result = QX_ISP_Set2DNRAttr(automatic ? kNeutralStrength : setting.u8Level2D);
    }
    // Also after a failed setter: the next pass re-tunes with the new mode.
    isp::request_refresh();
    return result;
}

ISPTUNE_API int QX_ISP_SetDefogAttr(const ISP_DEFOG_CFG_T *pstDefog)
{
    const ISP_DEFOG_CFG_T setting = *pstDefog;
    const bool ok = kDefog.modify<isp::sdk::Defog>(kDefogGetFailed, kDefogSetFailed, [&](ISP_DEFOG_ATTR_S &defog) {
        if (setting.u8Mode == kDefogAutomatic) {
            defog.bEnable = HI_TRUE;
            defog.enOpType = OP_TYPE_AUTO;
        } else {
            defog.stManual.u8Strength = setting.u8Strength;
            isp::sdk::assign(defog.bEnable, setting.u8Mode);
            defog.enOpType = OP_TYPE_MANUAL;
        }
    });
    return ok ? 0 : -1;
}

}  // extern "C"
