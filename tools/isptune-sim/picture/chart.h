// The test scene's layout: where each element of the 640 x 360 frame lies,
// shared by the scene that renders it and the figures that measure it.
#pragma once

#include <array>

namespace picture {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 360;

struct Rect {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
    constexpr bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    constexpr int area() const { return (x1 - x0) * (y1 - y0); }
    // The middle part, `margin` pixels in from every side.
    constexpr Rect inner(int margin) const { return {x0 + margin, y0 + margin, x1 - margin, y1 - margin}; }
};

// The 24-patch chart, 4 rows of 6; patch (row, column) = reference index row * 6 + column.
inline constexpr int kPatches = 24;
inline constexpr int kPatchSize = 44;
inline constexpr int kPatchPitch = 50;
constexpr Rect patch_rect(int index)
{
    const int x = 16 + (index % 6) * kPatchPitch, y = 16 + (index / 6) * kPatchPitch;
    return {x, y, x + kPatchSize, y + kPatchSize};
}

inline constexpr Rect kGreyRamp{16, 222, 316, 262};
// Flat patches, of reflectance kFlatReflectance, for the noise figure.
inline constexpr std::array<Rect, 3> kFlatPatches{{{16, 280, 96, 344}, {116, 280, 196, 344}, {216, 280, 296, 344}}};
inline constexpr std::array<double, 3> kFlatReflectance{0.03, 0.08, 0.18};
inline constexpr Rect kEdge{340, 16, 460, 136};         // dark left, light right, slanted
inline constexpr double kEdgeSlope = 0.0875;            // x shift per row: about 5 degrees
inline constexpr double kEdgeDark = 0.08, kEdgeLight = 0.60;
inline constexpr Rect kWedge{480, 16, 624, 136};        // bars whose frequency rises downwards
inline constexpr Rect kWindow{340, 156, 624, 344};      // the bright backlit window, its frame dark
inline constexpr double kWall = 0.30;

static_assert(patch_rect(kPatches - 1).x1 <= kEdge.x0 && patch_rect(kPatches - 1).y1 <= kGreyRamp.y0,
              "the chart stays clear of the edge and the ramp");
static_assert(kGreyRamp.y1 <= kFlatPatches[0].y0 && kWindow.x1 <= kWidth && kFlatPatches[2].y1 <= kHeight,
              "every element fits the frame");

}  // namespace picture
