// Scene files: a plain-text script of timed events that a run plays against
// the library and the substitutes. The grammar is in the tool's help text
// (kSceneGrammar) and in the README.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dumped_records.h"
#include "isptune.h"

namespace sim {

extern const char *const kSceneGrammar;

// A byte of the ISP block of the system settings record, by the name a
// dump gives it (the one table of the bytes' names and offsets).
using SettingByte = records::SettingByte;
const SettingByte *find_setting(const std::string &name);
std::string setting_names();

// A set_ operation of the operation table, by the name a scene uses.
struct ApplyOp {
    const char *name;
    ISP_DEV_OP ISP_DEV_T::*slot;
};
const ApplyOp *find_apply(const std::string &name);
std::string apply_names();

// Parses "name=value" with value in [lo, hi]; on failure a one-line reason.
bool parse_assignment(const std::string &text, std::string &name, long long &value, long long lo, long long hi,
                      std::string &error);

enum class Action { kStart, kStop, kEnd, kGain, kIrcut, kByte, kMode, kApply, kFault, kFaultClear, kRequest, kNote };

struct Event {
    long long time_us = 0;
    int line = 0;
    std::string text;  // the line as written, without comment
    Action action = Action::kNote;
    // kGain: the gains after the event (1024 = unity)
    std::uint32_t again = 1024, dgain = 1024, ispdgain = 1024;
    // kByte: (offset, value) pairs; kIrcut, kMode (0 colour, 1 night): value
    std::vector<std::pair<int, int>> bytes;
    int value = 0;
    // kApply: set_ operations in order
    std::vector<const ApplyOp *> apply;
    // kFault
    std::string op;
    std::int32_t code = 0;
    int skip = 0;
    int times = 1;
};

struct Scene {
    std::string path;
    std::vector<Event> events;
    long long end_us = 0;  // time of `end`, or of the last event
    bool has_start = false;
};

// Reads and checks the whole scene before anything runs. On failure returns
// false with "FILE:LINE: reason" (or "FILE: reason") in `error`.
bool parse_scene(const std::string &path, Scene &scene, std::string &error);

// "mm:ss.mmm" (or "h:mm:ss.mmm" from an hour on).
std::string format_time(long long us);

}  // namespace sim
