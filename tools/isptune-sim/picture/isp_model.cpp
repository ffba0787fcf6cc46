// The ISP model, block by block in the usual order. Linear data stays in
// 12-bit units (0..4095) as float; from the gamma curve on, 8 bits.
#include "isp_model.h"

#include <algorithm>
#include <cmath>

namespace picture {

// Turns simulated raw frames into an 8-bit picture under one set of record values. picture_of
// makes the frames and hands them to develop, which blends and scales the mosaic, interpolates the
// colours, sends each pixel through matrix, tone table and saturation, and finally filters the
// luma of the finished image. exact_tail shares the per-pixel part, so a single colour goes
// through the same arithmetic. This table is text only and no calculation here reads it, so a
// change to a block's formula needs its sentence changed as well.
const Block kBlocks[] = {
    {"black level", true, "the record's level of each Bayer channel is subtracted from the raw value, clipped at 0."},
    {"lens shading", false,
     "the mesh record's four 17 x 17 grids (1024 = gain 1) are read bilinearly per channel, the gain above 1 scaled by "
     "the mesh strength over 2048."},
    {"white balance", true,
     "manual: the record's four gains over 256; automatic: the gains that make the scene's light neutral (a perfect "
     "white balance)."},
    {"demosaic", true, "bilinear: each missing colour is the mean of its nearest photosites of that colour."},
    {"colour matrix", true,
     "the 3 x 3 sign-and-magnitude matrix (256 = 1.0), manual, or automatic by the colour temperature between the "
     "nearest two of the record's three matrices; a matrix whose rows sum to 1 instead of 256 (the night mode entry's "
     "1, 0, 0, 0, 1, 0, 0, 0, 1) would black the picture out and is drawn at unity (each row over its sum)."},
    {"DRC", false, "a global tone curve 4095 log(1 + a x / 4095) / log(1 + a), a = strength / 32, lifting shadows."},
    {"DCI", false, "a global curve deepening shadows by the black gain / 256 and lifting highlights by the light gain / 256."},
    {"gamma", true, "the 257 points over 12 bits (a point every 16), linear between points, the 12-bit result over 16."},
    {"saturation", true,
     "each channel's distance from the luma (77 R + 150 G + 29 B) / 256 times the saturation over 128 (manual, or the "
     "automatic array's entry at the gain level)."},
    {"noise reduction, spatial", false, "the luma blended toward its 3 x 3 binomial blur by the 2D strength over 128."},
    {"noise reduction, temporal", false,
     "three frames of the still scene blended recursively, each new frame at weight 64 / (64 + temporal 1 strength); "
     "modelled on the raw frame."},
    {"sharpening", false,
     "unsharp mask of the luma, amount (SharpenD + SharpenUd) / 64, the added detail limited to overshoot / 8 above and "
     "undershoot / 8 below."},
    {"defog", false, "a veil of strength x 0.08 levels is taken off every channel and the range stretched back."},
};
// Counted here because the header declares the array without a size, so sizeof cannot be used on
// it elsewhere.
const int kBlockCount = static_cast<int>(sizeof kBlocks / sizeof kBlocks[0]);

namespace {

// Reflects about the border pixel without repeating it: -1 becomes 1, and 640 of 640 becomes 638.
// Odd stays odd and even stays even, so a mirrored neighbour in the mosaic has the expected Bayer
// colour. It folds once only, enough for the one-pixel reach of the filters here.
int mirror(int i, int n) { return i < 0 ? -i : i >= n ? 2 * n - 2 - i : i; }

// The top bit is the sign and the other 15 the magnitude, not two's complement: 0x0180 is 1.5 and
// 0x8080 is -0.5.
double signed_entry(std::uint16_t v) { return (v & 0x8000 ? -1.0 : 1.0) * (v & 0x7FFF) / 256.0; }

// The mesh grid's gain of channel c at (x, y), bilinear.
double mesh_gain(const Params &p, int c, int x, int y)
{
    const double gx = x * (kMeshSize - 1) / double(kWidth - 1), gy = y * (kMeshSize - 1) / double(kHeight - 1);
    // The cell index stops one short of the last node. At the right border gx is exactly the last
    // node, so the cell before it is read with fx = 1 and x0 + 1 stays inside the grid.
    const int x0 = std::min(int(gx), kMeshSize - 2), y0 = std::min(int(gy), kMeshSize - 2);
    const double fx = gx - x0, fy = gy - y0;
    const auto &g = p.mesh[static_cast<size_t>(c)];
    auto at = [&](int gxi, int gyi) { return g[static_cast<size_t>(gyi * kMeshSize + gxi)] / 1024.0; };
    const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Temporal blend, black level, lens shading and white balance: the linear
// mosaic the demosaic reads.
std::vector<float> linear_mosaic(const std::vector<RawFrame> &frames, const Params &p)
{
    // There must be at least one frame, and all of them must be of the same size, since this count
    // indexes each.
    const size_t n = frames.back().pixels.size();
    std::vector<float> acc(frames.front().pixels.begin(), frames.front().pixels.end());
    // Weight of each newer frame: strength 0 gives 1, so the latest frame replaces the blend, and
    // strength 64 gives a half. A negative strength counts as 0.
    const float alpha = 64.0f / (64.0f + static_cast<float>(std::max(0, p.t1)));
    for (size_t k = 1; k < frames.size(); ++k)
        for (size_t i = 0; i < n; ++i)
            acc[i] += alpha * (static_cast<float>(frames[k].pixels[i]) - acc[i]);
    double wb[4];
    white_balance(p, wb);
    // A strength of 2048 applies the mesh as written; 4095, the cap, nearly doubles its excess
    // over 1, so a gain of 1.5 becomes about 2.0. With the mesh off, 0 makes every shading gain 1.
    const double mesh = p.mesh_on ? std::min(p.mesh_strength, 4095) / 2048.0 : 0.0;
    // The shading gain changes slowly: worked out once per block of 8 x 8
    // photosites and channel, white balance folded in.
    constexpr int kBlock = 8, kBlocksX = kWidth / kBlock, kBlocksY = kHeight / kBlock;
    static_assert(kWidth % kBlock == 0 && kHeight % kBlock == 0, "whole blocks");
    std::vector<float> gain(static_cast<size_t>(kBlocksX) * kBlocksY * 4);
    for (int by = 0; by < kBlocksY; ++by)
        for (int bx = 0; bx < kBlocksX; ++bx)
            for (int c = 0; c < 4; ++c) {
                // Sampled at the block's top left photosite and used for the whole block. Only the
                // part above or below 1 is scaled, so a mesh gain of 1 stays neutral at any
                // strength.
                const double shading = mesh > 0.0 ? 1.0 + (mesh_gain(p, c, bx * kBlock, by * kBlock) - 1.0) * mesh : 1.0;
                gain[(static_cast<size_t>(by) * kBlocksX + bx) * 4 + c] = static_cast<float>(shading * wb[c]);
            }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int c = bayer_channel(x, y);
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            // The black level has to go before the gain, or the gain would multiply the offset too
            // and tint the shadows.
            const float v = std::max(0.0f, acc[i] - static_cast<float>(p.black[static_cast<size_t>(c)]));
            // Clipped after the gain, so a channel with a high gain reaches the ceiling at a lower
            // raw value than the others.
            acc[i] = std::min(float(kRawMax), v * gain[(static_cast<size_t>(y / kBlock) * kBlocksX + x / kBlock) * 4 + c]);
        }
    return acc;
}

// Linear colours at full resolution, the three planes sharing one index, y * width + x.
struct Planes {
    std::vector<float> r, g, b;
};

Planes demosaic(const std::vector<float> &m)
{
    const size_t n = m.size();
    Planes out{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
    auto at = [&](int x, int y) { return m[static_cast<size_t>(mirror(y, kHeight)) * kWidth + mirror(x, kWidth)]; };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float self = at(x, y);
            // At a red or blue photosite these four neighbours are all green, and the four
            // diagonal ones below all have the opposite colour.
            const float cross = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) * 0.25f;
            const float diag = (at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1)) * 0.25f;
            const float across = (at(x - 1, y) + at(x + 1, y)) * 0.5f, along = (at(x, y - 1) + at(x, y + 1)) * 0.5f;
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            // Channels 0 to 3 are R, Gr, Gb and B. A Gr site sits in a red row, so red comes from
            // left and right and blue from above and below; for Gb it is the reverse.
            switch (bayer_channel(x, y)) {
            case 0: out.r[i] = self, out.g[i] = cross, out.b[i] = diag; break;
            case 1: out.r[i] = across, out.g[i] = self, out.b[i] = along; break;
            case 2: out.r[i] = along, out.g[i] = self, out.b[i] = across; break;
            default: out.r[i] = diag, out.g[i] = cross, out.b[i] = self; break;
            }
        }
    return out;
}

double drc(double x, int strength)
{
    // Zero has to leave here, since the formula below would become 0 / 0.
    if (strength <= 0)
        return x;
    const double a = strength / 32.0;
    // Both ends stay put, 0 at 0 and 4095 at 4095, while the middle rises: strength 32 gives a = 1
    // and lifts half scale to log 1.5 / log 2, about 58 per cent.
    return kRawMax * std::log1p(a * x / kRawMax) / std::log1p(a);
}

double dci(const Params &p, double x)
{
    if (!p.dci_on)
        return x;
    const double t = x / kRawMax;
    // The darkening fades out towards white, and the lift below is zero at both ends and largest
    // at two thirds of the range, so black and white do not move.
    const double dark = p.dci_black / 256.0 * (1.0 - t) * (1.0 - t) * (1.0 - t);
    const double light = p.dci_light / 256.0 * t * t * (1.0 - t);
    return std::clamp(x * (1.0 - dark) + light * kRawMax, 0.0, double(kRawMax));
}

// The weights add up to 256 and 128 rounds to nearest, so a grey pixel's luma is exactly its own
// value and saturation leaves it grey.
int luma_of(int r, int g, int b) { return (77 * r + 150 * g + 29 * b + 128) >> 8; }

int clamp8(double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); }

// The weights add up to 16, so flat areas are unchanged. The result goes to a new buffer because
// later pixels still need the unfiltered neighbours. The input must have the fixed frame size,
// which the indexing assumes.
std::vector<float> blur3(const std::vector<float> &y)
{
    std::vector<float> out(y.size());
    auto at = [&](int x, int yy) { return y[static_cast<size_t>(mirror(yy, kHeight)) * kWidth + mirror(x, kWidth)]; };
    for (int yy = 0; yy < kHeight; ++yy)
        for (int x = 0; x < kWidth; ++x)
            out[static_cast<size_t>(yy) * kWidth + x] =
                (4 * at(x, yy) + 2 * (at(x - 1, yy) + at(x + 1, yy) + at(x, yy - 1) + at(x, yy + 1)) + at(x - 1, yy - 1) +
                 at(x + 1, yy - 1) + at(x - 1, yy + 1) + at(x + 1, yy + 1)) /
                16.0f;
    return out;
}

// Spatial noise reduction and sharpening on the luma; defog on every channel.
void luma_blocks(Image &img, const Params &p)
{
    const size_t n = static_cast<size_t>(img.width) * img.height;
    std::vector<float> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = static_cast<float>(luma_of(img.rgb[3 * i], img.rgb[3 * i + 1], img.rgb[3 * i + 2]));
    // The filters work on a copy; the untouched y is needed at the end to find how much each
    // pixel's luma changed.
    std::vector<float> target = y;
    if (p.nr2d > 0) {
        const float w = std::min(1.0f, p.nr2d / 128.0f);
        const std::vector<float> soft = blur3(target);
        for (size_t i = 0; i < n; ++i)
            target[i] += (soft[i] - target[i]) * w;
    }
    if (p.sharpen_on) {
        const float amount = (p.sharpen_d + p.sharpen_ud) / 64.0f;
        const float over = p.overshoot / 8.0f, under = p.undershoot / 8.0f;
        const std::vector<float> soft = blur3(target);
        // Runs on the noise-reduced luma, so noise removed above is not sharpened again. An
        // overshoot of 40 lets at most 5 levels be added. std::clamp needs its lower limit not
        // above the upper one, which holds while neither limit is negative.
        for (size_t i = 0; i < n; ++i)
            target[i] += std::clamp((target[i] - soft[i]) * amount, -under, over);
    }
    // Strength 100 takes off 8 levels and stretches by 255 / 247, so white returns to 255.
    // Strength 0 gives veil 0 and stretch 1, which changes nothing.
    const double veil = defog_strength_of(p) * 0.08, stretch = 255.0 / (255.0 - veil);
    for (size_t i = 0; i < n; ++i) {
        // The same luma change goes to all three channels, which keeps the differences between
        // them, and so the colour, until a channel clips.
        const double delta = target[i] - y[i];
        for (int c = 0; c < 3; ++c)
            img.rgb[3 * i + c] = static_cast<std::uint8_t>(clamp8((img.rgb[3 * i + c] + delta - veil) * stretch));
    }
}

}  // namespace

void white_balance(const Params &p, double gains[4])
{
    if (p.wb_op == 1) {
        for (int c = 0; c < 4; ++c)
            gains[c] = p.wb_manual[static_cast<size_t>(c)] / 256.0;
        return;
    }
    // Green is the reference and keeps gain 1: a light with half as much red as green gets a red
    // gain of 2.
    const LightBalance light = light_balance(p.night);
    gains[0] = light.g / light.r;
    gains[1] = gains[2] = 1.0;
    gains[3] = light.g / light.b;
}

bool matrix_at_unit_scale(const Params &p)
{
    if (p.ccm_op != 1)
        return false;
    for (int row = 0; row < 3; ++row) {
        double sum = 0;
        for (int col = 0; col < 3; ++col)
            sum += signed_entry(p.ccm_manual[static_cast<size_t>(row * 3 + col)]);
        // Entries are whole multiples of 1/256, so this passes only when the row's raw entries sum
        // to exactly 1. The usual 256, 0, 0 gives 256 and fails, as does a row of zeros.
        if (!(sum > 0.0 && sum * 256.0 <= 1.0 + 1e-9))
            return false;
    }
    return true;
}

void colour_matrix(const Params &p, double m[9])
{
    if (p.ccm_op == 1) {
        const double scale = matrix_at_unit_scale(p) ? 256.0 : 1.0;
        for (int i = 0; i < 9; ++i)
            m[i] = signed_entry(p.ccm_manual[static_cast<size_t>(i)]) * scale;
        return;
    }
    // The record's matrices by falling temperature: high, mid, low.
    const int t = p.colour_temp;
    size_t upper = 0;
    double w = 1.0;  // weight of `upper`
    // Outside the recorded range the nearest end matrix is used alone, as w stays 1. The order of
    // the tests relies on the temperatures falling from entry 0 to entry 2.
    if (t >= p.ccm_temps[0]) {
        upper = 0;
    } else if (t <= p.ccm_temps[2]) {
        upper = 2;
    } else {
        upper = t >= p.ccm_temps[1] ? 0 : 1;
        const int hi = p.ccm_temps[upper], lo = p.ccm_temps[upper + 1];
        // With temperatures 6500, 4000 and 2700 and a light of 5000, the upper matrix gets 1000 /
        // 2500 = 0.4 and the lower 0.6. Two equal temperatures would divide by zero, so the upper
        // one then takes all the weight.
        w = hi == lo ? 1.0 : double(t - lo) / (hi - lo);
    }
    // When the last matrix is the upper one there is none below it; the index is held at 2 and its
    // weight is 0.
    const size_t lower = std::min<size_t>(upper + 1, 2);
    for (size_t i = 0; i < 9; ++i)
        m[i] = w * signed_entry(p.ccm_auto[upper][i]) + (1.0 - w) * signed_entry(p.ccm_auto[lower][i]);
}

int gamma_lookup(const Params &p, int x12)
{
    x12 = std::clamp(x12, 0, kRawMax);
    if (!p.gamma_on)
        return x12 >> 4;
    // The top 8 bits pick the segment and the low 4 the place in it: 1000 is segment 62, 8/16 of
    // the way to point 63. The largest input uses segment 255, so i + 1 reaches at most 256, the
    // last of the 257 points.
    const int i = x12 >> 4, f = x12 & 15;
    const int a = p.gamma[static_cast<size_t>(i)], b = p.gamma[static_cast<size_t>(i + 1)];
    const int out = a + ((b - a) * f) / 16;
    return std::clamp(out, 0, kRawMax) >> 4;
}

namespace {

// DRC and DCI tone and the gamma curve, one table over the 12-bit values
// the colour matrix gives (rounded): 8 bits out.
std::vector<std::uint8_t> tone_table(const Params &p)
{
    // One entry for each 12-bit value, shared by the three channels, so the logarithms are worked
    // out 4096 times and not for each pixel.
    std::vector<std::uint8_t> table(kRawMax + 1);
    const int strength = drc_strength_of(p);
    for (int x = 0; x <= kRawMax; ++x) {
        const double v = dci(p, drc(x, strength));
        table[static_cast<size_t>(x)] =
            static_cast<std::uint8_t>(gamma_lookup(p, static_cast<int>(std::clamp(std::lround(v), 0L, long(kRawMax)))));
    }
    return table;
}

// Colour matrix, tone, gamma and saturation of one pixel.
Rgb8 pixel_tail(const std::vector<std::uint8_t> &tone, const double m[9], int sat, double r, double g, double b)
{
    int c8[3];
    for (int row = 0; row < 3; ++row) {
        const double v = m[row * 3] * r + m[row * 3 + 1] * g + m[row * 3 + 2] * b;
        // Negative matrix entries or row sums above 1 can push a value out of range, so it is
        // clamped before it serves as the table index.
        c8[row] = tone[static_cast<size_t>(std::clamp(std::lround(v), 0L, long(kRawMax)))];
    }
    const int r8 = c8[0], g8 = c8[1], b8 = c8[2];
    const int y = luma_of(r8, g8, b8);
    // 128 leaves the pixel as it is and 0 makes it grey. With luma 100 and red 140, a saturation
    // of 192 gives 100 + 40 * 1.5 = 160.
    return {clamp8(y + (r8 - y) * sat / 128.0), clamp8(y + (g8 - y) * sat / 128.0), clamp8(y + (b8 - y) * sat / 128.0)};
}

}  // namespace

// Builds the whole tone table for each call, which is fine for a few colours but slow over a
// picture; develop builds it once.
Rgb8 exact_tail(const Params &p, double r, double g, double b)
{
    double m[9];
    colour_matrix(p, m);
    return pixel_tail(tone_table(p), m, saturation_of(p), r, g, b);
}

Image develop(const std::vector<RawFrame> &frames, const Params &p)
{
    const Planes planes = demosaic(linear_mosaic(frames, p));
    Image img{kWidth, kHeight, std::vector<std::uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3)};
    const int sat = saturation_of(p);
    const std::vector<std::uint8_t> tone = tone_table(p);
    double m[9];
    colour_matrix(p, m);
    for (size_t i = 0; i < planes.r.size(); ++i) {
        const Rgb8 c = pixel_tail(tone, m, sat, planes.r[i], planes.g[i], planes.b[i]);
        std::uint8_t *out = &img.rgb[3 * i];
        out[0] = static_cast<std::uint8_t>(c.r);
        out[1] = static_cast<std::uint8_t>(c.g);
        out[2] = static_cast<std::uint8_t>(c.b);
    }
    // Has to come last: it needs the finished 8-bit neighbours of each pixel, so it cannot be part
    // of the loop above.
    luma_blocks(img, p);
    return img;
}

Image picture_of(const Params &p, std::uint64_t seed)
{
    // The scene's mean signal depends on the light alone: worked out once per light.
    static const std::vector<float> day = mean_signal(false), night = mean_signal(true);
    const std::vector<float> &signal = p.night ? night : day;
    std::vector<RawFrame> frames;
    // Each picture seed gets its own run of frame seeds: 1 uses 3, 4, 5 and 2 uses 6, 7, 8, so two
    // pictures share no frame seed.
    for (int k = 0; k < kTemporalFrames; ++k)
        frames.push_back(raw_frame(signal, p, seed * kTemporalFrames + static_cast<std::uint64_t>(k)));
    return develop(frames, p);
}

// Both images must have the same size, as the reference's size sets the loop. `largest` receives
// the greatest difference of any one channel, before amplification.
Image amplified_difference(const Image &reference, const Image &candidate, int amplify, int &largest)
{
    Image out{reference.width, reference.height, std::vector<std::uint8_t>(reference.rgb.size())};
    largest = 0;
    for (size_t i = 0; i < out.rgb.size(); ++i) {
        const int d = int(candidate.rgb[i]) - int(reference.rgb[i]);
        largest = std::max(largest, std::abs(d));
        // With amplify 16, a difference of 3 shows as 176 and one of -8 already reaches 0; larger
        // ones are cut off in the image, while `largest` still holds their true size.
        out.rgb[i] = static_cast<std::uint8_t>(std::clamp(128 + d * amplify, 0, 255));
    }
    return out;
}

}  // namespace picture
