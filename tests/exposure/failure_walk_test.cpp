// Every SDK call of the baseline, the exposure-family controls and the
// strong-light inhibition, made to fail in turn.
#include "control/state.h"
#include "failure_walk.h"

namespace {

using isptest::IspWorld;
using walk::prints;

// Each test hands walk::run an arrangement, an operation and a table from call name to failure
// line. The walk records the calls of a complete run, then repeats the operation once per recorded
// call with that call failing. The fixture adds nothing of its own to IspWorld.
class FailureWalk : public IspWorld {};

// The prefix brings its own trailing space: param_line("HI_MPI_ISP_GetWBAttr ", 709) gives
// "HI_MPI_ISP_GetWBAttr QX_ISP_SetParam 709 failed 0xa01c8003 !!!". The number is part of the
// printed text, so it has to match the library's message exactly.
std::string param_line(const char *prefix, int line)
{
    return std::string(prefix) + "QX_ISP_SetParam " + std::to_string(line) + " failed 0xa01c8003 !!!\n";
}

// The keys must be exactly the distinct calls the baseline makes, because walk::run compares them
// with its sorted list; a new SDK call in the baseline needs an entry here. The leading space in
// the HI_MPI_ISP_SetAWBAttrEx entry belongs to the expected text.
const std::map<std::string, walk::Line> kBaselineLines{
    {"HI_MPI_ISP_GetExposureAttr", prints(param_line("", 677))},
    {"HI_MPI_ISP_SetExposureAttr", prints(param_line("", 699))},
    {"HI_MPI_ISP_GetWBAttr", prints(param_line("HI_MPI_ISP_GetWBAttr ", 709))},
    {"HI_MPI_ISP_SetWBAttr", prints(param_line("HI_MPI_ISP_SetWBAttr ", 719))},
    {"HI_MPI_ISP_GetAWBAttrEx", prints(param_line("HI_MPI_ISP_GetAWBAttrEx ", 729))},
    {"HI_MPI_ISP_SetAWBAttrEx", prints(param_line(" HI_MPI_ISP_SetAWBAttrEx ", 740))},
    {"HI_MPI_ISP_GetDRCAttr", prints(param_line("", 751))},
    {"HI_MPI_ISP_SetDRCAttr", prints(param_line("", 767))},
    {"HI_MPI_VI_GetDCIParam", prints(param_line("HI_MPI_VI_GetDCIParam ", 777))},
    {"HI_MPI_VI_SetDCIParam", prints(param_line("HI_MPI_VI_SetDCIParam ", 787))},
    {"HI_MPI_ISP_GetBlackLevelAttr", prints(param_line("HI_MPI_ISP_GetBlackLevelAttr ", 796))},
    {"HI_MPI_ISP_SetBlackLevelAttr", prints(param_line("HI_MPI_ISP_SetBlackLevelAttr ", 809))},
};

walk::Line failed_with(const std::string &call) { return prints(call + " failed with 0xa01c8003\n"); }

// A braced list of names selects this overload, since it matches initializer_list exactly, while
// the const char * inside the loop converts to std::string and selects the one above. So the loop
// does not call itself.
std::map<std::string, walk::Line> failed_with(std::initializer_list<const char *> calls)
{
    std::map<std::string, walk::Line> lines;
    for (const char *call : calls)
        lines[call] = failed_with(call);
    return lines;
}

// Records hold a pattern, so that a written field differs from a kept one.
void scrambled() { isptest::scramble_sdk_records(); }

TEST_F(FailureWalk, BaselineParameters)
{
    walk::run({"QX_ISP_SetParam", scrambled, [] { return QX_ISP_SetParam(); }, -1, kBaselineLines});
}

TEST_F(FailureWalk, ExposureControls)
{
    // These settings are static so that the captureless lambdas below can take their addresses.
    static const ISP_EXPOSURE_CFG_T manual{1, 10, 3};
    static const ISP_EXPOSURE_CFG_T automatic{0, 10, 3};
    static const ISP_BLC_CFG_T blc{1, 1};
    static const uint8_t flicker = 1;
    static const uint8_t iris_regulated = 0;
    static const uint8_t iris_open = 4;
    static const ISP_WDR_CFG_T wdr{0, 3};
    const auto exposure_lines = failed_with({"HI_MPI_ISP_GetExposureAttr", "HI_MPI_ISP_SetExposureAttr"});
    const auto open_lines = failed_with(
        {"HI_MPI_ISP_GetExposureAttr", "HI_MPI_ISP_SetExposureAttr", "HI_MPI_ISP_GetIrisAttr", "HI_MPI_ISP_SetIrisAttr"});
    // Value 0 makes the same four calls as value 4 and HI_MPI_ISP_SetDcirisAttr besides, so its
    // table is the open one with one more line.
    auto regulated_lines = open_lines;
    regulated_lines["HI_MPI_ISP_SetDcirisAttr"] = failed_with("HI_MPI_ISP_SetDcirisAttr");

    const walk::Case cases[] = {
        {"manual exposure", scrambled, [] { return QX_ISP_SetExposureAttr(&manual); }, -1, exposure_lines},
        // The baseline reports its own failures; the control still succeeds.
        {"automatic exposure", scrambled, [] { return QX_ISP_SetExposureAttr(&automatic); }, 0, kBaselineLines},
        {"backlight", scrambled, [] { return QX_ISP_SetBLCAttr(&blc); }, -1, exposure_lines},
        {"flicker", scrambled, [] { return QX_ISP_SetFlickerAttr(&flicker); }, -1, exposure_lines},
        {"iris regulated", scrambled, [] { return QX_ISP_SetIRAttr(&iris_regulated); }, -1, regulated_lines},
        {"iris open", scrambled, [] { return QX_ISP_SetIRAttr(&iris_open); }, -1, open_lines},
        {"wdr", scrambled, [] { return QX_ISP_SetWDRAttr(&wdr); }, -1,
         failed_with({"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_SetDRCAttr"})},
    };
    // A failed ASSERT inside walk::run leaves only that call, so the remaining cases still run.
    for (const walk::Case &c : cases)
        walk::run(c);
}

TEST_F(FailureWalk, StrongLightInhibitionRequestsNoRefreshWhenItFails)
{
    static const ISP_SLINHIBITION_CFG_T on{1, 200, 255};
    // The refresh mark is cleared as part of the arrangement, so that a mark left at 1 by a
    // successful run cannot be taken for a request made by a failing one.
    const auto arrange = [] {
        scrambled();
        isp::store(ispParamReflashMark, 0);
    };
    walk::run({"strong-light inhibition", arrange,
               [] {
                   const int rc = QX_ISP_SetSLInhibitionAttr(&on);
                   // A failed run must leave the request alone.
                   if (rc != 0) {
                       // The check sits inside the operation because walk::run compares SDK
                       // records, calls and output but not this variable. It has to be an EXPECT:
                       // ASSERT returns void, which a lambda returning int does not allow.
                       EXPECT_EQ(isp::load(ispParamReflashMark), 0);
                   }
                   return rc;
               },
               -1,
               failed_with({"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_GetExposureAttr", "HI_MPI_ISP_SetDRCAttr",
                            "HI_MPI_ISP_SetExposureAttr"})});
}

}  // namespace
