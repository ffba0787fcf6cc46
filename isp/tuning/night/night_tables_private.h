// Night-mode tables private to the library: the noise-reduction tables and
// black levels of the night refresh, its high-gain gamma curve, and the
// colour matrix of night mode entry. Not exported.
//
// Each is defined once, in night_tables_private.cpp (generated from the
// tuning file into the build tree), as an ordinary hidden
// object rather than an inline variable in this header: an inline variable
// lands in a COMDAT section, where AddressSanitizer puts no redzone after
// it, so a read past its end would go unreported.
#pragma once

#include <array>
#include <cstdint>

#include "tuning/interpolate.h"
#include "tuning/nrx_fields.h"

namespace isp::night {

#pragma GCC visibility push(hidden)

// VPSS noise reduction (version 2 record): one per-level table per field the
// night refresh sets, in the order of tuning::kNrxFields, and the same
// tables as a list.
extern const tuning::NrxTableSet kNrxTableSet;
extern const tuning::NrxTables kNrxTables;

// Black level per Bayer channel (record order): the refresh uses
// BlackLevelTable at low gain and BlackLevelTable_60 at high gain, where the
// sensor's dark floor sits higher.
extern const std::array<std::uint16_t, 4> BlackLevelTable;
extern const std::array<std::uint16_t, 4> BlackLevelTable_60;

// Manual colour matrix of night mode entry, row by row.
extern const std::array<std::uint16_t, 9> kColourMatrix;

// Gamma above the night switching gain (257 points, 12-bit output).
extern const std::array<std::int32_t, 257> kHighGainGamma;

#pragma GCC visibility pop

}  // namespace isp::night
