/*
 * Turns any text into one line that a terminal shows as it is, and reports errors in that form.
 * The text is scanned byte by byte: plain ASCII is copied, a valid UTF-8 character is copied
 * whole, and the rest becomes an escape. The error function passes its whole message through this,
 * so file names and scene text can be quoted in it unescaped.
 */
#include "messages.h"

#include <cstdio>

namespace sim {
namespace {

// Length of the valid UTF-8 sequence of a printable character at text[i],
// or 0.
size_t printable_sequence(const std::string &text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    // Leads from 0xf5 up would count as length 3 above, so they are refused here, as is a sequence
    // cut off by the end of the text.
    if (lead >= 0xf5 || i + length > text.size())
        return 0;
    // Keeps the payload bits of the lead byte. For the bytes c3 a9 the length is 2 and the mask
    // 0x1f, leaving 3; the loop then makes 3 << 6 | 0x29 = 0xe9.
    unsigned code = lead & (0x7fu >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3f);
    }
    // Smallest code that needs each length, indexed by length. It refuses overlong forms: e0 80 af
    // decodes to 0x2f, below 0x800.
    const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool c1_control = code >= 0x80 && code < 0xa0;
    const bool surrogate = code >= 0xd800 && code < 0xe000;
    // Characters that show nothing or turn the line around: a byte-order
    // mark, zero-width spaces and joiners, bidirectional marks.
    const bool invisible = code == 0xfeff || (code >= 0x200b && code <= 0x200f) ||
                           (code >= 0x2028 && code <= 0x202e) || (code >= 0x2060 && code <= 0x206f);
    if (code < smallest[length] || c1_control || surrogate || invisible || code > 0x10ffff)
        return 0;
    return length;
}

}  // namespace

std::string printable(const std::string &text)
{
    std::string s;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is left out here and doubled below, so that an escape cannot be confused
        // with the same characters in the text.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            s += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\\' || c == '\n' || c == '\t') {
            s += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : "\\t";
            ++i;
            continue;
        }
        if (const size_t n = c >= 0x80 ? printable_sequence(text, i) : 0) {
            s.append(text, i, n);
            i += n;
            continue;
        }
        // Only this one byte is escaped and the scan resumes at the next, so a valid character
        // after a broken sequence still shows.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        s += hex;
        ++i;
    }
    return s;
}

int complain(const std::string &why)
{
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    std::fprintf(stderr, "isptune-sim: %s\n", printable(why).c_str());
    return kTrouble;
}

}  // namespace sim
