// Where the document goes: standard output, or a file replaced whole. A file
// is written to a temporary beside it and renamed over it only when every
// write, the flush to disk and the close succeeded; a failed dump leaves an
// existing file as it was.
#pragma once

namespace dump {

// All of a text to a file descriptor; false (errno kept) when a write fails.
bool write_text(int fd, const char *text);

class Output {
public:
    // Standard output when path is null. False with a line on standard
    // error when the temporary cannot be made.
    bool open(const char *path);
    int fd() const { return fd_; }
    // After the document is written: make it the file. False with a line on
    // standard error; the temporary is removed.
    bool commit(bool written);

private:
    void discard();
    const char *path_ = nullptr;
    char temporary_[4096] = {};
    int fd_ = 1;
};

}  // namespace dump
