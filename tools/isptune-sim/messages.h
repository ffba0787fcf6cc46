// The tool's words on standard error: one line each, with every byte that a
// terminal would not show as itself written as an escape.
#pragma once

#include <string>

namespace sim {

// Exit status: 0 done, 1 an internal fault, 2 a user's error or trouble
// with the machine (a file, the disk); compare: 1 the builds differ.
constexpr int kInternalFault = 1;
constexpr int kTrouble = 2;

// Control characters, DEL, and bytes that are not UTF-8 as \n, \t, \xNN.
std::string printable(const std::string &text);

// "isptune-sim: WHY" on standard error (WHY made printable); returns kTrouble.
int complain(const std::string &why);

}  // namespace sim
