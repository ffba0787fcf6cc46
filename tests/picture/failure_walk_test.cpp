// Every SDK call of the picture, noise, defog and diagnostics controls made
// to fail in turn: the exact line, the result, what stayed applied, and no
// call of the failing step after the failure.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control/state.h"
#include "isp_world.h"

namespace {

using isptest::sdk_record;

constexpr const char *kCode = "0xa01c8003";
// The same 32-bit code as above read as a signed int: 0xa01c8003 is 2686222339, and subtracting
// 4294967296 gives -1608744957. Some messages print it in hex, others in decimal.
constexpr const char *kDecimalCode = "-1608744957";

// What is expected of one run in which this call, and no other, is made to fail.
struct Step {
    const char *call;
    int result;
    std::string out;
    std::vector<std::string> log;                 // system-log texts (module 14 errors)
    std::function<void()> check = [] {};          // what stayed applied
    // Needs filling in only where the control carries on after the failure, as automatic DNR does;
    // elsewhere the default demands that the failing call is the last one.
    std::vector<std::string> calls = {};          // when empty: the calls up to the failing one
};

struct Walk {
    std::string name;
    std::function<void()> arrange;
    std::function<int()> operation;
    std::vector<Step> steps;  // one per SDK call, in call order
};

std::string line(const std::string &text) { return text + "\n"; }

const char *kNrxGet = "HI_MPI_VPSS_GetGrpNRXParam";
const char *kNrxSet = "HI_MPI_VPSS_SetGrpNRXParam";

HI_U16 strength3d(int word) { return sdk_record<VPSS_GRP_NRX_PARAM_S>().stNRXParam_V2.astTemporal[word].u16Strength3D; }
// Samples one of the 2D-strength fields to tell whether the 2D write took place.
HI_U16 strength2d() { return sdk_record<VPSS_GRP_NRX_PARAM_S>().stNRXParam_V2.astGroup[3].au16StrB[2]; }

// Builds the table that the test below runs. The lambdas are called after this function has
// returned, so they may hold copies or refer to statics, but never refer to its locals.
std::vector<Walk> walks()
{
    std::vector<Walk> w;

    // The check relies on the record's gain being 0 before the operation, so that a stored gain
    // would show.
    const auto wb_untouched = [] { EXPECT_EQ(sdk_record<ISP_WB_ATTR_S>().stManual.u16Rgain, 0); };
    w.push_back({"manual white balance", [] {},
                 [] {
                     const ISP_WB_CFG_T s = {1, 128, 128, 128};
                     return QX_ISP_SetWBAttr(&s);
                 },
                 {{"HI_MPI_ISP_GetWBAttr", -1, line("HI_MPI_ISP_GetWBAttr failed with " + std::string(kCode)), {},
                   wb_untouched},
                  {"HI_MPI_ISP_SetWBAttr", -1, line("HI_MPI_ISP_SetWBAttr failed with " + std::string(kCode)), {},
                   wb_untouched}}});

    const struct {
        const char *name;
        int (*set)(uint32_t);
        // Text the setter prints between its read and its write. It is therefore expected only
        // when the write fails: contrast turns 255 into 100 and echoes that before calling the
        // SDK.
        std::string echo;
    } csc[] = {{"brightness", QX_ISP_SetBrightAttr, ""},
               {"contrast", QX_ISP_SetContrastAttr, "stViAttr.u32ContrVal = 100 \n"},
               {"saturation", QX_ISP_SetSaturationAttr, ""}};
    for (const auto &c : csc) {
        const auto untouched = [] {
            const VI_CSC_ATTR_S r = sdk_record<VI_CSC_ATTR_S>();
            EXPECT_EQ(r.u32LumaVal + r.u32ContrVal + r.u32SatuVal, 0u);
        };
        // Copied out of the loop variable because the lambda outlives both it and the array.
        auto set = c.set;
        w.push_back({c.name, [] {}, [set] { return set(255); },
                     {{"HI_MPI_VI_GetCSCAttr", -1, line("HI_MPI_VI_GetCSCAttr error " + std::string(kDecimalCode)), {},
                       untouched},
                      {"HI_MPI_VI_SetCSCAttr", -1,
                       c.echo + line("HI_MPI_VI_SetCSCAttr error " + std::string(kDecimalCode)), {}, untouched}}});
    }

    const auto sharpen_untouched = [] { EXPECT_EQ(sdk_record<ISP_SHARPEN_ATTR_S>().stAuto.au16SharpenUd[0], 0); };
    w.push_back({"sharpness", [] { isp::enter_mode(isp::kColourMode); }, [] { return QX_ISP_SetSharpnessAttr(64.0f); },
                 {{"HI_MPI_ISP_GetSharpenAttr", -1,
                   line("HI_MPI_ISP_GetSharpenAttr faile with " + std::string(kCode) + "!"), {}, sharpen_untouched},
                  {"HI_MPI_ISP_SetSharpenAttr", -1,
                   line("HI_MPI_ISP_SetSharpenAttr faile with " + std::string(kCode) + "!"), {}, sharpen_untouched}}});

    // Automatic DNR: the 3D setter's failure is not the control's result,
    // the 2D setter still runs, and the level bytes and the refresh request
    // are set whatever failed.
    const auto dnr_arrange = [] {
        // Start values that differ from the 100, 100 and 1 expected later, so a skipped update
        // cannot pass unnoticed.
        sim_sys_set_byte(1325, 7);
        sim_sys_set_byte(1326, 9);
        ispParamReflashMark = 0;
    };
    const auto dnr_always = [] {
        EXPECT_EQ(sim_sys_get_byte(1325), 100);
        EXPECT_EQ(sim_sys_get_byte(1326), 100);
        EXPECT_EQ(ispParamReflashMark, 1);
    };
    // The 3D and 2D setters use the same SDK getter, and the function name and number in the text
    // tell which one failed. The message for a failed write is the same for both, so there the
    // result and the stored strengths make the difference.
    const std::string get3d = line(std::string(kNrxGet) + " QX_ISP_Set3DNRAttr 3133 failed " + kCode + " !!!");
    const std::string get2d = line(std::string(kNrxGet) + " QX_ISP_Set2DNRAttr 3097 failed " + kCode + " !!!");
    const std::string nrx_set = line(std::string(kNrxSet) + " failed " + kCode);
    w.push_back({"automatic DNR", dnr_arrange,
                 [] {
                     // Mode 0 ignores the two levels given here and applies strength 100 to both
                     // kinds, which is why the checks look for 100 and not for 1 or 2.
                     const ISP_DNR_CFG_T s = {0, 1, 2};
                     return QX_ISP_SetDNRAttr(&s);
                 },
                 {{kNrxGet, 0, get3d, {},
                   [=] {
                       // The failed 3D read skips the 3D write, but the 2D read and write follow:
                       // three calls in all, and a result of 0 that comes from the 2D setter.
                       dnr_always();
                       EXPECT_EQ(strength3d(0), 0);
                       EXPECT_EQ(strength2d(), 100);
                   },
                   {kNrxGet, kNrxGet, kNrxSet}},
                  {kNrxSet, 0, nrx_set, {},
                   [=] {
                       // The 3D write was attempted and refused, so all four calls appear and only
                       // the 2D strength is stored.
                       dnr_always();
                       EXPECT_EQ(strength3d(1), 0);
                       EXPECT_EQ(strength2d(), 100);
                   },
                   {kNrxGet, kNrxSet, kNrxGet, kNrxSet}},
                  {kNrxGet, -1, get2d, {},
                   [=] {
                       // The 3D strength is already in place and is not rolled back when the 2D
                       // read fails; the result is now -1.
                       dnr_always();
                       EXPECT_EQ(strength3d(0), 100);
                       EXPECT_EQ(strength2d(), 0);
                   }},
                  {kNrxSet, -1, nrx_set, {},
                   [=] {
                       dnr_always();
                       EXPECT_EQ(strength3d(1), 100);
                       EXPECT_EQ(strength2d(), 0);
                   }}}});

    // The refresh request is raised even though the setter failed. Level byte 1326 keeps its 9,
    // since manual modes do not write it.
    const auto manual3d_untouched = [] {
        EXPECT_EQ(strength3d(0), 0);
        EXPECT_EQ(ispParamReflashMark, 1);
        EXPECT_EQ(sim_sys_get_byte(1326), 9);
    };
    w.push_back({"manual 3D DNR", dnr_arrange,
                 [] {
                     // With mode 2 the 3D setter is the only one that runs, so its failure becomes
                     // the control's result, unlike in automatic mode.
                     const ISP_DNR_CFG_T s = {2, 1, 200};
                     return QX_ISP_SetDNRAttr(&s);
                 },
                 {{kNrxGet, -1, get3d, {}, manual3d_untouched}, {kNrxSet, -1, nrx_set, {}, manual3d_untouched}}});

    const auto defog_untouched = [] { EXPECT_EQ(sdk_record<ISP_DEFOG_ATTR_S>().stManual.u8Strength, 0); };
    w.push_back({"manual defog", [] {},
                 [] {
                     const ISP_DEFOG_CFG_T s = {1, 0, 30};
                     return QX_ISP_SetDefogAttr(&s);
                 },
                 {{"HI_MPI_ISP_GetDeFogAttr", -1, line("HI_MPI_ISP_GetDeFogAttr failed with " + std::string(kCode)),
                   {}, defog_untouched},
                  {"HI_MPI_ISP_SetDeFogAttr", -1, line("HI_MPI_ISP_SetDeFogAttr failed with " + std::string(kCode)),
                   {}, defog_untouched}}});

    // Static so that it still exists when the lambdas run, and so that they can use it without
    // capturing it.
    static ISP_EXPOSURE_INFO_T host;
    w.push_back({"exposure read-out", [] { std::memset(&host, 0xEE, sizeof host); },
                 [] { return QX_ISP_GetExposureInfo(&host); },
                 {{"HI_MPI_ISP_QueryExposureInfo", -1,
                   line("HI_MPI_ISP_QueryExposureInfo failed with " + std::string(kCode)), {},
                   [] { EXPECT_EQ(host.u32ExposureTime, 0xEEEEEEEEu); }}}});

    static char area[ISPTUNE_OSD_SLOT_SIZE];
    const auto area_untouched = [] { EXPECT_EQ(area[0], '\x7f'); };
    // The three failures are reported differently: the first returns the SDK code itself and
    // writes to the system log, the others return -1 and print, and the last one prints no code.
    w.push_back({"OSD line", [] { std::memset(area, 0x7f, sizeof area); },
                 [] { return QX_ISP_GetDebugInfo(area, 0); },
                 {{"HI_MPI_ISP_GetPubAttr", isptest::kWalkCode, "", {"HI_MPI_ISP_GetPubAttr failue!!!\n"},
                   area_untouched},
                  {"HI_MPI_ISP_QueryExposureInfo", -1,
                   line("HI_MPI_ISP_QueryExposureInfo failed with " + std::string(kCode)), {}, area_untouched},
                  {"HI_MPI_ISP_QueryWBInfo", -1, line("HI_MPI_ISP_QueryWBInfo failed"), {}, area_untouched}}});

    // The table's set_ operations hand on nothing of a failure.
    w.push_back({"set_brightness", [] {}, [] { return set_brightness(); },
                 {{"HI_MPI_VI_GetCSCAttr", 0, line("HI_MPI_VI_GetCSCAttr error " + std::string(kDecimalCode)), {}, [] {}}}});
    return w;
}

// Runs each operation once without a failure to learn its real call order, then once per call with
// that call failing.
TEST(FailureWalk, EveryFailingCallReportsAndStops)
{
    for (const Walk &walk : walks()) {
        SCOPED_TRACE(walk.name);
        const std::vector<std::string> all = isptest::calls_of(walk.arrange, walk.operation);
        std::vector<std::string> walked;
        for (const Step &step : walk.steps)
            walked.emplace_back(step.call);
        // Has to stop the test on a mismatch: the code below uses step numbers as positions in the
        // recorded calls, and a shorter recording would be read past its end.
        ASSERT_EQ(all, walked) << "every SDK call has its step";

        for (size_t i = 0; i < walk.steps.size(); ++i) {
            const Step &step = walk.steps[i];
            // Counts earlier steps with the same call, from 0. The four steps of automatic DNR
            // become read 0, write 0, read 1, write 1.
            int occurrence = 0;
            for (size_t j = 0; j < i; ++j)
                occurrence += walked[j] == walked[i];
            SCOPED_TRACE(testing::Message() << step.call << " #" << occurrence);
            const isptest::FailedRun run =
                isptest::run_with_failure(walk.arrange, walk.operation, step.call, occurrence);
            EXPECT_EQ(run.result, step.result);
            EXPECT_EQ(run.out, step.out);
            std::vector<std::string> log;
            for (const isptest::LogLine &l : run.log) {
                EXPECT_EQ(l.kind, SIM_LOG_SYSERROR);
                EXPECT_EQ(l.module, 14);
                log.push_back(l.text);
            }
            EXPECT_EQ(log, step.log);
            // Without an explicit list, step i expects the first i + 1 calls of the undisturbed
            // run: for i = 1, the first two, ending with the one that failed.
            const std::vector<std::string> calls =
                step.calls.empty() ? std::vector<std::string>(all.begin(), all.begin() + i + 1) : step.calls;
            EXPECT_EQ(run.calls, calls);
            // Reads the state this run has just left behind, so it must come before the next
            // step's run.
            step.check();
        }
    }
}

}  // namespace
