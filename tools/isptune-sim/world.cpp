/*
 * Captures what the tuned library does during a run and drives its thread through virtual time.
 * Standard output goes to a memory file, successful sets arrive through a hook in a mutex-guarded
 * list, and calls and log lines stay in the substitutes until Platform::take() gathers all of it
 * into one Observed and empties the sources. Call indexes therefore count from the last take() or
 * reset(). MarkerGuard holds a machine-wide lock while it owns the marker path. ThreadDriver
 * combines the virtual clock with its own offset, so that time can also pass while the thread is
 * stopped.
 */
#include "world.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "vclock.h"

namespace sim {

bool OutputSplit::begin(std::string &error)
{
    // Text the tool has already buffered must leave through the original descriptor; flushed after
    // the dup2 below, it would count as library output.
    std::fflush(stdout);
    // The library's output is kept in memory (no disk to fill), and copied
    // to --library-output once the run is over.
    const int copy = dup(STDOUT_FILENO);
    capture_fd_ = memfd_create("isptune-sim-library-output", MFD_CLOEXEC);
    if (copy < 0 || capture_fd_ < 0) {
        error = std::string("cannot keep the library's output: ") + std::strerror(errno);
        return false;
    }
    out_ = fdopen(copy, "w");
    // Replacing the descriptor, not the stdout stream, also catches library code that writes to
    // descriptor 1 directly.
    dup2(capture_fd_, STDOUT_FILENO);
    return true;
}

// Swaps the descriptor beneath out_, so FILE pointers already obtained from out() stay valid. Text
// written before the call is flushed to the real output first.
void OutputSplit::quiet()
{
    std::fflush(out_);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null_fd, fileno(out_));
    close(null_fd);
}

std::string OutputSplit::read_from(long long at) const
{
    std::string text;
    char buffer[8192];
    for (;;) {
        // pread leaves the file offset alone. Standard output shares that offset, so a read that
        // moved it would change where the library's next text lands.
        const ssize_t n = pread(capture_fd_, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

std::string OutputSplit::everything() const
{
    std::fflush(stdout);
    return read_from(0);
}

// Moves read_pos_ on by the bytes read: after a take of 10 bytes and 5 more printed, the next take
// returns those 5. everything() leaves the position alone.
std::string OutputSplit::take()
{
    std::fflush(stdout);
    std::string text = read_from(read_pos_);
    read_pos_ += static_cast<long long>(text.size());
    return text;
}

int Observed::count(const char *call) const
{
    int n = 0;
    for (const std::string &c : calls)
        n += c == call;
    return n;
}

// The number of calls, returned when nothing matches, still works as a bound for sets_between():
// as `to` it takes in every call, as `from` it gives an empty range.
int Observed::first(const char *call) const
{
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == call)
            return static_cast<int>(i);
    return static_cast<int>(calls.size());
}

// With record 0 set at call 2 and record 3 at call 5, the range [2, 5) gives mask 1, because `to`
// is excluded.
std::uint32_t Observed::sets_between(int from, int to) const
{
    std::uint32_t mask = 0;
    for (const SetCall &set : sets)
        if (set.index >= from && set.index < to)
            mask |= 1u << set.rec;
    return mask;
}

// "a\n\nb" gives "a" and "b": empty lines are dropped, and a last line without a newline is kept.
std::vector<std::string> Observed::output_lines() const
{
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < output.size()) {
        size_t end = output.find('\n', begin);
        if (end == std::string::npos)
            end = output.size();
        if (end > begin)
            lines.push_back(output.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

namespace {

// The error codes the SDK header names.
struct CodeName {
    HI_S32 code;
    const char *name;
};
constexpr CodeName kCodeNames[] = {
    {HI_ERR_ISP_ILLEGAL_PARAM, "HI_ERR_ISP_ILLEGAL_PARAM"},
    {HI_ERR_VPSS_ILLEGAL_PARAM, "HI_ERR_VPSS_ILLEGAL_PARAM"},
};

}  // namespace

std::string code_text(HI_S32 code)
{
    char hex[16];
    // The longest result, "0x" with eight digits and the terminator, takes 11 of the 16 bytes.
    std::snprintf(hex, sizeof hex, "%#x", static_cast<unsigned>(code));
    for (const CodeName &c : kCodeNames)
        if (c.code == code)
            return std::string(hex) + " " + c.name;
    return hex;
}

std::string FailedCalls::text() const
{
    return op + " returned " + code_text(code) + (count > 1 ? " (" + std::to_string(count) + " calls)" : "");
}

// Pairs calls[i] with results[i], so the two vectors must stay the same length. If A fails, then
// B, then A again with the same code, the result is A with count 2, then B with count 1.
std::vector<FailedCalls> Observed::failed_calls() const
{
    std::vector<FailedCalls> failed;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (results[i] == HI_SUCCESS)
            continue;
        const auto same = [&](const FailedCalls &f) { return f.op == calls[i] && f.code == results[i]; };
        const auto it = std::find_if(failed.begin(), failed.end(), same);
        if (it == failed.end())
            failed.push_back({calls[i], results[i], 1});
        else
            ++it->count;
    }
    return failed;
}

bool mentions_failure(const std::string &line)
{
    std::string lower(line);
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be; hence the cast to unsigned char.
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("fail") != std::string::npos;
}

std::string Observed::log_text() const
{
    std::string text;
    for (const std::string &line : log)
        text += line + "\n";
    return text;
}

namespace {

// Guards the three variables below, because the hook can run on the tuning thread while the host
// changes the cause or takes the list.
std::mutex g_sets_lock;
std::vector<SetCall> g_sets;
std::string g_cause = "host";
bool g_keep_contents = false;

// Runs on whichever thread set the record, right after its call was logged
// and before anything else can set it: the record read back is the one
// written.
void on_set(SIM_SDK_RECORD_E rec, void *)
{
    const int index = sim_sdk_calls() - 1;
    std::lock_guard<std::mutex> guard(g_sets_lock);
    std::string contents;
    if (g_keep_contents) {
        contents.resize(sim_sdk_record_size(rec));
        sim_sdk_peek(rec, contents.data(), contents.size());
    }
    g_sets.push_back({rec, index, g_cause, std::move(contents)});
}

}  // namespace

// Leaves g_cause and g_keep_contents as they were; a caller wanting other values sets them itself.
void Platform::reset()
{
    sim_sdk_reset();
    sim_sys_reset();
    sim_sys_set_echo(0);
    sim_sdk_set_hook(on_set, nullptr);
    sim_sdk_calls_clear();
    sim_sys_log_clear();
    std::lock_guard<std::mutex> guard(g_sets_lock);
    g_sets.clear();
}

// Sets, calls and log lines are collected in separate steps, so the library must make no calls
// meanwhile, or the set indexes may not match the calls.
Observed Platform::take(OutputSplit &split)
{
    Observed o;
    o.output = split.take();
    {
        std::lock_guard<std::mutex> guard(g_sets_lock);
        o.sets.swap(g_sets);
    }
    for (const SetCall &set : o.sets)
        o.set_mask |= 1u << set.rec;
    const int n = sim_sdk_calls();
    for (int i = 0; i < n; ++i) {
        o.calls.emplace_back(sim_sdk_call(i));
        o.results.push_back(sim_sdk_call_result(i));
    }
    sim_sdk_calls_clear();
    const int lines = sim_sys_log_count();
    for (int i = 0; i < lines; ++i) {
        if (sim_sys_log_kind(i) == SIM_LOG_COMMAND)
            continue;
        char text[512];
        sim_sys_log_text(i, text, sizeof text);
        std::string line(text);
        // log_text() adds one newline per line, so those already there are removed.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        o.log.push_back(line);
    }
    sim_sys_log_clear();
    return o;
}

void Platform::set_cause(const std::string &cause)
{
    std::lock_guard<std::mutex> guard(g_sets_lock);
    g_cause = cause;
}

void Platform::keep_contents(bool keep)
{
    std::lock_guard<std::mutex> guard(g_sets_lock);
    g_keep_contents = keep;
}

// Reads the record first so that its other members, such as the exposure time, keep their values.
void Platform::set_gains(std::uint32_t again, std::uint32_t dgain, std::uint32_t ispdgain)
{
    ISP_EXP_INFO_S info;
    sim_sdk_peek(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
    info.u32AGain = again;
    info.u32DGain = dgain;
    info.u32ISPDGain = ispdgain;
    sim_sdk_poke(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
}

bool MarkerGuard::present() { return access(kPath, F_OK) == 0; }

namespace {

constexpr const char *kLockPath = "/tmp/isptune-sim.lock";

// The lock file is shared by every user of the machine. In the sticky /tmp,
// creating (O_CREAT) a file another user owns can be refused
// (fs.protected_regular), and a file another user created may not be
// writable: an existing one is opened read-only without O_CREAT (flock
// needs no write access), and a missing one is created exclusively,
// readable by everyone whatever the umask.
int open_lock(std::string &error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(kLockPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) {
            if (fd < 0)
                error = std::string("cannot open ") + kLockPath + ": " + std::strerror(errno);
            return fd;
        }
        fd = open(kLockPath, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fchmod(fd, 0644);
            return fd;
        }
        // EEXIST means another process created the file after the first open found none, so the
        // loop goes back to opening it.
        if (errno != EEXIST) {
            error = std::string("cannot create ") + kLockPath + ": " + std::strerror(errno);
            return -1;
        }
    }
    error = std::string("cannot open ") + kLockPath + ": it keeps appearing and vanishing";
    return -1;
}

}  // namespace

bool MarkerGuard::acquire(FILE *note, std::string &error)
{
    lock_fd_ = open_lock(error);
    if (lock_fd_ < 0)
        return false;
    // The non-blocking try exists only so that the note can be printed before a wait of unknown
    // length.
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(note, "isptune-sim: waiting for another isptune-sim run to finish with %s\n", kPath);
        if (flock(lock_fd_, LOCK_EX) != 0) {
            error = std::string("cannot lock ") + kLockPath + ": " + std::strerror(errno);
            close(lock_fd_);
            lock_fd_ = -1;
            return false;
        }
    }
    if (present()) {
        aside_ = std::string(kPath) + ".isptune-sim-saved";
        if (rename(kPath, aside_.c_str()) != 0) {
            error = std::string("cannot move ") + kPath + " aside: " + std::strerror(errno);
            aside_.clear();
            close(lock_fd_);
            lock_fd_ = -1;
            return false;
        }
        std::fprintf(note, "isptune-sim: %s existed; moved to %s for the run, put back afterwards\n", kPath,
                     aside_.c_str());
    }
    return true;
}

// Does nothing without the lock, so the destructor may follow an explicit call. The lock is closed
// last: a waiting run must find the marker already put back.
void MarkerGuard::release()
{
    if (lock_fd_ < 0)
        return;
    std::remove(kPath);
    if (!aside_.empty())
        rename(aside_.c_str(), kPath);
    aside_.clear();
    close(lock_fd_);
    lock_fd_ = -1;
}

namespace {

constexpr int kParkTimeoutMs = 5000;

// Carries the function pointer behind pthread's void pointer argument, since standard C++ does not
// guarantee a direct conversion between the two.
struct StopCall {
    int (*stop)();
};

void *call_stop(void *arg)
{
    static_cast<StopCall *>(arg)->stop();
    return nullptr;
}

}  // namespace

void ThreadDriver::start()
{
    if (running_) {
        lib_.dev.Start();  // the library ignores a second start
        return;
    }
    // Stepping must be on before the thread starts, or its first pause would not be held.
    vclock_set_stepping(1);
    lib_.dev.Start();
    // If the thread does not park in time, running_ stays false, and stop() then takes its plain
    // path.
    running_ = vclock_wait_parked(kParkTimeoutMs) == 0;
}

bool ThreadDriver::step() { return vclock_step(1, kParkTimeoutMs) == 0; }

void ThreadDriver::stop()
{
    if (!running_) {
        lib_.dev.Stop();
        return;
    }
    // Stop clears the run status and joins; the thread sits in a pause. Let
    // Stop run on a helper thread, and release the pause only once the status
    // reads 0, so that the thread ends without another pass.
    StopCall call{lib_.dev.Stop};
    pthread_t helper;
    pthread_create(&helper, nullptr, call_stop, &call);
    while (__atomic_load_n(lib_.status, __ATOMIC_SEQ_CST) != 0)
        sched_yield();
    vclock_set_stepping(0);
    // `call` lives on this stack frame, so the helper must have ended before the function returns.
    pthread_join(helper, nullptr);
    running_ = false;
}

// While the thread is parked the host may be ahead of the clock: with the clock at 1000, no offset
// and host_us_ at 1500, this gives 1500 until the clock passes it.
long long ThreadDriver::now_us() const { return std::max(offset_us_ + vclock_now_us(), host_us_); }

long long ThreadDriver::next_pass_us() const { return offset_us_ + vclock_now_us() + vclock_parked_us(); }

void ThreadDriver::advance_to(long long us)
{
    if (us <= now_us())
        return;
    // With the next pass at 2000, a request for 5000 stops at 2000; the caller has to step()
    // before going further. Requests for the past were dropped above, so time does not run
    // backwards.
    if (running_)
        host_us_ = std::min(us, next_pass_us());
    else
        offset_us_ += us - now_us();
}

}  // namespace sim
