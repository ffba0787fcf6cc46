// Lines printed while the record lock is held. Writing to standard output
// can block for as long as the host leaves its pipe unread, and a host
// control waiting for the record lock would wait as long. So a step that
// holds the lock composes its lines here, and they are written, in the order
// they were composed, as soon as the lock is released (release_records()).
//
// Only the holder of the record lock composes: the buffer is the lock's.
#pragma once

#include <cstddef>
#include <cstdio>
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

// Room left in the pending text; commit(n) keeps the n bytes composed
// there. flush_now() writes what is pending at once, for a line that does
// not fit behind it.
char *room(std::size_t &size);
void commit(std::size_t length);
void flush_now();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// printf() of a checked format, held until the lock is released; composed
// in place, behind what is pending.
template <typename... Args>
void print(Format<std::type_identity_t<Args>...> format, Args... args)
{
    std::size_t size = 0;
    char *at = room(size);
    const int n = std::snprintf(at, size, format.text(), args...);
    if (n >= 0 && static_cast<std::size_t>(n) < size) {
        commit(static_cast<std::size_t>(n));
        return;
    }
    // No room: what is pending goes first, then this line, at once.
    flush_now();
    std::printf(format.text(), args...);
}

#pragma GCC diagnostic pop

// puts() of a literal, held until the lock is released.
void puts(const char *text);

}  // namespace held
}  // namespace isp::sdk
