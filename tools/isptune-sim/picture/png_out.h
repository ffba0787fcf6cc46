// A picture as PNG bytes, encoded by libpng.
#pragma once

#include <string>

#include "isp_model.h"

namespace picture {

// True when the tool was built with libpng.
bool png_available();
// The PNG file's bytes; false with a reason when it cannot be encoded.
bool png_bytes(const Image &img, std::string &out, std::string &error);

}  // namespace picture
