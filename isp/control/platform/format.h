// printf formats checked against their arguments while the library is
// compiled. The library's lines are literals handed around as data (a
// failure line beside its step, a line chosen by a table), where the
// compiler's own check of a printf call cannot follow them. A Format is made
// from a literal at compile time only, and its constructor parses it: every
// conversion must take the argument of its place (%d %i %c an int, %u %x %X
// %o an unsigned int, %s a string), none may be left without one, and no
// argument may be left over. Widths, precisions, length modifiers, '*' and
// %n are refused: no line handed around as data needs them. A format that
// does not fit stops the build in format_does_not_fit_its_arguments().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <type_traits>

namespace isp {

namespace sdk {
class Report;
// Writes a report's failure line to Out (report.cpp: at once, or held
// until the record lock is released).
template <typename Out>
void emit_to(const Report &report, const char *function, std::int32_t code);
}  // namespace sdk

enum class FormatArg : std::uint8_t { kInt, kUnsigned, kString };

// Tag of the one constructor that takes a text checked elsewhere (a Report's).
struct CheckedFormat {};

// What a printf argument of type T is after the default promotions.
template <typename T>
consteval FormatArg format_arg_of()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, const char *> || std::is_same_v<U, char *>) {
        return FormatArg::kString;
    } else {
        static_assert(std::is_integral_v<U> && (sizeof(U) < sizeof(int) || std::is_same_v<U, int> ||
                                                 std::is_same_v<U, unsigned int>),
                      "an int, an unsigned int, a narrower integer or a string");
        // Narrower types are promoted to int.
        return std::is_same_v<U, unsigned int> ? FormatArg::kUnsigned : FormatArg::kInt;
    }
}

// Never defined: a compile-time check that reaches it stops the build.
void format_does_not_fit_its_arguments();

consteval bool format_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Checks `format` against `args`; with `args_may_remain`, the format may use
// only the first of them (printf ignores the rest).
consteval void check_format(const char *format, std::initializer_list<FormatArg> args, bool args_may_remain)
{
    const FormatArg *next = args.begin();
    for (const char *p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (format_flag(*p))
            ++p;
        FormatArg wanted = FormatArg::kInt;
        switch (*p) {
        case 'd':
        case 'i':
        case 'c':
            wanted = FormatArg::kInt;
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            wanted = FormatArg::kUnsigned;
            break;
        case 's':
            wanted = FormatArg::kString;
            break;
        default:
            format_does_not_fit_its_arguments();
        }
        if (next == args.end() || *next != wanted)
            format_does_not_fit_its_arguments();
        ++next;
    }
    if (next != args.end() && !args_may_remain)
        format_does_not_fit_its_arguments();
}

// A printf format for exactly the arguments Args, or none ("no line").
template <typename... Args>
class Format {
public:
    template <std::size_t N>
    consteval Format(const char (&text)[N]) : text_(text)
    {
        check_format(text, {format_arg_of<Args>()...}, false);
    }
    consteval Format(std::nullptr_t) : text_(nullptr) {}

    constexpr explicit operator bool() const { return text_ != nullptr; }
    constexpr const char *text() const { return text_; }

private:
    // A text whose conversions sdk::Report checked when it was made.
    constexpr Format(CheckedFormat, const char *text) : text_(text) {}
    template <typename Out>
    friend void sdk::emit_to(const sdk::Report &report, const char *function, std::int32_t code);

    const char *text_;
};

// The formats below are Formats, checked when they were made; the compiler's
// check of a literal at the call cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

template <typename... Args>
void print(Format<std::type_identity_t<Args>...> format, Args... args)
{
    std::printf(format.text(), args...);
}

#pragma GCC diagnostic pop

}  // namespace isp
