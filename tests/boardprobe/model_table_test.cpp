// Every row of the model table: 25 entries of a code and a description in
// fixed, zero-padded 50-byte fields.
#include "DeviceGetInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModelTable, EveryRowHoldsItsCodeAndDescription)
{
    for (int s32Index = 0; s32Index < 25; s32Index++) {
        SCOPED_TRACE("index " + std::to_string(s32Index));
        // Rows 7, 9 and 24 are the exceptions; the other 22 must hold this placeholder pair, so
        // giving another row a real model needs a branch here.
        const char *pchCode = "NotSupport";
        const char *pchDescription = "Not Support Version";
        if (s32Index == 7) {
            pchCode = "B1T0A1M0C0P1";
            pchDescription = "Ordinary&SmartIr&BitDog";
        } else if (s32Index == 9) {
            pchCode = "B2T0A1M0C0P1";
            pchDescription = "Ordinary&Ldr&BitDog";
        } else if (s32Index == 24) {
            pchCode = "LENSFLIP";
            pchDescription = "LensVerticalFlip";
        }
        // The explicit length copies the whole field, zeros included; building from the pointer
        // alone would stop at the first zero and miss stray bytes behind it.
        const std::string strCode(gs_acDev[s32Index][0], 50);
        const std::string strDescription(gs_acDev[s32Index][1], 50);
        // "LENSFLIP" has 8 characters, so 42 zeros follow it.
        EXPECT_EQ(std::string(pchCode) + std::string(50 - std::string(pchCode).size(), '\0'), strCode);
        EXPECT_EQ(std::string(pchDescription) + std::string(50 - std::string(pchDescription).size(), '\0'),
                  strDescription);
    }
    EXPECT_EQ(25, static_cast<int>(DEV_UNKNOWN));
    // Catches rows added past index 24, which the loop never reaches.
    EXPECT_EQ(sizeof(QX_CHAR) * 25 * 2 * 50, sizeof(gs_acDev));
}

} // namespace
