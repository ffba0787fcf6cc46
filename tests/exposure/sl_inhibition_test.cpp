// Strong-light inhibition through the substitute SDK: taking over the DRC
// and the AE strategy, keeping the normal DRC record across repeated calls,
// restoring it, and the gate of settings bytes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/platform/sdk_types.h"
#include "control/state.h"
#include "isp_world.h"

// The library's own view of its exported records (the public header shows
// them to the host as plain bytes).
extern "C" {
// The types here must agree with the library's definitions: a C symbol carries no type, so the
// linker would not notice a mismatch.
extern ISP_DRC_ATTR_S stSLDRCAttr;
extern ISP_EXPOSURE_ATTR_S stSLExposureAttr;
}

namespace {

using isptest::IspWorld;
using isptest::sdk_record;

// Comparing whole records byte for byte also catches a change to a field the test never names.
template <typename T>
bool same(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool is_zero(const void *p, size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The scramble comes first because it would overwrite the mark. With mark 40 the record counts as
// the normal one, which the operation saves and later restores; the pattern in the other fields
// makes an unwanted write visible.
class SlInhibition : public IspWorld {
protected:
    void SetUp() override
    {
        IspWorld::SetUp();
        isptest::scramble_sdk_records();
        isptest::edit_sdk_record<ISP_DRC_ATTR_S>([](ISP_DRC_ATTR_S &d) { d.u8LocalMixingBrigtht = 40; });
    }

    // Any nonzero enable turns inhibition on; one test below passes 2.
    int apply(uint8_t enable, uint8_t level, uint8_t strength)
    {
        const ISP_SLINHIBITION_CFG_T cfg{enable, level, strength};
        return QX_ISP_SetSLInhibitionAttr(&cfg);
    }
};

// Builds the expected text from the records as read, the DRC record prepared for the set and the
// exposure record written back. Bases differ between lines: the strength read is printed in
// decimal, but the one to be set in hex, so 205 appears as cd. With the gate closed the prepared
// DRC record is simply the one read.
std::string lines_for(const ISP_EXPOSURE_ATTR_S &read, const ISP_DRC_ATTR_S &drc_read, const ISP_DRC_ATTR_S &local,
                      const ISP_EXPOSURE_ATTR_S &written)
{
    char text[1024];
    const ISP_AE_ATTR_S &r = read.stAuto, &w = written.stAuto;
    std::snprintf(text, sizeof text,
                  "GetExposureAttr    enAEStrategyMode: %x u16HistRatioSlope: %x  u8MaxHistOffset: %x  "
                  "u8Compensation: %x\n"
                  "GetDRCAttr         stDRCAttr.u8LocalMixingBrigtht  = %d  stDRCAttr.stManual.u8Strength = %d\n"
                  " SetDRC   bEnable: %d    enOpType: %d    u8Strength: %x\n"
                  "SetExposureAttr   enAEStrategyMode: %x u16HistRatioSlope: %x  u8MaxHistOffset: %x  "
                  "u8Compensation: %x\n",
                  r.enAEStrategyMode, r.u16HistRatioSlope, r.u8MaxHistOffset, r.u8Compensation,
                  drc_read.u8LocalMixingBrigtht, drc_read.stManual.u8Strength, local.bEnable, local.enOpType,
                  local.stManual.u8Strength, w.enAEStrategyMode, w.u16HistRatioSlope, w.u8MaxHistOffset,
                  w.u8Compensation);
    return text;
}

TEST_F(SlInhibition, OnTakesOverTheDrcAndFavoursHighlights)
{
    // Strength 255 gives 510 / 3 + 35 = 205. Strength 128 gives 256 / 3 = 85, plus 35 = 120, where
    // dividing first would give 2 x 42 + 35 = 119. The level goes unscaled into both the histogram
    // slope and the offset.
    struct Case {
        uint8_t level, strength;
        HI_U8 drc_strength;
    } const cases[] = {
        {200, 255, 205}, {3, 0, 35}, {0, 100, 101},
        // (2 * strength) / 3 + 35: for strengths of remainder 2 this is one
        // above 2 * (strength / 3) + 35.
        {10, 2, 36}, {10, 128, 120}, {10, 254, 204},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " strength " << int(c.strength));
        // The expected records start as copies of those read and change only the named fields, so
        // the comparisons also prove the rest is kept. They are read afresh for each case because
        // switching off restores the DRC record but not the exposure record, which keeps the off
        // values.
        const auto drc_before = sdk_record<ISP_DRC_ATTR_S>();
        const auto exposure_before = sdk_record<ISP_EXPOSURE_ATTR_S>();
        auto drc = drc_before;
        isp::sdk::assign(drc.bEnable, 1);
        isp::sdk::assign(drc.enOpType, 1);
        drc.stManual.u8Strength = c.drc_strength;
        drc.u8LocalMixingBrigtht = 39;
        auto exposure = exposure_before;
        isp::sdk::assign(exposure.stAuto.enAEStrategyMode, 0);
        exposure.stAuto.u16HistRatioSlope = c.level;
        exposure.stAuto.u8MaxHistOffset = c.level;
        exposure.stAuto.u8Compensation = 48;
        // Cleared so that the 1 found afterwards can only come from this call.
        isp::store(ispParamReflashMark, 0);

        begin();
        EXPECT_EQ(apply(1, c.level, c.strength), 0);
        EXPECT_EQ(output(), lines_for(exposure_before, drc_before, drc, exposure));
        // Both gets come before either set, so a failed read leaves both records unwritten.
        EXPECT_EQ(isptest::sdk_calls(), (std::vector<std::string>{"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_GetExposureAttr",
                                                                  "HI_MPI_ISP_SetDRCAttr", "HI_MPI_ISP_SetExposureAttr"}));
        EXPECT_TRUE(same(sdk_record<ISP_DRC_ATTR_S>(), drc));
        EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), exposure));
        EXPECT_EQ(isp::load(ispParamReflashMark), 1);

        // Back to the normal record for the next case.
        EXPECT_EQ(apply(0, 0, 0), 0);
    }
}

TEST_F(SlInhibition, OffRestoresTheRecordReadBeforeTheFirstCall)
{
    const auto normal = sdk_record<ISP_DRC_ATTR_S>();
    ASSERT_EQ(apply(1, 200, 255), 0);
    // The strength becomes 20 / 3 + 35 = 41, using integer division.
    ASSERT_EQ(apply(2, 5, 10), 0);  // on again: the record read back carries the inhibited mark
    const auto again = sdk_record<ISP_DRC_ATTR_S>();
    EXPECT_EQ(again.stManual.u8Strength, 41);
    EXPECT_EQ(again.u8LocalMixingBrigtht, 39);
    // The second call read mark 39, the inhibition's own, and so did not save that record. Had it
    // done so, switching off would restore the inhibited settings instead of the normal ones.
    EXPECT_TRUE(same(stSLDRCAttr, normal));

    // The exposure record has no saved copy to return to, so the expected one is built from its
    // present state.
    const auto exposure_before = sdk_record<ISP_EXPOSURE_ATTR_S>();
    isp::store(ispParamReflashMark, 0);
    // Level and strength are ignored when switching off: slope and offset become 0 rather than
    // 200, and compensation becomes 50 rather than the 48 used when on.
    ASSERT_EQ(apply(0, 200, 255), 0);
    EXPECT_TRUE(same(sdk_record<ISP_DRC_ATTR_S>(), normal));
    auto exposure = exposure_before;
    isp::sdk::assign(exposure.stAuto.enAEStrategyMode, 0);
    exposure.stAuto.u16HistRatioSlope = 0;
    exposure.stAuto.u8MaxHistOffset = 0;
    exposure.stAuto.u8Compensation = 50;
    EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), exposure));
    EXPECT_EQ(isp::load(ispParamReflashMark), 1);
    // Exported for the host only: never written.
    EXPECT_TRUE(is_zero(&stSLExposureAttr, sizeof stSLExposureAttr));
    EXPECT_EQ(s32WdrParamMark, 0);
}

// Relies on the library's load state (nothing saved yet): each test case
// runs in a process of its own.
TEST_F(SlInhibition, FirstRecordIsSavedWhateverItsMarkAndANormalOneReplacesIt)
{
    // Mark 17 is neither the normal 40 nor the inhibition's 39, so this record is saved only
    // because nothing has been saved before.
    isptest::edit_sdk_record<ISP_DRC_ATTR_S>([](ISP_DRC_ATTR_S &d) { d.u8LocalMixingBrigtht = 17; });
    const auto first = sdk_record<ISP_DRC_ATTR_S>();
    ASSERT_EQ(apply(1, 10, 10), 0);
    EXPECT_TRUE(same(stSLDRCAttr, first));

    // Someone else writes another normal record while inhibition is on.
    isptest::scramble_sdk_records(0x33);
    // The scramble gives this record contents different from the first, so the final comparison
    // can tell which of the two was restored. Mark 40 is what lets it replace the saved one.
    isptest::edit_sdk_record<ISP_DRC_ATTR_S>([](ISP_DRC_ATTR_S &d) { d.u8LocalMixingBrigtht = 40; });
    const auto normal = sdk_record<ISP_DRC_ATTR_S>();
    ASSERT_EQ(apply(1, 10, 10), 0);
    ASSERT_EQ(apply(0, 10, 10), 0);
    // Switching off brings back the later normal record, not the one saved by the first call.
    EXPECT_TRUE(same(sdk_record<ISP_DRC_ATTR_S>(), normal));
}

TEST_F(SlInhibition, ClosedGateWritesNoDrcAndTheExposureBackUnchanged)
{
    // Each row closes the gate through one settings byte. The values 3 and 2 show that the last
    // two bytes close it at values other than 1 as well.
    struct Case {
        int offset;
        unsigned char value;
    } const gates[] = {{1311, 1}, {1320, 1}, {1322, 3}, {1323, 2}};
    for (const Case &g : gates) {
        // The closed gate must hold back switching off too, or the DRC would be overwritten with
        // the saved record.
        for (const uint8_t enable : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "byte " << g.offset << " = " << int(g.value) << ", on " << int(enable));
            isptest::scramble_sdk_records();
            sim_sys_reset();
            set_byte(g.offset, g.value);
            const auto drc = sdk_record<ISP_DRC_ATTR_S>();
            const auto exposure = sdk_record<ISP_EXPOSURE_ATTR_S>();
            isp::store(ispParamReflashMark, 0);
            begin();
            EXPECT_EQ(apply(enable, 200, 255), 0);
            // The same lines are printed although no DRC set follows; the SetDRC line then shows
            // the values that were read.
            EXPECT_EQ(output(), lines_for(exposure, drc, drc, exposure));
            // The exposure set is still made, with the record exactly as it was read, so only
            // HI_MPI_ISP_SetDRCAttr is absent from the sequence.
            EXPECT_EQ(isptest::sdk_calls(),
                      (std::vector<std::string>{"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_GetExposureAttr",
                                                "HI_MPI_ISP_SetExposureAttr"}));
            EXPECT_TRUE(same(sdk_record<ISP_DRC_ATTR_S>(), drc));
            EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), exposure));
            // A refresh is requested even though neither record has changed.
            EXPECT_EQ(isp::load(ispParamReflashMark), 1);
        }
    }
}

}  // namespace
