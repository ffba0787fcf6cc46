// Compile-time proof that the record description covers every record the
// SDK header declares byte for byte (named fields, reserved members and
// alignment padding only): built into every program that uses it.
#include "dumped_records.h"

namespace records {
namespace {

#define COVERED(R) static_assert(complete<isp::sdk::R::Type>(), "the record description misses members of " #R);
ISPTUNE_DUMPED_RECORDS(COVERED)
#undef COVERED
static_assert(complete<ISP_EXP_INFO_S>(), "the record description misses members of the exposure information");
static_assert(complete<ISP_WB_INFO_S>(), "the record description misses members of the white-balance information");
static_assert(complete<ISP_DCIRIS_ATTR_S>(), "the record description misses members of the DC-iris attributes");

}  // namespace
}  // namespace records
