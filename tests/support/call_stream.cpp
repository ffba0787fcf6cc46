// The stream recorder of call_stream.h and the wrappers of the SDK's
// operations that feed it.
#include "call_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "media_sdk.h"
#include "qx_system_sim.h"

namespace isptest {
namespace {

// The single recording of the process. The wrappers are plain C functions with no recorder at
// hand, so the state lives here and StreamRecorder objects hold none: they all act on this one.
// read_to and logged mark how far the captured file and the system log have already been moved
// into the stream.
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
    // Printed text may still sit in stdio's buffer; unflushed, it would turn up after a call it
    // preceded.
    std::fflush(stdout);
    char buffer[4096];
    std::string text;
    ssize_t n;
    // pread takes its own offset and leaves the file position alone. Standard output shares that
    // position through dup2, so an ordinary read or seek would shift where the next print lands.
    while ((n = pread(fileno(r.file), buffer, sizeof buffer, r.read_to)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        r.read_to += n;
    }
    // No text, no event: two calls with nothing printed between them stay adjacent.
    if (!text.empty())
        r.stream.push_back(out(text));
    // Within one interval the printed text comes first, then the log lines in the log's order.
    const int count = sim_sys_log_count();
    for (; r.logged < count; ++r.logged) {
        char line[1024];
        sim_sys_log_text(r.logged, line, sizeof line);
        r.stream.push_back(log(line));
    }
}

// Runs before the real operation, so a call that fails is noted too, and whatever the operation
// prints or logs itself follows its own event.
void note_call(const char *op)
{
    if (!gs_recording.on)
        return;
    // Must come before the push, so that earlier output is placed ahead of this call.
    take_output();
    gs_recording.stream.push_back(call(op));
}

}  // namespace

void StreamRecorder::start()
{
    Recording &r = gs_recording;
    // Ends a running recording and drops its stream. It also puts the real standard output back;
    // otherwise the dup below would save the old temporary file instead.
    stop();
    // Text printed before the recording must reach the real output now, or it would be flushed
    // into the capture file.
    std::fflush(stdout);
    r.file = std::tmpfile();
    r.saved_fd = dup(STDOUT_FILENO);
    dup2(fileno(r.file), STDOUT_FILENO);
    r.read_to = 0;
    // Starts at the present end of the log, so lines logged earlier are left out.
    r.logged = sim_sys_log_count();
    // The last stop() moved the stream out, which leaves its content unspecified.
    r.stream.clear();
    // Set last, once the file and both positions are ready for note_call.
    r.on = true;
}

// Returns an empty stream when nothing is being recorded, so a second stop() does no harm.
Stream StreamRecorder::stop()
{
    Recording &r = gs_recording;
    if (!r.on)
        return {};
    // Collects what followed the last call. It must run while descriptor 1 still points at the
    // capture file, since its flush writes there.
    take_output();
    r.on = false;
    dup2(r.saved_fd, STDOUT_FILENO);
    close(r.saved_fd);
    std::fclose(r.file);
    r.file = nullptr;
    // The move is explicit because the stream is a member of the shared state, not a local
    // variable.
    return std::move(r.stream);
}

// Restores standard output when a test leaves early between start() and stop(); the stream is
// lost.
StreamRecorder::~StreamRecorder() { stop(); }

// Kind labels are padded to five characters so the texts line up. A newline is added only where
// the text lacks one, so printed text that ends in a newline gets no blank line.
std::string describe(const Stream &stream)
{
    std::string text;
    for (const StreamEvent &e : stream)
        text += std::string(e.kind == StreamEvent::kCall ? "call " : e.kind == StreamEvent::kOut ? "out  " : "log  ") +
                e.text + (e.text.empty() || e.text.back() != '\n' ? "\n" : "");
    return text;
}

// Calls stay only if their name is in ops, while printed and logged events stay regardless. With
// ops {A}, "call A, out x, call B" becomes "call A, out x"; an empty list drops every call.
Stream without_calls_but(const Stream &stream, const std::vector<std::string> &ops)
{
    Stream kept;
    for (const StreamEvent &e : stream)
        if (e.kind != StreamEvent::kCall || std::find(ops.begin(), ops.end(), e.text) != ops.end())
            kept.push_back(e);
    return kept;
}

}  // namespace isptest

// Every SDK operation, wrapped: noted in the stream, then passed on.
#define ISPTEST_WRAP_PAIR(get, set, unit_t, rec_t)                                    \
    extern "C" HI_S32 __real_##get(unit_t, rec_t *);                                  \
    extern "C" HI_S32 __real_##set(unit_t, const rec_t *);                            \
    extern "C" HI_S32 __wrap_##get(unit_t unit, rec_t *record)                        \
    {                                                                                 \
        isptest::note_call(#get);                                                     \
        return __real_##get(unit, record);                                            \
    }                                                                                 \
    extern "C" HI_S32 __wrap_##set(unit_t unit, const rec_t *record)                  \
    {                                                                                 \
        isptest::note_call(#set);                                                     \
        return __real_##set(unit, record);                                            \
    }
// For operations without a get and set pair. The record type may carry its own const, as the last
// use does. The __wrap_ and __real_ names are those of the GNU linker's --wrap option, which sends
// calls of an operation to the first and keeps the original reachable as the second.
#define ISPTEST_WRAP_ONE(op, rec_t)                        \
    extern "C" HI_S32 __real_##op(ISP_DEV, rec_t *);       \
    extern "C" HI_S32 __wrap_##op(ISP_DEV unit, rec_t *record) \
    {                                                      \
        isptest::note_call(#op);                           \
        return __real_##op(unit, record);                  \
    }

// An operation the linker is told to wrap needs an entry here, or its __wrap_ symbol stays
// undefined. The name given is also the text of the recorded event.
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetExposureAttr, HI_MPI_ISP_SetExposureAttr, ISP_DEV, ISP_EXPOSURE_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetWBAttr, HI_MPI_ISP_SetWBAttr, ISP_DEV, ISP_WB_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetAWBAttrEx, HI_MPI_ISP_SetAWBAttrEx, ISP_DEV, ISP_AWB_ATTR_EX_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetBlackLevelAttr, HI_MPI_ISP_SetBlackLevelAttr, ISP_DEV, ISP_BLACK_LEVEL_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetDRCAttr, HI_MPI_ISP_SetDRCAttr, ISP_DEV, ISP_DRC_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetDeFogAttr, HI_MPI_ISP_SetDeFogAttr, ISP_DEV, ISP_DEFOG_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetGammaAttr, HI_MPI_ISP_SetGammaAttr, ISP_DEV, ISP_GAMMA_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetSaturationAttr, HI_MPI_ISP_SetSaturationAttr, ISP_DEV, ISP_SATURATION_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetCCMAttr, HI_MPI_ISP_SetCCMAttr, ISP_DEV, ISP_COLORMATRIX_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetAntiFalseColorAttr, HI_MPI_ISP_SetAntiFalseColorAttr, ISP_DEV, ISP_ANTI_FALSECOLOR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetDemosaicAttr, HI_MPI_ISP_SetDemosaicAttr, ISP_DEV, ISP_DEMOSAIC_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetDPDynamicAttr, HI_MPI_ISP_SetDPDynamicAttr, ISP_DEV, ISP_DP_DYNAMIC_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetMeshShadingAttr, HI_MPI_ISP_SetMeshShadingAttr, ISP_DEV, ISP_SHADING_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetLocalCacAttr, HI_MPI_ISP_SetLocalCacAttr, ISP_DEV, ISP_LOCAL_CAC_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetSharpenAttr, HI_MPI_ISP_SetSharpenAttr, ISP_DEV, ISP_SHARPEN_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetIrisAttr, HI_MPI_ISP_SetIrisAttr, ISP_DEV, ISP_IRIS_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_ISP_GetPubAttr, HI_MPI_ISP_SetPubAttr, ISP_DEV, ISP_PUB_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_VI_GetDCIParam, HI_MPI_VI_SetDCIParam, VI_DEV, VI_DCI_PARAM_S)
ISPTEST_WRAP_PAIR(HI_MPI_VI_GetCSCAttr, HI_MPI_VI_SetCSCAttr, VI_DEV, VI_CSC_ATTR_S)
ISPTEST_WRAP_PAIR(HI_MPI_VPSS_GetGrpNRXParam, HI_MPI_VPSS_SetGrpNRXParam, VPSS_GRP, VPSS_GRP_NRX_PARAM_S)
ISPTEST_WRAP_PAIR(HI_MPI_VPSS_GetGrpSharpen, HI_MPI_VPSS_SetGrpSharpen, VPSS_GRP, VPSS_GRP_SHARPEN_PARAM_S)
ISPTEST_WRAP_PAIR(HI_MPI_VPSS_GetGrpAttr, HI_MPI_VPSS_SetGrpAttr, VPSS_GRP, VPSS_GRP_ATTR_S)
ISPTEST_WRAP_ONE(HI_MPI_ISP_QueryExposureInfo, ISP_EXP_INFO_S)
ISPTEST_WRAP_ONE(HI_MPI_ISP_QueryWBInfo, ISP_WB_INFO_S)
ISPTEST_WRAP_ONE(HI_MPI_ISP_SetDcirisAttr, const ISP_DCIRIS_ATTR_S)
