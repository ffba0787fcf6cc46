// Formats that do not fit their arguments, one per REFUSAL_CASE: each must
// stop the build in the library's format check. Case 0 fits and compiles.
#include "control/platform/report.h"
#include "control/platform/system.h"

namespace sdk = isp::sdk;

#if REFUSAL_CASE == 0
[[maybe_unused]] constexpr sdk::Report kFitting[] = {
    sdk::at_line("HI_MPI_ISP_GetWBAttr %s %d failed %#x !!!\n", 1), sdk::failed_at(2),
    sdk::with_code("failed with %#x\n"), sdk::with_decimal_code("error %d\n"),
    sdk::logs("failed!!!\n"), sdk::logs("failed with %#x\n"), sdk::says("100% failed"),
};
void fitting()
{
    isp::sys::log_error("func(%s ::%d),create thread QX_ISP_Proc is Failure\n", "QX_ISP_Start", 355);
    isp::sys::log_info("ISP_Start thread start-------\n");
    isp::print(isp::Format<int, int>("BlackLevelTable %d = %d !!!\n"), 64, 64);
}
#elif REFUSAL_CASE == 1  // refused: format_does_not_fit_its_arguments
// A signed conversion for the code, which is passed unsigned.
constexpr sdk::Report k = sdk::with_code("failed with %d\n");
#elif REFUSAL_CASE == 2  // refused: format_does_not_fit_its_arguments
// The line literal has no conversion: the code lands on %d.
constexpr sdk::Report k = sdk::at_line("%s failed %#x !!!\n", 1);
#elif REFUSAL_CASE == 3  // refused: format_does_not_fit_its_arguments
// The code is left over.
constexpr sdk::Report k = sdk::with_code("failed\n");
#elif REFUSAL_CASE == 4  // refused: format_does_not_fit_its_arguments
// A conversion without an argument.
constexpr sdk::Report k = sdk::with_code("failed with %#x %s\n");
#elif REFUSAL_CASE == 5  // refused: format_does_not_fit_its_arguments
// A length modifier: the code is an int-sized word.
constexpr sdk::Report k = sdk::with_code("failed with %lx\n");
#elif REFUSAL_CASE == 6  // refused: format_does_not_fit_its_arguments
// A number for %s.
void f() { isp::sys::log_error("func(%s ::%d)\n", 239, 239); }
#elif REFUSAL_CASE == 7  // refused: format_does_not_fit_its_arguments
// A width taken from the arguments.
void f() { isp::print(isp::Format<int>("%*d\n"), 1); }
#elif REFUSAL_CASE == 8  // refused: format_does_not_fit_its_arguments
// %n writes through its argument.
constexpr sdk::Report k = sdk::with_code("failed%n with %#x\n");
#elif REFUSAL_CASE == 9  // refused: format_does_not_fit_its_arguments
// A system-log line may leave the code out, but not convert it wrongly.
constexpr sdk::Report k = sdk::logs("failed with %s\n");
#endif
