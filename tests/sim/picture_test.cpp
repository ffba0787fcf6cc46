// The picture model against oracles of its own: the CIEDE2000 formula
// against its authors' published test pairs, the exact blocks against a
// patch worked through by hand, the figures on frames of known content, and
// the direction a tone change moves them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "figures.h"
#include "isp_model.h"
#include "scene_raw.h"

namespace {

using picture::Image;
using picture::Lab;
using picture::Params;

// Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data, and mathematical
// observations" (2005), table 1: the 34 pairs and their differences.
struct Pair {
    Lab one, two;
    double de;
};
constexpr Pair kSharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(PictureColourDifference, AgreesWithTheAuthorsTestPairsBothWays)
{
    int row = 0;
    for (const Pair &p : kSharmaPairs) {
        ++row;
        EXPECT_NEAR(picture::ciede2000(p.one, p.two), p.de, 5e-5) << "pair " << row;
        EXPECT_NEAR(picture::ciede2000(p.two, p.one), p.de, 5e-5) << "pair " << row << " swapped";
    }
}

// Sign and magnitude, 256 = 1.0.
constexpr std::uint16_t kMinus = 0x8000;

// The records of a patch worked by hand: every approximate block off.
Params hand_params()
{
    Params p;
    p.black = {64, 64, 64, 64};
    p.wb_op = 1;
    p.wb_manual = {512, 256, 256, 384};  // R x2, B x1.5
    p.ccm_op = 1;
    p.ccm_manual = {0x0180, kMinus | 0x0080, 0, 0, 0x0100, 0, 0, kMinus | 0x0040, 0x0140};
    p.gamma_on = true;
    for (int i = 0; i < picture::kGammaPoints; ++i)
        p.gamma[static_cast<size_t>(i)] = static_cast<std::uint16_t>(std::min(4095, i * i / 16));
    p.sat_op = 1;
    p.sat_manual = 64;  // half
    return p;
}

picture::RawFrame flat_mosaic(int r, int g, int b)
{
    picture::RawFrame f;
    f.pixels.resize(static_cast<size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const int c = picture::bayer_channel(x, y);
            f.pixels[static_cast<size_t>(y) * f.width + x] = static_cast<std::uint16_t>(c == 0 ? r : c == 3 ? b : g);
        }
    return f;
}

TEST(PictureExactBlocks, APatchThroughBlackLevelGainsMatrixGammaAndSaturationAsWorkedByHand)
{
    // Raw 1064, 2064, 864 - black 64       = 1000, 2000, 800
    // white balance x2, x1, x1.5           = 2000, 2000, 1200
    // matrix rows (1.5 -0.5 0) (0 1 0) (0 -0.25 1.25)
    //                                      = 2000, 2000, 1000
    // gamma t[i] = i*i/16: 2000 = point 125 (976); 1000 = point 62 (240)
    //   + 8/16 of the way to point 63 (248) = 244; over 16: 61, 61, 15
    // luma (77*61 + 150*61 + 29*15 + 128) >> 8 = 56; saturation 64/128:
    //   56 + 5/2 = 58.5 -> 59, and 56 - 41/2 = 35.5 -> 36
    const Params p = hand_params();
    const Image img = picture::develop({flat_mosaic(1064, 2064, 864)}, p);
    const std::uint8_t *centre = img.at(320, 180);
    EXPECT_EQ(centre[0], 59);
    EXPECT_EQ(centre[1], 59);
    EXPECT_EQ(centre[2], 36);
    const std::uint8_t *corner = img.at(0, 0);  // the demosaic keeps a flat frame flat to its edges
    EXPECT_EQ(corner[0], 59);
    EXPECT_EQ(corner[2], 36);
}

TEST(PictureExactBlocks, SaturationZeroGivesGreyAndTheAutomaticMatrixFollowsTheColourTemperature)
{
    Params p = hand_params();
    p.sat_manual = 0;
    const Image grey = picture::develop({flat_mosaic(1064, 2064, 864)}, p);
    EXPECT_EQ(grey.at(320, 180)[0], 56);
    EXPECT_EQ(grey.at(320, 180)[1], 56);
    EXPECT_EQ(grey.at(320, 180)[2], 56);

    // Automatic: halfway between the mid (3000 K) and high (5000 K) matrices at 4000 K.
    p.ccm_op = 0;
    p.ccm_temps = {5000, 3000, 2000};
    p.ccm_auto[0] = {0x0200, kMinus | 0x0100, 0, 0, 0x0100, 0, 0, 0, 0x0100};
    p.ccm_auto[1] = {0x0100, 0, 0, 0, 0x0100, 0, 0, 0, 0x0100};
    p.colour_temp = 4000;
    double m[9];
    picture::colour_matrix(p, m);
    EXPECT_DOUBLE_EQ(m[0], 1.5);
    EXPECT_DOUBLE_EQ(m[1], -0.5);
    EXPECT_DOUBLE_EQ(m[4], 1.0);
    p.colour_temp = 6500;  // above the highest: the high matrix
    picture::colour_matrix(p, m);
    EXPECT_DOUBLE_EQ(m[0], 2.0);

    // The night mode entry's matrix, 1 on the diagonal where 256 is 1.0, is drawn at unity.
    p.ccm_op = 1;
    p.ccm_manual = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(picture::matrix_at_unit_scale(p));
    picture::colour_matrix(p, m);
    EXPECT_DOUBLE_EQ(m[0], 1.0);
    EXPECT_DOUBLE_EQ(m[8], 1.0);
}

// The standard normal from a fixed sequence of the test's own.
struct TestNoise {
    std::uint64_t s = 12345;
    double uniform()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return ((s >> 11) + 0.5) / 9007199254740992.0;
    }
    double normal() { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform()); }
};

Image grey_image(int value)
{
    return {picture::kWidth, picture::kHeight,
            std::vector<std::uint8_t>(static_cast<size_t>(picture::kWidth) * picture::kHeight * 3,
                                      static_cast<std::uint8_t>(value))};
}

void paint(Image &img, int x, int y, double v)
{
    const auto g = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    std::uint8_t *p = img.at(x, y);
    p[0] = p[1] = p[2] = g;
}

TEST(PictureFigures, AGaussianEdgeGivesItsMtf50)
{
    // A Gaussian blur of sigma s has MTF(f) = exp(-2 pi^2 s^2 f^2): MTF50 =
    // sqrt(ln 2 / 2) / (pi s) cycles per pixel.
    for (double sigma : {1.0, 2.0}) {
        Image img = grey_image(128);
        const picture::Rect r = picture::kEdge;
        const double cx = (r.x0 + r.x1) / 2.0, cy = (r.y0 + r.y1) / 2.0, slope = 0.09;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                const double d = (x - (cx + slope * (y - cy))) / std::sqrt(1 + slope * slope);
                paint(img, x, y, 40.0 + 160.0 * 0.5 * std::erfc(-d / (sigma * std::sqrt(2.0))));
            }
        const double expected = std::sqrt(std::log(2.0) / 2.0) / (M_PI * sigma);
        EXPECT_NEAR(picture::mtf50(img, r.inner(8)), expected, 0.06 * expected) << "sigma " << sigma;
    }
}

TEST(PictureFigures, AFlatFrameGivesItsNoiseAndClipping)
{
    Image img = grey_image(0);
    TestNoise noise;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            paint(img, x, y, 128.0 + 4.0 * noise.normal());
    for (const picture::Rect &r : picture::kFlatPatches)
        EXPECT_NEAR(picture::luma_sigma(img, r.inner(6)), 4.0, 0.25);
    // A tenth of the rows black and a twentieth white.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < img.width; ++x)
            paint(img, x, y, 0);
    for (int y = 36; y < 54; ++y)
        for (int x = 0; x < img.width; ++x)
            paint(img, x, y, 255);
    const picture::Figures f = picture::figures_of(img);
    EXPECT_NEAR(f.shadows, 10.0, 1e-9);
    EXPECT_NEAR(f.highlights, 5.0, 1e-9);
}

// A plausible day state: the sRGB-like curve, the scene's own white balance.
Params day_params()
{
    Params p;
    p.black = {64, 64, 64, 64};
    p.ccm_op = 1;
    p.ccm_manual = {0x0290, kMinus | 0x016F, kMinus | 0x0021, kMinus | 0x0047, 0x01F2,
                    kMinus | 0x00AB, kMinus | 0x001A, kMinus | 0x00E8, 0x0202};
    p.gamma_on = true;
    for (int i = 0; i < picture::kGammaPoints; ++i)
        p.gamma[static_cast<size_t>(i)] =
            static_cast<std::uint16_t>(std::lround(4095.0 * std::pow(std::min(1.0, i / 256.0), 1 / 2.2)));
    p.sat_op = 1;
    p.sat_manual = 128;
    return p;
}

TEST(PictureFigures, ToneChangesMoveTheirFiguresTheWayTheyShould)
{
    // A curve that crushes its first 12 points clips more of the shadows.
    Params p = day_params();
    const picture::Figures plain = picture::figures_of(picture::picture_of(p, 7));
    for (int i = 0; i < 12; ++i)
        p.gamma[static_cast<size_t>(i)] = 0;
    const picture::Figures crushed = picture::figures_of(picture::picture_of(p, 7));
    EXPECT_GT(crushed.shadows, plain.shadows + 0.5);

    // DRC lifts the shadows back: fewer clip, and the dark patches' noise is
    // amplified with them.
    p.drc_on = true;
    p.drc_op = 1;
    p.drc_manual = 200;
    const picture::Figures lifted = picture::figures_of(picture::picture_of(p, 7));
    EXPECT_LT(lifted.shadows, crushed.shadows);
    EXPECT_GT(lifted.noise, crushed.noise);
}

TEST(PictureScene, TheSameSeedGivesTheSamePixelsAndGainBringsNoise)
{
    Params p = day_params();
    const std::vector<float> signal = picture::mean_signal(false);
    EXPECT_EQ(picture::raw_frame(signal, p, 3).pixels, picture::raw_frame(signal, p, 3).pixels);
    EXPECT_NE(picture::raw_frame(signal, p, 3).pixels, picture::raw_frame(signal, p, 4).pixels);
    const double low = picture::figures_of(picture::picture_of(p, 1)).noise;
    p.again = 60 * 1024;
    const double high = picture::figures_of(picture::picture_of(p, 1)).noise;
    EXPECT_GT(high, 3.0 * low);
}

}  // namespace
