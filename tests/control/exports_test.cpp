// The library's exported surface: plain C names, nothing C++, and no C++
// runtime needed at run time.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "isp_world.h"

namespace {

// Runs nm on the built library and keeps what follows the last space of each line, so "00001234 T
// QX_ISP_Start" yields "QX_ISP_Start". Lines without a space are dropped.
std::set<std::string> exported_symbols()
{
    std::set<std::string> names;
    const std::string text = isptest::command_output(std::string(ISPTUNE_NM) + " -D --defined-only " + ISPTUNE_SO);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then passes the size
        // and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t space = line.rfind(' ');
        if (space != std::string::npos)
            names.insert(line.substr(space + 1));
        start = end + 1;
    }
    return names;
}

TEST(Exports, ThreadAndSettingsOperationsAreExportedUnmangled)
{
    const std::set<std::string> names = exported_symbols();
    for (const char *name : {"QX_ISP_Start", "QX_ISP_Stop", "QX_ISP_Proc", "QX_ISP_SetVarParam",
                             "QX_ISP_GetConfig", "gISPStatus", "ispParamReflashMark", "CreateIspDev"})
        EXPECT_TRUE(names.count(name)) << name;
    for (const std::string &name : names)
        EXPECT_NE(name.rfind("_Z", 0), 0u) << "C++ symbol exported: " << name;
    EXPECT_FALSE(names.count("gISPMode")) << "the mode word is internal";
}

TEST(Exports, NeedsNoCxxRuntime)
{
#ifdef ISPTUNE_SANITIZED
    GTEST_SKIP() << "sanitizer runtimes need the C++ runtime themselves";
#endif
    const std::string dynamic = isptest::command_output(std::string(ISPTUNE_READELF) + " -d " + ISPTUNE_SO);
    // Guards the two checks below: empty readelf output would otherwise pass them without showing
    // anything.
    EXPECT_NE(dynamic.find("NEEDED"), std::string::npos);
    EXPECT_EQ(dynamic.find("libstdc++"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("libgcc_s"), std::string::npos) << dynamic;
}

}  // namespace
