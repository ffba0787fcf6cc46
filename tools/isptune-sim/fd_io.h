// Whole reads and writes on file descriptors (files, and the pipes between
// the tool and its child processes), retried on EINTR and short counts.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

// Writes all size bytes. False with errno set when it cannot; a write that
// takes nothing counts as a full disk (ENOSPC).
bool write_all(int fd, const void *data, std::size_t size);
inline bool write_all(int fd, const std::string &text) { return write_all(fd, text.data(), text.size()); }

// Reads exactly size bytes; false at an error or at the end before them.
bool read_exact(int fd, void *data, std::size_t size);

// Appends everything up to the end to text; false with errno set at an error.
bool read_to_end(int fd, std::string &text);

// Reads the whole of a small text file of the kind named (a "scene", a
// "dump"): a device, a pipe, a folder or a file above limit bytes is
// refused before it is read (a path naming /dev/zero must not be read until
// memory runs out), and it is opened without blocking, so that a FIFO is
// refused too. False with one line in error otherwise.
bool read_small_file(const std::string &path, const char *kind, long long limit, std::string &text,
                     std::string &error);

}  // namespace sim
