// The library's barrier and compare-and-exchange on the kernel's user
// helpers, which the shared flags' atomic accesses call on the camera's CPU
// (ARMv5TE). Called by their own names: in a test program libgcc's helpers,
// which the C++ runtime brings in, take the names the compiler calls.
#include "control/platform/kuser_atomics.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

#ifdef ISP_KUSER_ATOMICS

TEST(KernelHelperAtomics, CompareAndSwapStoresOnlyOverTheExpectedValueAndReturnsWhatItFound)
{
    struct Case {
        int before;
        unsigned expected, desired;
        unsigned returned;
        int after;
    };
    const Case cases[] = {
        {1, 0, 5, 1, 1},                       // another value: left alone, and reported
        {1, 1, 0, 1, 0},                       // the expected value: swapped
        {-7, 0xfffffff9u, 3, 0xfffffff9u, 3},  // the whole word counts, sign bit included
        {0, 0x10000u, 9, 0, 0},                // a value differing above the low half
    };
    for (const Case &c : cases) {
        int word = c.before;
        EXPECT_EQ(isp_kuser_val_compare_and_swap_4(&word, c.expected, c.desired), c.returned) << c.before;
        EXPECT_EQ(word, c.after) << c.before;
        word = c.before;
        EXPECT_EQ(isp_kuser_bool_compare_and_swap_4(&word, c.expected, c.desired), c.returned == c.expected);
        EXPECT_EQ(word, c.after) << c.before;
    }
}

// Two threads counting through it lose no increment.
TEST(KernelHelperAtomics, CompareAndSwapLosesNoUpdateBetweenThreads)
{
    constexpr unsigned kIncrements = 20000;
    int word = 0;
    auto count = [&word] {
        for (unsigned i = 0; i < kIncrements; ++i) {
            unsigned seen = static_cast<unsigned>(word);
            for (;;) {
                const unsigned found = isp_kuser_val_compare_and_swap_4(&word, seen, seen + 1);
                if (found == seen)
                    break;
                seen = found;
            }
            isp_kuser_synchronize();
        }
    };
    std::thread other(count);
    count();
    other.join();
    EXPECT_EQ(static_cast<unsigned>(word), 2 * kIncrements);
}

#endif  // elsewhere the CPU's own atomic instructions serve, and nothing here runs

}  // namespace
