// Compile-time proof that the record description covers every record of
// the boundary's lists byte for byte (named fields, reserved members and
// alignment padding only): built into every program that uses it.
#include "dumped_records.h"

namespace records {
namespace {

ISPTUNE_PROVE_DUMPED(ISPTUNE_SDK_RECORDS)
ISPTUNE_SDK_SET_ONLY(ISPTUNE_ONE_OP_DESCRIBED)
ISPTUNE_SDK_QUERIES(ISPTUNE_ONE_OP_DESCRIBED)

}  // namespace
}  // namespace records
