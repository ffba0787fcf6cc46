/*
 * Finds the tuning library, opens it with dlopen and fills a Library with the addresses the tool
 * calls through. load_library goes in stages: open, bind the names, then let CreateIspDev fill
 * dev, and the first stage that fails ends it with a reason in error. Library::symbol looks names
 * up through the handle stored there, so it is for use after a load.
 */
#include "library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace sim {

std::string default_library_path()
{
    char exe[PATH_MAX];
    // readlink adds no terminating NUL, so the count n marks the end of the path when the string
    // is built.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "libisptune.so";
    std::string dir(exe, static_cast<size_t>(n));
    // Keeps the slash: /opt/sim/isptune-sim becomes /opt/sim/, ready for the file name.
    dir.erase(dir.find_last_of('/') + 1);
    return dir + "libisptune.so";
}

const void *Library::symbol(const char *name) const { return dlsym(handle, name); }

namespace {

template <typename F>
bool bind(void *handle, const char *name, F &out, std::string &missing)
{
    out = reinterpret_cast<F>(dlsym(handle, name));
    // Only the first absent name is kept, so the error names one symbol even if several later
    // binds fail too.
    if (out == nullptr && missing.empty())
        missing = name;
    return out != nullptr;
}

}  // namespace

bool load_library(const std::string &path, Library &lib, std::string &error)
{
    // As the camera's application does: resolve everything now, keep the
    // library's symbols to itself. Its SDK and system symbols bind to the
    // substitutes already loaded with this program.
    lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib.handle == nullptr) {
        const char *why = dlerror();
        error = "cannot load " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    lib.path = path;
    std::string missing;
    ISP_DEV_T *(*create)(ISP_DEV_T *) = nullptr;
    bind(lib.handle, "CreateIspDev", create, missing);
    bind(lib.handle, "ISP_SetParamDay", lib.set_param_day, missing);
    bind(lib.handle, "ISP_SetParamNight", lib.set_param_night, missing);
    bind(lib.handle, "ISP_SetParamDayRefresh", lib.day_refresh, missing);
    bind(lib.handle, "ISP_SetParamNightRefresh", lib.night_refresh, missing);
    bind(lib.handle, "QX_ISP_GetExposureInfo", lib.get_exposure_info, missing);
    bind(lib.handle, "QX_ISP_GetDebugInfo", lib.get_debug_info, missing);
    bind(lib.handle, "gISPStatus", lib.status, missing);
    bind(lib.handle, "ispParamReflashMark", lib.refresh_request, missing);
    if (!missing.empty()) {
        error = path + " does not export " + missing;
        return false;
    }
    if (create(&lib.dev) != &lib.dev || lib.dev.Start == nullptr || lib.dev.get_config == nullptr) {
        error = path + ": CreateIspDev did not fill the operation table";
        return false;
    }
    return true;
}

}  // namespace sim
