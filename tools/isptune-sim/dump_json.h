// The dump's JSON, read within bounds: a document from a camera (or from
// anyone) is read with a limit on its nesting and on the number of its
// values, in time linear in its size, and a key given twice in one object
// is refused rather than one of the two silently winning.
#pragma once

#include <cstddef>
#include <string>

#include "records.h"

namespace sim {

// A dump nests 8 deep and holds about 3 200 values (keys included).
constexpr std::size_t kDumpDepthLimit = 16;
constexpr std::size_t kDumpValueLimit = 1 << 16;

// Parses text into doc. False with one line in error: "not a JSON
// document", or the limit or key that refused it, with the path of the
// value ("records.ISP_DRC_ATTR_S.stManual: ...").
bool parse_dump_json(const std::string &text, Json &doc, std::string &error);

// A value as a refusal line quotes it: numbers and words whole, a string
// cut to a short excerpt, an array or an object by its size.
std::string excerpt(const Json &value);
// A key or other text, likewise cut.
std::string excerpt(const std::string &text);

}  // namespace sim
