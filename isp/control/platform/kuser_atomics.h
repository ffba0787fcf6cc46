// Atomics on ARMv5TE Linux. The CPU has no memory barrier or exclusive
// load/store instructions; GCC implements the std::atomic_ref accesses of the
// shared flags with calls to __sync_synchronize (and a compare-and-exchange,
// or an exchange, with __sync_val_compare_and_swap_4), which libgcc provides
// in one object with every other __sync helper, some 3.8 KB of code.
// kuser_atomics.cpp has the same operations on the kernel's user helpers
// (the page at 0xffff0000, which every ARM Linux kernel maps for this), under
// names of their own, and the helpers' names as weak aliases of them: the
// library's copies, which give way to libgcc's should another part of a link
// bring that object in.
#pragma once

#if defined(__arm__) && defined(__linux__) && defined(__ARM_ARCH) && __ARM_ARCH < 6
#define ISP_KUSER_ATOMICS 1

extern "C" {
#pragma GCC visibility push(hidden)
void isp_kuser_synchronize();
// Stores desired if the word holds expected; returns what it held.
unsigned isp_kuser_val_compare_and_swap_4(volatile void *word, unsigned expected, unsigned desired);
bool isp_kuser_bool_compare_and_swap_4(volatile void *word, unsigned expected, unsigned desired);
#pragma GCC visibility pop
}

#endif
