/*
 * Appends text to one static buffer through room() and commit(), until take() moves it to the
 * caller's copy, which write() prints without touching the buffer.
 */
#include "held_lines.h"

#include <cstdio>
#include <cstring>

namespace isp::sdk::held {
namespace {

// Touched only by the holder of the record lock.
HeldText gs_pending;

void write_text(const char *text, std::size_t length)
{
    if (length != 0)
        std::fwrite(text, 1, length, stdout);
}

}  // namespace

void take(HeldText &out)
{
    out.length = gs_pending.length;
    std::memcpy(out.text, gs_pending.text, gs_pending.length);
    gs_pending.length = 0;
}

void write(const HeldText &text) { write_text(text.text, text.length); }

char *room(std::size_t &size)
{
    size = sizeof gs_pending.text - gs_pending.length;
    return gs_pending.text + gs_pending.length;
}

// The length must not exceed the size room() just gave, or the next room() would wrap below zero.
void commit(std::size_t length) { gs_pending.length += length; }

void flush_now()
{
    write_text(gs_pending.text, gs_pending.length);
    gs_pending.length = 0;
}

void puts(const char *text)
{
    const std::size_t length = std::strlen(text);
    std::size_t size = 0;
    char *at = room(size);
    // The extra byte is the line feed; no terminator is stored, so behind 600 pending bytes a
    // 39-character text just fits.
    if (length + 1 <= size) {
        std::memcpy(at, text, length);
        at[length] = '\n';
        commit(length + 1);
        return;
    }
    flush_now();
    std::puts(text);
}

}  // namespace isp::sdk::held
