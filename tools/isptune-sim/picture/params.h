// What the picture model reads of the ISP: the records in force at one
// moment of a run, reduced to the values the model uses. Filled in the run's
// process from the substitute's records (capture.cpp) and carried to the
// parent as JSON with the rest of the run's result.
#pragma once

#include <array>
#include <cstdint>

namespace picture {

inline constexpr int kGammaPoints = 257;
inline constexpr int kMeshSize = 17;
inline constexpr int kMeshPoints = kMeshSize * kMeshSize;
inline constexpr int kAutoEntries = 16;

struct Params {
    // Exposure information: gains in 1/1024, time in microseconds.
    std::uint32_t again = 1024, dgain = 1024, ispdgain = 1024, exposure_us = 40000;
    int gain = 1, level = 0;  // G and L of those gains
    bool night = false;       // the mode in force: the scene is lit by the IR illuminator

    std::array<int, 4> black{};  // per Bayer channel R, Gr, Gb, B (12-bit)

    int wb_op = 0;                    // 0 automatic, 1 manual
    std::array<int, 4> wb_manual{};   // R, Gr, Gb, B; 256 = gain 1
    int colour_temp = 5000;           // kelvin, from the white-balance information

    int ccm_op = 0;  // 0 automatic (by colour temperature), 1 manual
    std::array<std::uint16_t, 9> ccm_manual{};
    std::array<int, 3> ccm_temps{};  // high, mid, low
    std::array<std::array<std::uint16_t, 9>, 3> ccm_auto{};  // high, mid, low; sign and magnitude, 256 = 1.0

    bool gamma_on = false;
    std::array<std::uint16_t, kGammaPoints> gamma{};

    int sat_op = 0;  // 0 automatic (entry of the gain level), 1 manual
    int sat_manual = 0;
    std::array<int, kAutoEntries> sat_auto{};

    bool drc_on = false;
    int drc_op = 0;
    int drc_manual = 0, drc_auto = 0;

    bool dci_on = false;
    int dci_black = 0, dci_contrast = 0, dci_light = 0;

    bool defog_on = false;
    int defog_op = 0;
    int defog_manual = 0, defog_auto = 0;

    int nr2d = 0, t1 = 0, t2 = 0;  // 2D strength, temporal strengths (0-1023)

    bool sharpen_on = false;
    int sharpen_op = 0;
    int sharpen_ud = 0, sharpen_d = 0, overshoot = 0, undershoot = 0;  // at the gain level (or manual)

    bool mesh_on = false;
    int mesh_strength = 0;
    std::array<std::array<std::uint16_t, kMeshPoints>, 4> mesh{};  // 1024 = gain 1

    bool operator==(const Params &) const = default;
};

// The strengths the model uses, after the operation types.
int saturation_of(const Params &p);
int drc_strength_of(const Params &p);
int defog_strength_of(const Params &p);

}  // namespace picture
