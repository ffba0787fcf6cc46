// Helpers of the mode-entry tests: whole snapshots of the substitute SDK's
// records, byte comparison against an expected record, and the arrangement
// every entry test starts from (scrambled records, the other mode active, no
// refresh requested).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "control/state.h"
#include "isp_world.h"

namespace entrytest {

using Records = isptest::SdkRecords;

inline Records snapshot() { return isptest::sdk_snapshot(); }

inline testing::AssertionResult same_bytes(SIM_SDK_RECORD_E id, const void *expected, const void *actual,
                                           size_t size)
{
    const auto *e = static_cast<const unsigned char *>(expected);
    const auto *a = static_cast<const unsigned char *>(actual);
    for (size_t i = 0; i < size; ++i)
        if (e[i] != a[i])
            return testing::AssertionFailure() << sim_sdk_record_name(id) << " differs first at byte " << i
                                               << ": expected " << int(e[i]) << ", got " << int(a[i]);
    return testing::AssertionSuccess();
}

inline testing::AssertionResult record_unchanged(const Records &before, SIM_SDK_RECORD_E id)
{
    const Records now = snapshot();
    return same_bytes(id, before[id].data(), now[id].data(), now[id].size());
}

// The SDK record of type T equals its state in `before` with `edit` applied:
// the edited fields hold the expected values and every other byte, entries
// 12..15 of the automatic arrays included, is as it was.
template <typename T, typename Edit>
testing::AssertionResult record_is(const Records &before, Edit &&edit)
{
    constexpr SIM_SDK_RECORD_E id = isptest::RecordId<T>::value;
    T expected;
    std::memcpy(&expected, before[id].data(), sizeof expected);
    edit(expected);
    const T actual = isptest::sdk_record<T>();
    return same_bytes(id, &expected, &actual, sizeof expected);
}

// Entries 0..11 of an automatic array from a table, as the test expects them.
template <typename Field, typename Entry>
void levels(Field (&array)[ISP_AUTO_STRENGTH_NUM], const Entry (&table)[12])
{
    for (int i = 0; i < 12; ++i)
        array[i] = static_cast<Field>(table[i]);
}

// Scrambled records, so that every field the entry does not write is told
// apart; the other mode active and no refresh pending, so that the entry's
// own writes of both words show.
inline void arrange(isp::Mode other_mode)
{
    isptest::scramble_sdk_records();
    isp::store(gISPMode, other_mode);
    isp::store(ispParamReflashMark, 0);
}

// One row of a failure walk: the failing call, the exact line it prints, and
// for a set call the record it would have written.
struct WalkRow {
    const char *call;
    std::string line;
    SIM_SDK_RECORD_E written = SIM_REC_COUNT;
};

// Makes every SDK call of an entry fail in turn and checks the line, the
// result, the mode words, that nothing was called after the failing call and
// that exactly the records set before it stay applied.
void walk_failures(int (*entry)(), isp::Mode mode, const std::vector<WalkRow> &rows);

}  // namespace entrytest
