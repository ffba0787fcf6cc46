#include "report.h"

#include <cstdio>
#include <type_traits>

#include "held_lines.h"
#include "system.h"

namespace isp::sdk {

namespace {

// Where a failure line goes: standard output at once, or behind the lines
// the change that holds the record lock has composed (held_lines.h).
struct Direct {
    template <typename... Args>
    static void formatted(Format<std::type_identity_t<Args>...> format, Args... args) { print(format, args...); }
    static void literal(const char *text) { std::puts(text); }
};

struct Held {
    template <typename... Args>
    static void formatted(Format<std::type_identity_t<Args>...> format, Args... args) { held::print(format, args...); }
    static void literal(const char *text) { held::puts(text); }
};

}  // namespace

// The report's text was checked against these arguments when it was made.
template <typename Out>
void emit_to(const Report &report, const char *function, std::int32_t code)
{
    const unsigned int ucode = static_cast<unsigned int>(code);
    switch (report.sink()) {
    case Sink::kNone:
        return;
    case Sink::kPrintfAt:
        Out::formatted(Format<const char *, int, unsigned int>(CheckedFormat{}, report.text()), function, report.line(),
                    ucode);
        return;
    case Sink::kPrintfCode:
        Out::formatted(Format<unsigned int>(CheckedFormat{}, report.text()), ucode);
        return;
    case Sink::kPrintfDecimal:
        Out::formatted(Format<int>(CheckedFormat{}, report.text()), static_cast<int>(code));
        return;
    case Sink::kPuts:
        Out::literal(report.text());
        return;
    case Sink::kSysError:
        // A log line goes to the system library, not to standard output.
        sys::log_error(Format<unsigned int>(CheckedFormat{}, report.text()), ucode);
        return;
    }
}

void emit(const Report &report, const char *function, std::int32_t code) { emit_to<Direct>(report, function, code); }

void emit_held(const Report &report, const char *function, std::int32_t code)
{
    emit_to<Held>(report, function, code);
}

}  // namespace isp::sdk
