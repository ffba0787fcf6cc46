// Test fixture for the tuning library: the substitute SDK and system library
// at their power-on state, standard output captured, the tuning thread run
// in virtual time and stepped pass by pass.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "isptune.h"
#include "media_sdk_sim.h"
#include "qx_system_sim.h"
#include "vclock.h"

namespace isptest {

// Captures everything written to file descriptor 1 (printf, puts).
class StdoutCapture {
public:
    void start();
    // Stops capturing (if capturing) and returns what was written.
    std::string stop();
    ~StdoutCapture();

private:
    int saved_fd_ = -1;
    std::FILE *file_ = nullptr;
};

struct LogLine {
    SIM_LOG_KIND_E kind;
    int module;
    std::string text;
};

// Record access by type: sdk_record<ISP_GAMMA_ATTR_S>() and friends, through
// the substitute's own mapping of record types to ids.
template <typename T> using RecordId = SimRecordId<T>;

template <typename T>
T sdk_record()
{
    T record;
    sim_sdk_peek(RecordId<T>::value, &record, sizeof record);
    return record;
}

template <typename T>
void put_sdk_record(const T &record)
{
    sim_sdk_poke(RecordId<T>::value, &record, sizeof record);
}

// Changes one SDK record in place, without logging a call.
template <typename T, typename Edit>
void edit_sdk_record(Edit &&edit)
{
    T record = sdk_record<T>();
    edit(record);
    put_sdk_record(record);
}

// Fills every byte of every SDK record with a pattern, so that a test can
// tell a field the library wrote from one it left alone.
void scramble_sdk_records(unsigned char seed = 0x5A);

// Every SDK record's bytes, by record id, as the substitute holds them now.
using SdkRecords = std::array<std::vector<unsigned char>, SIM_REC_COUNT>;
SdkRecords sdk_snapshot();

// The three exposure gains the SDK reports (1024 = gain 1).
void set_gains(unsigned again, unsigned dgain = 1024, unsigned ispdgain = 1024);
// Gains whose product is the given integer total gain (AGain carries it).
void set_total_gain(unsigned gain);

// SDK calls logged since the last clear, in order.
std::vector<std::string> sdk_calls();
// System-library lines logged since the last clear.
std::vector<LogLine> sys_log();

// How often `what` occurs in `text`, without overlaps.
int occurrences(const std::string &text, const std::string &what);

// The refreshes QX_ISP_SetVarParam reported in `text` ("day", "night"), in
// the order it reported them.
std::vector<std::string> refreshes_done(const std::string &text);

// Standard output of a shell command line (host tools such as nm, readelf).
std::string command_output(const std::string &command);

// One run of an operation with one SDK call made to fail.
struct FailedRun {
    int result;
    std::string out;                  // standard output of the run
    std::vector<LogLine> log;         // system-library lines of the run
    std::vector<std::string> calls;   // SDK calls of the run, the failing one last
};

// Code a failing call returns in failure walks; lines print it as 0xa01c8003.
inline constexpr HI_S32 kWalkCode = HI_ERR_ISP_ILLEGAL_PARAM;

// Resets the substitutes, runs arrange(), makes the `occurrence`-th call
// (0-based) of `call` fail with kWalkCode and runs the operation.
FailedRun run_with_failure(const std::function<void()> &arrange, const std::function<int()> &operation,
                           const char *call, int occurrence = 0);

// The SDK calls an operation makes when nothing fails, after arrange().
std::vector<std::string> calls_of(const std::function<void()> &arrange, const std::function<int()> &operation);

class IspWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings bytes of SYSTEM_INFO_T by offset.
    static void set_byte(int offset, unsigned char value) { sim_sys_set_byte(offset, value); }
    static unsigned char byte(int offset) { return sim_sys_get_byte(offset); }

    // Clears the SDK call log, the system log and starts capturing stdout.
    void begin();
    // Stops capturing and returns the captured text.
    std::string output() { return capture_.stop(); }

    // Tuning thread in virtual time. start_thread() returns with the thread
    // parked in its start-up pause; run_passes(n) lets it complete the
    // start-up (on the first call) and n passes, then parks it again.
    void start_thread();
    void run_passes(int n);
    void stop_thread();

private:
    StdoutCapture capture_;
    bool thread_started_ = false;
};

}  // namespace isptest
