// Substitute system library: one settings record, a recorded log and the
// command runner.
#include "qx_system_sim.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The ISP block lies where the camera's record has it.
static_assert(offsetof(SYSTEM_INFO_T, au8IspBlock) == SYSTEM_INFO_ISP_BLOCK_OFFSET);
// Worked through: 1300 + 104 = 1404, so the highest offset inside the block is 1403.
static_assert(SYSTEM_INFO_ISP_BLOCK_OFFSET + SYSTEM_INFO_ISP_BLOCK_SIZE > 1403, "the last ISP block byte is 1403");

namespace {

constexpr int kLogCapacity = 4096;
constexpr int kLineSize = 512;

struct LogLine {
    SIM_LOG_KIND_E kind;
    int module;
    char text[kLineSize];
};

// The mutex guards pmc, lines and count. The flags are atomics read without it, and the bytes of
// info are accessed through atomic_ref, because callers of GetSysInfo hold a plain pointer and
// take no lock.
struct State {
    std::mutex lock;
    SYSTEM_INFO_T info;
    std::atomic<int> null_record{0};
    std::atomic<int> ircut{0};
    double pmc = 45.5;  // under lock: 8-byte atomics need libatomic on ARMv5
    std::atomic<int> run_commands{1};
    std::atomic<int> echo{1};
    LogLine lines[kLogCapacity];
    // Counts lines offered, not lines kept, so it can exceed kLogCapacity; readers must check an
    // index against both.
    int count = 0;
};

// A function-local static is built on first use, so calls made from other files' static
// initialisers still find a constructed State.
State &state()
{
    static State s;
    return s;
}

// Takes s.lock itself, and std::mutex is not recursive, so the caller must not hold it. The log
// count and the echo flag are left as they are.
void power_on(State &s)
{
    // Stored byte by byte because other threads may be reading; each byte is atomic, but a reader
    // can see a half-cleared record.
    for (size_t i = 0; i < sizeof s.info; ++i)
        std::atomic_ref<unsigned char>(reinterpret_cast<unsigned char *>(&s.info)[i]).store(0);
    // Index 3 of the block is record offset 1300 + 3 = 1303.
    std::atomic_ref<unsigned char>(s.info.au8IspBlock[3]).store(128);
    s.null_record = 0;
    s.ircut = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.pmc = 45.5;
    }
    s.run_commands = 1;
}

std::once_flag g_once;

// Every entry point that needs the state comes through here, so the power-on values are in place
// before the first access, whichever thread arrives first.
State &ready()
{
    State &s = state();
    std::call_once(g_once, [&s] { power_on(s); });
    return s;
}

const char *kind_name(SIM_LOG_KIND_E kind)
{
    switch (kind) {
    case SIM_LOG_SYSLOG: return "SYSLOG";
    case SIM_LOG_SYSERROR: return "SYSERROR";
    case SIM_LOG_SYSINFO: return "SYSINFO";
    case SIM_LOG_TRACE: return "TRACE";
    case SIM_LOG_COMMAND: return "COMMAND";
    }
    return "?";
}

void store(SIM_LOG_KIND_E kind, int module, const char *text)
{
    State &s = ready();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.count < kLogCapacity) {
            LogLine &l = s.lines[s.count];
            l.kind = kind;
            l.module = module;
            // The text is already formatted, so it goes through "%s" to keep any percent signs
            // literal. Anything past 511 characters is cut.
            std::snprintf(l.text, sizeof l.text, "%s", text);
        }
        ++s.count;
    }
    // Echoing happens after the lock is released, so lines from concurrent threads may appear in a
    // different order than they were recorded.
    if (s.echo.load())
        std::fprintf(stderr, "[%s %d] %s%s", kind_name(kind), module, text,
                     text[0] && text[std::strlen(text) - 1] == '\n' ? "" : "\n");
}

void record(SIM_LOG_KIND_E kind, int module, const char *fmt, va_list ap)
{
    char text[kLineSize];
    std::vsnprintf(text, sizeof text, fmt, ap);
    store(kind, module, text);
}

}  // namespace

extern "C" {

// Switching to NULL affects later calls only; a pointer handed out earlier still refers to the
// live record.
SYSTEM_INFO_T *GetSysInfo(void)
{
    State &s = ready();
    return s.null_record.load() ? nullptr : &s.info;
}

int QX_SYSLOG(int, int s32Module, const char *pchFormat, ...)
{
    va_list ap;
    va_start(ap, pchFormat);
    record(SIM_LOG_SYSLOG, s32Module, pchFormat, ap);
    va_end(ap);
    return 0;
}

int QX_SYSERROR(int s32Module, const char *pchFormat, ...)
{
    va_list ap;
    va_start(ap, pchFormat);
    record(SIM_LOG_SYSERROR, s32Module, pchFormat, ap);
    va_end(ap);
    return 0;
}

int QX_SYSINFO(int s32Module, const char *pchFormat, ...)
{
    va_list ap;
    va_start(ap, pchFormat);
    record(SIM_LOG_SYSINFO, s32Module, pchFormat, ap);
    va_end(ap);
    return 0;
}

int LogTrace(const char *pchFormat, ...)
{
    va_list ap;
    va_start(ap, pchFormat);
    record(SIM_LOG_TRACE, 0, pchFormat, ap);
    va_end(ap);
    return 0;
}

int QX_Command_System(const char *pchCommand)
{
    if (pchCommand == nullptr)
        return -1;
    // Recorded before running, so the line is there even when the command fails or running is
    // switched off. A long command is shortened in the log but run in full.
    store(SIM_LOG_COMMAND, 0, pchCommand);
    if (!ready().run_commands.load())
        return 0;
    // Running the command line is this function's job.
    return std::system(pchCommand);
}

int QX_GET_IRCUT_VALUE(int) { return ready().ircut.load(); }

double Pmc_Read(int)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.pmc;
}

void sim_sys_reset(void)
{
    State &s = ready();
    // Must come before the guard below, since power_on locks the same mutex.
    power_on(s);
    std::lock_guard<std::mutex> guard(s.lock);
    s.count = 0;
}

void sim_sys_set_byte(int offset, unsigned char value)
{
    // Valid offsets are 0 to 1551 (1300 + 104 + 148 bytes); others are ignored here and read as 0
    // in the getter.
    if (offset < 0 || offset >= static_cast<int>(sizeof(SYSTEM_INFO_T)))
        return;
    std::atomic_ref<unsigned char>(reinterpret_cast<unsigned char *>(&ready().info)[offset]).store(value);
}

unsigned char sim_sys_get_byte(int offset)
{
    if (offset < 0 || offset >= static_cast<int>(sizeof(SYSTEM_INFO_T)))
        return 0;
    return std::atomic_ref<unsigned char>(reinterpret_cast<unsigned char *>(&ready().info)[offset]).load();
}

void sim_sys_set_null(int null_record) { ready().null_record = null_record != 0; }
void sim_sys_set_ircut(int value) { ready().ircut = value; }
void sim_sys_set_pmc(double value)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    s.pmc = value;
}
void sim_sys_set_run_commands(int run) { ready().run_commands = run != 0; }
void sim_sys_set_echo(int echo) { ready().echo = echo != 0; }

int sim_sys_log_count(void)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.count;
}

SIM_LOG_KIND_E sim_sys_log_kind(int index)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    // The fallback is also a real kind, so check the index against sim_sys_log_count first. With a
    // count of 5000, index 4096 still gets the fallback because that line was not kept.
    return index >= 0 && index < s.count && index < kLogCapacity ? s.lines[index].kind : SIM_LOG_SYSLOG;
}

int sim_sys_log_module(int index)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    return index >= 0 && index < s.count && index < kLogCapacity ? s.lines[index].module : -1;
}

void sim_sys_log_text(int index, char *out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    // Points into the shared buffer, so the copy has to finish while the lock is held.
    const char *text = index >= 0 && index < s.count && index < kLogCapacity ? s.lines[index].text : "";
    std::snprintf(out, static_cast<size_t>(size), "%s", text);
}

void sim_sys_log_clear(void)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    s.count = 0;
}

}  // extern "C"
