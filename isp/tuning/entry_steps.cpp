/*
 * Writes the tuning tables of a camera mode into the ISP and VPSS: exposure limits, gamma,
 * sharpening, demosaic and defect-pixel correction. Most steps go through op.modify, which reads
 * the present record, lets the lambda overwrite chosen fields and writes the record back, so
 * fields not named here keep what was read. Sharpening also changes two VPSS records together, so
 * it does those gets and sets itself under one lock. The steps keep no state between calls: tables
 * and failure reports come from the caller, and the result tells it whether to go on.
 */
#include "tuning/entry_steps.h"

#include <cstring>

namespace isp::tuning {
namespace {

// Gains in units of 1/1024.
constexpr std::uint32_t kSysGainRangeMax = 262144;  // gain 256
constexpr std::uint32_t kGainThreshold = 16384;     // gain 16

constexpr std::uint32_t kUserDefinedGamma = 2;

constexpr sdk::Report kVpssGroupGetFailed = sdk::says("HI_MPI_VPSS_GetGrpAttr failed");
// Given to the group set in apply_neutral_sharpening, where a failure shows only as the false
// result.
constexpr sdk::Report kVpssGroupSetFailed = sdk::silent();

void copy_isp_sharpen(decltype(ISP_SHARPEN_ATTR_S::stAuto) &a, const IspSharpenTables &t)
{
    copy_levels(a.au16SharpenUd, t.sharpen_ud);
    copy_levels(a.au8SharpenD, t.sharpen_d);
    copy_levels(a.au8TextureThr, t.texture_thr);
    copy_levels(a.au8SharpenEdge, t.sharpen_edge);
    copy_levels(a.au8EdgeThr, t.edge_thr);
    copy_levels(a.au8OverShoot, t.over_shoot);
    copy_levels(a.au8UnderShoot, t.under_shoot);
    copy_levels(a.au8shootSupStr, t.shoot_sup_str);
    copy_levels(a.au8DetailCtrl, t.detail_ctrl);
}

void copy_vpss_sharpen(VPSS_GRP_SHARPEN_PARAM_S &p, const VpssSharpenTables &t)
{
    auto &a = p.stAuto;
    // The source is 16 bits wide and the field 8, so only the low byte arrives: 5 stays 5, but 256
    // would become 0. Tables must stay below 256.
    copy_levels_low_bits(a.au8SharpenUd, t.sharpen_ud);
    copy_levels(a.au8SharpenD, t.sharpen_d);
    copy_levels(a.au8TextureThr, t.texture_thr);
    copy_levels(a.au8SharpenEdge, t.sharpen_edge);
    copy_levels(a.au8EdgeThd, t.edge_thd);
    copy_levels(a.au8OverShoot, t.over_shoot);
    copy_levels(a.au8UnderShoot, t.under_shoot);
    copy_levels(a.au8ShootSupStr, t.shoot_sup_str);
    copy_levels(a.au8DetailCtrl, t.detail_ctrl);
    // Without a curve, the luma weights read from the driver go back unchanged.
    if (t.luma_curve) {
        static_assert(sizeof p.au8LumaWgt == sizeof *t.luma_curve);
        std::memcpy(p.au8LumaWgt, t.luma_curve->data(), sizeof p.au8LumaWgt);
    }
}

template <typename Field>
void copy_if_given(Field (&array)[ISP_AUTO_STRENGTH_NUM], const Levels<Field> *table)
{
    // A null table leaves the array as the get filled it, so a mode supplies only the tables it
    // tunes.
    if (table)
        copy_levels(array, *table);
}

}  // namespace

bool apply_exposure_limits(const sdk::Op &op, const ExposureLimits &limits, const StepReports &reports)
{
    return op.modify<sdk::Exposure>(reports.on_get, reports.on_set, [&](ISP_EXPOSURE_ATTR_S &e) {
        ISP_AE_ATTR_S &ae = e.stAuto;
        // The caller's limits use the same 1/1024 unit as the constants above: 65536 allows a gain
        // of 64, and 1024 means no amplification.
        ae.stAGainRange.u32Max = limits.again_max;
        ae.u8Compensation = limits.compensation;
        ae.stSysGainRange.u32Max = kSysGainRangeMax;
        ae.u32GainThreshold = kGainThreshold;
        ae.stDGainRange.u32Max = limits.dgain_max;
        ae.stISPDGainRange.u32Max = limits.ispdgain_max;
        // The weights come as one flat array, row by row: with 17 columns, row 1, column 2 is
        // entry 19. The cast keeps 8 bits, so a weight must not exceed 255.
        for (int row = 0; row < AE_ZONE_ROW; ++row)
            for (int column = 0; column < AE_ZONE_COLUMN; ++column)
                ae.au8Weight[row][column] = static_cast<HI_U8>(limits.weights[row * AE_ZONE_COLUMN + column]);
    });
}

bool apply_gamma_curve(const sdk::Op &op, GammaCurve curve, const StepReports &reports)
{
    return op.modify<sdk::Gamma>(reports.on_get, reports.on_set, [&](ISP_GAMMA_ATTR_S &g) {
        g.bEnable = HI_TRUE;
        sdk::assign(g.enCurveType, kUserDefinedGamma);
        for (int i = 0; i < GAMMA_NODE_NUM; ++i)
            g.au16Table[i] = static_cast<HI_U16>(curve[i]);
    });
}

bool apply_neutral_sharpening(const sdk::Op &op, const sys::SystemInfo &info, const SharpenTables &tables,
                              const SharpenReports &reports)
{
    // Any other sharpness is a user's choice that these tables would overwrite. Skipping counts as
    // success, so the caller carries on.
    if (info[sys::Setting::kSharpness] != kNeutralSharpness)
        return true;

    const bool isp_done =
        op.modify<sdk::Sharpen>(reports.isp.on_get, reports.isp.on_set, [&](ISP_SHARPEN_ATTR_S &s) {
            s.bEnable = HI_TRUE;
            s.enOpType = OP_TYPE_AUTO;
            copy_isp_sharpen(s.stAuto, tables.isp);
        });
    if (!isp_done)
        return false;

    // The VPSS sharpening parameters and the group's switch: one change.
    const sdk::RecordLock held;
    VPSS_GRP_SHARPEN_PARAM_S sharpen;
    VPSS_GRP_ATTR_S group;
    // Both records are read before either is written, so a failed read leaves the VPSS as it was.
    if (!op.get<sdk::VpssSharpen>(held, sharpen, reports.on_get_vpss_sharpen) ||
        !op.get<sdk::VpssGroup>(held, group, kVpssGroupGetFailed))
        return false;
    sdk::assign(sharpen.enOpType, OP_TYPE_AUTO);
    group.bSharpenEn = HI_TRUE;
    copy_vpss_sharpen(sharpen, tables.vpss);
    // The group's switch goes first, and if that fails the parameters are not sent.
    return op.set<sdk::VpssGroup>(held, group, kVpssGroupSetFailed) &&
           op.set<sdk::VpssSharpen>(held, sharpen, reports.on_set_vpss_sharpen);
}

bool apply_demosaic(const sdk::Op &op, const DemosaicTables &tables, const StepReports &reports)
{
    // Cleared before the get like every record (sdk::Op::get), so that what
    // the SDK's get leaves unfilled of its 300 bytes goes back as zeros.
    return op.modify<sdk::Demosaic>(reports.on_get, reports.on_set, [&](ISP_DEMOSAIC_ATTR_S &d) {
        auto &a = d.stAuto;
        copy_if_given(a.au16EdgeSmoothThr, tables.edge_smooth_thr);
        copy_if_given(a.au16EdgeSmoothSlope, tables.edge_smooth_slope);
        copy_if_given(a.au16AntiAliasThr, tables.anti_alias_thr);
        copy_if_given(a.au16AntiAliasSlope, tables.anti_alias_slope);
        copy_if_given(a.au16NrCoarseStr, tables.nr_coarse_str);
        copy_if_given(a.au16NoiseSuppressStr, tables.noise_suppress_str);
        copy_if_given(a.au16SharpenLumaStr, tables.sharpen_luma_str);
        copy_if_given(a.au16NoiseCtrlTtr, tables.noise_ctrl_ttr);
        copy_if_given(a.au8DetailEnhanceStr, tables.detail_enhance_str);
    });
}

bool apply_defect_pixels(const sdk::Op &op, const DefectPixelTables &tables, const StepReports &reports)
{
    return op.modify<sdk::DefectPixel>(reports.on_get, reports.on_set, [&](ISP_DP_DYNAMIC_ATTR_S &dp) {
        dp.bEnable = HI_TRUE;
        dp.enOpType = OP_TYPE_AUTO;
        // Both tables are required here, unlike the optional ones of the demosaic step.
        copy_levels(dp.stAuto.au16Strength, tables.strength);
        copy_levels(dp.stAuto.au16BlendRatio, tables.blend_ratio);
    });
}

}  // namespace isp::tuning
