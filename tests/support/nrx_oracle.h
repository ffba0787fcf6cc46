// The VPSS noise-reduction record (version 2) as the tests know it, written
// out byte by byte and bit by bit on its own, apart from the library's field
// descriptors: where each of the 65 tuned fields lies, how wide it is, which
// DNR mode leaves it to the user, and what each mode's tables hold for it.
// The tests compute the bytes a refresh or a manual strength must hand the
// SDK from this description alone and compare them with the record the SDK
// received, bit for bit, including every bit that lies outside the fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media_sdk.h"

namespace nrxoracle {

// Whose the field is under the DNR modes.
enum class Owner : std::uint8_t {
    kTables,      // the refreshes' tables in every DNR mode
    kManual2D,    // the user's in DNR modes 1 and 3 (and above 3)
    kManual3D,    // the user's in DNR modes 2 and 3 (and above 3)
};

struct Field {
    const char *name;
    unsigned offset;  // byte offset of the (first) storage unit in the record
    unsigned unit;    // storage unit: 1 byte, or a 16-bit little-endian word
    unsigned bit;     // first bit inside the unit
    unsigned width;   // bits
    unsigned count;   // consecutive units that all receive the value
    Owner owner;
};

// Byte map of the record. Bytes 0-3 are the version selector (2); the
// version-2 parameters start at byte 4:
//
//     4        head level              5        (reserved)
//     6..25    group 1                 26..45   group 2
//     46..65   group 3                 66..85   group 4
//       +0 flag byte: bit 0 flag A, bit 1 flag B, bits 2-3 mode (4-7 free)
//       +1 level byte: bits 0-4 level (5-7 free)
//       +2, +4, +6 thresholds 1-3; +8..+13 strengths A; +14..+19 strengths B
//     86..89   temporal 1              90..93   temporal 2
//       +0 3D-strength word: bits 0-9 strength, 10-13 P, 14-15 Q
//       +2 control byte: bits 4-6 parameter R (0-3, 7 free); +3 (reserved)
//     94 tail word 1 (bits 0-4 tail 1)      96 tail byte 1 (0-3 tail 2, 4-7 tail 3)
//     97 (reserved)                         98 tail word 2 (0-9 tail 4, 10-14 tail 5)
//     100 tail word 3 (0-4 tail 6, 5-9 tail 7, 12-15 tail 8)
//     102 tail byte 2 (0-3 tail 9, 4-7 tail 10)   103 (reserved)
//     104 tail word 4 (0-9 tail 11, 10-14 tail 12)
//     106 tail word 5 (0-4 tail 13, 5-9 tail 14, 12-15 tail 15)
//     108 tail 16 (8 bits)   109 tail 17 (bits 0-5)   110 tail 18 (8 bits)
//     111 tail 19 (bits 0-5) 112 tail 20 (bits 0-5)
//     113.. reserved to the end of the record
inline constexpr unsigned kVersionBytes = 4;
inline constexpr unsigned kGroupBase = 6;
inline constexpr unsigned kGroupSize = 20;
inline constexpr unsigned kTemporalBase = 86;
inline constexpr unsigned kTemporalSize = 4;

constexpr unsigned group_at(unsigned group, unsigned byte) { return kGroupBase + (group - 1) * kGroupSize + byte; }
constexpr unsigned temporal_at(unsigned block, unsigned byte)
{
    return kTemporalBase + (block - 1) * kTemporalSize + byte;
}

#define NRXORACLE_GROUP(n, strengths)                                            \
    Field{"group " #n " flag A", group_at(n, 0), 1, 0, 1, 1, Owner::kTables},    \
    Field{"group " #n " flag B", group_at(n, 0), 1, 1, 1, 1, Owner::kTables},    \
    Field{"group " #n " mode", group_at(n, 0), 1, 2, 2, 1, Owner::kTables},      \
    Field{"group " #n " level", group_at(n, 1), 1, 0, 5, 1, Owner::kTables},     \
    Field{"group " #n " threshold 1", group_at(n, 2), 2, 0, 16, 1, Owner::kTables}, \
    Field{"group " #n " threshold 2", group_at(n, 4), 2, 0, 16, 1, Owner::kTables}, \
    Field{"group " #n " threshold 3", group_at(n, 6), 2, 0, 16, 1, Owner::kTables}, \
    Field{"group " #n " strengths A", group_at(n, 8), 2, 0, 16, 3, strengths},   \
    Field{"group " #n " strengths B", group_at(n, 14), 2, 0, 16, 3, strengths}
#define NRXORACLE_TEMPORAL(n)                                                           \
    Field{"temporal " #n " strength", temporal_at(n, 0), 2, 0, 10, 1, Owner::kManual3D}, \
    Field{"temporal " #n " parameter P", temporal_at(n, 0), 2, 10, 4, 1, Owner::kTables}, \
    Field{"temporal " #n " parameter Q", temporal_at(n, 0), 2, 14, 2, 1, Owner::kTables}, \
    Field{"temporal " #n " parameter R", temporal_at(n, 2), 1, 4, 3, 1, Owner::kTables}

inline constexpr int kFieldCount = 65;

// In record order, the order of the tuning tables.
inline constexpr std::array<Field, kFieldCount> kFields = {{
    {"head level", 4, 1, 0, 8, 1, Owner::kTables},
    NRXORACLE_GROUP(1, Owner::kTables),
    NRXORACLE_GROUP(2, Owner::kTables),
    NRXORACLE_GROUP(3, Owner::kTables),
    NRXORACLE_GROUP(4, Owner::kManual2D),
    NRXORACLE_TEMPORAL(1),
    NRXORACLE_TEMPORAL(2),
    {"tail 1", 94, 2, 0, 5, 1, Owner::kTables},
    {"tail 2", 96, 1, 0, 4, 1, Owner::kTables},
    {"tail 3", 96, 1, 4, 4, 1, Owner::kTables},
    {"tail 4", 98, 2, 0, 10, 1, Owner::kTables},
    {"tail 5", 98, 2, 10, 5, 1, Owner::kTables},
    {"tail 6", 100, 2, 0, 5, 1, Owner::kTables},
    {"tail 7", 100, 2, 5, 5, 1, Owner::kTables},
    {"tail 8", 100, 2, 12, 4, 1, Owner::kTables},
    {"tail 9", 102, 1, 0, 4, 1, Owner::kTables},
    {"tail 10", 102, 1, 4, 4, 1, Owner::kTables},
    {"tail 11", 104, 2, 0, 10, 1, Owner::kTables},
    {"tail 12", 104, 2, 10, 5, 1, Owner::kTables},
    {"tail 13", 106, 2, 0, 5, 1, Owner::kTables},
    {"tail 14", 106, 2, 5, 5, 1, Owner::kTables},
    {"tail 15", 106, 2, 12, 4, 1, Owner::kTables},
    {"tail 16", 108, 1, 0, 8, 1, Owner::kTables},
    {"tail 17", 109, 1, 0, 6, 1, Owner::kTables},
    {"tail 18", 110, 1, 0, 8, 1, Owner::kTables},
    {"tail 19", 111, 1, 0, 6, 1, Owner::kTables},
    {"tail 20", 112, 1, 0, 6, 1, Owner::kTables},
}};

#undef NRXORACLE_TEMPORAL
#undef NRXORACLE_GROUP

// The byte map above against the SDK's own declaration of the record: the
// same bytes under the SDK's member names.
#define NRXORACLE_AT(member) offsetof(VPSS_GRP_NRX_PARAM_S, stNRXParam_V2.member)
static_assert(NRXORACLE_AT(u8HeadLevel) == 4);
static_assert(NRXORACLE_AT(astGroup[0].u8Flags) == group_at(1, 0));
static_assert(NRXORACLE_AT(astGroup[3].au16StrB) == group_at(4, 14));
static_assert(NRXORACLE_AT(astTemporal[0].u16Strength3D) == temporal_at(1, 0));
static_assert(NRXORACLE_AT(astTemporal[1].u8Ctrl) == temporal_at(2, 2));
static_assert(NRXORACLE_AT(u16TailWord1) == 94 && NRXORACLE_AT(u8TailByte1) == 96);
static_assert(NRXORACLE_AT(u16TailWord2) == 98 && NRXORACLE_AT(u16TailWord3) == 100);
static_assert(NRXORACLE_AT(u8TailByte2) == 102 && NRXORACLE_AT(u16TailWord4) == 104);
static_assert(NRXORACLE_AT(u16TailWord5) == 106 && NRXORACLE_AT(au8Tail) == 108);
#undef NRXORACLE_AT

using Bytes = std::vector<unsigned char>;

enum class Mode { kColour, kNight };

// The tables' entry of a field at gain level 0..11, as each mode's tuning
// tables give it.
unsigned entry(Mode mode, int field, int level);
// Whether the entries are listed under the names of kFields, in its order.
bool entries_follow_fields();

// Stores the low `width` bits of value into every unit of the field,
// keeping every other bit.
void store(Bytes &record, const Field &field, unsigned value);
// The field's value in unit `element`.
unsigned load(const Bytes &record, const Field &field, int element = 0);

// Whether the refresh sets the field from its table under the DNR mode byte.
bool tables_own(const Field &field, unsigned dnr_mode);

// Bit mask per byte of every bit that some field covers.
Bytes covered_bits();

// A record of `size` bytes, every byte `pattern`.
inline Bytes filled(std::size_t size, unsigned char pattern) { return Bytes(size, pattern); }

// The first difference between two records as "byte 97 bits 0x20: ..." with
// the fields that lie in those bits, or "" when they are equal.
std::string first_difference(const Bytes &expected, const Bytes &actual);

// The record the SDK holds now, as bytes, and a record poked into it.
Bytes sdk_bytes();
void put_sdk_bytes(const Bytes &record);

}  // namespace nrxoracle
