// The shared flags' barrier and compare-and-exchange on ARMv5TE Linux, on the
// kernel's user helpers (see kuser_atomics.h).
#include "kuser_atomics.h"

#ifdef ISP_KUSER_ATOMICS

namespace {

using KernelBarrier = void (*)();
using KernelCmpxchg = int (*)(int old_value, int new_value, volatile int *word);  // 0 when swapped

// Fixed addresses of the kernel's user helpers (the kernel's ABI).
const auto kernel_memory_barrier = reinterpret_cast<KernelBarrier>(0xffff0fa0);
const auto kernel_cmpxchg = reinterpret_cast<KernelCmpxchg>(0xffff0fc0);

}  // namespace

extern "C" {

void isp_kuser_synchronize() { kernel_memory_barrier(); }

unsigned isp_kuser_val_compare_and_swap_4(volatile void *ptr, unsigned expected, unsigned desired)
{
    auto *word = static_cast<volatile int *>(ptr);
    for (;;) {
        const auto seen = static_cast<unsigned>(*word);
        if (seen != expected)
            return seen;
        // The helper fails when the word changed between the read and the
        // swap: read again.
        if (kernel_cmpxchg(static_cast<int>(expected), static_cast<int>(desired), word) == 0)
            return expected;
    }
}

bool isp_kuser_bool_compare_and_swap_4(volatile void *ptr, unsigned expected, unsigned desired)
{
    return isp_kuser_val_compare_and_swap_4(ptr, expected, desired) == expected;
}

// The names GCC calls, as weak aliases; declared under other names with the
// helpers' names as assembler names, since the compiler has built-in
// declarations of the names themselves.
[[gnu::weak, gnu::alias("isp_kuser_synchronize"), gnu::visibility("hidden")]] void sync_synchronize_alias()
    asm("__sync_synchronize");
[[gnu::weak, gnu::alias("isp_kuser_val_compare_and_swap_4"), gnu::visibility("hidden")]] unsigned
sync_val_compare_and_swap_4_alias(volatile void *, unsigned, unsigned) asm("__sync_val_compare_and_swap_4");
[[gnu::weak, gnu::alias("isp_kuser_bool_compare_and_swap_4"), gnu::visibility("hidden")]] bool
sync_bool_compare_and_swap_4_alias(volatile void *, unsigned, unsigned) asm("__sync_bool_compare_and_swap_4");

}  // extern "C"

#endif
