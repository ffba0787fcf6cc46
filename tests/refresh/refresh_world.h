// Helpers of the refresh tests: the two refreshes side by side, the settings
// bytes they read, noise-reduction fields by name, and the failure walk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control/state.h"
#include "isp_world.h"
#include "tuning/nrx_fields.h"

namespace refreshtest {

// Offsets of the settings bytes in SYSTEM_INFO_T.
enum Byte : int {
    kBlcEnable = 1311,
    kBlcLevel = 1312,
    kWdrLevel = 1323,
    kDnrMode = 1324,
    kDefogMode = 1327,
    kSlEnable = 1331,
};

inline void set_byte(int offset, unsigned char value) { sim_sys_set_byte(offset, value); }

// Index of a noise-reduction field by its name ("temporal 1 strength").
int nrx_field(const char *name);

inline std::uint32_t nrx_value(const char *name, int element = 0)
{
    const VPSS_GRP_NRX_PARAM_S r = isptest::sdk_record<VPSS_GRP_NRX_PARAM_S>();
    return isp::tuning::nrx_load(r, isp::tuning::kNrxFields[nrx_field(name)], element);
}

// Stores a value into a noise-reduction field of the SDK's record, as a
// user's manual strength would.
void put_nrx_value(const char *name, std::uint32_t value);

// The "SYSTEM" line and, with a table, its four lines.
std::string black_level_lines(int gain, const char *table, int value);

std::vector<std::string> log_texts();

// One row of a failure walk.
struct WalkRow {
    const char *call;      // the call at this place of the sequence
    std::string printed;   // everything the run prints, the failure's line last
    std::string logged;    // exact system-log line of the failure, or ""
    int result;
};

// Makes each SDK call of `refresh` (as it runs after `arrange`) fail in turn
// and checks, row by row: the failure's line, the result, that no call
// follows the failing one (except after mesh shading, which goes on and
// skips its set after a failed get), and that every record holds exactly
// what the sets before the failure wrote. The rows must name every call.
void walk_failures(const std::function<void()> &arrange, const std::function<int()> &refresh,
                   const std::vector<WalkRow> &rows);

}  // namespace refreshtest
