// The words shared between the host's threads and the tuning thread. They
// stay plain 32-bit ints (two of them are exported and the host may read
// them); inside the library every access is atomic.
#pragma once

#include <atomic>

#include "isptune.h"

extern "C" {
// 0 colour tuning, 1 night tuning. Library-wide, not exported.
extern int gISPMode;
}

namespace isp {

enum Mode : int { kColourMode = 0, kNightMode = 1 };

inline int load(int &word) { return std::atomic_ref<int>(word).load(); }
inline void store(int &word, int value) { std::atomic_ref<int>(word).store(value); }
// Puts `desired` in place of `expected`; false, and the word untouched, when
// it held something else.
inline bool replace(int &word, int expected, int desired)
{
    return std::atomic_ref<int>(word).compare_exchange_strong(expected, desired);
}

inline int current_mode() { return load(gISPMode); }
inline void enter_mode(Mode mode)
{
    store(gISPMode, mode);
    store(ispParamReflashMark, 1);
}
inline void request_refresh() { store(ispParamReflashMark, 1); }

}  // namespace isp
