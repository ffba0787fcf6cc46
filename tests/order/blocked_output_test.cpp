// A standard output that blocks holds up no host control. The host's
// standard output is a pipe nobody reads for a while; a step that printed
// while it held the record lock would keep every control that needs the lock
// waiting as long. Here one thread runs an operation that prints (a refresh,
// strong-light inhibition) into a full pipe while the main thread calls
// QX_ISP_SetBrightAttr, which prints nothing: the control must come back
// while the pipe is still unread, and once it is read every line arrives.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "control/platform/held_lines.h"
#include "control/platform/sdk.h"
#include "isp_world.h"
#include "isptune.h"
#include "media_sdk_sim.h"
#include "qx_system_sim.h"

namespace {

// What a printing operation starts its lines with once it holds the lock:
// the call made under the lock just before it composes them.
struct Printer {
    const char *name;
    const char *call_under_lock;
    int (*run)();
    const char *lines;  // the operation's lines, as they must arrive
};

int refresh_at_12() { return ISP_SetParamDayRefresh(12, 3); }

int inhibit()
{
    static const ISP_SLINHIBITION_CFG_T on{1, 200, 255};
    return QX_ISP_SetSLInhibitionAttr(&on);
}

const Printer kPrinters[] = {
    {"colour refresh, black levels", "HI_MPI_ISP_GetBlackLevelAttr", refresh_at_12,
     "SYSTEM 12 !!!\nBlackLevelTable 64 = 64 !!!\nBlackLevelTable 64 = 64 !!!\n"
     "BlackLevelTable 64 = 64 !!!\nBlackLevelTable 64 = 64 !!!\n"},
    {"strong-light inhibition", "HI_MPI_ISP_GetExposureAttr", inhibit,
     "GetExposureAttr    enAEStrategyMode: 0 u16HistRatioSlope: 0  u8MaxHistOffset: 0  u8Compensation: 0\n"
     "GetDRCAttr         stDRCAttr.u8LocalMixingBrigtht  = 40  stDRCAttr.stManual.u8Strength = 0\n"
     " SetDRC   bEnable: 1    enOpType: 1    u8Strength: cd\n"
     "SetExposureAttr   enAEStrategyMode: 0 u16HistRatioSlope: c8  u8MaxHistOffset: c8  u8Compensation: 30\n"},
};

// Child exit codes.
enum : int { kChildOk = 0, kControlFailed = 10, kPrinterFailed = 11 };

// Fills the pipe behind fd until a write would block.
void fill(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char junk[4096];
    std::memset(junk, '.', sizeof junk);
    while (write(fd, junk, sizeof junk) > 0) {
    }
    while (write(fd, junk, 1) > 0) {
    }
    fcntl(fd, F_SETFL, flags);
}

std::atomic<int> gs_underLock{0};
void note_under_lock(void *) { gs_underLock.store(1); }

// In the child: standard output is the full pipe, unbuffered as a host's
// may be. Reports "control done" on `status` when the control returned.
[[noreturn]] void child(const Printer &printer, int out, int status)
{
    dup2(out, STDOUT_FILENO);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    sim_sdk_reset();
    sim_sys_reset();
    fill(STDOUT_FILENO);

    sim_sdk_during(printer.call_under_lock, note_under_lock, nullptr);
    int printed = -1;
    std::thread printing([&] { printed = printer.run(); });
    while (!gs_underLock.load())
        usleep(100);

    const int control = QX_ISP_SetBrightAttr(200);
    const char done = control == 0 ? 'd' : 'f';
    if (write(status, &done, 1) != 1)
        _exit(kControlFailed);
    printing.join();
    _exit(control != 0 ? kControlFailed : printed != 0 ? kPrinterFailed : kChildOk);
}

std::string drain(int fd)
{
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

TEST(BlockedOutput, HostControlFinishesWhilePrintedLinesWait)
{
    for (const Printer &printer : kPrinters) {
        SCOPED_TRACE(printer.name);
        int out[2];
        int status[2];
        ASSERT_EQ(pipe(out), 0);
        ASSERT_EQ(pipe(status), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(out[0]);
            close(status[0]);
            child(printer, out[1], status[1]);
        }
        close(out[1]);
        close(status[1]);

        // The control's word arrives while nothing reads the output. A
        // control that waits for the printing thread never sends it; the
        // bound only keeps such a build from hanging the suite.
        pollfd word{status[0], POLLIN, 0};
        const int ready = poll(&word, 1, 5000);
        char done = 0;
        if (ready == 1) {
            EXPECT_EQ(read(status[0], &done, 1), 1);
        }
        EXPECT_EQ(done, 'd') << "QX_ISP_SetBrightAttr did not return while standard output was blocked";

        const std::string text = drain(out[0]);
        int wstatus = 0;
        if (ready != 1)
            kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
        close(out[0]);
        close(status[0]);
        if (ready != 1)
            continue;
        ASSERT_TRUE(WIFEXITED(wstatus));
        EXPECT_EQ(WEXITSTATUS(wstatus), kChildOk);
        // Everything after the filler is the operation's, whole and in order.
        const size_t first = text.find_first_not_of('.');
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(text.substr(first), printer.lines);
    }
}

// More than the held buffer takes in one change: nothing is lost and the
// lines keep their order, those composed before and after the overflow.
TEST(BlockedOutput, HeldLinesBeyondTheBufferKeepTheirOrder)
{
    std::string expected;
    isptest::StdoutCapture capture;
    capture.start();
    {
        const isp::sdk::RecordLock held;
        for (int i = 0; i < 40; ++i) {
            isp::sdk::held::print("line %d of the change, composed under the lock\n", i);
            expected += "line " + std::to_string(i) + " of the change, composed under the lock\n";
            if (i % 7 == 0) {
                isp::sdk::held::puts("a puts line");
                expected += "a puts line\n";
            }
        }
    }
    EXPECT_EQ(capture.stop(), expected);
}

}  // namespace
