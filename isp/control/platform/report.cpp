#include "report.h"

#include <cstdio>

#include "system.h"

namespace isp::sdk {

void emit(const Report &report, const char *function, std::int32_t code)
{
    const unsigned int ucode = static_cast<unsigned int>(code);
    switch (report.sink) {
    case Sink::kNone:
        return;
    case Sink::kPrintfAt:
        std::printf(report.text, function, report.line, ucode);
        return;
    case Sink::kPrintfCode:
        std::printf(report.text, ucode);
        return;
    case Sink::kPrintfDecimal:
        std::printf(report.text, static_cast<int>(code));
        return;
    case Sink::kPuts:
        std::puts(report.text);
        return;
    case Sink::kSysError:
        sys::log_error(report.text, ucode);
        return;
    }
}

}  // namespace isp::sdk
