// Failure walks: every SDK call an operation makes is made to fail in turn.
// Each failing run must report its one line, return its failure result,
// make no call after the failing one, and leave every record that an earlier
// call set as the complete run leaves it and every other record as arranged.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "isp_world.h"

namespace walk {

// What a failing call reports: a stdout line (the run's output ends with it)
// or a system-library line (SYSERROR, module 14) with nothing on stdout.
struct Line {
    std::string text;
    bool logged = false;
};

inline Line prints(std::string text) { return {std::move(text), false}; }
inline Line logs(std::string text) { return {std::move(text), true}; }

struct Case {
    const char *name;
    std::function<void()> arrange;
    std::function<int()> operation;
    int failure_result;
    std::map<std::string, Line> lines;  // every call the operation makes
};

using Snapshot = isptest::SdkRecords;

inline Snapshot snapshot() { return isptest::sdk_snapshot(); }

// The record each set operation stores.
inline SIM_SDK_RECORD_E record_set_by(const std::string &call)
{
    static const std::map<std::string, SIM_SDK_RECORD_E> kSetters{
        {"HI_MPI_ISP_SetExposureAttr", SIM_REC_ISP_EXPOSURE_ATTR_S},
        {"HI_MPI_ISP_SetWBAttr", SIM_REC_ISP_WB_ATTR_S},
        {"HI_MPI_ISP_SetAWBAttrEx", SIM_REC_ISP_AWB_ATTR_EX_S},
        {"HI_MPI_ISP_SetDRCAttr", SIM_REC_ISP_DRC_ATTR_S},
        {"HI_MPI_VI_SetDCIParam", SIM_REC_VI_DCI_PARAM_S},
        {"HI_MPI_ISP_SetBlackLevelAttr", SIM_REC_ISP_BLACK_LEVEL_S},
        {"HI_MPI_ISP_SetIrisAttr", SIM_REC_ISP_IRIS_ATTR_S},
        {"HI_MPI_ISP_SetDcirisAttr", SIM_REC_ISP_DCIRIS_ATTR_S},
        {"HI_MPI_ISP_SetPubAttr", SIM_REC_ISP_PUB_ATTR_S},
    };
    const auto it = kSetters.find(call);
    return it == kSetters.end() ? SIM_REC_COUNT : it->second;
}

inline bool ends_with(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline void run(const Case &c)
{
    SCOPED_TRACE(c.name);
    const std::vector<std::string> calls = isptest::calls_of(c.arrange, c.operation);
    const Snapshot complete = snapshot();
    sim_sdk_reset();
    sim_sys_reset();
    c.arrange();
    const Snapshot arranged = snapshot();

    std::vector<std::string> expected_calls;
    for (const auto &[call, line] : c.lines)
        expected_calls.push_back(call);
    std::vector<std::string> distinct = calls;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    ASSERT_EQ(distinct, expected_calls) << "every call of the operation has its failure line";

    std::map<std::string, int> seen;
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string &call = calls[i];
        SCOPED_TRACE(call);
        const isptest::FailedRun r = isptest::run_with_failure(c.arrange, c.operation, call.c_str(), seen[call]++);
        const Line &line = c.lines.at(call);

        EXPECT_EQ(r.result, c.failure_result);
        EXPECT_EQ(r.calls, std::vector<std::string>(calls.begin(), calls.begin() + i + 1));
        if (line.logged) {
            EXPECT_EQ(r.out, "");
            ASSERT_EQ(r.log.size(), 1u);
            EXPECT_EQ(r.log[0].kind, SIM_LOG_SYSERROR);
            EXPECT_EQ(r.log[0].module, 14);
            EXPECT_EQ(r.log[0].text, line.text);
        } else {
            EXPECT_TRUE(ends_with(r.out, line.text)) << r.out;
            EXPECT_EQ(r.out.find(line.text), r.out.size() - line.text.size()) << "reported once";
        }

        std::vector<bool> applied(SIM_REC_COUNT, false);
        for (size_t k = 0; k < i; ++k)
            if (const SIM_SDK_RECORD_E rec = record_set_by(calls[k]); rec != SIM_REC_COUNT)
                applied[rec] = true;
        const Snapshot after = snapshot();
        for (int rec = 0; rec < SIM_REC_COUNT; ++rec)
            EXPECT_EQ(after[rec], applied[rec] ? complete[rec] : arranged[rec])
                << sim_sdk_record_name(static_cast<SIM_SDK_RECORD_E>(rec))
                << (applied[rec] ? " keeps what was applied" : " is untouched");
    }
}

}  // namespace walk
