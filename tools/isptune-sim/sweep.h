// What a change of the tables does, apart from any scene: each build's mode
// entries and its refreshes at every gain level of both modes (gain 2^L
// reads entry L of every per-level table), each from the substitute's
// power-on state, compared record by record; then whether a scene reached
// each entry that differs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run_result.h"

namespace sim {

inline constexpr int kSweepLevels = 12;
inline constexpr int kModeEntry = -1;  // the level of a mode entry's writes

struct SweepWrite {
    int mode = 0;  // 0 colour, 1 night
    int level = kModeEntry;
    std::string record;
    std::string contents;  // hex
};
SIM_JSON_FIELDS(SweepWrite, mode, level, record, contents)

// The sweep of the build at `library_path`, in a child process of its own.
std::optional<std::vector<SweepWrite>> sweep_in_child(const std::string &library_path, bool machine_tmp,
                                                      int &status);

// One field that the two builds write differently at one level of one mode
// (or in its mode entry). For an array: the element that differs most, and
// how many differ.
struct TableChange {
    int mode = 0;
    int level = kModeEntry;
    std::string record, field;
    std::string reference, candidate;
    double difference = 0;  // candidate - reference, for numbers
    int elements = 1;
    bool reached = false;
    // For an array: both builds' whole arrays (null otherwise), for the
    // page's overlay of the two curves.
    Json reference_array = nullptr, candidate_array = nullptr;
    std::string array_path = "";  // the field without the element's index
};
std::vector<TableChange> table_changes(const std::vector<SweepWrite> &reference,
                                       const std::vector<SweepWrite> &candidate);

// Marks each change the scene reached: an entry change when the scene
// entered that mode; entry L of a refresh table when a refresh of that mode
// ran at a gain that reads it (2^(L-1) < G < 2^(L+1), or G = 1 for L = 0).
void mark_reach(std::vector<TableChange> &changes, const RunResult &scene_run);

// "colour", "night"; "levels 2-5, 7"; "colour refresh level 0 (gain 1)".
const char *mode_name(int mode);
std::string levels_text(const std::vector<int> &gains);
std::string gains_text(const std::vector<int> &gains);  // "gain 4", "gains 1-12"
std::string where_text(const TableChange &c);
// The words for a change the scene did not reach.
std::string unreached_text(const TableChange &c, const RunResult &scene_run);

// A record carried as hex, in fields. The substitute's own store turns the
// bytes into fields: only a process that plays nothing may call it.
Json decoded_record(const std::string &record, const std::string &hex);

}  // namespace sim
