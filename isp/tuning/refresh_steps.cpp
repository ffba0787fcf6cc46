#include "tuning/refresh_steps.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "control/state.h"
#include "control/platform/held_lines.h"

namespace isp::tuning::refresh {

namespace {

using sdk::logs;
using sdk::says;
using sdk::with_code;

// Lines the two modes share.
constexpr Reports kDrcReports{says("HI_MPI_ISP_GetDRCAttr failed"), says("HI_MPI_ISP_SetDRCAttr failed")};
constexpr Reports kDefogReports{with_code("HI_MPI_ISP_GetDeFogAttr failed with %#x\n"),
                                with_code("HI_MPI_ISP_SetDeFogAttr failed with %#x\n")};
constexpr Reports kGammaReports{logs("HI_MPI_ISP_GetGammaAttr failed!!!\n"),
                                logs("HI_MPI_ISP_SetGammaAttr failed!!!\n")};
constexpr Reports kMeshReports{logs("HI_MPI_ISP_GetMeshShadingAttr failed with %#x\n"),
                               logs("HI_MPI_ISP_SetMeshShadingAttr failed with %#x !!!\n")};
constexpr Reports kBacklightReports{with_code("HI_MPI_ISP_GetExposureAttr failed with %#x\n"),
                                    with_code("HI_MPI_ISP_SetExposureAttr failed with %#x\n")};

// DNR mode byte: bit 0 set = manual 2D strength, bit 1 set = manual 3D
// strength (0 both automatic, 3 both manual). Values above 3 name no mode
// and leave both strengths alone.
constexpr bool writes_field(NrxRole role, std::uint8_t dnr_mode)
{
    switch (role) {
    case NrxRole::kPlain:
        return true;
    case NrxRole::kStrength2D:
        return dnr_mode == 0 || dnr_mode == 2;
    case NrxRole::kStrength3D:
        return dnr_mode == 0 || dnr_mode == 1;
    }
    return false;
}

constexpr std::uint32_t kManual = OP_TYPE_MANUAL;
constexpr std::uint8_t kManualDefogMode = 1;
constexpr std::uint32_t kUserGammaCurve = 2;

// Exposure strategy per BLC level; levels beyond the table keep the record
// as read.
struct Backlight {
    std::uint32_t strategy;
    std::uint16_t hist_ratio_slope;
    std::uint8_t max_hist_offset;
};
constexpr std::uint32_t kFavourDark = 1;
constexpr std::array<Backlight, 3> kBacklightLevels = {{
    {kFavourDark, 32, 64},
    {kFavourDark, 144, 128},
    {kFavourDark, 256, 255},
}};

}  // namespace

int run(std::span<const Step> steps, int gain, int level)
{
    const sys::SystemInfo settings = sys::system_info_or_say();
    if (!settings)
        return -1;
    const Pass pass{gain, level, settings, settings[sys::Setting::kDnrMode]};
    for (Step step : steps)
        if (!step(pass))
            return -1;
    return 0;
}

// Where each noise-reduction table lies in a mode's table set, in field
// order: offsets rather than pointers, the same for both modes.
struct NrxTableSlot {
    std::uint16_t offset;
    bool wide;  // 16-bit entries
};
#define ISP_NRX_TABLE_SLOT(table, ...) {offsetof(NrxTableSet, table), sizeof(NrxTableSet::table[0]) == 2},
constexpr NrxTableSlot kNrxTableSlots[kNrxFieldCount] = {ISP_NRX_FIELDS(ISP_NRX_TABLE_SLOT)};
#undef ISP_NRX_TABLE_SLOT

// The values of a gain in every table of a set, in field order.
void interpolate_nrx_tables(const NrxTableSet &tables, const GainWeights &w,
                            std::array<std::uint32_t, kNrxFieldCount> &values)
{
    const auto *set = reinterpret_cast<const unsigned char *>(&tables);
    for (int i = 0; i < kNrxFieldCount; ++i) {
        const NrxTableSlot slot = kNrxTableSlots[i];
        if (slot.wide) {
            const auto *entries = reinterpret_cast<const std::uint16_t *>(set + slot.offset) + w.index;
            values[i] = w.blend(entries[0], entries[1]);
        } else {
            const unsigned char *entries = set + slot.offset + w.index;
            values[i] = w.blend(entries[0], entries[1]);
        }
    }
}

// Field I from its value. The field's place is a constant here, so the
// store is a plain access and only the strengths test the DNR mode.
template <std::size_t I>
void set_nrx_field(VPSS_GRP_NRX_PARAM_S &r, std::uint32_t value, std::uint8_t dnr_mode)
{
    constexpr NrxPlace place = kNrxFields[I];
    if (writes_field(place.role, dnr_mode))
        nrx_store<place>(r, value);
}

template <std::size_t... I>
void set_nrx_fields(VPSS_GRP_NRX_PARAM_S &r, const std::array<std::uint32_t, kNrxFieldCount> &values,
                    std::uint8_t dnr_mode, std::index_sequence<I...>)
{
    (set_nrx_field<I>(r, values[I], dnr_mode), ...);
}

bool reduce_noise(const sdk::Op &op, const Reports &reports, const NrxTableSet &tables, const Pass &pass)
{
    return op.modify<sdk::NoiseReduction>(reports.get, reports.set, [&](VPSS_GRP_NRX_PARAM_S &r) {
        // Interpolated in one loop, stored field by field: the loop keeps
        // the code small, the stores need each field's place as a constant.
        std::array<std::uint32_t, kNrxFieldCount> values;
        interpolate_nrx_tables(tables, pass.weights, values);
        set_nrx_fields(r, values, pass.dnr_mode, std::make_index_sequence<kNrxFieldCount>{});
    });
}

bool compress_range(const sdk::Op &op, const Pass &pass, std::uint8_t strength)
{
    if (pass.settings[sys::Setting::kWdrLevel] != 0 || pass.settings[sys::Setting::kSlEnable] != 0)
        return true;
    return op.modify<sdk::Drc>(kDrcReports.get, kDrcReports.set, [&](ISP_DRC_ATTR_S &r) {
        r.bEnable = HI_TRUE;
        sdk::assign(r.enOpType, kManual);
        r.stManual.u8Strength = strength;
    });
}

bool defog(const sdk::Op &op, const Pass &pass, std::uint8_t strength)
{
    return op.modify<sdk::Defog>(kDefogReports.get, kDefogReports.set, [&](ISP_DEFOG_ATTR_S &r) {
        if (pass.settings[sys::Setting::kDefogMode] == kManualDefogMode)
            return;
        r.bEnable = HI_TRUE;
        sdk::assign(r.enOpType, kManual);
        r.stManual.u8Strength = strength;
    });
}

bool apply_gamma(const sdk::Op &op, int &memory, int curve_id, GammaCurve curve)
{
    if (load(memory) == curve_id)
        return true;
    if (op.modify<sdk::Gamma>(kGammaReports.get, kGammaReports.set, [&](ISP_GAMMA_ATTR_S &r) {
            r.bEnable = HI_TRUE;
            sdk::assign(r.enCurveType, kUserGammaCurve);
            for (std::size_t i = 0; i < curve.size(); ++i)
                r.au16Table[i] = static_cast<HI_U16>(curve[i]);
            store(memory, curve_id);
        }))
        return true;
    // A failed get leaves the memory as it was; a failed set finds it naming
    // the curve that did not arrive.
    replace(memory, curve_id, kNoGammaCurve);
    return false;
}

void forget_gamma(int &memory)
{
    store(memory, kNoGammaCurve);
    request_refresh();
}

void shade_mesh(const sdk::Op &op, std::uint16_t strength)
{
    // A record whose get failed holds nothing the SDK gave (its gain grids
    // would be zeros), so it is not sent back.
    const sdk::RecordLock held;
    ISP_SHADING_ATTR_S r;
    if (!op.get<sdk::MeshShading>(held, r, kMeshReports.get))
        return;
    r.bEnable = HI_TRUE;
    r.u16MeshStr = strength;
    op.set<sdk::MeshShading>(held, r, kMeshReports.set);
}

bool set_black_levels(const sdk::Op &op, const Reports &reports, const Pass &pass, BlackLevels choice)
{
    return op.modify<sdk::BlackLevel>(reports.get, reports.set, [&](ISP_BLACK_LEVEL_S &r) {
        sdk::held::print("SYSTEM %d !!!\n", pass.gain);
        if (!choice.levels)
            return;
        for (std::size_t ch = 0; ch < choice.levels->size(); ++ch) {
            r.au16BlackLevel[ch] = (*choice.levels)[ch];
            sdk::held::print(choice.line, int{r.au16BlackLevel[ch]}, int{r.au16BlackLevel[ch]});
        }
    });
}

bool compensate_backlight(const sdk::Op &op, const Pass &pass)
{
    if (pass.settings[sys::Setting::kBlcEnable] == 0 || pass.settings[sys::Setting::kSlEnable] != 0)
        return true;
    return op.modify<sdk::Exposure>(kBacklightReports.get, kBacklightReports.set, [&](ISP_EXPOSURE_ATTR_S &r) {
        const std::uint8_t level = pass.settings[sys::Setting::kBlcLevel];
        if (level >= kBacklightLevels.size())
            return;
        sdk::assign(r.stAuto.enAEStrategyMode, kBacklightLevels[level].strategy);
        r.stAuto.u16HistRatioSlope = kBacklightLevels[level].hist_ratio_slope;
        r.stAuto.u8MaxHistOffset = kBacklightLevels[level].max_hist_offset;
    });
}

}  // namespace isp::tuning::refresh
