// Both refreshes against the noise-reduction layout written out in the test
// support (nrx_oracle.h), not the library's descriptors: from a record the
// SDK holds pre-filled with a pattern, every field must carry its table's
// entry in its own bits, the user's strengths must stay as read in the DNR
// modes that leave them to the user, and every other bit must come back as
// it was read.
#include "isp_world.h"
#include "nrx_oracle.h"

namespace {

using namespace nrxoracle;

constexpr int kDnrModeByte = 1324;

struct Refresh {
    const char *name;
    Mode mode;
    int (*run)(int, int);
};

const Refresh kRefreshes[] = {
    {"colour", Mode::kColour, ISP_SetParamDayRefresh},
    {"night", Mode::kNight, ISP_SetParamNightRefresh},
};

// All ones, then alternating bits both ways round: a bit outside every
// field, or a field's bit written with the wrong value, shows in one of them.
const unsigned char kPatterns[] = {0xFF, 0x55, 0xAA};

// The DNR modes that own the strengths, and values beyond them.
const unsigned char kDnrModes[] = {0, 1, 2, 3, 4, 255};

Bytes with_version_two(Bytes record)
{
    record.at(0) = 2;
    record.at(1) = record.at(2) = record.at(3) = 0;
    return record;
}

class NrxLayout : public isptest::IspWorld {};

TEST_F(NrxLayout, OracleDescribesSixtyFiveDisjointFieldsWithTheirEntries)
{
    EXPECT_TRUE(entries_follow_fields());
    Bytes covered(sizeof(VPSS_GRP_NRX_PARAM_S), 0);
    int bits = 0;
    for (const Field &f : kFields) {
        for (unsigned k = 0; k < f.count; ++k) {
            Bytes one(covered.size(), 0);
            Field unit = f;
            unit.offset = f.offset + k * f.unit;
            unit.count = 1;
            store(one, unit, (1u << f.width) - 1u);
            for (std::size_t i = 0; i < one.size(); ++i) {
                EXPECT_EQ(covered[i] & one[i], 0) << f.name << " overlaps at byte " << i;
                covered[i] = static_cast<unsigned char>(covered[i] | one[i]);
            }
            bits += static_cast<int>(f.width);
        }
        for (int level = 0; level < 12; ++level) {
            EXPECT_LT(entry(Mode::kColour, static_cast<int>(&f - kFields.data()), level), 1u << f.width) << f.name;
            EXPECT_LT(entry(Mode::kNight, static_cast<int>(&f - kFields.data()), level), 1u << f.width) << f.name;
        }
    }
    // 4 flag and level bytes' fields per group (1+1+2+5), 3 thresholds and
    // 6 strengths of 16 bits, the head, the temporal blocks and the tails.
    EXPECT_EQ(bits, 8 + 4 * (9 + 9 * 16) + 2 * (10 + 4 + 2 + 3) + (5 + 8 + 15 + 14 + 8 + 15 + 14) + (8 + 6 + 8 + 6 + 6));
}

// At G = 2^L every table gives its entry L unchanged, so the expected bytes
// follow from the layout and the tables alone.
TEST_F(NrxLayout, RefreshesWriteEveryFieldInItsBitsAndKeepEveryOtherBit)
{
    for (const Refresh &refresh : kRefreshes) {
        for (const unsigned char dnr : kDnrModes) {
            for (const unsigned char pattern : kPatterns) {
                for (int level = 0; level <= 10; ++level) {
                    const int gain = 1 << level;
                    SCOPED_TRACE(std::string(refresh.name) + ", DNR mode " + std::to_string(dnr) + ", pattern " +
                                 std::to_string(pattern) + ", G = " + std::to_string(gain));
                    isptest::scramble_sdk_records();
                    const Bytes before = filled(sizeof(VPSS_GRP_NRX_PARAM_S), pattern);
                    put_sdk_bytes(before);
                    set_byte(kDnrModeByte, dnr);
                    begin();
                    const int result = refresh.run(gain, level);
                    output();
                    ASSERT_EQ(result, 0);
                    ASSERT_EQ(sim_sdk_call_count("HI_MPI_VPSS_SetGrpNRXParam"), 1);

                    Bytes expected = with_version_two(before);
                    for (int i = 0; i < kFieldCount; ++i)
                        if (tables_own(kFields[i], dnr))
                            store(expected, kFields[i], entry(refresh.mode, i, level));
                    ASSERT_EQ(first_difference(expected, sdk_bytes()), "");
                }
            }
        }
    }
}

// Between two levels each field takes the floor of the straight line
// between its entries, a + (b - a) x (G - 2^L) / 2^L; a field's place must
// hold that value too. G = 2047 reaches toward every table's level-11 entry.
TEST_F(NrxLayout, RefreshesPlaceInterpolatedValuesInTheSameBits)
{
    struct Gain {
        int gain, level;
    };
    const Gain gains[] = {{3, 1}, {12, 3}, {63, 5}, {2047, 10}};
    for (const Refresh &refresh : kRefreshes) {
        for (const Gain g : gains) {
            SCOPED_TRACE(std::string(refresh.name) + ", G = " + std::to_string(g.gain));
            isptest::scramble_sdk_records();
            const Bytes before = filled(sizeof(VPSS_GRP_NRX_PARAM_S), 0xFF);
            put_sdk_bytes(before);
            set_byte(kDnrModeByte, 0);
            begin();
            ASSERT_EQ(refresh.run(g.gain, g.level), 0);
            output();
            Bytes expected = with_version_two(before);
            const long span = 1L << g.level;
            for (int i = 0; i < kFieldCount; ++i) {
                const long a = entry(refresh.mode, i, g.level);
                const long b = entry(refresh.mode, i, g.level + 1);
                // a x span + (b - a) x (G - span) is never negative here, so
                // integer division is the floor.
                const long value = (a * span + (b - a) * (g.gain - span)) / span;
                store(expected, kFields[i], static_cast<unsigned>(value));
            }
            ASSERT_EQ(first_difference(expected, sdk_bytes()), "");
        }
    }
}

}  // namespace
