// What the two mode entries share: the sharpness gate, the missing settings
// record, and repeating an entry.
#include "entry_world.h"

namespace {

using isptest::IspWorld;

// Pairs each entry with the mode it must leave in gISPMode and the opposite mode, which arrange()
// stores first so that the switch shows as a change.
struct Entry {
    const char *name;
    int (*run)();
    isp::Mode mode;
    isp::Mode other;
};

const Entry kEntries[] = {
    {"colour", ISP_SetParamDay, isp::kColourMode, isp::kNightMode},
    {"night", ISP_SetParamNight, isp::kNightMode, isp::kColourMode},
};

// Reads and writes share one list because the gate covers both: each call is expected once when
// sharpening runs and not at all otherwise. Only counts are compared, so the order here is free.
constexpr const char *kSharpenCalls[] = {
    "HI_MPI_ISP_GetSharpenAttr", "HI_MPI_ISP_SetSharpenAttr", "HI_MPI_VPSS_GetGrpSharpen",
    "HI_MPI_VPSS_GetGrpAttr",    "HI_MPI_VPSS_SetGrpAttr",    "HI_MPI_VPSS_SetGrpSharpen",
};

class BothEntries : public IspWorld {};

TEST_F(BothEntries, SharpenOnlyAtNeutralSharpness)
{
    constexpr int kSharpness = 1303;
    for (const Entry &entry : kEntries) {
        // 127 and 129 sit on either side of 128, so a gate written as a threshold instead of an
        // equality fails for one of them.
        for (unsigned char sharpness : {128, 127, 129, 200}) {
            SCOPED_TRACE(std::string(entry.name) + " at sharpness " + std::to_string(sharpness));
            entrytest::arrange(entry.other);
            set_byte(kSharpness, sharpness);
            const entrytest::Records before = entrytest::snapshot();
            begin();
            // Skipping the sharpening is not an error, so the result is 0 at all four values.
            EXPECT_EQ(entry.run(), 0);
            const int expected_calls = sharpness == 128 ? 1 : 0;
            for (const char *call : kSharpenCalls)
                EXPECT_EQ(sim_sdk_call_count(call), expected_calls) << call;
            if (sharpness != 128) {
                for (SIM_SDK_RECORD_E id : {SIM_REC_ISP_SHARPEN_ATTR_S, SIM_REC_VPSS_GRP_SHARPEN_PARAM_S, SIM_REC_VPSS_GRP_ATTR_S})
                    EXPECT_TRUE(entrytest::record_unchanged(before, id));
            }
            // The steps after sharpening still run.
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetDPDynamicAttr"), 1);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetCCMAttr"), 1);
            output();
        }
    }
}

TEST_F(BothEntries, MissingSettingsRecordStillSwitchesModeAndWritesNothing)
{
    for (const Entry &entry : kEntries) {
        SCOPED_TRACE(entry.name);
        entrytest::arrange(entry.other);
        sim_sys_set_null(1);
        begin();
        // The -1 comes with both mode words already changed, so they are stored before the
        // settings record is needed. The empty call list below rules out SDK reads as well as
        // writes.
        EXPECT_EQ(entry.run(), -1);
        EXPECT_EQ(output(), "GetSysInfo failed is NULL\n");
        EXPECT_EQ(isp::load(gISPMode), entry.mode);
        EXPECT_EQ(isp::load(ispParamReflashMark), 1);
        EXPECT_TRUE(isptest::sdk_calls().empty());
        // arrange() does not undo this switch, so without the reset the night round would begin
        // with the record still missing.
        sim_sys_set_null(0);
    }
}

TEST_F(BothEntries, RepeatingAnEntryWritesTheSameValuesAgain)
{
    for (const Entry &entry : kEntries) {
        SCOPED_TRACE(entry.name);
        entrytest::arrange(entry.other);
        begin();
        EXPECT_EQ(entry.run(), 0);
        const std::vector<std::string> first_calls = isptest::sdk_calls();
        const entrytest::Records first = entrytest::snapshot();
        // The first run left the mark at 1. Unless it is cleared, the check after the second run
        // would pass even if that run requested nothing.
        isp::store(ispParamReflashMark, 0);
        // Leaves only the second run's calls in the list, which is then compared with the first
        // run's, order included.
        sim_sdk_calls_clear();
        EXPECT_EQ(entry.run(), 0);
        EXPECT_EQ(isptest::sdk_calls(), first_calls);
        EXPECT_EQ(entrytest::snapshot(), first);
        EXPECT_EQ(isp::load(ispParamReflashMark), 1) << "each entry requests a refresh";
        EXPECT_EQ(output(), "");
    }
}

}  // namespace
