// The library takes nothing from the heap: not in any exported operation, in
// either mode, at any gain, on any failure path, and not on the tuning
// thread. The test runs the shared library itself, with the allocators of
// the program interposed (alloc_probe.c).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <string>
#include <thread>

#include "alloc_probe.h"
#include "media_sdk_sim.h"
#include "operations.h"
#include "qx_system_sim.h"
#include "vclock.h"

namespace {

// First and last byte of the ISP block of SYSTEM_INFO_T.
constexpr int kSettingsFirst = 1300;
constexpr int kSettingsLast = 1403;

// The library's lines go to /dev/null while it is watched; the stdio buffer
// of standard output exists before (gtest has written to it), as it does in
// any host that prints.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

std::string kept_allocations()
{
    std::string text;
    for (int i = 0; i < alloc_probe_kept(); ++i) {
        void *const *frames;
        const int n = alloc_probe_kept_frames(i, &frames);
        text += std::string("allocation during ") + alloc_probe_kept_label(i) + ":\n";
        if (char **names = backtrace_symbols(frames, n)) {
            for (int f = 0; f < n; ++f)
                text += std::string("    ") + names[f] + "\n";
            std::free(names);
        }
    }
    return text;
}

void set_settings(unsigned char value)
{
    for (int offset = kSettingsFirst; offset <= kSettingsLast; ++offset)
        sim_sys_set_byte(offset, value);
}

void set_gain(unsigned again)
{
    ISP_EXP_INFO_S info;
    sim_sdk_peek(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
    info.u32AGain = again;
    sim_sdk_poke(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
}

void call_every_operation(const quality::Inputs &in)
{
    for (const quality::Operation &op : quality::kOperations) {
        alloc_probe_label(op.name);
        op.call(in);
    }
}

class NoHeap : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_sdk_reset();
        sim_sys_reset();
        sim_sys_set_echo(0);
        sim_sys_set_run_commands(0);
        vclock_reset();
        vclock_set_virtual(1);
        alloc_probe_prime();
    }
    void TearDown() override
    {
        alloc_probe_watch(0);
        vclock_set_stepping(0);
        QX_ISP_Stop();
        vclock_set_virtual(0);
        std::remove("/tmp/FramerateAdjust");
    }
};

TEST_F(NoHeap, ProbeSeesTheProgramsAllocationsAndTellsTheirOwners)
{
    EXPECT_EQ(alloc_probe_owner(reinterpret_cast<const void *>(&QX_ISP_Start)), ALLOC_OWNER_LIBRARY);
    EXPECT_EQ(alloc_probe_owner(reinterpret_cast<const void *>(&sim_sdk_reset)), ALLOC_OWNER_PLATFORM);
    EXPECT_EQ(alloc_probe_owner(reinterpret_cast<const void *>(&vclock_step)), ALLOC_OWNER_PLATFORM);
    void *(*volatile allocate)(size_t) = std::malloc;
    alloc_probe_watch(1);
    void *p = allocate(64);
    alloc_probe_watch(0);
    std::free(p);
    EXPECT_EQ(alloc_probe_seen(), 1);
    EXPECT_EQ(alloc_probe_library_count(), 0) << "the test's own allocation is not the library's";
}

TEST_F(NoHeap, NoExportedOperationAllocates)
{
    {
        QuietStdout quiet;
        alloc_probe_watch(1);
        for (unsigned char settings : {0, 1, 2, 3, 128, 255}) {
            set_settings(settings);
            for (int gain : {1, 3, 6, 17, 18, 64, 123, 2048, 5000}) {
                set_gain(static_cast<unsigned>(gain) * 1024u);
                call_every_operation(quality::inputs_at(gain));
            }
        }
        // Every SDK operation failing in turn, and the settings record gone.
        for (int i = 0; i < sim_sdk_op_count(); ++i) {
            sim_sdk_fail(sim_sdk_op_name(i), HI_ERR_ISP_ILLEGAL_PARAM, 0, -1);
            call_every_operation(quality::inputs_at(6));
            sim_sdk_fail_clear();
        }
        sim_sys_set_null(1);
        call_every_operation(quality::inputs_at(6));
        sim_sys_set_null(0);
        alloc_probe_watch(0);
    }
    EXPECT_EQ(alloc_probe_library_count(), 0) << kept_allocations();
}

TEST_F(NoHeap, TuningThreadAllocatesNothing)
{
    {
        QuietStdout quiet;
        alloc_probe_watch(1);
        for (int run = 0; run < 2; ++run) {
            alloc_probe_label(run == 0 ? "tuning thread (colour)" : "tuning thread (night)");
            if (run == 1)
                ISP_SetParamNight();
            vclock_set_stepping(1);
            ASSERT_EQ(QX_ISP_Start(), 0);
            ASSERT_EQ(vclock_wait_parked(5000), 0);
            ASSERT_EQ(vclock_step(1, 5000), 0);  // start-up and baseline
            for (unsigned again : {1024u, 6144u, 20480u, 65536u, 2048u}) {
                set_gain(again);
                ASSERT_EQ(vclock_step(3, 5000), 0);
            }
            sim_sys_set_ircut(1);
            sim_sys_set_byte(kSettingsFirst, 1);
            ispParamReflashMark = 1;
            ASSERT_EQ(vclock_step(130, 5000), 0);  // quiet passes up to the frame-rate adjustment
            vclock_set_stepping(0);
            ASSERT_EQ(QX_ISP_Stop(), 0);
        }
        alloc_probe_watch(0);
    }
    EXPECT_GT(vclock_pauses(), 2 * 130) << "the thread did not run its passes";
    EXPECT_EQ(alloc_probe_library_count(), 0) << kept_allocations();
}

}  // namespace
