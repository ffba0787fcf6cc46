// The pictures of a run or a compare: which moments are drawn, the pictures
// and their figures, the pages' section that shows them, and the files that
// `--pictures DIR` writes (the PNGs and DIR/index.json).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "params_json.h"

namespace picture {

struct PictureOptions {
    std::string dir;               // --pictures ("" none)
    std::vector<long long> at_us;  // --at times; none: every refresh
    std::string html_path;         // the page that shows them, for its links ("" none)
};

struct PictureOutput {
    std::string html;  // the page's section
    std::vector<std::pair<std::string, std::string>> files;  // (name in DIR, bytes), index.json last
};

// The strip of a run: one picture per refresh (at most kStripMost, evenly
// chosen) or one per --at time.
inline constexpr int kStripMost = 24;
bool run_pictures(const std::string &scene, const Json &book, const PictureOptions &options, PictureOutput &out,
                  std::string &error);

// A compare: reference, candidate and their amplified difference at each
// moment where the writes differ (times in `differing_us`) and at the --at
// times, at most kCompareMost moments.
inline constexpr int kCompareMost = 6;
inline constexpr int kAmplify = 32;
bool compare_pictures(const std::string &scene, const Json &reference, const Json &candidate,
                      const std::vector<long long> &differing_us, const PictureOptions &options, PictureOutput &out,
                      std::string &error);

// The folder is made when missing; false with a reason when it cannot be written.
bool prepare_dir(const std::string &dir, std::string &error);
// Each file written beside its name and renamed into place, index.json last.
bool write_pictures(const std::string &dir, const PictureOutput &out, std::string &error);

// "mm:ss[.fff]" or "ss[.fff]" for --at; false when it is not a time.
bool parse_at(const std::string &text, long long &us);

}  // namespace picture
