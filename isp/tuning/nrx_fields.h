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

inline constexpr int kNrxFieldCount = 65;

#define NRX_AT(member) static_cast<std::uint16_t>(offsetof(VPSS_GRP_NRX_PARAM_S, stNRXParam_V2.member))
#define NRX_GROUP(n, strength_role)                                                            \
    NrxField{"group " #n " flag A", NRX_AT(astGroup[n - 1].u8Flags), 1, 0, 1, 1, NrxRole::kPlain}, \
    NrxField{"group " #n " flag B", NRX_AT(astGroup[n - 1].u8Flags), 1, 1, 1, 1, NrxRole::kPlain}, \
    NrxField{"group " #n " mode", NRX_AT(astGroup[n - 1].u8Flags), 1, 2, 2, 1, NrxRole::kPlain},   \
    NrxField{"group " #n " level", NRX_AT(astGroup[n - 1].u8Level), 1, 0, 5, 1, NrxRole::kPlain},  \
    NrxField{"group " #n " threshold 1", NRX_AT(astGroup[n - 1].au16Thr[0]), 2, 0, 16, 1, NrxRole::kPlain}, \
    NrxField{"group " #n " threshold 2", NRX_AT(astGroup[n - 1].au16Thr[1]), 2, 0, 16, 1, NrxRole::kPlain}, \
    NrxField{"group " #n " threshold 3", NRX_AT(astGroup[n - 1].au16Thr[2]), 2, 0, 16, 1, NrxRole::kPlain}, \
    NrxField{"group " #n " strengths A", NRX_AT(astGroup[n - 1].au16StrA), 2, 0, 16, 3, strength_role},    \
    NrxField{"group " #n " strengths B", NRX_AT(astGroup[n - 1].au16StrB), 2, 0, 16, 3, strength_role}
#define NRX_TEMPORAL(n)                                                                                    \
    NrxField{"temporal " #n " strength", NRX_AT(astTemporal[n - 1].u16Strength3D), 2, 0, 10, 1, NrxRole::kStrength3D}, \
    NrxField{"temporal " #n " parameter P", NRX_AT(astTemporal[n - 1].u16Strength3D), 2, 10, 4, 1, NrxRole::kPlain},   \
    NrxField{"temporal " #n " parameter Q", NRX_AT(astTemporal[n - 1].u16Strength3D), 2, 14, 2, 1, NrxRole::kPlain},   \
    NrxField{"temporal " #n " parameter R", NRX_AT(astTemporal[n - 1].u8Ctrl), 1, 4, 3, 1, NrxRole::kPlain}

inline constexpr std::array<NrxField, kNrxFieldCount> kNrxFields = {{
    {"head level", NRX_AT(u8HeadLevel), 1, 0, 8, 1, NrxRole::kPlain},
    NRX_GROUP(1, NrxRole::kPlain),
    NRX_GROUP(2, NrxRole::kPlain),
    NRX_GROUP(3, NrxRole::kPlain),
    NRX_GROUP(4, NrxRole::kStrength2D),
    NRX_TEMPORAL(1),
    NRX_TEMPORAL(2),
    {"tail 1", NRX_AT(u16TailWord1), 2, 0, 5, 1, NrxRole::kPlain},
    {"tail 2", NRX_AT(u8TailByte1), 1, 0, 4, 1, NrxRole::kPlain},
    {"tail 3", NRX_AT(u8TailByte1), 1, 4, 4, 1, NrxRole::kPlain},
    {"tail 4", NRX_AT(u16TailWord2), 2, 0, 10, 1, NrxRole::kPlain},
    {"tail 5", NRX_AT(u16TailWord2), 2, 10, 5, 1, NrxRole::kPlain},
    {"tail 6", NRX_AT(u16TailWord3), 2, 0, 5, 1, NrxRole::kPlain},
    {"tail 7", NRX_AT(u16TailWord3), 2, 5, 5, 1, NrxRole::kPlain},
    {"tail 8", NRX_AT(u16TailWord3), 2, 12, 4, 1, NrxRole::kPlain},
    {"tail 9", NRX_AT(u8TailByte2), 1, 0, 4, 1, NrxRole::kPlain},
    {"tail 10", NRX_AT(u8TailByte2), 1, 4, 4, 1, NrxRole::kPlain},
    {"tail 11", NRX_AT(u16TailWord4), 2, 0, 10, 1, NrxRole::kPlain},
    {"tail 12", NRX_AT(u16TailWord4), 2, 10, 5, 1, NrxRole::kPlain},
    {"tail 13", NRX_AT(u16TailWord5), 2, 0, 5, 1, NrxRole::kPlain},
    {"tail 14", NRX_AT(u16TailWord5), 2, 5, 5, 1, NrxRole::kPlain},
    {"tail 15", NRX_AT(u16TailWord5), 2, 12, 4, 1, NrxRole::kPlain},
    {"tail 16", NRX_AT(au8Tail[0]), 1, 0, 8, 1, NrxRole::kPlain},
    {"tail 17", NRX_AT(au8Tail[1]), 1, 0, 6, 1, NrxRole::kPlain},
    {"tail 18", NRX_AT(au8Tail[2]), 1, 0, 8, 1, NrxRole::kPlain},
    {"tail 19", NRX_AT(au8Tail[3]), 1, 0, 6, 1, NrxRole::kPlain},
    {"tail 20", NRX_AT(au8Tail[4]), 1, 0, 6, 1, NrxRole::kPlain},
}};

#undef NRX_TEMPORAL
#undef NRX_GROUP
#undef NRX_AT

#pragma GCC visibility push(hidden)
// The places of kNrxFields, in its order: the library's one copy, defined in
// nrx_fields.cpp (an ordinary object, so that AddressSanitizer sees past its
// end, and without the names, which only the tools and tests read).
extern const std::array<NrxPlace, kNrxFieldCount> kNrxPlaces;
#pragma GCC visibility pop

// Index of a field in the table, by role order: the two temporal strengths
// and the two 2D-strength triples.
inline constexpr int kNrxGroup4StrengthsA = 1 + 3 * 9 + 7;
inline constexpr int kNrxGroup4StrengthsB = kNrxGroup4StrengthsA + 1;
inline constexpr int kNrxTemporal1Strength = 1 + 4 * 9;
inline constexpr int kNrxTemporal2Strength = kNrxTemporal1Strength + 4;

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

// The per-level tables that feed the fields, named after them, in field
// order. Each mode defines tables under these names in its own namespace and
// lists them with ISP_NRX_TABLE_LIST, so the order is written once.
#define ISP_NRX_GROUP_TABLES(X, n)                                                            \
    X(kNrxGroup##n##FlagA) X(kNrxGroup##n##FlagB) X(kNrxGroup##n##Mode) X(kNrxGroup##n##Level) \
    X(kNrxGroup##n##Threshold1) X(kNrxGroup##n##Threshold2) X(kNrxGroup##n##Threshold3)        \
    X(kNrxGroup##n##StrengthsA) X(kNrxGroup##n##StrengthsB)
#define ISP_NRX_TEMPORAL_TABLES(X, n) \
    X(kNrxTemporal##n##Strength) X(kNrxTemporal##n##ParameterP) X(kNrxTemporal##n##ParameterQ) X(kNrxTemporal##n##ParameterR)
#define ISP_NRX_TABLE_LIST(X)                                                                                   \
    X(kNrxHeadLevel)                                                                                            \
    ISP_NRX_GROUP_TABLES(X, 1) ISP_NRX_GROUP_TABLES(X, 2) ISP_NRX_GROUP_TABLES(X, 3) ISP_NRX_GROUP_TABLES(X, 4) \
    ISP_NRX_TEMPORAL_TABLES(X, 1) ISP_NRX_TEMPORAL_TABLES(X, 2)                                                 \
    X(kNrxTail1) X(kNrxTail2) X(kNrxTail3) X(kNrxTail4) X(kNrxTail5) X(kNrxTail6) X(kNrxTail7)                 \
    X(kNrxTail8) X(kNrxTail9) X(kNrxTail10) X(kNrxTail11) X(kNrxTail12) X(kNrxTail13) X(kNrxTail14)            \
    X(kNrxTail15) X(kNrxTail16) X(kNrxTail17) X(kNrxTail18) X(kNrxTail19) X(kNrxTail20)
#define ISP_NRX_TABLE_ENTRY(name) name,

// The element type of a field's tables: that of its storage unit.
template <std::size_t I>
using NrxEntry = std::conditional_t<kNrxFields[I].unit == 1, std::uint8_t, std::uint16_t>;

// Four of the names below are also those of the field indexes above (the
// tables are named after their fields); they are only ever named through
// the enumeration or a set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"

// The tables' places in field order, by name.
enum class NrxTableIndex : std::size_t {
#define ISP_NRX_TABLE_INDEX(name) name,
    ISP_NRX_TABLE_LIST(ISP_NRX_TABLE_INDEX)
#undef ISP_NRX_TABLE_INDEX
};

// One mode's per-level tables in one object, a member per field in field
// order named after its table. The refresh reaches every table at an offset
// from the object (the same offsets in both modes), so that no list of
// pointers needs relocating when the library is loaded.
struct NrxTableSet {
#define ISP_NRX_TABLE_MEMBER(name) NrxEntry<static_cast<std::size_t>(NrxTableIndex::name)> name[kGainLevels];
    ISP_NRX_TABLE_LIST(ISP_NRX_TABLE_MEMBER)
#undef ISP_NRX_TABLE_MEMBER
};
#pragma GCC diagnostic pop
#define ISP_NRX_TABLE_OF_SET(name) kNrxTableSet.name,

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
