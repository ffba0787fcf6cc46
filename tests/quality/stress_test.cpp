// Host threads call the operation table, the controls, the mode entries and
// the read-outs while the tuning thread runs free in virtual time and is
// started and stopped over and over. Built in every configuration; under
// ThreadSanitizer it is the race check of the library's sharing rules
// (single words written whole, each change of an SDK record under the
// library's record lock, settings bytes read afresh).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "isp_world.h"
#include "operations.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHostThreads = 3;
constexpr int kRounds = 40;
constexpr int kCycles = 16;
constexpr int kPassesPerCycle = 40;
constexpr long long kStartupPauseUs = 10'000'000;
// Real time allowed for the thread to make its passes or to stop: far above
// what either takes even under an emulator and a sanitizer, only so that a
// hang ends as a failure.
constexpr auto kLivenessLimit = std::chrono::seconds(120);

constexpr int kGains[] = {1, 3, 6, 17, 18, 64, 123};

// QX_ISP_Stop on another thread, so that a stop that never returns fails
// the test with a message instead of hanging the suite.
int stop_or_abort(ISP_DEV_OP stop)
{
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    int result = -2;
    std::thread stopper([&] {
        const int r = stop();
        std::lock_guard<std::mutex> hold(lock);
        result = r;
        done = true;
        returned.notify_one();
    });
    std::unique_lock<std::mutex> hold(lock);
    if (!returned.wait_for(hold, kLivenessLimit, [&] { return done; })) {
        std::fprintf(stderr, "QX_ISP_Stop did not return\n");
        std::abort();
    }
    hold.unlock();
    stopper.join();
    return result;
}

// Waits (in real time) until the tuning thread has paused `count` more times.
bool thread_paused(long long before, long long count)
{
    const auto deadline = Clock::now() + kLivenessLimit;
    while (vclock_pauses() < before + count) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class ThreadStress : public isptest::IspWorld {};

TEST_F(ThreadStress, HostThreadsBesideTheTuningThread)
{
    sim_sys_set_echo(0);
    sim_sys_set_run_commands(0);
    begin();

    std::atomic<bool> finished{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kHostThreads; ++t) {
        // At least kRounds rounds, and on until the start/stop cycles end.
        threads.emplace_back([t, &finished] {
            constexpr int n = static_cast<int>(std::size(quality::kOperations));
            for (int round = 0; round < kRounds || !finished.load(); ++round) {
                const quality::Inputs in = quality::inputs_at(kGains[(round + t) % std::size(kGains)]);
                for (int i = 0; i < n; ++i) {
                    const quality::Operation &op = quality::kOperations[(i + t * 7) % n];
                    if (op.caller == quality::Caller::kHost ||
                        (op.caller == quality::Caller::kOneHostThread && t == 0))
                        op.call(in);
                }
            }
        });
    }
    // The scene and the system library move under everyone's feet.
    threads.emplace_back([&] {
        for (unsigned i = 0; !finished.load(); ++i) {
            isptest::set_total_gain(static_cast<unsigned>(kGains[i % std::size(kGains)]));
            sim_sys_set_ircut(static_cast<int>(i / 7 % 2));
            sim_sys_set_byte(1300 + static_cast<int>(i % 104), static_cast<unsigned char>(i));
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    // Starts while the thread runs, and between a stop and the next start.
    std::atomic<int> extra_starts{0};
    std::thread starter([&] {
        const ISP_DEV_T dev = quality::device_table();
        while (!finished.load()) {
            EXPECT_EQ(dev.Start(), 0);
            extra_starts.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const ISP_DEV_T dev = quality::device_table();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const long long before = vclock_pauses();
        ASSERT_EQ(dev.Start(), 0);
        ASSERT_TRUE(thread_paused(before, 1 + kPassesPerCycle)) << "no passes in cycle " << cycle;
        EXPECT_EQ(stop_or_abort(dev.Stop), 0);
    }
    finished.store(true);
    starter.join();
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(stop_or_abort(dev.Stop), 0);
    EXPECT_EQ(gISPStatus, 0);
    output();

    // Every start-up pause and every pass went through the virtual clock.
    EXPECT_GE(vclock_pauses(), kCycles * (1 + kPassesPerCycle));
    EXPECT_GE(vclock_now_us(), kCycles * kStartupPauseUs);
    EXPECT_GT(extra_starts.load(), 0);
}

}  // namespace
