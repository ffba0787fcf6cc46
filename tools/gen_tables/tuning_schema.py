"""What a tuning file holds: every key, its shape, its value range, and the
table it becomes in the library.

Each entry names the key in the file, the C name of the table it fills, the
element type and the range its SDK field takes (a value outside it is a
fault of the file, reported with its line), and the SDK record field the
value reaches, where there is one (the desk tools print it).

The order of the entries within a unit is the order of the definitions in
the generated source, which is the order of the tables in the library's
read-only data.
"""

from dataclasses import dataclass, field

GAIN_LEVELS = 12
AE_ROWS, AE_COLUMNS = 15, 17
MESH_GRIDS, MESH_SIDE = 4, 17
GAMMA_POINTS = 257

TYPE_RANGE = {"u8": (0, 0xFF), "u16": (0, 0xFFFF), "u32": (0, 0xFFFFFFFF), "i32": (-(1 << 31), (1 << 31) - 1)}
C_TYPE = {"u8": "uint8_t", "u16": "uint16_t", "u32": "uint32_t", "i32": "int32_t"}


@dataclass
class Item:
    key: str          # dotted key in the file
    symbol: str       # C name of the table or constant
    ctype: str        # element type of the table
    kind: str         # levels, list, grid, scalar, ccm, gamma, mesh, nrx, constant
    unit: str         # which generated unit defines it
    hi: int = None    # largest value the SDK field takes (default: the type's)
    lo: int = 0
    count: int = GAIN_LEVELS
    rows: int = 0
    record: str = ""  # SDK record field the value reaches
    options: dict = field(default_factory=dict)

    def limits(self):
        tlo, thi = TYPE_RANGE[self.ctype]
        return (self.lo if self.lo is not None else tlo, thi if self.hi is None else self.hi)


def levels(key, symbol, ctype, unit, record, hi=None):
    return Item(key, symbol, ctype, "levels", unit, hi=hi, record=record)


# The noise-reduction record's fields, in record order: (table member, key
# under <mode>.nrx, width in bits). The width bounds every value.
def _nrx_fields():
    out = [("kNrxHeadLevel", "head_level", 8)]
    for g in range(1, 5):
        out += [(f"kNrxGroup{g}FlagA", f"group{g}.flag_a", 1), (f"kNrxGroup{g}FlagB", f"group{g}.flag_b", 1),
                (f"kNrxGroup{g}Mode", f"group{g}.mode", 2), (f"kNrxGroup{g}Level", f"group{g}.level", 5)]
        out += [(f"kNrxGroup{g}Threshold{t}", f"group{g}.threshold{t}", 16) for t in (1, 2, 3)]
        out += [(f"kNrxGroup{g}StrengthsA", f"group{g}.strengths_a", 16),
                (f"kNrxGroup{g}StrengthsB", f"group{g}.strengths_b", 16)]
    for t in (1, 2):
        out += [(f"kNrxTemporal{t}Strength", f"temporal{t}.strength", 10),
                (f"kNrxTemporal{t}ParameterP", f"temporal{t}.parameter_p", 4),
                (f"kNrxTemporal{t}ParameterQ", f"temporal{t}.parameter_q", 2),
                (f"kNrxTemporal{t}ParameterR", f"temporal{t}.parameter_r", 3)]
    tail_widths = [5, 4, 4, 10, 5, 5, 5, 4, 4, 4, 10, 5, 5, 5, 4, 8, 6, 8, 6, 6]
    out += [(f"kNrxTail{n}", f"tail{n}", w) for n, w in enumerate(tail_widths, 1)]
    return out


NRX_FIELDS = _nrx_fields()
assert len(NRX_FIELDS) == 65


def nrx_items(mode):
    return [Item(f"{mode}.nrx.{key}", member, "u16", "nrx", f"{mode}_private", hi=(1 << width) - 1,
                 record=f"VPSS_GRP_NRX_PARAM_S.stNRXParam_V2 ({key.replace('.', ' ')})")
            for member, key, width in NRX_FIELDS]


SHARPEN = [("ud", "SharpenUd", "u16", "au16SharpenUd"), ("d", "SharpenD", "u8", "au8SharpenD"),
           ("texture_thr", "TextureThr", "u8", "au8TextureThr"), ("edge", "SharpenEdge", "u8", "au8SharpenEdge"),
           ("edge_thr", "EdgeThr", "u8", "au8EdgeThr"), ("overshoot", "OverShoot", "u8", "au8OverShoot"),
           ("undershoot", "UnderShoot", "u8", "au8UnderShoot"), ("shoot_sup", "shootSupStr", "u8", "au8shootSupStr"),
           ("detail_ctrl", "DetailCtrl", "u8", "au8DetailCtrl")]
VPSS_SHARPEN = [("ud", "VPSSSharpenUd", "u16"), ("d", "VPSSSharpenD", "u8"), ("texture_thr", "VPSSTextureThr", "u8"),
                ("edge", "VPSSSharpenEdge", "u8"), ("edge_thr", "VPSSEdgeThd", "u8"),
                ("overshoot", "VPSSOverShoot", "u8"), ("undershoot", "VPSSUnderShoot", "u8"),
                ("shoot_sup", "VPSSShootSupStr", "u8"), ("detail_ctrl", "VPSSDetailCtrl", "u8")]


def sharpen_items(mode, prefix):
    unit = f"{mode}_exported"
    out = [levels(f"{mode}.sharpen.{k}", f"{prefix}{s}", t, unit, f"ISP_SHARPEN_ATTR_S.stAuto.{f}")
           for k, s, t, f in SHARPEN]
    out += [levels(f"{mode}.vpss_sharpen.{k}", f"{prefix}{s}", t, unit, "VPSS_GRP_SHARPEN_ATTR_S", hi=255)
            for k, s, t in VPSS_SHARPEN]
    return out


def colour_items():
    u = "colour_exported"
    demosaic = "ISP_DEMOSAIC_ATTR_S.stAuto"
    items = [
        levels("colour.saturation.level", "gColorSatAttr", "u8", u, "ISP_SATURATION_ATTR_S.stAuto.au8Sat"),
        levels("colour.anti_false_colour.strength", "gColorAnFCStrength", "u8", u, "ISP_ANTI_FALSECOLOR_S.stAuto.au8AnFCStrength"),
        levels("colour.anti_false_colour.threshold", "gColorAnFCThreshold", "u8", u, "ISP_ANTI_FALSECOLOR_S.stAuto.au8AnFCThreshold"),
        levels("colour.anti_false_colour.offset", "gColorAnFCOffset", "u8", u, "ISP_ANTI_FALSECOLOR_S.stAuto.au16AnFCOffset"),
        levels("colour.demosaic.noise_suppress", "gColorNoiseSuppressStr", "u16", u, f"{demosaic}.au16NoiseSuppressStr"),
        levels("colour.demosaic.detail_enhance", "gColorDetailEnhanceStr", "u8", u, f"{demosaic}.au8DetailEnhanceStr"),
        levels("colour.demosaic.sharpen_luma", "gColorSharpenLumaStr", "u16", u, f"{demosaic}.au16SharpenLumaStr"),
        levels("colour.demosaic.noise_ctrl", "gColorNoiseCtrlTtr", "u16", u, f"{demosaic}.au16NoiseCtrlTtr"),
        levels("colour.defect_pixel.strength", "gColorStrength", "u16", u, "ISP_DP_DYNAMIC_ATTR_S.stAuto.au16Strength"),
        levels("colour.defect_pixel.blend_ratio", "gColorBlendRatio", "u16", u, "ISP_DP_DYNAMIC_ATTR_S.stAuto.au16BlendRatio"),
    ]
    items += sharpen_items("colour", "gColor")
    items += [
        levels("colour.exposure.compensation", "gColorCompensation", "u32", u, "ISP_EXPOSURE_ATTR_S.stAuto.u8Compensation", hi=255),
        levels("colour.drc.strength", "gColorDRCStrength", "u8", u, "ISP_DRC_ATTR_S.stManual.u8Strength"),
        levels("colour.defog.strength", "gColorDefog", "u8", u, "ISP_DEFOG_ATTR_S.stManual.u8Strength"),
        levels("colour.mesh.strength", "gColorMeshStrength", "u32", u, "ISP_SHADING_ATTR_S.u16MeshStr", hi=0xFFFF),
        levels("colour.demosaic.nr_coarse", "gColorNrCoarseStr", "u16", u, ""),
        levels("colour.demosaic.anti_alias_slope", "gColorAntiAliasSlope", "u16", u, ""),
        levels("colour.demosaic.anti_alias_thr", "gColorAntiAliasThr", "u16", u, ""),
        levels("colour.demosaic.edge_smooth_slope", "gColorEdgeSmoothSlope", "u16", u, ""),
        levels("colour.demosaic.edge_smooth_thr", "gColorEdgeSmoothThr", "u16", u, ""),
        Item("colour.exposure.weights", "gColorAEWeightTable", "i32", "grid", u, hi=255, rows=AE_ROWS, count=AE_COLUMNS,
             record="ISP_EXPOSURE_ATTR_S.stAuto.au8Weight"),
        Item("colour.ccm.low", "gColorLowCCM", "u16", "ccm", u, record="ISP_COLORMATRIX_ATTR_S.stAuto.au16LowCCM",
             options={"unity_rows": True}),
        Item("colour.ccm.mid", "gColorMidCCM", "u16", "ccm", u, record="ISP_COLORMATRIX_ATTR_S.stAuto.au16MidCCM",
             options={"unity_rows": True}),
        Item("colour.ccm.high", "gColorHighCCM", "u16", "ccm", u, record="ISP_COLORMATRIX_ATTR_S.stAuto.au16HighCCM",
             options={"unity_rows": True}),
        Item("colour.ccm.low_temp", "gColorCCMLowColorTemp", "u16", "scalar", u, record="ISP_COLORMATRIX_ATTR_S.stAuto.u16LowColorTemp"),
        Item("colour.ccm.mid_temp", "gColorCCMMidColorTemp", "u16", "scalar", u, record="ISP_COLORMATRIX_ATTR_S.stAuto.u16MidColorTemp"),
        Item("colour.ccm.high_temp", "gColorCCMHighColorTemp", "u16", "scalar", u, record="ISP_COLORMATRIX_ATTR_S.stAuto.u16HighColorTemp"),
        Item("colour.awb.low_temp", "gColorAWBLowColorTemp", "u16", "scalar", u, record="ISP_WB_ATTR_S.stAuto.u16LowColorTemp"),
        Item("colour.awb.high_temp", "gColorAWBHighColorTemp", "u16", "scalar", u, record="ISP_WB_ATTR_S.stAuto.u16HighColorTemp"),
        Item("colour.exposure.again_max", "gColorAGainRangeMax", "u32", "scalar", u, lo=1024,
             record="ISP_EXPOSURE_ATTR_S.stAuto.stAGainRange.u32Max"),
        Item("colour.exposure.dgain_max", "gColorDGainRangeMax", "u32", "scalar", u, lo=1024,
             record="ISP_EXPOSURE_ATTR_S.stAuto.stDGainRange.u32Max"),
        Item("colour.exposure.ispdgain_max", "gColorISPDGainRangeMax", "u32", "scalar", u, lo=1024,
             record="ISP_EXPOSURE_ATTR_S.stAuto.stISPDGainRange.u32Max"),
    ]
    p = "colour_private"
    items += nrx_items("colour")
    items += [
        Item("colour.black_level.low_gain", "BlackLevelTable", "u16", "list", p, hi=4095, count=4,
             record="ISP_BLACK_LEVEL_S.au16BlackLevel"),
        Item("colour.black_level.high_gain", "BlackLevelTable_60", "u16", "list", p, hi=4095, count=4,
             record="ISP_BLACK_LEVEL_S.au16BlackLevel"),
        Item("colour.vpss_sharpen.curve", "kVpssSharpenCurve", "u8", "list", p, count=32,
             record="VPSS_GRP_SHARPEN_ATTR_S (luma curve)"),
        Item("colour.gamma.low_gain", "kLowGainGamma", "i32", "gamma", p, record="ISP_GAMMA_ATTR_S.au16Table"),
        Item("colour.gamma.high_gain", "kHighGainGamma", "i32", "gamma", p, record="ISP_GAMMA_ATTR_S.au16Table"),
        Item("colour.mesh.grid", "kMeshGainGrids", "u16", "mesh", p, record="ISP_SHADING_ATTR_S.au16GainGrid"),
        Item("colour.gamma.switch_gain", "kColourGammaSwitchGain", "i32", "constant", "values", lo=1, hi=2047),
        Item("colour.black_level.switch_gain", "kColourBlackLevelSwitchGain", "i32", "constant", "values", lo=1, hi=2047),
    ]
    return items


def night_items():
    u = "night_exported"
    demosaic = "ISP_DEMOSAIC_ATTR_S.stAuto"
    items = [
        levels("night.drc.strength", "gNightDRCStrength", "u8", u, "ISP_DRC_ATTR_S.stManual.u8Strength"),
        levels("night.defog.strength", "gNightDefog", "u8", u, "ISP_DEFOG_ATTR_S.stManual.u8Strength"),
        levels("night.mesh.strength", "gNightMeshStrength", "u32", u, "ISP_SHADING_ATTR_S.u16MeshStr", hi=0xFFFF),
    ]
    items += sharpen_items("night", "gNight")
    items += [
        levels("night.demosaic.edge_smooth_thr", "gNightEdgeSmoothThr", "u16", u, f"{demosaic}.au16EdgeSmoothThr"),
        levels("night.demosaic.edge_smooth_slope", "gNightEdgeSmoothSlope", "u16", u, f"{demosaic}.au16EdgeSmoothSlope"),
        levels("night.demosaic.anti_alias_thr", "gNightAntiAliasThr", "u16", u, f"{demosaic}.au16AntiAliasThr"),
        levels("night.demosaic.anti_alias_slope", "gNightAntiAliasSlope", "u16", u, f"{demosaic}.au16AntiAliasSlope"),
        levels("night.demosaic.nr_coarse", "gNightNrCoarseStr", "u16", u, f"{demosaic}.au16NrCoarseStr"),
        levels("night.demosaic.detail_enhance", "gNightDetailEnhanceStr", "u8", u, f"{demosaic}.au8DetailEnhanceStr"),
        levels("night.demosaic.noise_suppress", "gNightNoiseSuppressStr", "u16", u, f"{demosaic}.au16NoiseSuppressStr"),
        levels("night.demosaic.sharpen_luma", "gNightSharpenLumaStr", "u16", u, f"{demosaic}.au16SharpenLumaStr"),
        levels("night.defect_pixel.strength", "gNightStrength", "u16", u, "ISP_DP_DYNAMIC_ATTR_S.stAuto.au16Strength"),
        levels("night.defect_pixel.blend_ratio", "gNightBlendRatio", "u16", u, "ISP_DP_DYNAMIC_ATTR_S.stAuto.au16BlendRatio"),
        Item("night.exposure.again_max", "gNightAGainRangeMax", "u32", "scalar", u, lo=1024,
             record="ISP_EXPOSURE_ATTR_S.stAuto.stAGainRange.u32Max"),
        Item("night.exposure.dgain_max", "gNightDGainRangeMax", "u32", "scalar", u, lo=1024,
             record="ISP_EXPOSURE_ATTR_S.stAuto.stDGainRange.u32Max"),
        Item("night.exposure.ispdgain_max", "gNightISPDGainRangeMax", "u32", "scalar", u, lo=1024,
             record="ISP_EXPOSURE_ATTR_S.stAuto.stISPDGainRange.u32Max"),
        Item("night.exposure.compensation", "gNightCompensation", "u32", "scalar", u, hi=255,
             record="ISP_EXPOSURE_ATTR_S.stAuto.u8Compensation"),
        Item("night.exposure.weights", "gNightAEWeightTable", "i32", "grid", u, hi=255, rows=AE_ROWS, count=AE_COLUMNS,
             record="ISP_EXPOSURE_ATTR_S.stAuto.au8Weight"),
        Item("night.gamma.low_gain", "g_gamma_table_night", "i32", "gamma", u, record="ISP_GAMMA_ATTR_S.au16Table"),
    ]
    p = "night_private"
    items += nrx_items("night")
    items += [
        Item("night.black_level.low_gain", "BlackLevelTable", "u16", "list", p, hi=4095, count=4,
             record="ISP_BLACK_LEVEL_S.au16BlackLevel"),
        Item("night.black_level.high_gain", "BlackLevelTable_60", "u16", "list", p, hi=4095, count=4,
             record="ISP_BLACK_LEVEL_S.au16BlackLevel"),
        Item("night.ccm.matrix", "kColourMatrix", "u16", "ccm", p, record="ISP_COLORMATRIX_ATTR_S.stManual.au16CCM"),
        Item("night.gamma.high_gain", "kHighGainGamma", "i32", "gamma", p, record="ISP_GAMMA_ATTR_S.au16Table"),
        Item("night.gamma.switch_gain", "kNightGammaSwitchGain", "i32", "constant", "values", lo=1, hi=2047),
        Item("night.black_level.high_above", "kNightBlackLevelHighAbove", "i32", "constant", "values", lo=1, hi=2047),
        Item("night.black_level.low_up_to", "kNightBlackLevelLowUpTo", "i32", "constant", "values", lo=1, hi=2047),
    ]
    return items


ITEMS = colour_items() + night_items()
