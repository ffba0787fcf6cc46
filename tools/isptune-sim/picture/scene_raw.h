// The test scene as a Bayer raw frame (RGGB, 12 bits), as the sensor would
// deliver it at one moment of a run: the chart, the grey ramp, the slanted
// edge, the fine-detail wedge, the flat dark patches and the backlit window
// under the run's light, with lens vignetting, photon and read noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart.h"
#include "params.h"

namespace picture {

inline constexpr int kRawMax = 4095;
inline constexpr int kSensorBlack = 64;  // the sensor's own black pedestal
// What the exposure puts on a white surface in the middle of the frame, in
// DN above black: the auto exposure holds it whatever the light, by trading
// light against exposure time and gain.
inline constexpr double kWhiteSignal = 3000.0;
// Electrons per DN at unity gain, and the read noise in electrons before the
// analogue gain and in DN after it.
inline constexpr double kElectronsPerDn = 1.0;
inline constexpr double kReadNoiseElectrons = 2.0;
inline constexpr double kAdcNoiseDn = 1.0;

// 0 R, 1 Gr, 2 Gb, 3 B at (x, y) of an RGGB mosaic.
constexpr int bayer_channel(int x, int y) { return (y & 1) * 2 + (x & 1); }

struct RawFrame {
    int width = kWidth, height = kHeight;
    std::vector<std::uint16_t> pixels;  // row by row
    std::uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The channel balance of the scene's light on the sensor (green 1): the
// gains a perfect white balance would apply are its inverse.
struct LightBalance {
    double r, g, b;
};
LightBalance light_balance(bool night);

// The mean signal of every photosite above black, in DN, before noise.
std::vector<float> mean_signal(bool night);

// One frame: the mean signal with its noise for the gains in `p`, from a
// fixed seed (the same seed, the same pixels). `noise` false gives the mean.
RawFrame raw_frame(const std::vector<float> &signal, const Params &p, std::uint64_t seed, bool noise = true);

// The reflectance-space colour of a chart patch (linear sRGB, D50-adapted).
struct Linear {
    double r, g, b;
};
Linear patch_linear(int index);

}  // namespace picture
