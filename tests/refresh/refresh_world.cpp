/*
 * Gives the refresh tests named access to noise-reduction fields, the expected black-level text,
 * and a walk that makes each SDK call of a refresh fail in turn. The walk first runs the refresh
 * without a failure, and a hook keeps a copy of the record after every successful set. Each
 * failing run is then checked against the part of that clean run it should still have carried out:
 * its calls, its output and the final bytes of every record. This holds only if the arranging step
 * brings about the same starting state before each run.
 */
#include "refresh_world.h"

#include <array>

namespace refreshtest {

// Searches the descriptors by name and returns the index. An unknown name fails the test but still
// returns 0, a valid index, so callers can go on without a check.
int nrx_field(const char *name)
{
    for (int i = 0; i < isp::tuning::kNrxFieldCount; ++i)
        if (std::string(isp::tuning::kNrxFields[i].name) == name)
            return i;
    ADD_FAILURE() << "no noise-reduction field " << name;
    return 0;
}

void put_nrx_value(const char *name, std::uint32_t value)
{
    isptest::edit_sdk_record<VPSS_GRP_NRX_PARAM_S>([&](VPSS_GRP_NRX_PARAM_S &r) {
        isp::tuning::nrx_store(r, isp::tuning::kNrxFields[nrx_field(name)], value);
    });
}

// Builds the text a refresh prints for its black levels. With gain 12, BlackLevelTable and 63 it
// is the SYSTEM line followed by four times "BlackLevelTable 63 = 63 !!!". A null table gives the
// SYSTEM line alone.
std::string black_level_lines(int gain, const char *table, int value)
{
    std::string out = "SYSTEM " + std::to_string(gain) + " !!!\n";
    if (table)
        for (int ch = 0; ch < 4; ++ch)
            out += std::string(table) + " " + std::to_string(value) + " = " + std::to_string(value) + " !!!\n";
    return out;
}

std::vector<std::string> log_texts()
{
    std::vector<std::string> texts;
    for (const isptest::LogLine &line : isptest::sys_log())
        texts.push_back(line.text);
    return texts;
}

namespace {

using Bytes = std::vector<unsigned char>;
using Records = isptest::SdkRecords;

Records snapshot() { return isptest::sdk_snapshot(); }

struct SetRecord {
    SIM_SDK_RECORD_E id;
    Bytes bytes;
};

// A run with the records as the refresh found them and each record as every
// successful set left it, in order.
struct TracedRun {
    isptest::FailedRun run;
    Records before;
    std::vector<SetRecord> sets;
    Records after;
};

// Hook for the simulated SDK. It copies the record as it stands after the set and appends it to
// the vector passed as user, so the order of the entries is the order of the sets.
void note_set(SIM_SDK_RECORD_E id, void *user)
{
    Bytes bytes(sim_sdk_record_size(id));
    sim_sdk_peek(id, bytes.data(), bytes.size());
    static_cast<std::vector<SetRecord> *>(user)->push_back({id, bytes});
}

TracedRun traced_run(const std::function<void()> &arrange, const std::function<int()> &refresh, const char *call,
                     int occurrence)
{
    TracedRun traced;
    const auto operation = [&] {
        // The snapshot and the hook belong inside the operation, which runs after the arranging
        // step. Taken earlier, they would miss the arranged state and record the arranging
        // refresh's own sets.
        traced.before = snapshot();
        sim_sdk_set_hook(note_set, &traced.sets);
        const int result = refresh();
        // The hook points into the local traced, so it is removed before this function returns.
        sim_sdk_set_hook(nullptr, nullptr);
        return result;
    };
    traced.run = isptest::run_with_failure(arrange, operation, call, occurrence);
    traced.after = snapshot();
    return traced;
}

// Relies on the SDK's naming: "_Set" occurs in HI_MPI_ISP_SetWBAttr but not in
// HI_MPI_ISP_GetWBAttr.
bool is_set(const std::string &call) { return call.find("_Set") != std::string::npos; }

constexpr char kMeshGet[] = "HI_MPI_ISP_GetMeshShadingAttr";
constexpr char kMeshSet[] = "HI_MPI_ISP_SetMeshShadingAttr";
// An occurrence no refresh reaches, which turns a failing run into a clean one.
constexpr int kNever = 1 << 30;

}  // namespace

void walk_failures(const std::function<void()> &arrange, const std::function<int()> &refresh,
                   const std::vector<WalkRow> &rows)
{
    const std::vector<std::string> calls = isptest::calls_of(arrange, refresh);
    ASSERT_EQ(rows.size(), calls.size()) << "every call of the refresh has its row";

    const TracedRun clean = traced_run(arrange, refresh, calls.front().c_str(), kNever);
    ASSERT_EQ(clean.run.result, 0);
    ASSERT_EQ(clean.run.calls, calls);
    // Which of the clean run's set snapshots each call position produced.
    std::vector<int> set_index(calls.size(), -1);
    int sets = 0;
    // Calls in the order get, set, get, set give -1, 0, -1, 1, so a call's position leads to its
    // snapshot. The count check below makes sure that every set produced exactly one.
    for (size_t i = 0; i < calls.size(); ++i)
        if (is_set(calls[i]))
            set_index[i] = sets++;
    ASSERT_EQ(static_cast<int>(clean.sets.size()), sets);

    for (size_t i = 0; i < rows.size(); ++i) {
        const WalkRow &row = rows[i];
        SCOPED_TRACE(std::to_string(i) + ": " + calls[i] + " fails");
        ASSERT_EQ(calls[i], row.call);
        int occurrence = 0;
        // Counts earlier calls of the same name, so the failure hits position i and not the first
        // call of that name. The colour refresh's second HI_MPI_ISP_GetExposureAttr gets
        // occurrence 1.
        for (size_t j = 0; j < i; ++j)
            occurrence += calls[j] == calls[i];

        const TracedRun failed = traced_run(arrange, refresh, row.call, occurrence);
        EXPECT_EQ(failed.run.result, row.result);
        EXPECT_EQ(failed.run.out, row.printed);
        if (row.logged.empty()) {
            EXPECT_TRUE(failed.run.log.empty());
        } else {
            ASSERT_EQ(failed.run.log.size(), 1u);
            EXPECT_EQ(failed.run.log[0].kind, SIM_LOG_SYSERROR);
            EXPECT_EQ(failed.run.log[0].module, 14);
            EXPECT_EQ(failed.run.log[0].text, row.logged);
        }

        // Nothing after the failing call, except past mesh shading, which
        // goes on (and sends no record it could not read).
        std::vector<size_t> made;
        for (size_t j = 0; j < calls.size(); ++j) {
            const bool past = j > i;
            if (past && calls[i] != kMeshGet && calls[i] != kMeshSet)
                break;
            // After a failed mesh-shading get, the matching set is the one later call left out.
            if (past && calls[i] == kMeshGet && calls[j] == kMeshSet)
                continue;
            made.push_back(j);
        }
        std::vector<std::string> expected_calls;
        for (size_t j : made)
            expected_calls.push_back(calls[j]);
        EXPECT_EQ(failed.run.calls, expected_calls);

        // Every record is as the successful sets of this run left it.
        ASSERT_EQ(failed.before, clean.before);
        Records expected = clean.before;
        // The failed set is skipped because it leaves its record alone. Sets are applied in call
        // order, so where a record is written twice, as exposure is in the colour refresh, the
        // later copy wins.
        for (size_t j : made)
            if (j != i && set_index[j] >= 0)
                expected[clean.sets[set_index[j]].id] = clean.sets[set_index[j]].bytes;
        for (int id = 0; id < SIM_REC_COUNT; ++id)
            EXPECT_EQ(failed.after[id], expected[id]) << sim_sdk_record_name(static_cast<SIM_SDK_RECORD_E>(id));
    }
}

}  // namespace refreshtest
