// The real boardprobe run on the fake board (fakeboard_shim.c, preloaded):
// a board tree below a test directory and one run of the program on it.
#ifndef BOARDPROBE_FAKE_BOARD_H
#define BOARDPROBE_FAKE_BOARD_H

#include "test_util.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

namespace bptest {

struct BoardRun {
    bool bEnded; // on its own, not stopped by the guard of RunOnFakeBoard
    int s32Status;
    std::string strOut;
    std::string strErr;
};

// The fake board below strRoot without its files: /sys/class/gpio with the
// line's direction and value files (no GPIO interface when pchGpioValue is
// null), /dev/io_dev answering pchAdc (none when null), and an empty
// /hisi/etc.
inline void MakeFakeBoardTree(const std::string &strRoot, const char *pchGpioValue, const char *pchAdc)
{
    const std::string strGpio = strRoot + "/sys/class/gpio";
    for (const std::string &strDir : {strRoot, strRoot + "/sys", strRoot + "/sys/class", strRoot + "/dev",
                                      strRoot + "/hisi", strRoot + "/hisi/etc"}) {
        ASSERT_EQ(0, mkdir(strDir.c_str(), 0755)) << strDir;
    }
    if (pchGpioValue != nullptr) {
        for (const std::string &strDir : {strGpio, strGpio + "/gpio2"}) {
            ASSERT_EQ(0, mkdir(strDir.c_str(), 0755)) << strDir;
        }
        WriteFile(strGpio + "/gpio2/direction", "");
        WriteFile(strGpio + "/gpio2/value", pchGpioValue);
    }
    if (pchAdc != nullptr) {
        WriteFile(strRoot + "/dev/io_dev", pchAdc);
    }
}

// The fake board below strRoot with /hisi/etc's two files.
inline void MakeFakeBoard(const std::string &strRoot, const char *pchGpioValue, const char *pchAdc,
                          const std::string &strDevice, const std::string &strVersion)
{
    ASSERT_NO_FATAL_FAILURE(MakeFakeBoardTree(strRoot, pchGpioValue, pchAdc));
    WriteFile(strRoot + "/hisi/etc/Device.ini", strDevice);
    WriteFile(strRoot + "/hisi/etc/Ver.ini", strVersion);
}

// What the version rewrite prints for a line 2 "AAA_BBB_<old>_W_CCC".
inline std::string VersionLines(const std::string &strCode)
{
    return "QX_DEV_ModifyVersion 243 chTemp1: AAA_BBB_\n"
           "QX_DEV_ModifyVersion 244 chTemp2: _W_CCC\n\n"
           "QX_DEV_ModifyVersion 248 version: AAA_BBB_" +
           strCode + "_W_CCC\n\n";
}

// Runs boardprobe with its board paths below strRoot; its output goes to
// files in dir. With u32GuardSeconds, a run that has not ended by then is
// killed (SIGALRM), so that a hang fails the test instead of stopping the
// suite.
inline BoardRun RunOnFakeBoard(const TempDir &dir, const std::string &strRoot, unsigned u32GuardSeconds = 0)
{
    const std::string strOut = dir / "stdout.txt";
    const std::string strErr = dir / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int s32Out = open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int s32Err = open(strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (s32Out < 0 || s32Err < 0 || dup2(s32Out, 1) < 0 || dup2(s32Err, 2) < 0) {
            _exit(126);
        }
        setenv("BOARDPROBE_FAKE_ROOT", strRoot.c_str(), 1);
        setenv("LD_PRELOAD", BOARDPROBE_SHIM, 1);
        // A sanitizer build loads its runtime after the preloaded shim.
        const char *pchAsan = getenv("ASAN_OPTIONS");
        std::string strAsan = std::string(pchAsan != nullptr ? pchAsan : "") + ":verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", strAsan.c_str(), 1);
        if (u32GuardSeconds > 0) {
            alarm(u32GuardSeconds);
        }
        execl(BOARDPROBE_BIN, BOARDPROBE_BIN, static_cast<char *>(nullptr));
        _exit(127);
    }
    BoardRun stRun{false, -1, "", ""};
    int s32Wait = 0;
    if (pid > 0 && waitpid(pid, &s32Wait, 0) == pid) {
        stRun.bEnded = !(WIFSIGNALED(s32Wait) && WTERMSIG(s32Wait) == SIGALRM);
        stRun.s32Status = WIFEXITED(s32Wait) ? WEXITSTATUS(s32Wait) : 128 + WTERMSIG(s32Wait);
    }
    stRun.strOut = ReadFile(strOut);
    stRun.strErr = ReadFile(strErr);
    return stRun;
}

} // namespace bptest

#endif // BOARDPROBE_FAKE_BOARD_H
