// Reads the substitute's records into the picture model's parameters.
#include "capture.h"

#include <algorithm>

#include "media_sdk_sim.h"
#include "readings.h"

namespace picture {
namespace {

// Copies one record out of the substitute SDK. The type and the enum value must name the same
// record: the size comes from the type, and the compiler cannot check that the two agree. The
// record starts zeroed.
template <typename Record>
Record peek(SIM_SDK_RECORD_E rec)
{
    Record r{};
    sim_sdk_peek(rec, &r, sizeof r);
    return r;
}

// Reads a noise-reduction value through the probe table that --fields uses as well. The name must
// be one that find_probe knows, as the result is dereferenced directly.
int nrx_value(const char *name) { return static_cast<int>(sim::read_probe(*sim::find_probe(name))); }

}  // namespace

// Takes a snapshot of the records in force at the moment of the call. Day or night is passed in by
// the caller. Most controls are copied with their operation type and both the manual and the
// automatic values, which leaves the choice between them to the user of the parameters; sharpening
// is resolved here.
Params capture_params(bool night)
{
    Params p;
    const auto info = peek<ISP_EXP_INFO_S>(SIM_REC_ISP_EXP_INFO_S);
    p.again = info.u32AGain, p.dgain = info.u32DGain, p.ispdgain = info.u32ISPDGain, p.exposure_us = info.u32ExpTime;
    // The level set here is needed further down to index the sharpening tables, so this has to
    // stay ahead of them.
    const sim::Gains g = sim::current_gains();
    p.gain = g.gain, p.level = g.level, p.night = night;

    const auto black = peek<ISP_BLACK_LEVEL_S>(SIM_REC_ISP_BLACK_LEVEL_S);
    std::copy(std::begin(black.au16BlackLevel), std::end(black.au16BlackLevel), p.black.begin());

    const auto wb = peek<ISP_WB_ATTR_S>(SIM_REC_ISP_WB_ATTR_S);
    p.wb_op = wb.enOpType;
    p.wb_manual = {wb.stManual.u16Rgain, wb.stManual.u16Grgain, wb.stManual.u16Gbgain, wb.stManual.u16Bgain};
    p.colour_temp = peek<ISP_WB_INFO_S>(SIM_REC_ISP_WB_INFO_S).u16ColorTemp;

    const auto ccm = peek<ISP_COLORMATRIX_ATTR_S>(SIM_REC_ISP_COLORMATRIX_ATTR_S);
    p.ccm_op = ccm.enOpType;
    std::copy_n(ccm.stManual.au16CCM, 9, p.ccm_manual.begin());
    // High, middle, low: the same order as the three matrices in ccm_auto, so index 0 is the high
    // temperature in both.
    p.ccm_temps = {ccm.stAuto.u16HighColorTemp, ccm.stAuto.u16MidColorTemp, ccm.stAuto.u16LowColorTemp};
    std::copy_n(ccm.stAuto.au16HighCCM, 9, p.ccm_auto[0].begin());
    std::copy_n(ccm.stAuto.au16MidCCM, 9, p.ccm_auto[1].begin());
    std::copy_n(ccm.stAuto.au16LowCCM, 9, p.ccm_auto[2].begin());

    const auto gamma = peek<ISP_GAMMA_ATTR_S>(SIM_REC_ISP_GAMMA_ATTR_S);
    p.gamma_on = gamma.bEnable;
    std::copy(std::begin(gamma.au16Table), std::end(gamma.au16Table), p.gamma.begin());

    const auto sat = peek<ISP_SATURATION_ATTR_S>(SIM_REC_ISP_SATURATION_ATTR_S);
    p.sat_op = sat.enOpType, p.sat_manual = sat.stManual.u8Saturation;
    std::copy(std::begin(sat.stAuto.au8Sat), std::end(sat.stAuto.au8Sat), p.sat_auto.begin());

    const auto drc = peek<ISP_DRC_ATTR_S>(SIM_REC_ISP_DRC_ATTR_S);
    p.drc_on = drc.bEnable, p.drc_op = drc.enOpType;
    p.drc_manual = drc.stManual.u8Strength, p.drc_auto = drc.stAuto.u8Strength;

    const auto dci = peek<VI_DCI_PARAM_S>(SIM_REC_VI_DCI_PARAM_S);
    p.dci_on = dci.bEnable;
    p.dci_black = static_cast<int>(dci.u32BlackGain), p.dci_contrast = static_cast<int>(dci.u32ContrastGain);
    p.dci_light = static_cast<int>(dci.u32LightGain);

    const auto defog = peek<ISP_DEFOG_ATTR_S>(SIM_REC_ISP_DEFOG_ATTR_S);
    p.defog_on = defog.bEnable, p.defog_op = defog.enOpType;
    p.defog_manual = defog.stManual.u8Strength, p.defog_auto = defog.stAuto.u8Strength;

    p.nr2d = nrx_value("nr2d"), p.t1 = nrx_value("t1"), p.t2 = nrx_value("t2");

    const auto sharpen = peek<ISP_SHARPEN_ATTR_S>(SIM_REC_ISP_SHARPEN_ATTR_S);
    // Keeps the index inside the automatic tables: a negative level uses entry 0, and a level of
    // kAutoEntries or more uses the last entry.
    const size_t level = static_cast<size_t>(std::clamp(p.level, 0, kAutoEntries - 1));
    p.sharpen_on = sharpen.bEnable, p.sharpen_op = sharpen.enOpType;
    // Operation type 1 takes the manual value, any other the automatic entry for the current
    // level.
    p.sharpen_ud = sharpen.enOpType == 1 ? sharpen.stManual.u16SharpenUd : sharpen.stAuto.au16SharpenUd[level];
    p.sharpen_d = sharpen.enOpType == 1 ? sharpen.stManual.u8SharpenD : sharpen.stAuto.au8SharpenD[level];
    p.overshoot = sharpen.stAuto.au8OverShoot[level], p.undershoot = sharpen.stAuto.au8UnderShoot[level];

    const auto mesh = peek<ISP_SHADING_ATTR_S>(SIM_REC_ISP_SHADING_ATTR_S);
    p.mesh_on = mesh.bEnable, p.mesh_strength = mesh.u16MeshStr;
    for (size_t c = 0; c < 4; ++c)
        std::copy_n(mesh.au16GainGrid[c], kMeshPoints, p.mesh[c].begin());
    return p;
}

// Adds one moment to the book and stores the parameters only if they differ from the last stored
// state. Snapshots A, A, B, A give the states A, B, A and moments that point to 0, 0, 1, 2: a
// state that returns later is stored again, because only the last one is compared.
void note_moment(Json &book, long long time_us, bool night, bool refresh)
{
    // The first call, on an empty book, creates both lists; later calls append to them.
    if (!book.contains("states"))
        book = {{"states", Json::array()}, {"moments", Json::array()}};
    // The book is an ordered object, its members in a vector: no reference
    // into it is held across an insertion.
    const Json now = capture_params(night);
    if (book["states"].empty() || book["states"].back() != now)
        book["states"].push_back(now);
    // Taken after the insertion, when the list holds at least one state, so the subtraction cannot
    // wrap around.
    const size_t state = book["states"].size() - 1;
    book["moments"].push_back({{"time_us", time_us}, {"refresh", refresh}, {"state", state}});
}

}  // namespace picture
