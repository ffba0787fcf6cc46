// An open model of an ISP, driven by the records in force: black level,
// lens shading, white-balance gains, demosaic, colour matrix, DRC and DCI
// tone, the 257-point gamma curve, saturation, noise reduction, sharpening
// and defog. A model of an ISP, not the camera's: where a record fixes what
// a value means the block is exact, where it gives only a strength the block
// is a textbook filter of that strength (the table kBlocks says which).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "params.h"
#include "scene_raw.h"

namespace picture {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 8 bits per channel, row by row
    const std::uint8_t *at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    std::uint8_t *at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct Block {
    const char *name;
    bool exact;
    const char *what;  // one sentence
};
extern const Block kBlocks[];
extern const int kBlockCount;

// Frames of a still scene, the latest last: the temporal noise reduction
// blends them; the rest works on the blend.
Image develop(const std::vector<RawFrame> &frames, const Params &p);

// The scene at the moment `p` describes, `frames` frames from `seed`, developed.
inline constexpr int kTemporalFrames = 3;
Image picture_of(const Params &p, std::uint64_t seed);

// What follows the demosaic for one linear 12-bit colour (R, G, B): colour
// matrix, DRC and DCI tone where they are on, gamma and saturation; the
// 8-bit result before the luma blocks.
struct Rgb8 {
    int r, g, b;
};
Rgb8 exact_tail(const Params &p, double r, double g, double b);
// The gamma curve as a lookup of the 257 points: 12 bits in, 8 bits out.
int gamma_lookup(const Params &p, int x12);
// Whether the manual matrix is written at a scale of 1 = 1.0 (every row
// summing to 1, as the night mode entry's does): drawn at unity.
bool matrix_at_unit_scale(const Params &p);
// The colour matrix in force (row by row, 1.0 = 1).
void colour_matrix(const Params &p, double m[9]);
// The white-balance gains in force: R, Gr, Gb, B (1.0 = 1).
void white_balance(const Params &p, double gains[4]);

// |candidate - reference| made visible: mid grey where they agree, each
// step of difference `amplify` steps away from it.
Image amplified_difference(const Image &reference, const Image &candidate, int amplify, int &largest);

}  // namespace picture
