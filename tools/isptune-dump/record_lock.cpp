// The record lock of the library's boundary (control/platform/sdk.h), for
// the dump program: a process of its own whose one thread only reads, so
// that holding the lock has nothing to keep out.
#include "control/platform/sdk.h"

namespace isp::sdk {

void hold_records() {}
void release_records() {}

}  // namespace isp::sdk
