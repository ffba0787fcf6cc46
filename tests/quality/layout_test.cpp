// Layouts shared with the host and the SDK, checked for the build's target:
// on the 32-bit camera an operation-table slot and a pointer are 4 bytes.
// And the library's run-time needs on the target: the C library and the
// platform's libraries, nothing of a C++ runtime or of libatomic.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "isptune.h"
#include "isptune_tables.h"
#include "isp_world.h"
#include "media_sdk.h"

static_assert(sizeof(ISP_DEV_T) == 16 * sizeof(void *));
static_assert(sizeof(void *) != 4 || sizeof(ISP_DEV_T) == 64, "sixteen 4-byte slots on the camera");
static_assert(sizeof(void *) != 4 || offsetof(ISP_DEV_T, get_config) == 60);
static_assert(sizeof(ISP_CONFIG_T) == 100);
static_assert(sizeof(ISP_EXPOSURE_INFO_T) >= 34);
static_assert(sizeof(stSLDRCAttr) == sizeof(ISP_DRC_ATTR_S), "the exported DRC copy is one SDK record");
static_assert(sizeof(stSLExposureAttr) == sizeof(ISP_EXPOSURE_ATTR_S));

namespace {

#ifdef ISPTUNE_READELF
TEST(TargetLibrary, NeedsOnlyTheCLibraryAndThePlatform)
{
    const std::string dynamic = isptest::command_output(std::string(ISPTUNE_READELF) + " -d " + ISPTUNE_SO);
    const char *allowed[] = {"libc.so", "libm.so", "libpthread.so", "ld-linux", "libhisdk_sim.so", "libqxsys_sim.so"};
    int needed = 0;
    for (size_t at = dynamic.find("(NEEDED)"); at != std::string::npos; at = dynamic.find("(NEEDED)", at + 1)) {
        const size_t open = dynamic.find('[', at), close = dynamic.find(']', open);
        const std::string lib = dynamic.substr(open + 1, close - open - 1);
        bool ok = false;
        for (const char *name : allowed)
            ok = ok || lib.rfind(name, 0) == 0;
        EXPECT_TRUE(ok) << "libisptune.so needs " << lib;
        ++needed;
    }
    EXPECT_GT(needed, 0) << dynamic;
}
#endif

}  // namespace
