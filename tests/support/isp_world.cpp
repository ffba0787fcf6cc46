/*
 * Puts the substitute SDK and system library into a known state, runs code against them and hands
 * back what it printed, logged and called. run_with_failure and calls_of each reset that state
 * themselves, so they stand alone, while the fixture resets it once per test and adds virtual time
 * and a stepped tuning thread. The substitutes are global, so the order is reset, arrange, clear
 * the logs, capture, run; clearing later would lose calls of the operation, and clearing earlier
 * would keep those of the arrangement.
 */
#include "isp_world.h"

#include <unistd.h>

#include <cstring>

namespace isptest {

void StdoutCapture::start()
{
    // A second start() without this would save the capture file as the descriptor to restore.
    stop();
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_fd_ = dup(STDOUT_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
}

std::string StdoutCapture::stop()
{
    if (file_ == nullptr)
        return {};
    // The flush comes before descriptor 1 is restored, or the last buffered text would go to the
    // real output.
    std::fflush(stdout);
    dup2(saved_fd_, STDOUT_FILENO);
    close(saved_fd_);
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
        text.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    saved_fd_ = -1;
    return text;
}

StdoutCapture::~StdoutCapture() { stop(); }

// The step of 37 makes neighbouring bytes differ, and 11 per record makes the records differ. With
// seed 0x5A, byte 2 of record 1 is 90 + 74 + 11 = 175, or 0xAF.
void scramble_sdk_records(unsigned char seed)
{
    unsigned char bytes[4096];
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(rec);
        const size_t size = sim_sdk_record_size(id);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(seed + i * 37u + static_cast<unsigned>(rec) * 11u);
        if (id == SIM_REC_VPSS_GRP_NRX_PARAM_S)
            std::memcpy(bytes, "\x02\0\0\0", 4);  // keep the layout version readable
        sim_sdk_poke(id, bytes, size);
    }
}

SdkRecords sdk_snapshot()
{
    SdkRecords records;
    for (int i = 0; i < SIM_REC_COUNT; ++i) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(i);
        records[i].resize(sim_sdk_record_size(id));
        sim_sdk_peek(id, records[i].data(), records[i].size());
    }
    return records;
}

// The search moves on by the length of what, which must not be empty. "aa" occurs once in "aaa".
int occurrences(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::vector<std::string> refreshes_done(const std::string &text)
{
    static constexpr const char *kLine[] = {"--------------paramday-refresh-done--------------",
                                            "--------------paramnight-refresh-done--------------"};
    static constexpr const char *kMode[] = {"day", "night"};
    std::vector<std::string> done;
    for (size_t at = 0;;) {
        const size_t day = text.find(kLine[0], at), night = text.find(kLine[1], at);
        if (day == std::string::npos && night == std::string::npos)
            return done;
        // npos is the largest size_t, so a marker that is not found compares as later than one
        // that is.
        const int which = day < night ? 0 : 1;
        done.emplace_back(kMode[which]);
        at = (which == 0 ? day : night) + std::strlen(kLine[which]);
    }
}

std::string command_output(const std::string &command)
{
    std::string out;
    if (std::FILE *p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

void set_gains(unsigned again, unsigned dgain, unsigned ispdgain)
{
    edit_sdk_record<ISP_EXP_INFO_S>([&](ISP_EXP_INFO_S &info) {
        info.u32AGain = again;
        info.u32DGain = dgain;
        info.u32ISPDGain = ispdgain;
    });
}

// A gain of 5 sets AGain to 5120 and leaves the other two at 1024, which is gain 1.
void set_total_gain(unsigned gain) { set_gains(gain * 1024u); }

std::vector<std::string> sdk_calls()
{
    std::vector<std::string> calls;
    const int n = sim_sdk_calls();
    for (int i = 0; i < n; ++i)
        calls.emplace_back(sim_sdk_call(i));
    return calls;
}

std::vector<LogLine> sys_log()
{
    std::vector<LogLine> lines;
    const int n = sim_sys_log_count();
    for (int i = 0; i < n; ++i) {
        char text[512];
        sim_sys_log_text(i, text, sizeof text);
        lines.push_back({sim_sys_log_kind(i), sim_sys_log_module(i), text});
    }
    return lines;
}

namespace {

void reset_world()
{
    sim_sdk_reset();
    sim_sys_reset();
    sim_sys_set_echo(0);
}

}  // namespace

FailedRun run_with_failure(const std::function<void()> &arrange, const std::function<int()> &operation,
                           const char *call, int occurrence)
{
    reset_world();
    arrange();
    // The failure is set up after arrange(), so it cannot hit the calls that prepare the state,
    // and it is cleared before returning so that later runs are unaffected.
    sim_sdk_fail(call, kWalkCode, occurrence, 1);
    sim_sdk_calls_clear();
    sim_sys_log_clear();
    StdoutCapture capture;
    capture.start();
    FailedRun run;
    run.result = operation();
    run.out = capture.stop();
    run.log = sys_log();
    run.calls = sdk_calls();
    sim_sdk_fail_clear();
    return run;
}

std::vector<std::string> calls_of(const std::function<void()> &arrange, const std::function<int()> &operation)
{
    reset_world();
    arrange();
    sim_sdk_calls_clear();
    StdoutCapture capture;
    capture.start();
    operation();
    capture.stop();
    return sdk_calls();
}

void IspWorld::SetUp()
{
    reset_world();
    vclock_reset();
    vclock_set_virtual(1);
}

void IspWorld::TearDown()
{
    // gtest writes failure messages to standard output too: show what a
    // failing test's capture swallowed.
    const std::string rest = capture_.stop();
    if (HasFailure() && !rest.empty())
        std::fprintf(stderr, "captured output:\n%s\n", rest.c_str());
    // The thread is stopped while the clock is still virtual, as it was started.
    stop_thread();
    vclock_set_virtual(0);
}

void IspWorld::begin()
{
    sim_sdk_calls_clear();
    sim_sys_log_clear();
    capture_.start();
}

void IspWorld::start_thread()
{
    // Stepping is on before the thread exists, so it cannot run passes freely before the test asks
    // for them.
    vclock_set_stepping(1);
    ASSERT_EQ(QX_ISP_Start(), 0);
    // Set before the wait, so that TearDown stops the thread even when the wait fails.
    thread_started_ = true;
    ASSERT_EQ(vclock_wait_parked(5000), 0) << "tuning thread did not reach its start-up pause";
}

void IspWorld::run_passes(int n)
{
    ASSERT_TRUE(thread_started_);
    ASSERT_EQ(vclock_step(n, 5000), 0) << "tuning thread did not park again";
}

// Does nothing when no thread was started, so a test may stop the thread itself and TearDown may
// call this again.
void IspWorld::stop_thread()
{
    if (!thread_started_)
        return;
    vclock_set_stepping(0);
    QX_ISP_Stop();
    thread_started_ = false;
}

}  // namespace isptest
