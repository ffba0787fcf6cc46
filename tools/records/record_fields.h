// The SDK's records field by field: one description of every record the
// library reads or writes, under the header's own member names, shared by
// the desk tools (isptune-sim prints, plots and compares records by these
// names) and the camera's dump program (isptune-dump prints them).
//
// Fields<T>::visit(v) calls v(name, member pointer, offset) for each member
// of T in declaration order; reserved members are visited with a null name,
// so that a printer skips them and the completeness check below still
// counts their bytes. Anonymous nested records are described through
// decltype. Nothing here allocates or needs a C++ runtime: the camera's
// dump program uses it as it stands.
//
// The header is built against whichever SDK header the build maps
// (isptune_sdk_headers.h, see cmake/camera-platform.cmake); the library
// itself never includes it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "isptune_sdk_headers.h"

namespace records {

template <typename T> struct Fields;  // one specialisation per described type

template <typename T, typename = void> inline constexpr bool kDescribed = false;
template <typename T> inline constexpr bool kDescribed<T, std::void_t<decltype(Fields<T>::kDescribed)>> = true;

#define RECORD_OF(Type)                        \
    template <> struct Fields<Type> {          \
        using Self = Type;                     \
        static constexpr bool kDescribed = true; \
        template <typename V> static constexpr void visit(V &&v)
#define RECORD_NAMED(Type)                     \
    template <> struct Fields<Type> {          \
        using Self = Type;                     \
        static constexpr bool kDescribed = true; \
        static constexpr const char *kName = #Type; \
        template <typename V> static constexpr void visit(V &&v)
#define END_RECORD };
#define FIELD(member) v(#member, &Self::member, offsetof(Self, member))
#define RESERVED(member) v(nullptr, &Self::member, offsetof(Self, member))

// ---------------------------------------------------------------- ISP ---

RECORD_OF(ISP_RANGE_S) { FIELD(u32Max); FIELD(u32Min); } END_RECORD
RECORD_OF(ISP_ANTIFLICKER_S) { FIELD(bEnable); FIELD(u8Frequency); RESERVED(au8Reserved); FIELD(enMode); } END_RECORD
RECORD_OF(ISP_SUBFLICKER_S) { FIELD(bEnable); FIELD(u8LumaDiff); RESERVED(au8Reserved); } END_RECORD
RECORD_OF(ISP_AE_DELAY_S) { FIELD(u16BlackDelayFrame); FIELD(u16WhiteDelayFrame); } END_RECORD
RECORD_OF(ISP_AE_ATTR_S)
{
    FIELD(stExpTimeRange);
    FIELD(stAGainRange);
    FIELD(stDGainRange);
    FIELD(stISPDGainRange);
    FIELD(stSysGainRange);
    FIELD(u32GainThreshold);
    FIELD(u8Speed);
    FIELD(u8Tolerance);
    FIELD(u8Compensation);
    FIELD(u8MaxHistOffset);
    FIELD(u16EVBias);
    FIELD(u16HistRatioSlope);
    FIELD(enAEStrategyMode);
    FIELD(enAEMode);
    FIELD(stAntiflicker);
    FIELD(stSubflicker);
    FIELD(stAEDelayAttr);
    FIELD(au8Weight);
    RESERVED(u8Reserved);
}
END_RECORD
RECORD_OF(ISP_ME_ATTR_S)
{
    FIELD(enExpTimeOpType);
    FIELD(enAGainOpType);
    FIELD(enDGainOpType);
    FIELD(enISPDGainOpType);
    FIELD(u32ExpTime);
    FIELD(u32AGain);
    FIELD(u32DGain);
    FIELD(u32ISPDGain);
}
END_RECORD
RECORD_NAMED(ISP_EXPOSURE_ATTR_S)
{
    FIELD(bByPass);
    FIELD(enOpType);
    FIELD(u8AERunInterval);
    RESERVED(au8Reserved0);
    FIELD(stAuto);
    FIELD(stManual);
    RESERVED(au8Reserved);
}
END_RECORD
RECORD_NAMED(ISP_EXP_INFO_S)
{
    FIELD(u32ExpTime);
    FIELD(u32LongExpTime);
    FIELD(u32AGain);
    FIELD(u32DGain);
    FIELD(u32ISPDGain);
    FIELD(u32Exposure);
    FIELD(bExposureIsMax);
    FIELD(s16HistError);
    FIELD(u8AveLum);
    RESERVED(u8Reserved);
}
END_RECORD
RECORD_OF(ISP_WB_MANUAL_S) { FIELD(u16Rgain); FIELD(u16Grgain); FIELD(u16Gbgain); FIELD(u16Bgain); } END_RECORD
RECORD_OF(ISP_WB_AUTO_S)
{
    FIELD(bEnable);
    FIELD(u16RefColorTemp);
    FIELD(au16StaticWB);
    FIELD(u16Speed);
    FIELD(as32CurvePara);
    FIELD(u16HighColorTemp);
    FIELD(u16LowColorTemp);
    FIELD(u8RGStrength);
    FIELD(u8BGStrength);
    FIELD(u8ShiftLimit);
    RESERVED(u8Reserved);
}
END_RECORD
RECORD_NAMED(ISP_WB_ATTR_S) { FIELD(bByPass); FIELD(enOpType); FIELD(stManual); FIELD(stAuto); } END_RECORD
RECORD_NAMED(ISP_AWB_ATTR_EX_S)
{
    FIELD(u8Tolerance);
    FIELD(u8ZoneRadius);
    FIELD(u16CurveLLimit);
    FIELD(u16CurveRLimit);
    RESERVED(u16Reserved);
    FIELD(bExtraLightEn);
}
END_RECORD
RECORD_NAMED(ISP_WB_INFO_S)
{
    FIELD(u16Rgain);
    FIELD(u16Grgain);
    FIELD(u16Gbgain);
    FIELD(u16Bgain);
    FIELD(u16Saturation);
    FIELD(u16ColorTemp);
    FIELD(au16CCM);
    RESERVED(u16Reserved);
}
END_RECORD
RECORD_NAMED(ISP_BLACK_LEVEL_S) { FIELD(au16BlackLevel); } END_RECORD
RECORD_OF(ISP_DRC_STRENGTH_S) { FIELD(u8Strength); } END_RECORD
RECORD_NAMED(ISP_DRC_ATTR_S)
{
    FIELD(bEnable);
    FIELD(enOpType);
    FIELD(stManual);
    FIELD(stAuto);
    FIELD(u8LocalMixingBrigtht);
    FIELD(u8LocalMixingDark);
    FIELD(u8SpatialVar);
    FIELD(u8RangeVar);
    FIELD(u8DarkGainLmtY);
    FIELD(u8DarkGainLmtC);
    FIELD(au16ToneMappingValue);
}
END_RECORD
RECORD_NAMED(ISP_DEFOG_ATTR_S)
{
    FIELD(bEnable);
    FIELD(enOpType);
    FIELD(stManual);
    FIELD(stAuto);
    FIELD(u8HorizontalBlock);
    FIELD(u8VerticalBlock);
}
END_RECORD
RECORD_NAMED(ISP_GAMMA_ATTR_S) { FIELD(bEnable); FIELD(enCurveType); FIELD(au16Table); RESERVED(u16Reserved); } END_RECORD
RECORD_OF(decltype(ISP_SATURATION_ATTR_S::stManual)) { FIELD(u8Saturation); RESERVED(au8Reserved); } END_RECORD
RECORD_OF(decltype(ISP_SATURATION_ATTR_S::stAuto)) { FIELD(au8Sat); } END_RECORD
RECORD_NAMED(ISP_SATURATION_ATTR_S) { FIELD(enOpType); FIELD(stManual); FIELD(stAuto); } END_RECORD
RECORD_OF(decltype(ISP_COLORMATRIX_ATTR_S::stManual)) { FIELD(bSatEn); FIELD(au16CCM); RESERVED(u16Reserved); } END_RECORD
RECORD_OF(decltype(ISP_COLORMATRIX_ATTR_S::stAuto))
{
    FIELD(bISOActEn);
    FIELD(bTempActEn);
    FIELD(u16HighColorTemp);
    FIELD(au16HighCCM);
    FIELD(u16MidColorTemp);
    FIELD(au16MidCCM);
    FIELD(u16LowColorTemp);
    FIELD(au16LowCCM);
}
END_RECORD
RECORD_NAMED(ISP_COLORMATRIX_ATTR_S) { FIELD(enOpType); FIELD(stManual); FIELD(stAuto); } END_RECORD
RECORD_OF(decltype(ISP_ANTI_FALSECOLOR_S::stAuto)) { FIELD(au8AnFCStrength); FIELD(au8AnFCThreshold); FIELD(au16AnFCOffset); } END_RECORD
RECORD_OF(decltype(ISP_ANTI_FALSECOLOR_S::stManual)) { FIELD(u8AnFCStrength); FIELD(u8AnFCThreshold); FIELD(u16AnFCOffset); } END_RECORD
RECORD_NAMED(ISP_ANTI_FALSECOLOR_S) { FIELD(bEnable); FIELD(enOpType); FIELD(stAuto); FIELD(stManual); } END_RECORD
RECORD_OF(decltype(ISP_DEMOSAIC_ATTR_S::stAuto))
{
    FIELD(au16EdgeSmoothThr);
    FIELD(au16EdgeSmoothSlope);
    FIELD(au16AntiAliasThr);
    FIELD(au16AntiAliasSlope);
    FIELD(au16NrCoarseStr);
    FIELD(au16NoiseSuppressStr);
    FIELD(au16SharpenLumaStr);
    FIELD(au16NoiseCtrlTtr);
    FIELD(au8DetailEnhanceStr);
}
END_RECORD
RECORD_NAMED(ISP_DEMOSAIC_ATTR_S) { FIELD(bEnable); FIELD(enOpType); FIELD(stAuto); RESERVED(au8Reserved); } END_RECORD
RECORD_OF(decltype(ISP_DP_DYNAMIC_ATTR_S::stAuto)) { FIELD(au16Strength); FIELD(au16BlendRatio); } END_RECORD
RECORD_OF(decltype(ISP_DP_DYNAMIC_ATTR_S::stManual)) { FIELD(u16Strength); FIELD(u16BlendRatio); } END_RECORD
RECORD_NAMED(ISP_DP_DYNAMIC_ATTR_S) { FIELD(bEnable); FIELD(enOpType); FIELD(stAuto); FIELD(stManual); } END_RECORD
RECORD_NAMED(ISP_SHADING_ATTR_S) { FIELD(bEnable); FIELD(u16MeshStr); RESERVED(u16Reserved); FIELD(au16GainGrid); } END_RECORD
RECORD_NAMED(ISP_LOCAL_CAC_ATTR_S)
{
    FIELD(u16DetectRange);
    FIELD(u16DetectThreshold);
    FIELD(bCorrectEnable);
    FIELD(u8CbStrength);
    FIELD(u8CrStrength);
    RESERVED(u16Reserved);
}
END_RECORD
RECORD_OF(decltype(ISP_SHARPEN_ATTR_S::stAuto))
{
    FIELD(au16SharpenUd);
    FIELD(au8SharpenD);
    FIELD(au8TextureThr);
    FIELD(au8SharpenEdge);
    FIELD(au8EdgeThr);
    FIELD(au8OverShoot);
    FIELD(au8UnderShoot);
    FIELD(au8shootSupStr);
    FIELD(au8DetailCtrl);
}
END_RECORD
RECORD_OF(decltype(ISP_SHARPEN_ATTR_S::stManual)) { FIELD(u16SharpenUd); FIELD(u8SharpenD); FIELD(u8TextureThr); } END_RECORD
RECORD_NAMED(ISP_SHARPEN_ATTR_S) { FIELD(bEnable); FIELD(enOpType); FIELD(stAuto); FIELD(stManual); } END_RECORD
RECORD_NAMED(ISP_IRIS_ATTR_S) { FIELD(bEnable); FIELD(enOpType); FIELD(enIrisType); FIELD(enIrisStatus); } END_RECORD
RECORD_NAMED(ISP_DCIRIS_ATTR_S)
{
    FIELD(s32Kp);
    FIELD(s32Ki);
    FIELD(s32Kd);
    FIELD(u32MinPwmDuty);
    FIELD(u32MaxPwmDuty);
    FIELD(u32OpenPwmDuty);
}
END_RECORD
RECORD_OF(decltype(ISP_PUB_ATTR_S::stWndRect)) { FIELD(s32X); FIELD(s32Y); FIELD(u32Width); FIELD(u32Height); } END_RECORD
RECORD_NAMED(ISP_PUB_ATTR_S) { FIELD(stWndRect); FIELD(f32FrameRate); FIELD(enBayer); } END_RECORD

// ---------------------------------------------------------- Video input ---

RECORD_NAMED(VI_DCI_PARAM_S) { FIELD(bEnable); FIELD(u32BlackGain); FIELD(u32ContrastGain); FIELD(u32LightGain); } END_RECORD
RECORD_NAMED(VI_CSC_ATTR_S)
{
    FIELD(enViCscType);
    FIELD(u32LumaVal);
    FIELD(u32ContrVal);
    FIELD(u32HueVal);
    FIELD(u32SatuVal);
}
END_RECORD

// ----------------------------------------------------------------- VPSS ---

RECORD_NAMED(VPSS_GRP_ATTR_S)
{
    FIELD(u32MaxW);
    FIELD(u32MaxH);
    FIELD(enPixFmt);
    FIELD(bNrEn);
    FIELD(bSharpenEn);
    FIELD(bHistEn);
}
END_RECORD
RECORD_OF(decltype(VPSS_GRP_SHARPEN_PARAM_S::stAuto))
{
    FIELD(au8SharpenUd);
    FIELD(au8SharpenD);
    FIELD(au8TextureThr);
    FIELD(au8SharpenEdge);
    FIELD(au8EdgeThd);
    FIELD(au8OverShoot);
    FIELD(au8UnderShoot);
    FIELD(au8ShootSupStr);
    FIELD(au8DetailCtrl);
}
END_RECORD
RECORD_NAMED(VPSS_GRP_SHARPEN_PARAM_S) { FIELD(enOpType); FIELD(au8LumaWgt); FIELD(stAuto); } END_RECORD
// The noise-reduction record's members hold packed bit fields; they are
// shown as the storage units the header declares (the bit fields by name
// are the library's descriptor table, isp/tuning/nrx_fields.h).
RECORD_OF(VPSS_NRX_GROUP_S) { FIELD(u8Flags); FIELD(u8Level); FIELD(au16Thr); FIELD(au16StrA); FIELD(au16StrB); } END_RECORD
RECORD_OF(VPSS_NRX_TEMPORAL_S) { FIELD(u16Strength3D); FIELD(u8Ctrl); RESERVED(u8Reserved); } END_RECORD
RECORD_OF(VPSS_NRX_V2_S)
{
    FIELD(u8HeadLevel);
    RESERVED(u8HeadReserved);
    FIELD(astGroup);
    FIELD(astTemporal);
    FIELD(u16TailWord1);
    FIELD(u8TailByte1);
    RESERVED(u8TailReserved1);
    FIELD(u16TailWord2);
    FIELD(u16TailWord3);
    FIELD(u8TailByte2);
    RESERVED(u8TailReserved2);
    FIELD(u16TailWord4);
    FIELD(u16TailWord5);
    FIELD(au8Tail);
    RESERVED(au8Reserved);
}
END_RECORD
RECORD_NAMED(VPSS_GRP_NRX_PARAM_S) { FIELD(enNRVer); FIELD(stNRXParam_V2); RESERVED(au8Reserved); } END_RECORD

#undef RESERVED
#undef FIELD
#undef END_RECORD
#undef RECORD_NAMED
#undef RECORD_OF

// The type of a member, from its member pointer.
template <typename M> struct MemberOf;
template <typename C, typename T> struct MemberOf<T C::*> {
    using Type = T;
};

// The element type below any array dimensions.
template <typename T> using Element = std::remove_all_extents_t<T>;

// ----------------------------------------------------- completeness check ---

// A record is described completely when its members, named and reserved,
// follow each other in order without overlap and with nothing between them
// but the compiler's alignment padding, up to sizeof the record; and every
// nested record it holds is described completely as well. A member added to
// the SDK header and not here leaves a gap that fails this check, so no
// field can silently vanish from a dump or a comparison.
template <typename T> constexpr bool complete();

struct Coverage {
    std::size_t end = 0;
    bool ok = true;

    template <typename C, typename M>
    constexpr void operator()(const char *, M C::*, std::size_t offset)
    {
        using Member = M;
        const std::size_t align = alignof(Member);
        const std::size_t padded = (end + align - 1) / align * align;
        if (offset != padded)
            ok = false;
        end = offset + sizeof(Member);
        using Inner = Element<Member>;
        if constexpr (std::is_class_v<Inner>)
            ok = ok && complete<Inner>();
        else if constexpr (!std::is_arithmetic_v<Inner> && !std::is_enum_v<Inner>)  // numbers or C enums
            ok = false;
    }
};

template <typename T> constexpr bool complete()
{
    if constexpr (!kDescribed<T>) {
        return false;
    } else {
        Coverage c;
        Fields<T>::visit(c);
        return c.ok && (c.end + alignof(T) - 1) / alignof(T) * alignof(T) == sizeof(T);
    }
}

}  // namespace records
