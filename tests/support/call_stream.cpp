// The stream recorder of call_stream.h and the wrappers of the SDK's
// operations that feed it.
#include "call_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "control/platform/sdk_records.h"
#include "media_sdk.h"
#include "qx_system_sim.h"

namespace isptest {
namespace {

// There is one recording for the whole program, because the wrapped operations are free functions
// that have no recorder object to ask. All StreamRecorder objects therefore share it, and
// destroying one ends whatever is being recorded. read_to is the offset in file of the first byte
// not yet taken, and logged is the index of the first log line not yet taken.
struct Recording {
    bool on = false;
    std::FILE *file = nullptr;
    int saved_fd = -1;
    long read_to = 0;
    int logged = 0;
    Stream stream;
} gs_recording;

// Moves what was printed and logged since the last event into the stream.
void take_output()
{
    Recording &r = gs_recording;
    // Text still in the stdio buffer would otherwise land after the call that followed it.
    std::fflush(stdout);
    char buffer[4096];
    std::string text;
    ssize_t n;
    // pread leaves the file offset alone. Standard output shares that offset through dup2, so a
    // plain read would move the place where the next text is written.
    while ((n = pread(fileno(r.file), buffer, sizeof buffer, r.read_to)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        r.read_to += n;
    }
    if (!text.empty())
        r.stream.push_back(out(text));
    // Printed text goes in before logged lines, whichever came first between two calls.
    const int count = sim_sys_log_count();
    for (; r.logged < count; ++r.logged) {
        char line[1024];
        sim_sys_log_text(r.logged, line, sizeof line);
        r.stream.push_back(log(line));
    }
}

void note_call(const char *op)
{
    if (!gs_recording.on)
        return;
    // Output is taken before the call is noted, and the wrapper notes the call before making it,
    // so anything the operation itself prints follows its own event.
    take_output();
    gs_recording.stream.push_back(call(op));
}

}  // namespace

void StreamRecorder::start()
{
    Recording &r = gs_recording;
    stop();
    // Text printed earlier still belongs to the real standard output.
    std::fflush(stdout);
    r.file = std::tmpfile();
    r.saved_fd = dup(STDOUT_FILENO);
    dup2(fileno(r.file), STDOUT_FILENO);
    r.read_to = 0;
    r.logged = sim_sys_log_count();
    r.stream.clear();
    r.on = true;
}

Stream StreamRecorder::stop()
{
    Recording &r = gs_recording;
    if (!r.on)
        return {};
    // This has to run while descriptor 1 still points at the file, since it flushes the last text
    // there.
    take_output();
    r.on = false;
    dup2(r.saved_fd, STDOUT_FILENO);
    close(r.saved_fd);
    std::fclose(r.file);
    r.file = nullptr;
    return std::move(r.stream);
}

StreamRecorder::~StreamRecorder() { stop(); }

std::string describe(const Stream &stream)
{
    std::string text;
    for (const StreamEvent &e : stream)
        text += std::string(e.kind == StreamEvent::kCall ? "call " : e.kind == StreamEvent::kOut ? "out  " : "log  ") +
                e.text + (e.text.empty() || e.text.back() != '\n' ? "\n" : "");
    return text;
}

Stream without_calls_but(const Stream &stream, const std::vector<std::string> &ops)
{
    Stream kept;
    // Printed and logged events stay whatever ops holds; an empty ops removes just the calls.
    for (const StreamEvent &e : stream)
        if (e.kind != StreamEvent::kCall || std::find(ops.begin(), ops.end(), e.text) != ops.end())
            kept.push_back(e);
    return kept;
}

}  // namespace isptest

// Every SDK operation of the boundary's lists, wrapped: noted in the stream,
// then passed on.
#define ISPTEST_WRAP(op, unit_t, rec_t)                         \
    extern "C" HI_S32 __real_##op(unit_t, rec_t *);             \
    extern "C" HI_S32 __wrap_##op(unit_t unit, rec_t *record)   \
    {                                                           \
        isptest::note_call(#op);                                \
        return __real_##op(unit, record);                       \
    }
// The set operation takes its record as const, the get operation fills it.
#define ISPTEST_WRAP_PAIR(trait, rec_t, unit_t, get, set, sharing) \
    ISPTEST_WRAP(get, unit_t, rec_t) ISPTEST_WRAP(set, unit_t, const rec_t)
#define ISPTEST_WRAP_SET(function, rec_t, unit_t, op) ISPTEST_WRAP(op, unit_t, const rec_t)
#define ISPTEST_WRAP_QUERY(function, rec_t, unit_t, op) ISPTEST_WRAP(op, unit_t, rec_t)
ISPTUNE_SDK_RECORDS(ISPTEST_WRAP_PAIR)
ISPTUNE_SDK_SET_ONLY(ISPTEST_WRAP_SET)
ISPTUNE_SDK_QUERIES(ISPTEST_WRAP_QUERY)
