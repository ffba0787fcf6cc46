// The picture model's view of the records, to and from JSON.
#include "params_json.h"

#include <algorithm>

namespace picture {

// The one list behind both directions of the conversion. The member name itself becomes the JSON
// key, so renaming a member renames its key. A member left out here would come back with its
// default value, and a compare would not see it differ.
#define PICTURE_PARAM_FIELDS(X)                                                                                        \
    X(again) X(dgain) X(ispdgain) X(exposure_us) X(gain) X(level) X(night) X(black) X(wb_op) X(wb_manual)             \
    X(colour_temp) X(ccm_op) X(ccm_manual) X(ccm_temps) X(ccm_auto) X(gamma_on) X(gamma) X(sat_op) X(sat_manual)       \
    X(sat_auto) X(drc_on) X(drc_op) X(drc_manual) X(drc_auto) X(dci_on) X(dci_black) X(dci_contrast) X(dci_light)      \
    X(defog_on) X(defog_op) X(defog_manual) X(defog_auto) X(nr2d) X(t1) X(t2) X(sharpen_on) X(sharpen_op)               \
    X(sharpen_ud) X(sharpen_d) X(overshoot) X(undershoot) X(mesh_on) X(mesh_strength) X(mesh)

void to_json(Json &j, const Params &p)
{
    j = Json::object();
#define PICTURE_TO(name) j[#name] = p.name;
    PICTURE_PARAM_FIELDS(PICTURE_TO)
#undef PICTURE_TO
}

void from_json(const Json &j, Params &p)
{
// at() throws when a key is missing, so an incomplete state is an error and is not filled up with
// defaults.
#define PICTURE_FROM(name) j.at(#name).get_to(p.name);
    PICTURE_PARAM_FIELDS(PICTURE_FROM)
#undef PICTURE_FROM
}

int saturation_of(const Params &p)
{
    // The clamp keeps the index within the table: level 20 uses entry 15.
    return p.sat_op == 1 ? p.sat_manual : p.sat_auto[static_cast<size_t>(std::clamp(p.level, 0, kAutoEntries - 1))];
}

// The off switch wins over the operation type, so a stored manual strength has no effect while the
// block is off.
int drc_strength_of(const Params &p) { return !p.drc_on ? 0 : p.drc_op == 1 ? p.drc_manual : p.drc_auto; }

int defog_strength_of(const Params &p) { return !p.defog_on ? 0 : p.defog_op == 1 ? p.defog_manual : p.defog_auto; }

}  // namespace picture
