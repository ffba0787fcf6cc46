// The manual noise-reduction strengths against the record's layout written
// out in the test support (nrx_oracle.h), not the library's descriptors:
// the 3D strength lands in bits 0-9 of both 3D-strength words, the 2D
// strength in the six 16-bit 2D-strength fields, and every other bit of the
// record comes back as the SDK held it.
#include "isp_world.h"
#include "nrx_oracle.h"

extern "C" int QX_ISP_Set3DNRAttr(int s32Strength);
extern "C" int QX_ISP_Set2DNRAttr(int s32Strength);

namespace {

using namespace nrxoracle;

const unsigned char kPatterns[] = {0xFF, 0x55, 0xAA};

// The strengths a control stores: 3D into the user's 3D fields, 2D into the
// user's 2D fields; -1 leaves them.
Bytes expected_after(const Bytes &before, long strength3d, long strength2d)
{
    Bytes expected = before;
    expected.at(0) = 2;
    expected.at(1) = expected.at(2) = expected.at(3) = 0;
    for (const Field &f : kFields) {
        if (f.owner == Owner::kManual3D && strength3d >= 0)
            store(expected, f, static_cast<unsigned>(strength3d));
        if (f.owner == Owner::kManual2D && strength2d >= 0)
            store(expected, f, static_cast<unsigned>(strength2d));
    }
    return expected;
}

class NrxLayoutControls : public isptest::IspWorld {};

TEST_F(NrxLayoutControls, DnrModesStoreTheStrengthsInTheirFieldsOnly)
{
    struct Case {
        ISP_DNR_CFG_T setting;
        long strength3d, strength2d;  // what lands in the fields, -1 = nothing
    };
    const Case cases[] = {
        {{0, 0xA5, 0xC3}, 100, 100},
        {{1, 0xA5, 0xC3}, -1, 0xA5},
        {{1, 0x00, 0xC3}, -1, 0x00},
        {{2, 0xA5, 0xC3}, 0xC3, -1},
        {{2, 0xA5, 0xFF}, 0xFF, -1},
        {{3, 0x5A, 0x3C}, 0x3C, 0x5A},
        {{3, 0xFF, 0x00}, 0x00, 0xFF},
        {{4, 0xA5, 0xC3}, -1, -1},
        {{7, 0xA5, 0xC3}, -1, -1},
    };
    for (const Case &c : cases) {
        for (const unsigned char pattern : kPatterns) {
            SCOPED_TRACE("DNR mode " + std::to_string(c.setting.u8Mode) + ", 2D " +
                         std::to_string(c.setting.u8Level2D) + ", 3D " + std::to_string(c.setting.u8Level3D) +
                         ", pattern " + std::to_string(pattern));
            isptest::scramble_sdk_records();
            const Bytes before = filled(sizeof(VPSS_GRP_NRX_PARAM_S), pattern);
            put_sdk_bytes(before);
            begin();
            EXPECT_EQ(QX_ISP_SetDNRAttr(&c.setting), 0);
            output();
            const int sets = (c.strength3d >= 0 ? 1 : 0) + (c.strength2d >= 0 ? 1 : 0);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_VPSS_SetGrpNRXParam"), sets);
            const Bytes expected = sets == 0 ? before : expected_after(before, c.strength3d, c.strength2d);
            EXPECT_EQ(first_difference(expected, sdk_bytes()), "");
        }
    }
}

// The setters take a whole int: the 3D field keeps the strength's low 10
// bits, the 2D fields its low 16 bits, and no bit spills over.
TEST_F(NrxLayoutControls, StrengthSettersKeepTheLowBitsThatFitTheirFields)
{
    struct Case {
        bool three_d;
        int strength;
        long stored;
    };
    const Case cases[] = {
        {true, 0x3FF, 0x3FF},
        {true, 0x2B5, 0x2B5},
        {true, 0x7FFFFD4A, 0x14A},
        {true, -1, 0x3FF},
        {true, 0x400, 0},
        {false, 0xFFFF, 0xFFFF},
        {false, 0xA5C3, 0xA5C3},
        {false, 0x12345A, 0x345A},
        {false, -2, 0xFFFE},
        {false, 0x10000, 0},
    };
    for (const Case &c : cases) {
        for (const unsigned char pattern : kPatterns) {
            SCOPED_TRACE(std::string(c.three_d ? "3D " : "2D ") + std::to_string(c.strength) + ", pattern " +
                         std::to_string(pattern));
            isptest::scramble_sdk_records();
            const Bytes before = filled(sizeof(VPSS_GRP_NRX_PARAM_S), pattern);
            put_sdk_bytes(before);
            begin();
            EXPECT_EQ(c.three_d ? QX_ISP_Set3DNRAttr(c.strength) : QX_ISP_Set2DNRAttr(c.strength), 0);
            output();
            const Bytes expected = expected_after(before, c.three_d ? c.stored : -1, c.three_d ? -1 : c.stored);
            EXPECT_EQ(first_difference(expected, sdk_bytes()), "");
        }
    }
}

}  // namespace
