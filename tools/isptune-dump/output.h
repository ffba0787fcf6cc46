// Where the document goes: standard output, or a file replaced whole. A file
// is written to a temporary beside it ("<path>.tmp") and renamed over it only
// when every write, the flush to disk and the close succeeded; a failed dump
// leaves an existing file as it was. Only a regular file or a new name is
// written: a symlink, a FIFO, a device node or a folder at the path is left
// as it is. The temporary is removed when the program is ended by any signal
// it can catch; one left by a dump killed outright is named and replaced by
// the next dump to the same path, while a dump that is still running holds
// a lock on its own.
#pragma once

namespace dump {

// All of a text to a file descriptor; false (errno kept) when a write fails.
bool write_text(int fd, const char *text);

class Output {
public:
    // Standard output when path is null. False with a line on standard
    // error when the path is refused or the temporary cannot be made.
    bool open(const char *path);
    int fd() const { return fd_; }
    // After the document is written: make it the file. False with a line on
    // standard error; the temporary is removed.
    bool commit(bool written);

private:
    bool create_temporary();
    void discard();
    const char *path_ = nullptr;
    int fd_ = 1;
};

}  // namespace dump
