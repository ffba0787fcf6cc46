// The figures. CIEDE2000 follows its authors' formula (Sharma, Wu and Dalal,
// 2005); the MTF50 is the slanted-edge method of ISO 12233 in its plain form:
// edge located row by row, pixels binned at a quarter pixel across it, the
// edge spread differentiated, windowed and transformed.
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "chart_reference.h"

namespace picture {
namespace {

// Reduces one rendered frame to a handful of numbers. figures_of averages each chart patch, turns
// the mean into Lab and compares it with the reference by ciede2000, then measures noise in the
// flat patches and detail on the slanted edge, and ends with a count over the whole frame. The
// layout rectangles are used directly as pixel coordinates with no bounds check, so the image has
// to cover the 640 x 360 layout. No state is kept between calls.
constexpr double kDegree = M_PI / 180.0;

double pow7(double v) { return v * v * v * v * v * v * v; }

// atan2 answers in -180..180 and the negative half is moved up, so b = -1, a = 0 gives 270 and not
// -90. A neutral colour has no hue and gets 0, which the hue mean in ciede2000 relies on.
double hue_degrees(double b, double a)
{
    if (a == 0.0 && b == 0.0)
        return 0.0;
    const double h = std::atan2(b, a) / kDegree;
    return h < 0.0 ? h + 360.0 : h;
}

// The straight part replaces the cube root near zero, where the root's slope grows without limit.
// Both branches give 6/29, about 0.207, at the threshold, so there is no jump.
double lab_f(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

// Takes 0..255, fractions included because patch means are passed in, and gives 0..1.
double srgb_to_linear(double v)
{
    v /= 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The weights add up to 256, so white stays exactly 255. The result is not rounded, which keeps
// noise below one level measurable.
double luma(const Image &img, int x, int y)
{
    const std::uint8_t *p = img.at(x, y);
    return (77.0 * p[0] + 150.0 * p[1] + 29.0 * p[2]) / 256.0;
}

}  // namespace

double ciede2000(const Lab &x, const Lab &y)
{
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double c_mean = (c1 + c2) / 2.0;
    // Stretches a for weakly coloured pairs: the factor is 1.5 at zero chroma and falls to about 1
    // at high chroma. The constant 25^7 keeps the denominator above zero.
    const double g = 0.5 * (1.0 - std::sqrt(pow7(c_mean) / (pow7(c_mean) + pow7(25.0))));
    const double a1 = (1.0 + g) * x.a, a2 = (1.0 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    const double h1 = hue_degrees(x.b, a1), h2 = hue_degrees(y.b, a2);

    const double dl = y.L - x.L, dc = cp2 - cp1;
    double dh = 0.0;
    // With a neutral colour on either side the hue difference means nothing and stays 0. Otherwise
    // the short way round the circle is taken: hues 350 and 10 give -340, corrected to +20.
    if (cp1 * cp2 != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    // Turns the hue angle into a distance in chroma units, so that it can be added to the
    // lightness and chroma terms.
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0 * kDegree);

    const double l_mean = (x.L + y.L) / 2.0, cp_mean = (cp1 + cp2) / 2.0;
    // The plain sum is the right mean hue when one colour is neutral: that one's hue is 0, so the
    // sum is the other's hue.
    double h_mean = h1 + h2;
    if (cp1 * cp2 != 0.0) {
        // Hues more than 180 apart are averaged across the 0/360 seam: 350 and 10 give (360 - 360)
        // / 2 = 0, where the plain mean would be 180, the opposite hue.
        if (std::fabs(h1 - h2) <= 180.0)
            h_mean = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0)
            h_mean = (h1 + h2 + 360.0) / 2.0;
        else
            h_mean = (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos((h_mean - 30.0) * kDegree) + 0.24 * std::cos(2.0 * h_mean * kDegree) +
                     0.32 * std::cos((3.0 * h_mean + 6.0) * kDegree) - 0.20 * std::cos((4.0 * h_mean - 63.0) * kDegree);
    const double d_theta = 30.0 * std::exp(-std::pow((h_mean - 275.0) / 25.0, 2.0));
    const double rc = 2.0 * std::sqrt(pow7(cp_mean) / (pow7(cp_mean) + pow7(25.0)));
    const double sl = 1.0 + 0.015 * (l_mean - 50.0) * (l_mean - 50.0) / std::sqrt(20.0 + (l_mean - 50.0) * (l_mean - 50.0));
    const double sc = 1.0 + 0.045 * cp_mean, sh = 1.0 + 0.015 * cp_mean * t;
    // Couples the chroma and hue terms, with effect mainly for strong colours near hue 275, where
    // d_theta peaks at 30.
    const double rt = -std::sin(2.0 * d_theta * kDegree) * rc;
    const double l = dl / sl, c = dc / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

Lab lab_of_srgb(double r, double g, double b)
{
    const double lr = srgb_to_linear(r), lg = srgb_to_linear(g), lb = srgb_to_linear(b);
    // Linear sRGB (D50-adapted, Bradford) to XYZ D50.
    const double X = 0.4360747 * lr + 0.3850649 * lg + 0.1430804 * lb;
    const double Y = 0.2225045 * lr + 0.7168786 * lg + 0.0606169 * lb;
    const double Z = 0.0139322 * lr + 0.0971045 * lg + 0.7141733 * lb;
    // The divisors equal the X and Z row sums above, and the Y row sums to 1, so white gives 1 in
    // all three and comes out as L = 100, a = b = 0.
    const double fx = lab_f(X / 0.96422), fy = lab_f(Y), fz = lab_f(Z / 0.82521);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double luma_sigma(const Image &img, const Rect &r)
{
    // A plane is fitted first, so that what is left of the vignetting across
    // the patch does not count as noise.
    double n = 0, sx = 0, sy = 0, sv = 0, sxx = 0, syy = 0, sxv = 0, syv = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const double v = luma(img, x, y);
            n += 1, sx += x, sy += y, sv += v, sxx += double(x) * x, syy += double(y) * y, sxv += x * v, syv += y * v;
        }
    if (n < 2)
        return 0.0;
    const double mx = sx / n, my = sy / n, mv = sv / n;
    const double vx = sxx / n - mx * mx, vy = syy / n - my * my;
    // Over a full rectangle x and y are uncorrelated, so the two slopes can be fitted separately.
    // A patch one pixel wide or high has no variance that way and gets slope 0 instead of a
    // division by zero.
    const double kx = vx > 0 ? (sxv / n - mx * mv) / vx : 0.0, ky = vy > 0 ? (syv / n - my * mv) / vy : 0.0;
    double ss = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const double e = luma(img, x, y) - (mv + kx * (x - mx) + ky * (y - my));
            ss += e * e;
        }
    return std::sqrt(ss / n);
}

double mtf50(const Image &img, const Rect &r)
{
    // The edge's position on each row: the centroid of the row's derivative.
    std::vector<std::pair<double, double>> centres;  // (y, x)
    for (int y = r.y0; y < r.y1; ++y) {
        double sum = 0, weight = 0;
        for (int x = r.x0; x + 1 < r.x1; ++x) {
            const double d = std::fabs(luma(img, x + 1, y) - luma(img, x, y));
            sum += d * (x + 1.0), weight += d;
        }
        // A step between pixels 9 and 10 is weighted at 10, and the half taken off puts the edge
        // at 9.5. A row without any change has no position and is left out of the fit.
        if (weight > 0)
            centres.emplace_back(y, sum / weight - 0.5);
    }
    if (centres.size() < 8)
        return 0.0;
    double my = 0, mx = 0;
    for (auto [y, x] : centres)
        my += y, mx += x;
    my /= centres.size(), mx /= centres.size();
    double num = 0, den = 0;
    for (auto [y, x] : centres)
        num += (y - my) * (x - mx), den += (y - my) * (y - my);
    // The slope is in x per row; `across` shortens a horizontal distance to the one perpendicular
    // to the edge.
    const double slope = den > 0 ? num / den : 0.0, across = 1.0 / std::sqrt(1.0 + slope * slope);

    // The edge spread at a quarter pixel, 32 pixels either side.
    constexpr int kBinsPerPixel = 4, kHalf = 32 * kBinsPerPixel, kBins = 2 * kHalf;
    std::vector<double> sum(kBins, 0.0), count(kBins, 0.0);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const double d = (x - (mx + slope * (y - my))) * across;
            // Rounding must go downwards: d = -0.1 lands in bin 127 and d = 0.1 in bin 128.
            // Truncation would put both in one bin of double width right at the edge.
            const int bin = static_cast<int>(std::floor(d * kBinsPerPixel)) + kHalf;
            if (bin >= 0 && bin < kBins)
                sum[static_cast<size_t>(bin)] += luma(img, x, y), count[static_cast<size_t>(bin)] += 1;
        }
    std::vector<double> esf(kBins);
    for (int i = 0; i < kBins; ++i) {
        int lo = i, hi = i;  // an empty bin takes its nearest filled neighbours
        while (lo >= 0 && count[static_cast<size_t>(lo)] == 0)
            --lo;
        while (hi < kBins && count[static_cast<size_t>(hi)] == 0)
            ++hi;
        const double a = lo >= 0 ? sum[static_cast<size_t>(lo)] / count[static_cast<size_t>(lo)] : 0.0;
        const double b = hi < kBins ? sum[static_cast<size_t>(hi)] / count[static_cast<size_t>(hi)] : a;
        // A filled bin stops both searches at itself and keeps its own mean. Beyond the measured
        // span the last filled value is repeated, so the tails are flat and add nothing to the
        // derivative.
        esf[static_cast<size_t>(i)] = lo >= 0 ? (hi < kBins ? (a + b) / 2.0 : a) : b;
    }
    std::vector<double> lsf(kBins, 0.0);
    for (int i = 1; i + 1 < kBins; ++i)
        lsf[static_cast<size_t>(i)] = (esf[static_cast<size_t>(i + 1)] - esf[static_cast<size_t>(i - 1)]) / 2.0 *
                                      (0.54 + 0.46 * std::cos(2.0 * M_PI * (i - kHalf) / kBins));
    double dc = 0;
    for (double v : lsf)
        dc += v;
    // The windowed total rise scales the curve to 1 at zero frequency. Without a rise there is no
    // edge to measure; its sign does not matter, as only magnitudes are used below.
    if (std::fabs(dc) < 1e-9)
        return 0.0;
    double previous = 1.0;
    for (int k = 1; k < kBins / 2; ++k) {
        std::complex<double> s = 0;
        for (int i = 0; i < kBins; ++i)
            s += lsf[static_cast<size_t>(i)] * std::polar(1.0, -2.0 * M_PI * k * i / kBins);
        const double f = double(k) * kBinsPerPixel / kBins;  // cycles per pixel
        // The central difference's own response, taken out.
        const double w = 2.0 * M_PI * f / kBinsPerPixel;
        const double m = std::abs(s) / std::fabs(dc) / (std::sin(w) / w);
        if (m < 0.5) {
            const double f0 = double(k - 1) * kBinsPerPixel / kBins;
            // Interpolates between the last step at or above half and this one, each step being
            // 1/64 cycle per pixel: 0.54 at 0.25 and 0.46 at 0.2656 give about 0.258.
            return f0 + (f - f0) * (previous - 0.5) / (previous - m);
        }
        previous = m;
    }
    // The response never fell below half, which is reported with the same 0 as an edge that cannot
    // be measured.
    return 0.0;
}

Figures figures_of(const Image &img)
{
    Figures f;
    for (int i = 0; i < kPatches; ++i) {
        // The margin leaves 24 x 24 pixels, clear of the colours that demosaic and the 3 x 3
        // filters mix in at the border.
        const Rect r = patch_rect(i).inner(10);
        double sr = 0, sg = 0, sb = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                const std::uint8_t *p = img.at(x, y);
                sr += p[0], sg += p[1], sb += p[2];
            }
        const double n = r.area();
        const LabReference &ref = kChartReference[i];
        // The patch is averaged before the conversion, so pixel noise largely cancels and does not
        // count as colour error.
        const double de = ciede2000({ref.L, ref.a, ref.b}, lab_of_srgb(sr / n, sg / n, sb / n));
        f.de_mean += de / kPatches;
        // Strictly greater, so of equal errors the lowest patch index is kept.
        if (de > f.de_worst)
            f.de_worst = de, f.de_worst_patch = i;
    }
    for (const Rect &r : kFlatPatches)
        f.noise += luma_sigma(img, r.inner(6)) / kFlatPatches.size();
    f.mtf50 = mtf50(img, kEdge.inner(8));
    long shadows = 0, highlights = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double v = luma(img, x, y);
            shadows += v <= 2.0;
            highlights += v >= 253.0;
        }
    const double all = double(img.width) * img.height;
    f.shadows = 100.0 * shadows / all;
    f.highlights = 100.0 * highlights / all;
    return f;
}

}  // namespace picture
