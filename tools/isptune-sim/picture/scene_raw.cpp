// The test scene rendered photosite by photosite. Colours come from the
// chart's published reference values (Lab, D50), turned into linear RGB and
// then into the sensor's channels through a colour crosstalk that the
// colour mode's matrix undoes; at night the scene reflects the IR
// illuminator's near-infrared, which every colour filter passes alike.
#include "scene_raw.h"

#include <algorithm>
#include <cmath>

#include "chart_reference.h"

namespace picture {
namespace {

// Linear sRGB (D50-adapted) from XYZ D50 (Bradford).
constexpr double kXyzToRgb[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                    {-0.9787684, 1.9161415, 0.0334540},
                                    {0.0719453, -0.2289914, 1.4052427}};
// The sensor's channels from linear RGB: each filter also passes some of its
// neighbours' light.
constexpr double kCrosstalk[3][3] = {{0.4398, 0.3991, 0.1610}, {0.0832, 0.6839, 0.2329}, {0.0598, 0.3289, 0.6113}};
constexpr LightBalance kDaylight{0.55, 1.0, 0.72};
constexpr LightBalance kInfrared{1.0, 0.93, 0.96};
constexpr double kWindowSky = 5.0;      // the backlit window: far above white
constexpr double kWindowFrame = 0.04;

double lab_f_inverse(double t) { return t > 6.0 / 29.0 ? t * t * t : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0); }

// Reflectance as linear RGB at (x, y), and whether it is a coloured patch.
Linear reflectance(int x, int y, int &patch)
{
    patch = -1;
    for (int i = 0; i < kPatches; ++i)
        if (patch_rect(i).contains(x, y)) {
            patch = i;
            return patch_linear(i);
        }
    auto grey = [](double v) { return Linear{v, v, v}; };
    if (kGreyRamp.contains(x, y))
        return grey(0.02 + 0.93 * (x - kGreyRamp.x0) / double(kGreyRamp.x1 - kGreyRamp.x0 - 1));
    for (size_t i = 0; i < kFlatPatches.size(); ++i)
        if (kFlatPatches[i].contains(x, y))
            return grey(kFlatReflectance[i]);
    if (kEdge.contains(x, y)) {
        const double centre = (kEdge.x0 + kEdge.x1) / 2.0 + kEdgeSlope * (y - (kEdge.y0 + kEdge.y1) / 2.0);
        return grey(x + 0.5 < centre ? kEdgeDark : kEdgeLight);
    }
    if (kWedge.contains(x, y)) {
        const double f = 0.04 + 0.42 * (y - kWedge.y0) / double(kWedge.y1 - kWedge.y0);
        return grey(std::sin(2.0 * M_PI * f * (x - kWedge.x0)) >= 0.0 ? 0.65 : 0.15);
    }
    if (kWindow.contains(x, y)) {
        const int wx = x - kWindow.x0, wy = y - kWindow.y0;
        const bool frame = wx < 8 || wx >= kWindow.x1 - kWindow.x0 - 8 || wy < 8 || wy >= kWindow.y1 - kWindow.y0 - 8 ||
                           std::abs(wx - (kWindow.x1 - kWindow.x0) / 2) < 5 || std::abs(wy - 90) < 4;
        return grey(frame ? kWindowFrame : kWindowSky);
    }
    return grey(kWall);
}

double vignetting(int x, int y)
{
    const double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0;
    const double r2 = (dx * dx + dy * dy) / (kWidth * kWidth / 4.0 + kHeight * kHeight / 4.0);
    return 1.0 - 0.5 * r2;
}

// splitmix64: a fixed, portable sequence from a seed.
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }
    // Two standard normal values (Box-Muller).
    void normal_pair(double &a, double &b)
    {
        const double r = std::sqrt(-2.0 * std::log(uniform())), t = 2.0 * M_PI * uniform();
        a = r * std::cos(t);
        b = r * std::sin(t);
    }
};

}  // namespace

LightBalance light_balance(bool night) { return night ? kInfrared : kDaylight; }

Linear patch_linear(int index)
{
    const LabReference &ref = kChartReference[index];
    const double fy = (ref.L + 16.0) / 116.0, fx = fy + ref.a / 500.0, fz = fy - ref.b / 200.0;
    const double xyz[3] = {0.96422 * lab_f_inverse(fx), lab_f_inverse(fy), 0.82521 * lab_f_inverse(fz)};
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::max(0.0, kXyzToRgb[i][0] * xyz[0] + kXyzToRgb[i][1] * xyz[1] + kXyzToRgb[i][2] * xyz[2]);
    return {rgb[0], rgb[1], rgb[2]};
}

std::vector<float> mean_signal(bool night)
{
    std::vector<float> signal(static_cast<size_t>(kWidth) * kHeight);
    const LightBalance light = light_balance(night);
    const double balance[4] = {light.r, light.g, light.g, light.b};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int patch = 0;
            const Linear rho = reflectance(x, y, patch);
            const int c = bayer_channel(x, y), row = c == 0 ? 0 : c == 3 ? 2 : 1;
            double v;
            if (night) {
                // Near-infrared: coloured dyes reflect it far more evenly than light.
                const double luma = 0.2225 * rho.r + 0.7169 * rho.g + 0.0606 * rho.b;
                v = patch >= 0 ? 0.25 + 0.6 * luma : rho.g;
            } else {
                v = kCrosstalk[row][0] * rho.r + kCrosstalk[row][1] * rho.g + kCrosstalk[row][2] * rho.b;
            }
            signal[static_cast<size_t>(y) * kWidth + x] =
                static_cast<float>(kWhiteSignal * v * balance[c] * vignetting(x, y));
        }
    return signal;
}

RawFrame raw_frame(const std::vector<float> &signal, const Params &p, std::uint64_t seed, bool noise)
{
    RawFrame frame;
    frame.pixels.resize(signal.size());
    const double analogue = p.again / 1024.0, digital = p.dgain / 1024.0 * (p.ispdgain / 1024.0);
    const double total = std::max(1e-6, analogue * digital);
    Random random{seed};
    double spare = 0.0;
    for (size_t i = 0; i < signal.size(); ++i) {
        double v = signal[i];
        if (noise) {
            // The light gave v / total electrons: their shot noise and the read
            // noise scale with every gain, the converter's with the digital ones.
            const double electrons = v / total / kElectronsPerDn;
            const double sigma = std::sqrt((electrons + kReadNoiseElectrons * kReadNoiseElectrons) * total * total *
                                               kElectronsPerDn * kElectronsPerDn +
                                           kAdcNoiseDn * kAdcNoiseDn * digital * digital);
            double n;
            if (i & 1) {
                n = spare;
            } else {
                random.normal_pair(n, spare);
            }
            v += sigma * n;
        }
        frame.pixels[i] = static_cast<std::uint16_t>(std::clamp(std::lround(v + kSensorBlack), 0L, long(kRawMax)));
    }
    return frame;
}

}  // namespace picture
