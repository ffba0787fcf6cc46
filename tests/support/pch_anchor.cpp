// The anchor of the test programs' precompiled GoogleTest header.
#include <gtest/gtest.h>

TEST(PrecompiledHeader, Builds) { SUCCEED(); }
