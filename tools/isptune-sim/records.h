// The substitute SDK's records, field by field under the header's names
// (the description shared with isptune-dump, tools/records/record_fields.h),
// turned into JSON for the state dumps and into dotted paths
// ("ISP_DRC_ATTR_S.stManual.u8Strength") for plots.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "media_sdk_sim.h"

namespace sim {

using Json = nlohmann::ordered_json;

// The record as the substitute holds it now (read without logging a call).
Json record_json(SIM_SDK_RECORD_E rec);
// Every record, keyed by its type name.
Json all_records_json();
// Record id by type name ("ISP_DRC_ATTR_S"), or SIM_REC_COUNT.
SIM_SDK_RECORD_E record_by_name(const std::string &name);

// A numeric field of a record by its path below the record, e.g.
// "stManual.u8Strength" or "au16BlackLevel[2]"; nullopt when the path does
// not name a number.
std::optional<double> field_at(const Json &record, const std::string &path);

// Every numeric field that differs between two states of one record, as
// (path, before, after); arrays that differ are reported whole.
struct FieldChange {
    std::string path;
    Json before;
    Json after;
};
std::vector<FieldChange> changed_fields(const Json &before, const Json &after);

}  // namespace sim
