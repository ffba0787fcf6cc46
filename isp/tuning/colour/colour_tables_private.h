// Colour-mode tables private to the library: the noise-reduction tables of
// the colour refresh, its black levels and gamma curves, and the mesh gain
// grids and VPSS sharpen curve of colour mode entry. Not exported.
//
// Each is defined once, in colour_tables_private.cpp (generated from the
// tuning file into the build tree), as an ordinary hidden
// object rather than an inline variable in this header: an inline variable
// lands in a COMDAT section, where AddressSanitizer puts no redzone after
// it, so a read past its end would go unreported.
#pragma once

#include <array>
#include <cstdint>

#include "tuning/interpolate.h"
#include "tuning/nrx_fields.h"

namespace isp::colour {

namespace curves {
// The SDK's shading grids hold 16-bit gains, 17 x 17 row by row, four grids.
using MeshGainGrid = std::array<std::uint16_t, 289>;
using MeshGainGrids = std::array<MeshGainGrid, 4>;
}  // namespace curves

#pragma GCC visibility push(hidden)

// VPSS noise reduction (version 2 record): one per-level table per field the
// colour refresh sets, in the order of tuning::kNrxFields, and the same
// tables as a list.
extern const tuning::NrxTableSet kNrxTableSet;
extern const tuning::NrxTables kNrxTables;

// Black level per Bayer channel (record order), at low and at high gain.
extern const std::array<std::uint16_t, 4> BlackLevelTable;
extern const std::array<std::uint16_t, 4> BlackLevelTable_60;

// VPSS sharpen curve: the 32 bytes after the leading word of the VPSS group
// sharpen parameters.
extern const std::array<std::uint8_t, 32> kVpssSharpenCurve;

// Gamma curves (257 points, 12-bit output) and the lens-shading gain grids,
// drawn by the generator from the points of the tuning file.
extern const std::array<std::int32_t, 257> kLowGainGamma;
extern const std::array<std::int32_t, 257> kHighGainGamma;
extern const curves::MeshGainGrids kMeshGainGrids;

#pragma GCC visibility pop

}  // namespace isp::colour
