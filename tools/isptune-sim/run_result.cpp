/*
 * Carries the run's records to ordered JSON and back, and supplies the path and hex helpers that
 * go with them. Converting a RunResult calls the conversions of the records it holds. Each list's
 * names serve as both JSON keys and members: a member left out is not carried, and reading throws
 * when a listed key is absent.
 */
#include "run_result.h"

namespace sim {

// The conversions declared in run_result.h, made here once.
SIM_JSON_CONVERSIONS(, TimelineLine, text, trouble, refresh)
SIM_JSON_CONVERSIONS(, RefreshEntry, time_us, mode, gain, level, values, failures, written, decoded)
SIM_JSON_CONVERSIONS(, Series, label, title, points)
SIM_JSON_CONVERSIONS(, ModeSpan, from_us, mode)
SIM_JSON_CONVERSIONS(, Mark, time_us, kind, text, count, what)
SIM_JSON_CONVERSIONS(, Write, time_us, cause, record, contents, mode, gain, level)
SIM_JSON_CONVERSIONS(, HostAction, time_us, text)
SIM_JSON_CONVERSIONS(, Pause, from_us, to_us)
SIM_JSON_CONVERSIONS(, RunResult, scene, library, status, end_us, passes, refreshes, rate_changes,
                marker_present, timeline, refresh_log, series, modes, marks, writes, refresh_gains, entered,
                refresh_times, actions, pauses, final_records, pictures)

std::string file_name(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    // A path ending in a slash gives "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string short_path(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return path;
    // A file two steps below the root keeps its leading slash: "work/my.toml"
    // would read as a path relative to where the tool runs.
    const size_t before = path.find_last_of('/', slash - 1);
    // "/a/b/c.so" has slash 4 and before 2, giving "b/c.so"; "b/c.so" has no earlier slash and
    // stays whole.
    return before == std::string::npos || before == 0 ? path : path.substr(before + 1);
}

std::string to_hex(const std::string &bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xe9 would be a negative index without the cast;
        // with it, 14 and 9 give "e9".
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::string from_hex(const std::string &hex)
{
    // Takes only the lower-case digits to_hex writes: 'e' gives 14.
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    return bytes;
}

}  // namespace sim
