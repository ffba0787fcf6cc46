// One dump of what the running camera's ISP holds: every record the library
// writes, read with the SDK's get calls exactly as the library reads it, the
// exposure information, the IR-cut value and the settings bytes, written as
// one JSON document. Nothing is written to the SDK.
#pragma once

#include "json_out.h"

namespace dump {

// Writes the document; returns true when every read succeeded. A failed
// read is recorded in the document with its call and code, and the dump
// goes on.
bool write_dump(JsonOut &out, const char *version, long long unix_time);

}  // namespace dump
