// The substitute platform seen from the tool: the library's standard output
// kept apart from the tool's own, what the SDK was asked to set, the system
// library's log, the frame-rate marker file, and the tuning thread stepped
// through virtual time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library.h"
#include "media_sdk_sim.h"
#include "qx_system_sim.h"

namespace sim {

// The library prints its reports with printf/puts. Standard output is
// redirected into memory, and the tool writes to `out`, a copy of the
// original standard output.
class OutputSplit {
public:
    // Returns false with a reason when the output cannot be redirected.
    bool begin(std::string &error);
    // What the library printed since the last call.
    std::string take();
    // Everything the library printed.
    std::string everything() const;
    FILE *out() const { return out_; }
    // The tool's own output goes nowhere from now on.
    void quiet();

private:
    std::string read_from(long long at) const;
    FILE *out_ = stdout;
    int capture_fd_ = -1;
    long long read_pos_ = 0;
};

// "0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM": the code, with its name where the
// SDK header has one.
std::string code_text(HI_S32 code);

// Calls of one operation that the substitute SDK failed with one code.
struct FailedCalls {
    std::string op;
    HI_S32 code = 0;
    int count = 0;

    // "HI_MPI_ISP_SetGammaAttr returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM", with
    // the count when more than one.
    std::string text() const;
};

// One successful set: the record, the index of its call, what the host or
// the thread was doing, and the record as written (kept only when asked).
struct SetCall {
    SIM_SDK_RECORD_E rec;
    int index;
    std::string cause;
    std::string contents;
};

// Everything the platform saw since the last take().
struct Observed {
    std::uint32_t set_mask = 0;  // bit per SIM_SDK_RECORD_E set successfully
    std::vector<SetCall> sets;
    std::vector<std::string> calls;
    std::vector<HI_S32> results;  // what each call returned
    std::string output;          // the library's standard output
    std::vector<std::string> log; // system-library log lines, without commands

    bool was_set(SIM_SDK_RECORD_E rec) const { return set_mask & (1u << rec); }
    int count(const char *call) const;
    // Index of the first call of an operation, or the number of calls.
    int first(const char *call) const;
    // Records set by the calls [from, to).
    std::uint32_t sets_between(int from, int to) const;
    std::string log_text() const;
    std::vector<std::string> output_lines() const;  // non-empty ones
    // The failed calls by operation and code, in the order they first failed.
    std::vector<FailedCalls> failed_calls() const;
};

// The library's own words for trouble: "failed", "Failure", "failue".
bool mentions_failure(const std::string &line);

class Platform {
public:
    // Power-on state of the substitutes, log echo off, the set hook on.
    void reset();
    Observed take(OutputSplit &split);
    // What the sets from now on are caused by ("refresh", "night-entry").
    static void set_cause(const std::string &cause);
    // Whether each set keeps the record as written (for compare).
    static void keep_contents(bool keep);
    void set_gains(std::uint32_t again, std::uint32_t dgain, std::uint32_t ispdgain);
};

// The marker file is a real, machine-wide path. For a run, one isptune-sim
// at a time holds it: a marker that exists beforehand is moved aside and put
// back afterwards, and the one the scene leaves is removed.
class MarkerGuard {
public:
    static constexpr const char *kPath = "/tmp/FramerateAdjust";
    bool acquire(FILE *note, std::string &error);
    void release();
    ~MarkerGuard() { release(); }
    static bool present();

private:
    int lock_fd_ = -1;
    std::string aside_;
};

// The tuning thread in virtual time: each step() releases one pause of the
// thread and waits until it pauses again, so that one step is one pass (the
// first step covers the start-up pause, the baseline and the first pass).
class ThreadDriver {
public:
    explicit ThreadDriver(Library &lib) : lib_(lib) {}
    void start();
    // False when the thread did not pause again within the time limit.
    bool step();
    void stop();
    bool running() const { return running_; }
    // Virtual time since the tool began, stopped periods skipped.
    long long now_us() const;
    // When the pause the thread is parked in ends: the time of its next pass.
    long long next_pass_us() const;
    // Jumps ahead while stopped; while running, moves the host's time into
    // the pause the thread sits in (up to its end), so that a host call can
    // come between two passes, or during the start-up pause.
    void advance_to(long long us);

private:
    Library &lib_;
    bool running_ = false;
    long long offset_us_ = 0;
    long long host_us_ = 0;  // the host's time inside the current pause
};

}  // namespace sim
