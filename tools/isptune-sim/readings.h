// What the tool reads back from the substitute SDK: named values (a short
// alias, a record field by path, or a noise-reduction field by name), the
// gain measures of the current exposure, and the names of gamma curves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library.h"
#include "media_sdk_sim.h"
#include "qx_system_sim.h"

namespace sim {

struct Probe {
    std::string label;
    std::string title;  // in words, with the unit
    enum class Kind { kGain, kField, kNrx } kind = Kind::kField;
    SIM_SDK_RECORD_E rec = SIM_REC_COUNT;
    std::string path;  // kField: below the record
    int nrx = -1;      // kNrx: index into the field descriptors
};

extern const char *const kProbeHelp;

// "drc", "ISP_DRC_ATTR_S.stManual.u8Strength", "nrx.group_2_threshold_1", ...
std::optional<Probe> find_probe(const std::string &name);
double read_probe(const Probe &probe);

// Integer total gain and gain level of the exposure information record, as
// the tuning thread computes them.
struct Gains {
    int gain;
    int level;
};
Gains current_gains();
int level_of(int gain);

// Noise-reduction fields, decoded from the record as the substitute holds it.
int nrx_field_count();
std::string nrx_field_name(int index);
// Its name on the command line: "nrx.group_2_threshold_1".
std::string nrx_probe_name(int index);
// Its place in the record: "stNRXParam_V2.astTemporal[1].u16Strength3D bits 0-9".
std::string nrx_record_path(int index);
std::uint32_t read_nrx(int index);

using GammaTable = std::array<std::uint16_t, 257>;
GammaTable read_gamma();

// The library's gamma curves, learnt once from a copy of the process (so the
// run itself starts from the library's load state): each mode's refresh at a
// low and a high gain, and the exported night table.
class CurveBook {
public:
    void learn(const Library &lib);
    // "colour-low", "night-high", ... (of the mode asked for where two
    // curves have the same points), or a description by its first points.
    std::string name_of(const GammaTable &table, bool night) const;
    struct Curve {
        std::vector<std::string> names;  // more than one when curves coincide
        GammaTable points;
        std::string label() const;       // "colour-high = night-high"
    };
    const std::vector<Curve> &curves() const { return curves_; }

private:
    std::vector<Curve> curves_;
};

}  // namespace sim
