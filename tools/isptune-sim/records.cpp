#include "records.h"

#include <cstring>
#include <type_traits>

namespace sim {
namespace {

// Field tables: visit(v, record) names each member in declaration order.
// Anonymous nested records are named through decltype.
template <typename V> void visit(V &v, const ISP_RANGE_S &r)
{
    v("u32Max", r.u32Max);
    v("u32Min", r.u32Min);
}
template <typename V> void visit(V &v, const ISP_ANTIFLICKER_S &r)
{
    v("bEnable", r.bEnable);
    v("u8Frequency", r.u8Frequency);
    v("enMode", r.enMode);
}
template <typename V> void visit(V &v, const ISP_SUBFLICKER_S &r)
{
    v("bEnable", r.bEnable);
    v("u8LumaDiff", r.u8LumaDiff);
}
template <typename V> void visit(V &v, const ISP_AE_DELAY_S &r)
{
    v("u16BlackDelayFrame", r.u16BlackDelayFrame);
    v("u16WhiteDelayFrame", r.u16WhiteDelayFrame);
}
template <typename V> void visit(V &v, const ISP_AE_ATTR_S &r)
{
    v("stExpTimeRange", r.stExpTimeRange);
    v("stAGainRange", r.stAGainRange);
    v("stDGainRange", r.stDGainRange);
    v("stISPDGainRange", r.stISPDGainRange);
    v("stSysGainRange", r.stSysGainRange);
    v("u32GainThreshold", r.u32GainThreshold);
    v("u8Speed", r.u8Speed);
    v("u8Tolerance", r.u8Tolerance);
    v("u8Compensation", r.u8Compensation);
    v("u8MaxHistOffset", r.u8MaxHistOffset);
    v("u16EVBias", r.u16EVBias);
    v("u16HistRatioSlope", r.u16HistRatioSlope);
    v("enAEStrategyMode", r.enAEStrategyMode);
    v("enAEMode", r.enAEMode);
    v("stAntiflicker", r.stAntiflicker);
    v("stSubflicker", r.stSubflicker);
    v("stAEDelayAttr", r.stAEDelayAttr);
    v("au8Weight", r.au8Weight);
}
template <typename V> void visit(V &v, const ISP_ME_ATTR_S &r)
{
    v("enExpTimeOpType", r.enExpTimeOpType);
    v("enAGainOpType", r.enAGainOpType);
    v("enDGainOpType", r.enDGainOpType);
    v("enISPDGainOpType", r.enISPDGainOpType);
    v("u32ExpTime", r.u32ExpTime);
    v("u32AGain", r.u32AGain);
    v("u32DGain", r.u32DGain);
    v("u32ISPDGain", r.u32ISPDGain);
}
template <typename V> void visit(V &v, const ISP_EXPOSURE_ATTR_S &r)
{
    v("bByPass", r.bByPass);
    v("enOpType", r.enOpType);
    v("u8AERunInterval", r.u8AERunInterval);
    v("stAuto", r.stAuto);
    v("stManual", r.stManual);
}
template <typename V> void visit(V &v, const ISP_EXP_INFO_S &r)
{
    v("u32ExpTime", r.u32ExpTime);
    v("u32LongExpTime", r.u32LongExpTime);
    v("u32AGain", r.u32AGain);
    v("u32DGain", r.u32DGain);
    v("u32ISPDGain", r.u32ISPDGain);
    v("u32Exposure", r.u32Exposure);
    v("bExposureIsMax", r.bExposureIsMax);
    v("s16HistError", r.s16HistError);
    v("u8AveLum", r.u8AveLum);
}
template <typename V> void visit(V &v, const ISP_WB_MANUAL_S &r)
{
    v("u16Rgain", r.u16Rgain);
    v("u16Grgain", r.u16Grgain);
    v("u16Gbgain", r.u16Gbgain);
    v("u16Bgain", r.u16Bgain);
}
template <typename V> void visit(V &v, const ISP_WB_AUTO_S &r)
{
    v("bEnable", r.bEnable);
    v("u16RefColorTemp", r.u16RefColorTemp);
    v("au16StaticWB", r.au16StaticWB);
    v("u16Speed", r.u16Speed);
    v("as32CurvePara", r.as32CurvePara);
    v("u16HighColorTemp", r.u16HighColorTemp);
    v("u16LowColorTemp", r.u16LowColorTemp);
    v("u8RGStrength", r.u8RGStrength);
    v("u8BGStrength", r.u8BGStrength);
    v("u8ShiftLimit", r.u8ShiftLimit);
}
template <typename V> void visit(V &v, const ISP_WB_ATTR_S &r)
{
    v("bByPass", r.bByPass);
    v("enOpType", r.enOpType);
    v("stManual", r.stManual);
    v("stAuto", r.stAuto);
}
template <typename V> void visit(V &v, const ISP_AWB_ATTR_EX_S &r)
{
    v("u8Tolerance", r.u8Tolerance);
    v("u8ZoneRadius", r.u8ZoneRadius);
    v("u16CurveLLimit", r.u16CurveLLimit);
    v("u16CurveRLimit", r.u16CurveRLimit);
    v("bExtraLightEn", r.bExtraLightEn);
}
template <typename V> void visit(V &v, const ISP_WB_INFO_S &r)
{
    v("u16Rgain", r.u16Rgain);
    v("u16Grgain", r.u16Grgain);
    v("u16Gbgain", r.u16Gbgain);
    v("u16Bgain", r.u16Bgain);
    v("u16Saturation", r.u16Saturation);
    v("u16ColorTemp", r.u16ColorTemp);
    v("au16CCM", r.au16CCM);
}
template <typename V> void visit(V &v, const ISP_BLACK_LEVEL_S &r) { v("au16BlackLevel", r.au16BlackLevel); }
template <typename V> void visit(V &v, const ISP_DRC_STRENGTH_S &r) { v("u8Strength", r.u8Strength); }
template <typename V> void visit(V &v, const ISP_DRC_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("enOpType", r.enOpType);
    v("stManual", r.stManual);
    v("stAuto", r.stAuto);
    v("u8LocalMixingBrigtht", r.u8LocalMixingBrigtht);
    v("u8LocalMixingDark", r.u8LocalMixingDark);
    v("u8SpatialVar", r.u8SpatialVar);
    v("u8RangeVar", r.u8RangeVar);
    v("u8DarkGainLmtY", r.u8DarkGainLmtY);
    v("u8DarkGainLmtC", r.u8DarkGainLmtC);
    v("au16ToneMappingValue", r.au16ToneMappingValue);
}
template <typename V> void visit(V &v, const ISP_DEFOG_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("enOpType", r.enOpType);
    v("stManual", r.stManual);
    v("stAuto", r.stAuto);
    v("u8HorizontalBlock", r.u8HorizontalBlock);
    v("u8VerticalBlock", r.u8VerticalBlock);
}
template <typename V> void visit(V &v, const ISP_GAMMA_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("enCurveType", r.enCurveType);
    v("au16Table", r.au16Table);
}
template <typename V> void visit(V &v, const decltype(ISP_SATURATION_ATTR_S::stManual) &r)
{
    v("u8Saturation", r.u8Saturation);
}
template <typename V> void visit(V &v, const decltype(ISP_SATURATION_ATTR_S::stAuto) &r) { v("au8Sat", r.au8Sat); }
template <typename V> void visit(V &v, const ISP_SATURATION_ATTR_S &r)
{
    v("enOpType", r.enOpType);
    v("stManual", r.stManual);
    v("stAuto", r.stAuto);
}
template <typename V> void visit(V &v, const decltype(ISP_COLORMATRIX_ATTR_S::stManual) &r)
{
    v("bSatEn", r.bSatEn);
    v("au16CCM", r.au16CCM);
}
template <typename V> void visit(V &v, const decltype(ISP_COLORMATRIX_ATTR_S::stAuto) &r)
{
    v("bISOActEn", r.bISOActEn);
    v("bTempActEn", r.bTempActEn);
    v("u16HighColorTemp", r.u16HighColorTemp);
    v("au16HighCCM", r.au16HighCCM);
    v("u16MidColorTemp", r.u16MidColorTemp);
    v("au16MidCCM", r.au16MidCCM);
    v("u16LowColorTemp", r.u16LowColorTemp);
    v("au16LowCCM", r.au16LowCCM);
}
template <typename V> void visit(V &v, const ISP_COLORMATRIX_ATTR_S &r)
{
    v("enOpType", r.enOpType);
    v("stManual", r.stManual);
    v("stAuto", r.stAuto);
}
template <typename V> void visit(V &v, const decltype(ISP_ANTI_FALSECOLOR_S::stAuto) &r)
{
    v("au8AnFCStrength", r.au8AnFCStrength);
    v("au8AnFCThreshold", r.au8AnFCThreshold);
    v("au16AnFCOffset", r.au16AnFCOffset);
}
template <typename V> void visit(V &v, const decltype(ISP_ANTI_FALSECOLOR_S::stManual) &r)
{
    v("u8AnFCStrength", r.u8AnFCStrength);
    v("u8AnFCThreshold", r.u8AnFCThreshold);
    v("u16AnFCOffset", r.u16AnFCOffset);
}
template <typename V> void visit(V &v, const ISP_ANTI_FALSECOLOR_S &r)
{
    v("bEnable", r.bEnable);
    v("enOpType", r.enOpType);
    v("stAuto", r.stAuto);
    v("stManual", r.stManual);
}
template <typename V> void visit(V &v, const decltype(ISP_DEMOSAIC_ATTR_S::stAuto) &r)
{
    v("au16EdgeSmoothThr", r.au16EdgeSmoothThr);
    v("au16EdgeSmoothSlope", r.au16EdgeSmoothSlope);
    v("au16AntiAliasThr", r.au16AntiAliasThr);
    v("au16AntiAliasSlope", r.au16AntiAliasSlope);
    v("au16NrCoarseStr", r.au16NrCoarseStr);
    v("au16NoiseSuppressStr", r.au16NoiseSuppressStr);
    v("au16SharpenLumaStr", r.au16SharpenLumaStr);
    v("au16NoiseCtrlTtr", r.au16NoiseCtrlTtr);
    v("au8DetailEnhanceStr", r.au8DetailEnhanceStr);
}
template <typename V> void visit(V &v, const ISP_DEMOSAIC_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("enOpType", r.enOpType);
    v("stAuto", r.stAuto);
}
template <typename V> void visit(V &v, const decltype(ISP_DP_DYNAMIC_ATTR_S::stAuto) &r)
{
    v("au16Strength", r.au16Strength);
    v("au16BlendRatio", r.au16BlendRatio);
}
template <typename V> void visit(V &v, const decltype(ISP_DP_DYNAMIC_ATTR_S::stManual) &r)
{
    v("u16Strength", r.u16Strength);
    v("u16BlendRatio", r.u16BlendRatio);
}
template <typename V> void visit(V &v, const ISP_DP_DYNAMIC_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("enOpType", r.enOpType);
    v("stAuto", r.stAuto);
    v("stManual", r.stManual);
}
template <typename V> void visit(V &v, const ISP_SHADING_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("u16MeshStr", r.u16MeshStr);
    v("au16GainGrid", r.au16GainGrid);
}
template <typename V> void visit(V &v, const ISP_LOCAL_CAC_ATTR_S &r)
{
    v("u16DetectRange", r.u16DetectRange);
    v("u16DetectThreshold", r.u16DetectThreshold);
    v("bCorrectEnable", r.bCorrectEnable);
    v("u8CbStrength", r.u8CbStrength);
    v("u8CrStrength", r.u8CrStrength);
}
template <typename V> void visit(V &v, const decltype(ISP_SHARPEN_ATTR_S::stAuto) &r)
{
    v("au16SharpenUd", r.au16SharpenUd);
    v("au8SharpenD", r.au8SharpenD);
    v("au8TextureThr", r.au8TextureThr);
    v("au8SharpenEdge", r.au8SharpenEdge);
    v("au8EdgeThr", r.au8EdgeThr);
    v("au8OverShoot", r.au8OverShoot);
    v("au8UnderShoot", r.au8UnderShoot);
    v("au8shootSupStr", r.au8shootSupStr);
    v("au8DetailCtrl", r.au8DetailCtrl);
}
template <typename V> void visit(V &v, const decltype(ISP_SHARPEN_ATTR_S::stManual) &r)
{
    v("u16SharpenUd", r.u16SharpenUd);
    v("u8SharpenD", r.u8SharpenD);
    v("u8TextureThr", r.u8TextureThr);
}
template <typename V> void visit(V &v, const ISP_SHARPEN_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("enOpType", r.enOpType);
    v("stAuto", r.stAuto);
    v("stManual", r.stManual);
}
template <typename V> void visit(V &v, const ISP_IRIS_ATTR_S &r)
{
    v("bEnable", r.bEnable);
    v("enOpType", r.enOpType);
    v("enIrisType", r.enIrisType);
    v("enIrisStatus", r.enIrisStatus);
}
template <typename V> void visit(V &v, const ISP_DCIRIS_ATTR_S &r)
{
    v("s32Kp", r.s32Kp);
    v("s32Ki", r.s32Ki);
    v("s32Kd", r.s32Kd);
    v("u32MinPwmDuty", r.u32MinPwmDuty);
    v("u32MaxPwmDuty", r.u32MaxPwmDuty);
    v("u32OpenPwmDuty", r.u32OpenPwmDuty);
}
template <typename V> void visit(V &v, const decltype(ISP_PUB_ATTR_S::stWndRect) &r)
{
    v("s32X", r.s32X);
    v("s32Y", r.s32Y);
    v("u32Width", r.u32Width);
    v("u32Height", r.u32Height);
}
template <typename V> void visit(V &v, const ISP_PUB_ATTR_S &r)
{
    v("stWndRect", r.stWndRect);
    v("f32FrameRate", r.f32FrameRate);
    v("enBayer", r.enBayer);
}
template <typename V> void visit(V &v, const VI_DCI_PARAM_S &r)
{
    v("bEnable", r.bEnable);
    v("u32BlackGain", r.u32BlackGain);
    v("u32ContrastGain", r.u32ContrastGain);
    v("u32LightGain", r.u32LightGain);
}
template <typename V> void visit(V &v, const VI_CSC_ATTR_S &r)
{
    v("enViCscType", r.enViCscType);
    v("u32LumaVal", r.u32LumaVal);
    v("u32ContrVal", r.u32ContrVal);
    v("u32HueVal", r.u32HueVal);
    v("u32SatuVal", r.u32SatuVal);
}
template <typename V> void visit(V &v, const VPSS_GRP_ATTR_S &r)
{
    v("u32MaxW", r.u32MaxW);
    v("u32MaxH", r.u32MaxH);
    v("enPixFmt", r.enPixFmt);
    v("bNrEn", r.bNrEn);
    v("bSharpenEn", r.bSharpenEn);
    v("bHistEn", r.bHistEn);
}
template <typename V> void visit(V &v, const decltype(VPSS_GRP_SHARPEN_PARAM_S::stAuto) &r)
{
    v("au8SharpenUd", r.au8SharpenUd);
    v("au8SharpenD", r.au8SharpenD);
    v("au8TextureThr", r.au8TextureThr);
    v("au8SharpenEdge", r.au8SharpenEdge);
    v("au8EdgeThd", r.au8EdgeThd);
    v("au8OverShoot", r.au8OverShoot);
    v("au8UnderShoot", r.au8UnderShoot);
    v("au8ShootSupStr", r.au8ShootSupStr);
    v("au8DetailCtrl", r.au8DetailCtrl);
}
template <typename V> void visit(V &v, const VPSS_GRP_SHARPEN_PARAM_S &r)
{
    v("enOpType", r.enOpType);
    v("au8LumaWgt", r.au8LumaWgt);
    v("stAuto", r.stAuto);
}
template <typename V> void visit(V &v, const VPSS_NRX_GROUP_S &r)
{
    v("u8Flags", r.u8Flags);
    v("u8Level", r.u8Level);
    v("au16Thr", r.au16Thr);
    v("au16StrA", r.au16StrA);
    v("au16StrB", r.au16StrB);
}
template <typename V> void visit(V &v, const VPSS_NRX_TEMPORAL_S &r)
{
    v("u16Strength3D", r.u16Strength3D);
    v("u8Ctrl", r.u8Ctrl);
}
template <typename V> void visit(V &v, const VPSS_NRX_V2_S &r)
{
    v("u8HeadLevel", r.u8HeadLevel);
    v("astGroup", r.astGroup);
    v("astTemporal", r.astTemporal);
    v("u16TailWord1", r.u16TailWord1);
    v("u8TailByte1", r.u8TailByte1);
    v("u16TailWord2", r.u16TailWord2);
    v("u16TailWord3", r.u16TailWord3);
    v("u8TailByte2", r.u8TailByte2);
    v("u16TailWord4", r.u16TailWord4);
    v("u16TailWord5", r.u16TailWord5);
    v("au8Tail", r.au8Tail);
}
template <typename V> void visit(V &v, const VPSS_GRP_NRX_PARAM_S &r)
{
    v("enNRVer", r.enNRVer);
    v("stNRXParam_V2", r.stNRXParam_V2);
}

Json encode_value(const auto &value);

struct ToJson {
    Json &object;
    template <typename T> void operator()(const char *name, const T &value) { object[name] = encode_value(value); }
};

Json encode_value(const auto &value)
{
    using T = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {  // an SDK header's C enum: its number
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_array_v<T>) {
        Json array = Json::array();
        for (const auto &element : value)
            array.push_back(encode_value(element));
        return array;
    } else {
        Json object = Json::object();
        ToJson to{object};
        visit(to, value);
        return object;
    }
}

template <typename R>
Json peek_json(SIM_SDK_RECORD_E rec)
{
    R record;
    std::memset(&record, 0, sizeof record);
    sim_sdk_peek(rec, &record, sizeof record);
    return encode_value(record);
}

using Encoder = Json (*)(SIM_SDK_RECORD_E);

// In the substitute's record order.
constexpr Encoder kEncoders[SIM_REC_COUNT] = {
    peek_json<ISP_EXPOSURE_ATTR_S>,   peek_json<ISP_WB_ATTR_S>,         peek_json<ISP_AWB_ATTR_EX_S>,
    peek_json<ISP_BLACK_LEVEL_S>,     peek_json<ISP_DRC_ATTR_S>,        peek_json<ISP_DEFOG_ATTR_S>,
    peek_json<ISP_GAMMA_ATTR_S>,      peek_json<ISP_SATURATION_ATTR_S>, peek_json<ISP_COLORMATRIX_ATTR_S>,
    peek_json<ISP_ANTI_FALSECOLOR_S>, peek_json<ISP_DEMOSAIC_ATTR_S>,   peek_json<ISP_DP_DYNAMIC_ATTR_S>,
    peek_json<ISP_SHADING_ATTR_S>,    peek_json<ISP_LOCAL_CAC_ATTR_S>,  peek_json<ISP_SHARPEN_ATTR_S>,
    peek_json<ISP_IRIS_ATTR_S>,       peek_json<ISP_PUB_ATTR_S>,        peek_json<ISP_DCIRIS_ATTR_S>,
    peek_json<ISP_EXP_INFO_S>,        peek_json<ISP_WB_INFO_S>,         peek_json<VI_DCI_PARAM_S>,
    peek_json<VI_CSC_ATTR_S>,         peek_json<VPSS_GRP_NRX_PARAM_S>,  peek_json<VPSS_GRP_SHARPEN_PARAM_S>,
    peek_json<VPSS_GRP_ATTR_S>,
};

void collect_changes(const std::string &path, const Json &before, const Json &after,
                     std::vector<FieldChange> &out)
{
    if (before == after)
        return;
    if (before.is_object()) {
        for (auto it = before.begin(); it != before.end(); ++it)
            collect_changes(path.empty() ? it.key() : path + "." + it.key(), it.value(), after.at(it.key()), out);
        return;
    }
    if (before.is_array() && !before.empty() && before.front().is_structured()) {
        for (size_t i = 0; i < before.size(); ++i)
            collect_changes(path + "[" + std::to_string(i) + "]", before[i], after[i], out);
        return;
    }
    out.push_back({path, before, after});
}

}  // namespace

Json record_json(SIM_SDK_RECORD_E rec) { return kEncoders[rec](rec); }

Json all_records_json()
{
    Json all = Json::object();
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(rec);
        all[sim_sdk_record_name(id)] = record_json(id);
    }
    return all;
}

SIM_SDK_RECORD_E record_by_name(const std::string &name)
{
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec)
        if (name == sim_sdk_record_name(static_cast<SIM_SDK_RECORD_E>(rec)))
            return static_cast<SIM_SDK_RECORD_E>(rec);
    return SIM_REC_COUNT;
}

std::optional<double> field_at(const Json &record, const std::string &path)
{
    const Json *node = &record;
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const size_t close = path.find(']', i);
            if (close == std::string::npos || !node->is_array())
                return std::nullopt;
            const std::string digits = path.substr(i + 1, close - i - 1);
            if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            const size_t index = std::stoul(digits);
            if (index >= node->size())
                return std::nullopt;
            node = &(*node)[index];
            i = close + 1;
            continue;
        }
        const size_t end = path.find_first_of(".[", i);
        const std::string key = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (!node->is_object() || !node->contains(key))
            return std::nullopt;
        node = &(*node)[key];
        i = end == std::string::npos ? path.size() : end;
    }
    if (!node->is_number())
        return std::nullopt;
    return node->get<double>();
}

std::vector<FieldChange> changed_fields(const Json &before, const Json &after)
{
    std::vector<FieldChange> out;
    collect_changes("", before, after, out);
    return out;
}

}  // namespace sim
