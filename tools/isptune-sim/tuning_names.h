// The tuning file's names for what compare and check see: each build's index
// of its tuning values (written by the table generator beside the tables:
// key, line, symbol, SDK record field, value), the values two indexes hold
// differently, and the key behind a field a mode writes at a gain level.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct TuningValue {
    std::string key;     // night.drc.strength[3]
    int line = 0;        // in the tuning file
    std::string symbol;  // gNightDRCStrength[3]
    std::string record;  // ISP_DRC_ATTR_S.stManual.u8Strength (empty where no field takes it whole)
    std::string value;
};

struct TuningIndex {
    std::string file;  // the tuning file the index was made from
    std::vector<TuningValue> values;
};

// Reads an index; nullopt with `error` set when it cannot be read.
std::optional<TuningIndex> load_tuning_index(const std::string &path, std::string &error);

// The index beside a library the build made: for LIB in a build tree
// (BUILD/isp/libisptune.so, or a changed library's TARGET/libisptune.so),
// the generated/tuning/tuning_index.tsv next to it or a folder up. Empty
// when there is none.
std::string index_beside(const std::string &library);

// "night.drc.strength[3] (tuning/a.toml:212, gNightDRCStrength[3])".
std::string tuning_name(const TuningIndex &index, const TuningValue &v);

// The key written into RECORD.FIELD by MODE (0 colour, 1 night) at gain
// LEVEL (-1: the mode entry, where an array field's element is the level).
const TuningValue *value_for_field(const TuningIndex &index, int mode, int level, const std::string &record,
                                   const std::string &field);

// check's names: the index beside the library checked, once loaded, gives
// a table's key and line: "colour.drc.strength, tuning/default.toml:53"
// for "gColorDRCStrength" (mode-qualified for a private table:
// "isp::night::BlackLevelTable_60"); "" without an index or such a table.
void load_naming_index(const std::string &library);
std::string tuning_key_of(const std::string &symbol);
// A whole-number value of that index by key (a switching gain), or fallback.
int tuning_constant(const std::string &key, int fallback);

// The lines of compare's tuning section: the values the candidate's file
// changes against the reference's, by key, line and symbol.
std::vector<std::string> tuning_change_lines(const TuningIndex &reference, const TuningIndex &candidate);

}  // namespace sim
