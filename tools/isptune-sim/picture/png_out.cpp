// PNG through libpng's simplified interface: 8-bit RGB, no time stamp or
// other chunk that would change from one run to the next. Encoding PNG
// (filters, zlib, CRCs, chunks) is left to the library.
#include "png_out.h"

#ifdef PICTURE_HAVE_PNG
#include <png.h>
#endif

namespace picture {

#ifdef PICTURE_HAVE_PNG

bool png_available() { return true; }

bool png_bytes(const Image &img, std::string &out, std::string &error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGB;
    // Quicker filtering and compression: the files grow by a few per cent,
    // the encoding costs far less.
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgb.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + image.message;
        return false;
    }
    out.assign(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgb.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + image.message;
        return false;
    }
    out.resize(size);
    return true;
}

#else

bool png_available() { return false; }

bool png_bytes(const Image &, std::string &, std::string &error)
{
    error = "this isptune-sim was built without libpng (apt-get install libpng-dev): no pictures";
    return false;
}

#endif

}  // namespace picture
