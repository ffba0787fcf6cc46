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

void add(const char *composed, std::size_t length)
{
    if (composed && length <= sizeof gs_pending.text - gs_pending.length) {
        std::memcpy(gs_pending.text + gs_pending.length, composed, length);
        gs_pending.length += length;
        return;
    }
    // No room: what is pending goes first, so the order stays.
    write_text(gs_pending.text, gs_pending.length);
    gs_pending.length = 0;
    write_text(composed, composed ? length : 0);
}

void puts(const char *text)
{
    const std::size_t length = std::strlen(text);
    if (length + 1 <= sizeof gs_pending.text - gs_pending.length) {
        add(text, length);
        add("\n", 1);
        return;
    }
    add(nullptr, 0);
    std::puts(text);
}

}  // namespace isp::sdk::held
