#include "report.h"

#include <cstdio>

#include "held_lines.h"
#include "system.h"

namespace isp::sdk {

// The report's text was checked against these arguments when it was made.
void emit(const Report &report, const char *function, std::int32_t code)
{
    const unsigned int ucode = static_cast<unsigned int>(code);
    switch (report.sink()) {
    case Sink::kNone:
        return;
    case Sink::kPrintfAt:
        print(Format<const char *, int, unsigned int>(CheckedFormat{}, report.text()), function, report.line(), ucode);
        return;
    case Sink::kPrintfCode:
        print(Format<unsigned int>(CheckedFormat{}, report.text()), ucode);
        return;
    case Sink::kPrintfDecimal:
        print(Format<int>(CheckedFormat{}, report.text()), static_cast<int>(code));
        return;
    case Sink::kPuts:
        std::puts(report.text());
        return;
    case Sink::kSysError:
        sys::log_error(Format<unsigned int>(CheckedFormat{}, report.text()), ucode);
        return;
    }
}

void emit_held(const Report &report, const char *function, std::int32_t code)
{
    const unsigned int ucode = static_cast<unsigned int>(code);
    switch (report.sink()) {
    case Sink::kNone:
        return;
    case Sink::kPrintfAt:
        held::print(Format<const char *, int, unsigned int>(CheckedFormat{}, report.text()), function, report.line(),
                    ucode);
        return;
    case Sink::kPrintfCode:
        held::print(Format<unsigned int>(CheckedFormat{}, report.text()), ucode);
        return;
    case Sink::kPrintfDecimal:
        held::print(Format<int>(CheckedFormat{}, report.text()), static_cast<int>(code));
        return;
    case Sink::kPuts:
        held::puts(report.text());
        return;
    case Sink::kSysError:
        sys::log_error(Format<unsigned int>(CheckedFormat{}, report.text()), ucode);
        return;
    }
}

}  // namespace isp::sdk
