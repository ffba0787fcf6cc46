// One recorded stream of what an operation does, in the order it did it:
// every SDK call, and between them the text it printed on standard output
// and the lines it logged through the system library. A test program gets
// it by linking call_stream.cpp with every SDK operation wrapped
// (isptest_call_stream() in CMake), so each call is seen as it is made,
// failed or not.
#pragma once

#include <string>
#include <vector>

namespace isptest {

struct StreamEvent {
    enum Kind { kCall, kOut, kLog } kind;
    std::string text;  // the operation's name, the printed text or the logged line

    bool operator==(const StreamEvent &other) const { return kind == other.kind && text == other.text; }
};

inline StreamEvent call(const std::string &op) { return {StreamEvent::kCall, op}; }
inline StreamEvent out(const std::string &text) { return {StreamEvent::kOut, text}; }
inline StreamEvent log(const std::string &text) { return {StreamEvent::kLog, text}; }

using Stream = std::vector<StreamEvent>;

// Records from start() to stop(), capturing standard output meanwhile.
// Printed text between two calls is one kOut event.
class StreamRecorder {
public:
    void start();
    Stream stop();
    ~StreamRecorder();
};

// The stream as readable lines ("call HI_MPI_...", "out ...", "log ..."),
// for failure messages.
std::string describe(const Stream &stream);

// The events of a stream that are not calls of the listed operations.
Stream without_calls_but(const Stream &stream, const std::vector<std::string> &ops);

}  // namespace isptest
