// The marker call through which a program run under qemu-arm with the
// insn_count plugin (insn_count.c) names the library's code and delimits each
// measurement. A system call number no kernel implements: qemu-arm hands it
// to the plugin and returns ENOSYS, as a kernel would.
#pragma once

#include <unistd.h>

#include <sys/syscall.h>

#include <cstdint>

namespace bench::qemu {

enum : long { kMarkSyscall = 3999, kMarkRange = 1, kMarkBegin = 2, kMarkEnd = 3 };

// Counts the instructions executed inside [start, end) from now on.
inline void mark_range(std::uintptr_t start, std::uintptr_t end) { syscall(kMarkSyscall, kMarkRange, start, end); }

inline void mark_begin() { syscall(kMarkSyscall, kMarkBegin); }

// Ends a measurement: one line "id operations tag own all" in the plugin's
// output.
inline void mark_end(int id, int operations, int tag)
{
    syscall(kMarkSyscall, kMarkEnd, id, operations, tag);
}

}  // namespace bench::qemu
