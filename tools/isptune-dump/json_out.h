// A JSON document written by hand to a file descriptor, for a program that
// has no C++ runtime: a fixed buffer, every write checked, the first
// failure kept (later calls do nothing) and reported by finish().
//
// Members of an object go one per line, indented; an array and everything
// inside it stay on one line.
#pragma once

#include <cstddef>

namespace dump {

class JsonOut {
public:
    explicit JsonOut(int fd) : fd_(fd) {}

    void open_object(const char *key = nullptr);
    void close_object();
    void open_array(const char *key = nullptr);
    void close_array();

    void signed_number(const char *key, long long value);
    void unsigned_number(const char *key, unsigned long long value);
    void real_number(const char *key, double value);  // "nan", "inf" or "-inf" when not finite
    void string(const char *key, const char *text);
    void null(const char *key);

    // Flushes the buffer; false when any write failed (errno kept).
    bool finish();

private:
    void begin_value(const char *key);
    void open(const char *key, char bracket);
    void close(char bracket);
    void raw(const char *text, std::size_t size);
    void raw(const char *text);
    void quoted(const char *text);
    bool flush();

    static constexpr int kMaxDepth = 16;
    int fd_;
    bool failed_ = false;
    int depth_ = 0;
    bool first_[kMaxDepth] = {true};
    bool inline_[kMaxDepth] = {false};
    char buffer_[4096];
    std::size_t used_ = 0;
};

}  // namespace dump
