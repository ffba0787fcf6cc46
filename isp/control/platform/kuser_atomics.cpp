// Atomics on ARMv5TE Linux. The CPU has no memory barrier or exclusive
// load/store instructions; GCC implements the std::atomic_ref accesses of the
// shared flags with calls to __sync_synchronize (and a compare-and-exchange
// with __sync_val_compare_and_swap_4), which libgcc provides in one object
// with every other __sync helper, some 3.8 KB of code. These are the same
// operations on the kernel's user helpers (the page at 0xffff0000, which every
// ARM Linux kernel maps for this purpose), and nothing else.
//
// Weak and hidden: the library's own copies, which give way to libgcc's
// should another part of the link bring that object in.
#if defined(__arm__) && defined(__linux__) && defined(__ARM_ARCH) && __ARM_ARCH < 6

#include <cstdint>

namespace {

using KernelBarrier = void (*)();
using KernelCmpxchg = int (*)(int old_value, int new_value, volatile int *word);  // 0 when swapped

// Fixed addresses of the kernel's user helpers (the kernel's ABI).
const auto kernel_memory_barrier = reinterpret_cast<KernelBarrier>(0xffff0fa0);
const auto kernel_cmpxchg = reinterpret_cast<KernelCmpxchg>(0xffff0fc0);

}  // namespace

// Defined under other names with the helpers' symbol names as assembler
// names: the compiler has built-in declarations of the names themselves.
extern "C" {
[[gnu::weak, gnu::visibility("hidden")]] void kuser_synchronize() asm("__sync_synchronize");
[[gnu::weak, gnu::visibility("hidden")]] unsigned kuser_val_compare_and_swap_4(volatile void *ptr, unsigned expected,
                                                                              unsigned desired)
    asm("__sync_val_compare_and_swap_4");
[[gnu::weak, gnu::visibility("hidden")]] bool kuser_bool_compare_and_swap_4(volatile void *ptr, unsigned expected,
                                                                           unsigned desired)
    asm("__sync_bool_compare_and_swap_4");
}

void kuser_synchronize() { kernel_memory_barrier(); }

unsigned kuser_val_compare_and_swap_4(volatile void *ptr, unsigned expected, unsigned desired)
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

bool kuser_bool_compare_and_swap_4(volatile void *ptr, unsigned expected, unsigned desired)
{
    return kuser_val_compare_and_swap_4(ptr, expected, desired) == expected;
}

#endif
