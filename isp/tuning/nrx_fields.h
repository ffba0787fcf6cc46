// The 65 fields of the VPSS noise-reduction record (version 2) that the
// refreshes set, as one descriptor table: where each lies in the record
// (byte offset of its 8- or 16-bit storage unit, first bit, width) and, for
// the strengths the user's noise-reduction controls own, their role.
//
// Both modes' refreshes run over this table with their own 65 per-level
// tables, in this order; the manual strength controls use the same
// descriptors for the 2D and 3D strengths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "control/platform/sdk.h"
#include "tuning/interpolate.h"

namespace isp::tuning {

enum class NrxRole : std::uint8_t {
    kPlain,       // set from its table in every DNR mode
    kStrength2D,  // group 4 strengths A and B: left alone under manual 2D strength
    kStrength3D,  // temporal strengths: left alone under manual 3D strength
};

// Where a field lies in the record, and whose it is.
struct NrxPlace {
    std::uint16_t offset;  // of the storage unit, from the start of the record
    std::uint8_t unit;     // storage unit size in bytes: 1 or 2
    std::uint8_t bit;      // first bit inside the unit
    std::uint8_t width;    // bits
    std::uint8_t count;    // consecutive units receiving the same value (1 or 3)
    NrxRole role;
};

// A field's place with its name, for the tools and tests that show fields by
// name. The library itself works from kNrxPlaces, which leaves the names out.
struct NrxField : NrxPlace {
    const char *name;

    constexpr NrxField(const char *field_name, std::uint16_t offset_, std::uint8_t unit_, std::uint8_t bit_,
                       std::uint8_t width_, std::uint8_t count_, NrxRole role_)
        : NrxPlace{offset_, unit_, bit_, width_, count_, role_}, name(field_name)
    {
    }
};

// Every field, once, in the record's order: X(table, name, member, unit,
// bit, width, count, role). `table` names the per-level tables that feed
// the field (each mode defines one under this name, see NrxTableSet) and the
// field's index (NrxTableIndex); `member` is its storage unit in the record's
// version-2 layout.
#define ISP_NRX_GROUP_FIELDS(X, n, strength_role)                                                    \
    X(kNrxGroup##n##FlagA, "group " #n " flag A", astGroup[n - 1].u8Flags, 1, 0, 1, 1, kPlain)       \
    X(kNrxGroup##n##FlagB, "group " #n " flag B", astGroup[n - 1].u8Flags, 1, 1, 1, 1, kPlain)       \
    X(kNrxGroup##n##Mode, "group " #n " mode", astGroup[n - 1].u8Flags, 1, 2, 2, 1, kPlain)          \
    X(kNrxGroup##n##Level, "group " #n " level", astGroup[n - 1].u8Level, 1, 0, 5, 1, kPlain)        \
    X(kNrxGroup##n##Threshold1, "group " #n " threshold 1", astGroup[n - 1].au16Thr[0], 2, 0, 16, 1, kPlain) \
    X(kNrxGroup##n##Threshold2, "group " #n " threshold 2", astGroup[n - 1].au16Thr[1], 2, 0, 16, 1, kPlain) \
    X(kNrxGroup##n##Threshold3, "group " #n " threshold 3", astGroup[n - 1].au16Thr[2], 2, 0, 16, 1, kPlain) \
    X(kNrxGroup##n##StrengthsA, "group " #n " strengths A", astGroup[n - 1].au16StrA, 2, 0, 16, 3, strength_role) \
    X(kNrxGroup##n##StrengthsB, "group " #n " strengths B", astGroup[n - 1].au16StrB, 2, 0, 16, 3, strength_role)
#define ISP_NRX_TEMPORAL_FIELDS(X, n)                                                                          \
    X(kNrxTemporal##n##Strength, "temporal " #n " strength", astTemporal[n - 1].u16Strength3D, 2, 0, 10, 1,   \
      kStrength3D)                                                                                             \
    X(kNrxTemporal##n##ParameterP, "temporal " #n " parameter P", astTemporal[n - 1].u16Strength3D, 2, 10, 4, 1, \
      kPlain)                                                                                                  \
    X(kNrxTemporal##n##ParameterQ, "temporal " #n " parameter Q", astTemporal[n - 1].u16Strength3D, 2, 14, 2, 1, \
      kPlain)                                                                                                  \
    X(kNrxTemporal##n##ParameterR, "temporal " #n " parameter R", astTemporal[n - 1].u8Ctrl, 1, 4, 3, 1, kPlain)
#define ISP_NRX_FIELDS(X)                                                                                  \
    X(kNrxHeadLevel, "head level", u8HeadLevel, 1, 0, 8, 1, kPlain)                                        \
    ISP_NRX_GROUP_FIELDS(X, 1, kPlain) ISP_NRX_GROUP_FIELDS(X, 2, kPlain) ISP_NRX_GROUP_FIELDS(X, 3, kPlain) \
    ISP_NRX_GROUP_FIELDS(X, 4, kStrength2D) ISP_NRX_TEMPORAL_FIELDS(X, 1) ISP_NRX_TEMPORAL_FIELDS(X, 2)     \
    X(kNrxTail1, "tail 1", u16TailWord1, 2, 0, 5, 1, kPlain)                                               \
    X(kNrxTail2, "tail 2", u8TailByte1, 1, 0, 4, 1, kPlain)                                                \
    X(kNrxTail3, "tail 3", u8TailByte1, 1, 4, 4, 1, kPlain)                                                \
    X(kNrxTail4, "tail 4", u16TailWord2, 2, 0, 10, 1, kPlain)                                              \
    X(kNrxTail5, "tail 5", u16TailWord2, 2, 10, 5, 1, kPlain)                                              \
    X(kNrxTail6, "tail 6", u16TailWord3, 2, 0, 5, 1, kPlain)                                               \
    X(kNrxTail7, "tail 7", u16TailWord3, 2, 5, 5, 1, kPlain)                                               \
    X(kNrxTail8, "tail 8", u16TailWord3, 2, 12, 4, 1, kPlain)                                              \
    X(kNrxTail9, "tail 9", u8TailByte2, 1, 0, 4, 1, kPlain)                                                \
    X(kNrxTail10, "tail 10", u8TailByte2, 1, 4, 4, 1, kPlain)                                              \
    X(kNrxTail11, "tail 11", u16TailWord4, 2, 0, 10, 1, kPlain)                                            \
    X(kNrxTail12, "tail 12", u16TailWord4, 2, 10, 5, 1, kPlain)                                            \
    X(kNrxTail13, "tail 13", u16TailWord5, 2, 0, 5, 1, kPlain)                                             \
    X(kNrxTail14, "tail 14", u16TailWord5, 2, 5, 5, 1, kPlain)                                             \
    X(kNrxTail15, "tail 15", u16TailWord5, 2, 12, 4, 1, kPlain)                                            \
    X(kNrxTail16, "tail 16", au8Tail[0], 1, 0, 8, 1, kPlain)                                               \
    X(kNrxTail17, "tail 17", au8Tail[1], 1, 0, 6, 1, kPlain)                                               \
    X(kNrxTail18, "tail 18", au8Tail[2], 1, 0, 8, 1, kPlain)                                               \
    X(kNrxTail19, "tail 19", au8Tail[3], 1, 0, 6, 1, kPlain)                                               \
    X(kNrxTail20, "tail 20", au8Tail[4], 1, 0, 6, 1, kPlain)

// Each field's place in the table, by its table's name.
enum class NrxTableIndex : std::size_t {
#define ISP_NRX_TABLE_INDEX(table, ...) table,
    ISP_NRX_FIELDS(ISP_NRX_TABLE_INDEX)
#undef ISP_NRX_TABLE_INDEX
    kCount
};

inline constexpr int kNrxFieldCount = static_cast<int>(NrxTableIndex::kCount);
static_assert(kNrxFieldCount == 65, "the refreshes set 65 fields of the noise-reduction record");

#define NRX_AT(member) static_cast<std::uint16_t>(offsetof(VPSS_GRP_NRX_PARAM_S, stNRXParam_V2.member))
#define ISP_NRX_FIELD(table, name, member, unit, bit, width, count, role) \
    NrxField{name, NRX_AT(member), unit, bit, width, count, NrxRole::role},
inline constexpr std::array<NrxField, kNrxFieldCount> kNrxFields = {{ISP_NRX_FIELDS(ISP_NRX_FIELD)}};
#undef ISP_NRX_FIELD
#undef NRX_AT

#pragma GCC visibility push(hidden)
// The places of kNrxFields, in its order: the library's one copy, defined in
// nrx_fields.cpp (an ordinary object, so that AddressSanitizer sees past its
// end, and without the names, which only the tools and tests read).
extern const std::array<NrxPlace, kNrxFieldCount> kNrxPlaces;
#pragma GCC visibility pop

// The fields that the manual strength controls own, by index: the two
// temporal strengths and the two 2D-strength triples.
inline constexpr int kNrxGroup4StrengthsA = static_cast<int>(NrxTableIndex::kNrxGroup4StrengthsA);
inline constexpr int kNrxGroup4StrengthsB = static_cast<int>(NrxTableIndex::kNrxGroup4StrengthsB);
inline constexpr int kNrxTemporal1Strength = static_cast<int>(NrxTableIndex::kNrxTemporal1Strength);
inline constexpr int kNrxTemporal2Strength = static_cast<int>(NrxTableIndex::kNrxTemporal2Strength);

constexpr std::uint32_t nrx_mask(const NrxPlace &f)
{
    return ((f.width >= 32 ? 0u : (1u << f.width)) - 1u) << f.bit;
}

// Every field fits its unit and no two fields share a bit.
constexpr bool nrx_fields_are_disjoint()
{
    std::uint8_t used[sizeof(VPSS_GRP_NRX_PARAM_S)] = {};
    for (const NrxField &f : kNrxFields) {
        if ((f.unit != 1 && f.unit != 2) || f.bit + f.width > f.unit * 8 || f.count < 1)
            return false;
        for (int k = 0; k < f.count; ++k) {
            const std::uint32_t mask = nrx_mask(f);
            const unsigned base = f.offset + static_cast<unsigned>(k) * f.unit;
            if (base + f.unit > sizeof(VPSS_GRP_NRX_PARAM_S) || base < sizeof(VPSS_NR_VER_E))
                return false;
            for (unsigned byte = 0; byte < f.unit; ++byte) {
                // Little-endian: bits 0-7 of a 16-bit unit are its first byte.
                const auto bits = static_cast<std::uint8_t>(mask >> (8 * byte));
                if (used[base + byte] & bits)
                    return false;
                used[base + byte] = static_cast<std::uint8_t>(used[base + byte] | bits);
            }
        }
    }
    return true;
}

static_assert(nrx_fields_are_disjoint(), "noise-reduction fields overlap or leave their units");
static_assert(kNrxFields[kNrxGroup4StrengthsA].role == NrxRole::kStrength2D);
static_assert(kNrxFields[kNrxGroup4StrengthsB].role == NrxRole::kStrength2D);
static_assert(kNrxFields[kNrxTemporal1Strength].role == NrxRole::kStrength3D);
static_assert(kNrxFields[kNrxTemporal2Strength].role == NrxRole::kStrength3D);

// A mode's per-level tables: each mode defines them under the fields' table
// names in its own namespace, listed in field order with ISP_NRX_FIELDS.
#define ISP_NRX_TABLE_OF_SET(table, ...) kNrxTableSet.table,

// The element type of a field's tables: that of its storage unit.
template <std::size_t I>
using NrxEntry = std::conditional_t<kNrxFields[I].unit == 1, std::uint8_t, std::uint16_t>;

// Four of the names below are also those of the field indexes above (the
// tables are named after their fields); they are only ever named through
// the set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"

// One mode's per-level tables in one object, a member per field in field
// order named after its table. The refresh reaches every table at an offset
// from the object (the same offsets in both modes), so that no list of
// pointers needs relocating when the library is loaded.
struct NrxTableSet {
#define ISP_NRX_TABLE_MEMBER(table, ...) NrxEntry<static_cast<std::size_t>(NrxTableIndex::table)> table[kGainLevels];
    ISP_NRX_FIELDS(ISP_NRX_TABLE_MEMBER)
#undef ISP_NRX_TABLE_MEMBER
};
#pragma GCC diagnostic pop

// A mode's per-level tables in field order, as a list (each entry a table of
// kNrxTableSet), for the compile-time checks, the tools and the tests.
using NrxTables = std::array<LevelTable, kNrxFieldCount>;

// Every value of a mode's tables fits the bits of its field.
template <typename Tables>
constexpr bool nrx_tables_fit(const Tables &tables)
{
    if (tables.size() != kNrxFields.size())
        return false;
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].max() >= (std::uint32_t{1} << kNrxFields[i].width))
            return false;
    return true;
}

// Stores the low `width` bits of value into the field, keeping every other
// bit of its units as read.
inline void nrx_store(VPSS_GRP_NRX_PARAM_S &record, const NrxPlace &f, std::uint32_t value)
{
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    const std::uint32_t mask = nrx_mask(f);
    for (int k = 0; k < f.count; ++k) {
        unsigned char *unit = bytes + f.offset + k * f.unit;
        if (f.unit == 1) {
            *unit = static_cast<unsigned char>((*unit & ~mask) | ((value << f.bit) & mask));
        } else {
            std::uint16_t word;
            std::memcpy(&word, unit, sizeof word);
            word = static_cast<std::uint16_t>((word & ~mask) | ((value << f.bit) & mask));
            std::memcpy(unit, &word, sizeof word);
        }
    }
}

// The same store for a field whose place is known at compile time, as the
// refreshes have it: a byte or halfword access at a fixed offset, with the
// merge with the unit's other bits only where the field leaves some.
template <NrxPlace F>
inline void nrx_store(VPSS_GRP_NRX_PARAM_S &record, std::uint32_t value)
{
    static_assert(F.offset % F.unit == 0, "a field's storage unit lies at a multiple of its size");
    using Unit = std::conditional_t<F.unit == 1, std::uint8_t, std::uint16_t>;
    constexpr std::uint32_t mask = nrx_mask(F);
    constexpr bool whole_unit = mask == (F.unit == 1 ? 0xffu : 0xffffu);
    // The units are the record's own 8- and 16-bit members.
    auto *units = reinterpret_cast<Unit *>(reinterpret_cast<unsigned char *>(&record) + F.offset);
    for (int k = 0; k < F.count; ++k) {
        if constexpr (whole_unit)
            units[k] = static_cast<Unit>(value);
        else
            units[k] = static_cast<Unit>((units[k] & ~mask) | ((value << F.bit) & mask));
    }
}

inline std::uint32_t nrx_load(const VPSS_GRP_NRX_PARAM_S &record, const NrxPlace &f, int element = 0)
{
    const auto *unit = reinterpret_cast<const unsigned char *>(&record) + f.offset + element * f.unit;
    std::uint32_t raw = *unit;
    if (f.unit == 2) {
        std::uint16_t word;
        std::memcpy(&word, unit, sizeof word);
        raw = word;
    }
    return (raw & nrx_mask(f)) >> f.bit;
}

}  // namespace isp::tuning
