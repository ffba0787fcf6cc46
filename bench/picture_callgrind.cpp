// What one picture of isptune-sim's picture model costs, under callgrind:
// each stage between client requests (one dump each), beside a plain copy
// of the raw frame, the floor any per-pixel work is measured against.
// bench/picture_cost.sh runs it and prints the figures.
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "figures.h"
#include "isp_model.h"
#include "png_out.h"
#include "scene_raw.h"

namespace {

volatile unsigned g_sink;

template <typename Body>
void measure(const char *name, Body body)
{
    CALLGRIND_ZERO_STATS;
    body();
    CALLGRIND_DUMP_STATS_AT(name);
}

// A day state of the colour mode at gain 4: every block on.
picture::Params day_state()
{
    picture::Params p;
    p.again = 4 * 1024;
    p.gain = 4, p.level = 2;
    p.black = {64, 64, 64, 64};
    p.ccm_op = 1;
    p.ccm_manual = {0x0290, 0x816F, 0x8021, 0x8047, 0x01F2, 0x80AB, 0x801A, 0x80E8, 0x0202};
    p.gamma_on = true;
    for (int i = 0; i < picture::kGammaPoints; ++i)
        p.gamma[static_cast<size_t>(i)] = static_cast<std::uint16_t>(std::min(4095, i * 16 + (i < 64 ? i * 8 : 512)));
    p.sat_op = 1, p.sat_manual = 116;
    p.drc_on = true, p.drc_op = 1, p.drc_manual = 50;
    p.dci_on = true, p.dci_black = 42, p.dci_light = 16;
    p.defog_on = true, p.defog_op = 1, p.defog_manual = 64;
    p.nr2d = 20, p.t1 = 160;
    p.sharpen_on = true, p.sharpen_ud = 24, p.sharpen_d = 60, p.overshoot = 100, p.undershoot = 120;
    p.mesh_on = true, p.mesh_strength = 1024;
    for (auto &grid : p.mesh)
        grid.fill(1400);
    return p;
}

}  // namespace

int main()
{
    const picture::Params p = day_state();
    const std::vector<float> signal = picture::mean_signal(false);
    const picture::RawFrame frame = picture::raw_frame(signal, p, 1);
    std::vector<std::uint16_t> copy(frame.pixels.size());
    measure("frame copy", [&] {
        for (size_t i = 0; i < frame.pixels.size(); ++i)
            copy[i] = frame.pixels[i];
        g_sink = copy[copy.size() / 2];
    });
    measure("scene's mean signal (once per light, not per picture)",
            [&] { g_sink = static_cast<unsigned>(picture::mean_signal(true)[0]); });
    std::vector<picture::RawFrame> frames;
    measure("raw frames with noise (3)", [&] {
        for (int k = 0; k < picture::kTemporalFrames; ++k)
            frames.push_back(picture::raw_frame(signal, p, static_cast<std::uint64_t>(k)));
    });
    picture::Image img;
    measure("ISP model", [&] { img = picture::develop(frames, p); });
    measure("figures", [&] { g_sink = static_cast<unsigned>(picture::figures_of(img).noise * 100); });
    std::string png, error;
    measure("PNG", [&] {
        if (!picture::png_bytes(img, png, error))
            std::fprintf(stderr, "%s\n", error.c_str());
    });
    std::printf("pixels %d\n", picture::kWidth * picture::kHeight);
    return png.empty() ? 1 : 0;
}
