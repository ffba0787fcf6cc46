// The figures imaging engineers read off a picture, measured the way a lab
// measures a camera's: colour error on the chart (CIEDE2000), luma noise in
// flat patches, detail from the slanted edge (MTF50), clipped shadows and
// highlights.
#pragma once

#include "chart.h"
#include "isp_model.h"
#include "params.h"

namespace picture {

struct Lab {
    double L, a, b;
};

// CIEDE2000 colour difference (kL = kC = kH = 1).
double ciede2000(const Lab &x, const Lab &y);

// An 8-bit sRGB colour as CIELAB D50 (the chart's reference white).
Lab lab_of_srgb(double r, double g, double b);

struct Figures {
    double de_mean = 0, de_worst = 0;  // CIEDE2000 over the 24 patches
    int de_worst_patch = 0;            // index of the worst patch
    double noise = 0;                  // luma standard deviation in the flat patches, 8-bit levels
    double mtf50 = 0;                  // cycles per pixel
    double shadows = 0, highlights = 0;  // per cent of pixels with luma at or below 2 / at or above 253
};

Figures figures_of(const Image &img);

// The parts, for frames of known content.
double luma_sigma(const Image &img, const Rect &r);
// MTF50 of a near-vertical edge inside `r`, in cycles per pixel (0 when
// none can be measured).
double mtf50(const Image &img, const Rect &r);

}  // namespace picture
