// Lines printed while the record lock is held. Writing to standard output
// can block for as long as the host leaves its pipe unread, and a host
// control waiting for the record lock would wait as long. So a step that
// holds the lock composes its lines here, and they are written, in the order
// they were composed, as soon as the lock is released (release_records()).
//
// Only the holder of the record lock composes: the buffer is the lock's.
#pragma once

#include <cstddef>
#include <type_traits>

#include "format.h"

namespace isp::sdk {

// The longest output of one change: strong-light inhibition's four lines
// and a failure line. A line that does not fit is not lost: what is pending
// and the line are written at once.
inline constexpr std::size_t kHeldTextSize = 640;

struct HeldText {
    std::size_t length;
    char text[kHeldTextSize];
};

namespace held {

// The pending text, handed over and cleared; the caller holds the lock.
void take(HeldText &out);
// Writes taken text to standard output.
void write(const HeldText &text);

// Appends a composed line to the pending text, or writes it (after what is
// pending) when it does not fit.
void add(const char *composed, std::size_t length);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// printf() of a checked format, held until the lock is released.
template <typename... Args>
void print(Format<std::type_identity_t<Args>...> format, Args... args)
{
    char line[kHeldTextSize];
    const int n = std::snprintf(line, sizeof line, format.text(), args...);
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) < sizeof line) {
        add(line, static_cast<std::size_t>(n));
        return;
    }
    // Longer than the whole buffer: written where it stands, nothing lost.
    add(nullptr, 0);
    std::printf(format.text(), args...);
}

#pragma GCC diagnostic pop

// puts() of a literal, held until the lock is released.
void puts(const char *text);

}  // namespace held
}  // namespace isp::sdk
