/*
 * Runs a mode entry once without failures to learn its calls and final records, then once more per
 * call with that call failing. Each failing run is judged against two snapshots, the scrambled
 * start and the complete result. This needs the arrangement to scramble the records identically
 * every time.
 */
#include "entry_world.h"

namespace entrytest {

void walk_failures(int (*entry)(), isp::Mode mode, const std::vector<WalkRow> &rows)
{
    const isp::Mode other = mode == isp::kColourMode ? isp::kNightMode : isp::kColourMode;
    const auto arrange_entry = [other] { arrange(other); };

    arrange_entry();
    const Records scrambled = snapshot();
    const std::vector<std::string> calls = isptest::calls_of(arrange_entry, entry);
    const Records applied = snapshot();

    std::vector<std::string> listed;
    for (const WalkRow &row : rows)
        listed.emplace_back(row.call);
    // Stops here on a mismatch, because the loop below uses a row's index as the position of its
    // call.
    ASSERT_EQ(calls, listed) << "the walk lists every call of the entry, in order";

    for (size_t failing = 0; failing < rows.size(); ++failing) {
        const WalkRow &row = rows[failing];
        SCOPED_TRACE(row.call);
        const isptest::FailedRun run = isptest::run_with_failure(arrange_entry, entry, row.call);
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.out, row.line);
        EXPECT_TRUE(run.log.empty());
        EXPECT_EQ(run.calls, std::vector<std::string>(calls.begin(), calls.begin() + failing + 1));
        EXPECT_EQ(isp::load(gISPMode), mode);
        EXPECT_EQ(isp::load(ispParamReflashMark), 1);

        const Records now = snapshot();
        for (size_t i = 0; i < rows.size(); ++i) {
            const SIM_SDK_RECORD_E id = rows[i].written;
            if (id == SIM_REC_COUNT)
                continue;
            // The failing set counts as not written: if row 3 fails, row 1's record must be
            // applied and row 3's still scrambled.
            const Records &expected = i < failing ? applied : scrambled;
            EXPECT_TRUE(same_bytes(id, expected[id].data(), now[id].data(), now[id].size()))
                << (i < failing ? "written before the failure, stays applied" : "not reached, keeps its value");
        }
    }
}

}  // namespace entrytest
