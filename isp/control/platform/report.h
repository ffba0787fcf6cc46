// Failure lines. Each failing SDK call of an operation prints one fixed line:
// to standard output with printf or puts, or to the system log. The line's
// form is data, so an operation lists its failures next to its steps.
#pragma once

#include <cstdint>

namespace isp::sdk {

enum class Sink : std::uint8_t {
    kNone,        // nothing is printed
    kPrintfAt,    // printf(text, function, line, code)
    kPrintfCode,  // printf(text, code) with the code as unsigned (%#x)
    kPrintfDecimal,  // printf(text, code) with the code as signed (%d)
    kPuts,        // puts(text)
    kSysError,    // QX_SYSERROR(14, text, code)
};

struct Report {
    Sink sink;
    const char *text;
    int line;
};

// "%s %d failed %#x !!!\n" style: function name, fixed line literal, code.
constexpr Report at_line(const char *format, int line) { return {Sink::kPrintfAt, format, line}; }
// The bare form most operations print, with its line literal.
constexpr Report failed_at(int line) { return at_line("%s %d failed %#x !!!\n", line); }
// "... failed with %#x\n" style: the code alone.
constexpr Report with_code(const char *format) { return {Sink::kPrintfCode, format, 0}; }
// "... error %d\n" style: the code alone, in signed decimal.
constexpr Report with_decimal_code(const char *format) { return {Sink::kPrintfDecimal, format, 0}; }
constexpr Report says(const char *text) { return {Sink::kPuts, text, 0}; }
constexpr Report logs(const char *format) { return {Sink::kSysError, format, 0}; }
constexpr Report silent() { return {Sink::kNone, nullptr, 0}; }

// Prints the report for a failure with the SDK's code.
void emit(const Report &report, const char *function, std::int32_t code);

}  // namespace isp::sdk
