// Failure lines. Each failing SDK call of an operation prints one fixed line:
// to standard output with printf or puts, or to the system log. The line's
// form is data, so an operation lists its failures next to its steps.
//
// A report's format is checked at compile time against the arguments its
// sink passes (format.h): the function name, the line literal and the code
// as unsigned for "%s %d failed %#x !!!\n", the code alone for the others. A
// system-log line may leave the code out. No report is made from a text the
// compiler has not seen.
#pragma once

#include <cstdint>

#include "format.h"

namespace isp::sdk {

enum class Sink : std::uint8_t {
    kNone,        // nothing is printed
    kPrintfAt,    // printf(text, function, line, code)
    kPrintfCode,  // printf(text, code) with the code as unsigned (%#x)
    kPrintfDecimal,  // printf(text, code) with the code as signed (%d)
    kPuts,        // puts(text)
    kSysError,    // QX_SYSERROR(14, text, code)
};

class Report {
public:
    constexpr Sink sink() const { return sink_; }
    constexpr const char *text() const { return text_; }
    constexpr int line() const { return line_; }

private:
    constexpr Report(Sink sink, const char *text, int line) : sink_(sink), text_(text), line_(line) {}

    friend constexpr Report at_line(Format<const char *, int, unsigned int> format, int line);
    friend constexpr Report with_code(Format<unsigned int> format);
    friend constexpr Report with_decimal_code(Format<int> format);
    friend consteval Report says(const char *text);
    friend consteval Report logs(const char *format);
    friend consteval Report silent();

    Sink sink_;
    const char *text_;
    int line_;
};

// The formats of the printf sinks, checked when they are made.
using AtLineFormat = Format<const char *, int, unsigned int>;

// "%s %d failed %#x !!!\n" style: function name, fixed line literal, code.
constexpr Report at_line(AtLineFormat format, int line) { return {Sink::kPrintfAt, format.text(), line}; }
// The bare form most operations print, with its line literal.
constexpr Report failed_at(int line) { return at_line("%s %d failed %#x !!!\n", line); }
// "... failed with %#x\n" style: the code alone.
constexpr Report with_code(Format<unsigned int> format) { return {Sink::kPrintfCode, format.text(), 0}; }
// "... error %d\n" style: the code alone, in signed decimal.
constexpr Report with_decimal_code(Format<int> format) { return {Sink::kPrintfDecimal, format.text(), 0}; }
consteval Report says(const char *text) { return {Sink::kPuts, text, 0}; }
consteval Report logs(const char *format)
{
    check_format(format, {FormatArg::kUnsigned}, true);
    return {Sink::kSysError, format, 0};
}
consteval Report silent() { return {Sink::kNone, nullptr, 0}; }

// Prints the report for a failure with the SDK's code.
void emit(const Report &report, const char *function, std::int32_t code);
// The same for a holder of the record lock: a line for standard output is
// held until the lock is released (held_lines.h); a system-log line is
// logged at once.
void emit_held(const Report &report, const char *function, std::int32_t code);

}  // namespace isp::sdk
