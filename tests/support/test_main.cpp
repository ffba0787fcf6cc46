// The main of every library test program: a private /tmp first (before
// GoogleTest or any test starts a thread), then the tests. When no private
// /tmp can be made, the program's marker tests (isptest_marker_tests: gtest
// patterns separated by ':', written by the build beside each program) are
// skipped with the reason instead of working on the machine's
// /tmp/FramerateAdjust.
#include <fnmatch.h>

#include <gtest/gtest.h>

#include <string>

#include "private_tmp.h"

extern "C" const char isptest_marker_tests[];

namespace {

bool is_marker_test(const testing::TestInfo &info)
{
    const std::string name = std::string(info.test_suite_name()) + '.' + info.name();
    const std::string patterns = isptest_marker_tests;
    for (size_t begin = 0; begin < patterns.size();) {
        size_t end = patterns.find(':', begin);
        if (end == std::string::npos)
            end = patterns.size();
        if (fnmatch(patterns.substr(begin, end - begin).c_str(), name.c_str(), 0) == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

// A skip recorded at the start of a test keeps the test from running.
class SkipMarkerTests : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &info) override
    {
        if (is_marker_test(info))
            GTEST_SKIP() << "no private /tmp, so the machine's /tmp/FramerateAdjust is left alone: "
                         << isptest::private_tmp_problem();
    }
};

}  // namespace

int main(int argc, char **argv)
{
    isptest::make_private_tmp();
    testing::InitGoogleTest(&argc, argv);
    if (!isptest::has_private_tmp())
        testing::UnitTest::GetInstance()->listeners().Append(new SkipMarkerTests);
    return RUN_ALL_TESTS();
}
