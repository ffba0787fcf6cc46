// The tuning library as the camera's application sees it: loaded with
// dlopen, reached through its exported symbols only.
#pragma once

#include <string>

#include "isptune.h"

namespace sim {

struct Library {
    void *handle = nullptr;
    std::string path;

    ISP_DEV_T dev{};  // filled by CreateIspDev
    int (*set_param_day)() = nullptr;
    int (*set_param_night)() = nullptr;
    int (*day_refresh)(int, int) = nullptr;
    int (*night_refresh)(int, int) = nullptr;
    int (*get_exposure_info)(ISP_EXPOSURE_INFO_T *) = nullptr;
    int (*get_debug_info)(char *, int) = nullptr;
    int *status = nullptr;          // gISPStatus
    int *refresh_request = nullptr; // ispParamReflashMark

    // An exported data symbol (a table or constant), or nullptr.
    const void *symbol(const char *name) const;
};

// Default place: libisptune.so next to this program.
std::string default_library_path();

// Loads the library and binds every symbol the tool uses. On failure returns
// false with a one-line reason in `error`.
bool load_library(const std::string &path, Library &lib, std::string &error);

}  // namespace sim
