/*
 * Turns calls for objects, arrays and values into JSON text. begin_value puts the separator,
 * indentation and key before a value, and raw collects the bytes in buffer_, which flush empties
 * to the descriptor. open and close keep a stack indexed by depth_: first_ tells whether a comma
 * is due, inline_ whether line breaks are left out. Once failed_ is set no more bytes are written,
 * so a caller can check finish() alone, but must call it last to get the buffered rest out.
 */
#include "json_out.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace dump {

void JsonOut::raw(const char *text, std::size_t size)
{
    while (size > 0 && !failed_) {
        // A full buffer is flushed only when more bytes arrive. With 4090 bytes used, a text of 10
        // puts in 6, flushes, then puts in 4.
        if (used_ == sizeof buffer_ && !flush())
            return;
        std::size_t n = sizeof buffer_ - used_;
        if (n > size)
            n = size;
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
        text += n;
        size -= n;
    }
}

void JsonOut::raw(const char *text) { raw(text, std::strlen(text)); }

bool JsonOut::flush()
{
    std::size_t done = 0;
    while (done < used_ && !failed_) {
        // write may take only part of the bytes, so the loop carries on from done.
        const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for whoever reports the
            // failure.
            if (n == 0)
                errno = EIO;
            failed_ = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    return !failed_;
}

// Names and texts are the program's own (record and field names, call
// names, a version); anything outside printable ASCII is escaped all the
// same, so the document stays valid whatever a text holds.
void JsonOut::quoted(const char *text)
{
    raw("\"");
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        if (*p == '"' || *p == '\\') {
            const char escaped[2] = {'\\', static_cast<char>(*p)};
            raw(escaped, 2);
        } else if (*p < 0x20 || *p >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", *p);
            raw(escaped);
        } else {
            raw(reinterpret_cast<const char *>(p), 1);
        }
    }
    raw("\"");
}

void JsonOut::begin_value(const char *key)
{
    // The root value has nothing before it. In an array the first element follows the bracket
    // directly and later ones get a comma and a space, as in [1, 2].
    if (depth_ > 0) {
        if (!first_[depth_])
            raw(",");
        if (inline_[depth_]) {
            if (!first_[depth_])
                raw(" ");
        } else {
            raw("\n");
            for (int i = 0; i < depth_; ++i)
                raw("  ");
        }
        first_[depth_] = false;
    }
    if (key != nullptr) {
        quoted(key);
        raw(": ");
    }
}

void JsonOut::open(const char *key, char bracket)
{
    begin_value(key);
    const char text[2] = {bracket, 0};
    raw(text);
    // first_ and inline_ have kMaxDepth entries, so 15 nested levels are the limit; a sixteenth
    // would index past their end.
    if (depth_ + 1 >= kMaxDepth) {  // deeper than any record: a fault of the program
        failed_ = true;
        errno = EOVERFLOW;
        return;
    }
    // Inherited by everything inside an array, so an array of structs reads [{"a": 1}, {"a": 2}]
    // on one line.
    const bool in_line = bracket == '[' || inline_[depth_];
    ++depth_;
    first_[depth_] = true;
    inline_[depth_] = in_line;
}

void JsonOut::close(char bracket)
{
    // A refused open does not raise depth_, yet its close still comes; this stops the count from
    // going below zero.
    if (depth_ == 0)
        return;
    // Read before depth_ drops, since they describe the level being closed. An empty object stays
    // {}.
    const bool was_inline = inline_[depth_], was_empty = first_[depth_];
    --depth_;
    if (!was_inline && !was_empty) {
        raw("\n");
        for (int i = 0; i < depth_; ++i)
            raw("  ");
    }
    const char text[2] = {bracket, 0};
    raw(text);
    if (depth_ == 0)
        raw("\n");
}

void JsonOut::open_object(const char *key) { open(key, '{'); }
void JsonOut::close_object() { close('}'); }
void JsonOut::open_array(const char *key) { open(key, '['); }
void JsonOut::close_array() { close(']'); }

void JsonOut::signed_number(const char *key, long long value)
{
    // The longest value, -9223372036854775808, takes 21 bytes with its terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", value);
    begin_value(key);
    raw(text);
}

void JsonOut::unsigned_number(const char *key, unsigned long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llu", value);
    begin_value(key);
    raw(text);
}

void JsonOut::real_number(const char *key, double value)
{
    // JSON has no number for them: the C library's own names, as strings,
    // which isptune-sim check reads back.
    if (std::isnan(value)) {
        // string() calls begin_value itself, so it must not have been called before this point.
        string(key, "nan");
        return;
    }
    if (std::isinf(value)) {
        string(key, value > 0 ? "inf" : "-inf");
        return;
    }
    // Nine significant digits give every single-precision value back exactly.
    char text[32];
    // The float 0.1 prints as 0.100000001. A double is rounded to the same nine digits.
    std::snprintf(text, sizeof text, "%.9g", value);
    begin_value(key);
    raw(text);
}

void JsonOut::string(const char *key, const char *text)
{
    begin_value(key);
    quoted(text);
}

void JsonOut::null(const char *key)
{
    begin_value(key);
    raw("null");
}

bool JsonOut::finish() { return flush(); }

}  // namespace dump
