// What a dump of a running camera holds, in its order: every record the
// library reads and writes through isp/control/platform/sdk.h (by sdk.h's
// own record types, so a dump reads each one exactly as the library does),
// the exposure information, the IR-cut value and the named bytes of the
// settings record's ISP block.
//
// The DC-iris attributes are set-only in the SDK and cannot be read back.
#pragma once

#include "control/platform/sdk.h"
#include "control/platform/system.h"
#include "record_fields.h"

namespace records {

// A dump reads every record of the boundary's list
// (control/platform/sdk_records.h, ISPTUNE_SDK_RECORDS) with its get.

// The proof that a list of records (the boundary's form) is dumped whole:
// each record has its field description under its own name, and the
// description covers every member of the record. Made for the boundary's
// list in complete.cpp; a record added to the list without its description
// in record_fields.h stops the build there.
#define ISPTUNE_RECORD_DESCRIBED(trait, type, unit, get, set, sharing)                               \
    static_assert(records::kDescribed<type>, "no field description for " #type " in record_fields.h"); \
    static_assert(records::complete<type>(), "the record description misses members of " #type);
#define ISPTUNE_PROVE_DUMPED(List) List(ISPTUNE_RECORD_DESCRIBED)
// The same for the set-only and query records (the tools show them too).
#define ISPTUNE_ONE_OP_DESCRIBED(function, type, unit, op) ISPTUNE_RECORD_DESCRIBED(function, type, unit, op, op, single)

// The exposure information is a query, under its record's name.
inline constexpr const char *kExposureInfoName = Fields<ISP_EXP_INFO_S>::kName;
inline constexpr const char *kExposureInfoCall = "HI_MPI_ISP_QueryExposureInfo";

// The settings bytes a dump records: the ISP block's bytes that the library
// reads, under the names isptune-sim's scenes give them.
struct SettingByte {
    const char *name;
    isp::sys::Setting offset;
};

inline constexpr SettingByte kSettingBytes[] = {
    {"brightness", isp::sys::Setting::kBrightness},
    {"contrast", isp::sys::Setting::kContrast},
    {"saturation", isp::sys::Setting::kSaturation},
    {"sharpness", isp::sys::Setting::kSharpness},
    {"exposure_gain", isp::sys::Setting::kExposureGain},
    {"wb_mode", isp::sys::Setting::kWbMode},
    {"wb_red", isp::sys::Setting::kWbRed},
    {"wb_green", isp::sys::Setting::kWbGreen},
    {"wb_blue", isp::sys::Setting::kWbBlue},
    {"blc_enable", isp::sys::Setting::kBlcEnable},
    {"blc_level", isp::sys::Setting::kBlcLevel},
    {"flicker", isp::sys::Setting::kFlicker},
    {"watched", isp::sys::Setting::kWatched},
    {"shutter", isp::sys::Setting::kShutter},
    {"exposure_mode", isp::sys::Setting::kExposureMode},
    {"wdr_mode", isp::sys::Setting::kWdrMode},
    {"wdr_level", isp::sys::Setting::kWdrLevel},
    {"dnr_mode", isp::sys::Setting::kDnrMode},
    {"dnr_2d_level", isp::sys::Setting::kDnr2DLevel},
    {"dnr_3d_level", isp::sys::Setting::kDnr3DLevel},
    {"defog_mode", isp::sys::Setting::kDefogMode},
    {"defog_reserved", isp::sys::Setting::kDefogReserved},
    {"defog_strength", isp::sys::Setting::kDefogStrength},
    {"sl_enable", isp::sys::Setting::kSlEnable},
    {"sl_level", isp::sys::Setting::kSlLevel},
    {"sl_drc_strength", isp::sys::Setting::kSlDrcStrength},
};

// The document's format version: a reader refuses any other.
inline constexpr int kDumpFormat = 1;

}  // namespace records
