// What each mode's tuning tables hold for the noise-reduction fields, and
// the bit arithmetic of the record, for the layout tests (nrx_oracle.h).
#include "nrx_oracle.h"

#include <cstdio>

#include "media_sdk_sim.h"

namespace nrxoracle {
namespace {

// One row of expected values per field, with one value for each level in both modes. A row is
// found by its position alone, so the rows must stand in the order of kFields; field repeats the
// name just so that entries_follow_fields() can check this.
struct Entries {
    const char *field;
    std::array<unsigned, 12> colour, night;
};

// Levels 0 to 11, in record order: colour, then night.
const Entries kEntries[kFieldCount] = {
    {"head level", {64, 64, 64, 64, 64, 64, 64, 64, 56, 46, 46, 46},
     {64, 64, 64, 64, 64, 64, 64, 64, 64, 46, 46, 46}},
    {"group 1 flag A", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"group 1 flag B", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"group 1 mode", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"group 1 level", {16, 16, 16, 24, 31, 31, 31, 31, 31, 31, 31, 31},
     {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31}},
    {"group 1 threshold 1", {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
     {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248}},
    {"group 1 threshold 2", {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
     {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495}},
    {"group 1 threshold 3", {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
     {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990}},
    {"group 1 strengths A", {10, 10, 10, 10, 10, 10, 4, 4, 10, 10, 10, 10},
     {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
    {"group 1 strengths B", {15, 15, 15, 12, 12, 12, 12, 12, 10, 10, 10, 10},
     {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
    {"group 2 flag A", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"group 2 flag B", {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
     {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0}},
    {"group 2 mode", {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"group 2 level", {16, 16, 16, 18, 20, 20, 24, 12, 31, 31, 31, 31},
     {16, 16, 16, 16, 24, 24, 24, 24, 31, 31, 31, 31}},
    {"group 2 threshold 1", {32, 64, 128, 128, 256, 256, 128, 128, 128, 495, 495, 495},
     {128, 128, 256, 256, 495, 495, 495, 495, 495, 495, 495, 495}},
    {"group 2 threshold 2", {64, 128, 256, 256, 512, 512, 256, 256, 256, 990, 990, 990},
     {256, 256, 512, 512, 990, 990, 990, 990, 990, 990, 990, 990}},
    {"group 2 threshold 3", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"group 2 strengths A", {110, 110, 130, 140, 150, 120, 120, 120, 100, 100, 100, 100},
     {150, 150, 160, 140, 150, 150, 150, 150, 150, 100, 100, 100}},
    {"group 2 strengths B", {110, 110, 130, 140, 150, 120, 120, 120, 100, 100, 100, 100},
     {150, 150, 160, 140, 150, 150, 150, 150, 150, 100, 100, 100}},
    {"group 3 flag A", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"group 3 flag B", {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}},
    {"group 3 mode", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"group 3 level", {16, 16, 16, 18, 20, 20, 24, 12, 31, 31, 31, 31},
     {16, 16, 16, 16, 24, 24, 24, 24, 31, 31, 31, 31}},
    {"group 3 threshold 1", {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
     {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248}},
    {"group 3 threshold 2", {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
     {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495}},
    {"group 3 threshold 3", {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
     {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990}},
    {"group 3 strengths A", {70, 70, 80, 86, 100, 100, 100, 180, 50, 50, 50, 50},
     {100, 100, 110, 110, 100, 100, 100, 180, 50, 50, 50, 50}},
    {"group 3 strengths B", {70, 70, 80, 86, 100, 100, 100, 180, 50, 50, 50, 50},
     {100, 100, 110, 110, 100, 100, 100, 180, 50, 50, 50, 50}},
    {"group 4 flag A", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"group 4 flag B", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"group 4 mode", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"group 4 level", {12, 12, 12, 16, 16, 16, 20, 20, 25, 25, 25, 25},
     {16, 16, 16, 16, 24, 24, 24, 24, 12, 12, 12, 12}},
    {"group 4 threshold 1", {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
     {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248}},
    {"group 4 threshold 2", {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
     {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495}},
    {"group 4 threshold 3", {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
     {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990}},
    {"group 4 strengths A", {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {"group 4 strengths B", {40, 40, 50, 50, 60, 70, 80, 80, 80, 80, 80, 80},
     {20, 40, 40, 60, 60, 70, 50, 50, 80, 80, 80, 80}},
    {"temporal 1 strength", {120, 140, 180, 220, 300, 300, 300, 300, 300, 300, 300, 300},
     {150, 160, 180, 220, 260, 300, 300, 300, 400, 400, 400, 400}},
    {"temporal 1 parameter P", {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2},
     {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2}},
    {"temporal 1 parameter Q", {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
     {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2}},
    {"temporal 1 parameter R", {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2},
     {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2}},
    {"temporal 2 strength", {120, 140, 180, 220, 300, 300, 300, 300, 300, 300, 300, 300},
     {150, 160, 180, 200, 200, 200, 200, 300, 300, 300, 300, 300}},
    {"temporal 2 parameter P", {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2},
     {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2}},
    {"temporal 2 parameter Q", {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
     {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2}},
    {"temporal 2 parameter R", {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2},
     {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2}},
    {"tail 1", {16, 16, 16, 24, 31, 31, 31, 31, 31, 31, 31, 31},
     {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31}},
    {"tail 2", {10, 10, 11, 11, 12, 12, 13, 13, 9, 9, 9, 9},
     {9, 10, 11, 11, 11, 11, 11, 11, 9, 9, 9, 9}},
    {"tail 3", {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
     {3, 3, 3, 3, 3, 3, 2, 2, 3, 3, 3, 3}},
    {"tail 4", {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45},
     {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45}},
    {"tail 5", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"tail 6", {12, 12, 12, 16, 16, 16, 16, 8, 8, 8, 8, 8},
     {16, 16, 16, 16, 22, 22, 22, 22, 12, 12, 12, 12}},
    {"tail 7", {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
     {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31}},
    {"tail 8", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"tail 9", {9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 9, 9},
     {9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 9, 9}},
    {"tail 10", {2, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2, 2},
     {2, 2, 2, 2, 4, 3, 3, 3, 2, 2, 2, 2}},
    {"tail 11", {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45},
     {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45}},
    {"tail 12", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"tail 13", {12, 12, 12, 16, 16, 16, 16, 31, 31, 31, 31, 31},
     {16, 16, 16, 16, 22, 22, 22, 22, 31, 31, 31, 31}},
    {"tail 14", {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
     {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31}},
    {"tail 15", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"tail 16", {17, 17, 17, 17, 32, 196, 255, 255, 255, 255, 255, 255},
     {17, 17, 17, 17, 32, 196, 255, 255, 255, 255, 255, 255}},
    {"tail 17", {1, 1, 1, 1, 4, 20, 24, 28, 28, 28, 28, 28},
     {1, 1, 1, 1, 4, 20, 26, 28, 28, 28, 28, 28}},
    {"tail 18", {17, 17, 17, 17, 17, 64, 128, 255, 255, 255, 255, 255},
     {17, 17, 17, 17, 17, 128, 128, 255, 255, 255, 255, 255}},
    {"tail 19", {1, 1, 1, 1, 4, 28, 28, 28, 28, 28, 28, 28},
     {1, 1, 1, 1, 4, 28, 28, 28, 28, 28, 28, 28}},
    {"tail 20", {2, 4, 6, 8, 10, 12, 12, 12, 12, 16, 16, 16},
     {2, 4, 6, 6, 8, 8, 8, 8, 8, 16, 16, 16}},
};

// The bits a field occupies within its unit, in place. A field 5 bits wide at bit 2 gives 31 << 2
// = 0x7C. The width has to stay below 32 for the shift to be defined.
unsigned mask(const Field &f) { return ((1u << f.width) - 1u) << f.bit; }

// Reads a unit of one or two bytes, the low byte first: 0xEF followed by 0x01 is 0x01EF, or 495.
// The bytes are put together by hand, so the result does not depend on the host's byte order or on
// alignment, and at() throws if the unit runs past the record.
unsigned unit_value(const Bytes &r, unsigned at, unsigned unit)
{
    return unit == 1 ? r.at(at) : static_cast<unsigned>(r.at(at) | r.at(at + 1) << 8);
}

// The reverse of unit_value(), with the same byte order. For a one-byte unit the bits above the
// eighth are dropped and the next byte is left untouched.
void put_unit(Bytes &r, unsigned at, unsigned unit, unsigned value)
{
    r.at(at) = static_cast<unsigned char>(value & 0xFF);
    if (unit == 2)
        r.at(at + 1) = static_cast<unsigned char>(value >> 8 & 0xFF);
}

}  // namespace

// A level outside 0 to 11 throws through at(), but field is not checked and must be below
// kFieldCount. For "group 2 threshold 1" at level 3 the result is 128 for colour and 256 for
// night.
unsigned entry(Mode mode, int field, int level)
{
    const Entries &e = kEntries[field];
    return (mode == Mode::kColour ? e.colour : e.night).at(static_cast<std::size_t>(level));
}

// Compares names position by position. Two swapped rows would otherwise go unnoticed here and make
// a layout test expect one field's values in another field.
bool entries_follow_fields()
{
    for (int i = 0; i < kFieldCount; ++i)
        if (std::string(kEntries[i].field) != kFields[i].name)
            return false;
    return true;
}

// Writes the same value to each of the field's count elements, which lie one unit apart. Every
// unit is read, changed and written back, so fields that share the unit keep their bits. Take a
// 5-bit field at bit 2, an old byte of 0xFF and the value 3: 0xFF without 0x7C is 0x83, 3 << 2 is
// 0x0C, and the byte becomes 0x8F.
void store(Bytes &record, const Field &f, unsigned value)
{
    for (unsigned k = 0; k < f.count; ++k) {
        const unsigned at = f.offset + k * f.unit;
        const unsigned old = unit_value(record, at, f.unit);
        // The shift binds tighter than the mask, so a value too wide for the field is cut off and
        // cannot spill into its neighbours.
        put_unit(record, at, f.unit, (old & ~mask(f)) | (value << f.bit & mask(f)));
    }
}

// Reads one element, counted from 0, where store() writes them all. element is not compared with
// f.count, so a larger one reads whatever lies behind the field, or throws at the end of the
// record. From the byte 0x8F, a 5-bit field at bit 2 gives 0x0C >> 2 = 3.
unsigned load(const Bytes &record, const Field &f, int element)
{
    return (unit_value(record, f.offset + static_cast<unsigned>(element) * f.unit, f.unit) & mask(f)) >> f.bit;
}

// Tells whether a field's value comes from the tuning tables under the given dnr_mode. Mode 0
// leaves every field to the tables, mode 1 takes the kManual2D fields away from them, and mode 2
// takes the kManual3D fields. Any other mode takes both groups, while kTables fields belong to the
// tables in all modes.
bool tables_own(const Field &f, unsigned dnr_mode)
{
    switch (f.owner) {
    case Owner::kManual2D:
        return dnr_mode == 0 || dnr_mode == 2;
    case Owner::kManual3D:
        return dnr_mode == 0 || dnr_mode == 1;
    // Leaves the switch for the final return, so these fields do not depend on dnr_mode.
    case Owner::kTables:
        break;
    }
    return true;
}

// Starts from a zeroed record and fills every field with ones. Because store() keeps the other
// bits of a unit, fields that share one add up, and a bit ends up set exactly when some field
// covers it. The zero bits left over are those that no entry of kFields describes.
Bytes covered_bits()
{
    Bytes covered(sizeof(VPSS_GRP_NRX_PARAM_S), 0);
    for (const Field &f : kFields)
        store(covered, f, (1u << f.width) - 1u);
    return covered;
}

// Returns an empty string when the records are equal. Otherwise it describes just the first
// differing byte and names the fields whose bits differ there; later differences are not reported.
std::string first_difference(const Bytes &expected, const Bytes &actual)
{
    // Sizes are compared first, as the loop below indexes both records with the length of
    // expected.
    if (expected.size() != actual.size())
        return "records of " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) + " bytes";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i])
            continue;
        char line[96];
        // The last number is the exclusive or of the two bytes, so its set bits are the ones that
        // differ: 0x1f against 0x10 gives 0x0f.
        std::snprintf(line, sizeof line, "byte %zu: expected 0x%02x, SDK received 0x%02x (bits 0x%02x)", i,
                      expected[i], actual[i], expected[i] ^ actual[i]);
        std::string text = line;
        std::string fields;
        for (const Field &f : kFields) {
            for (unsigned k = 0; k < f.count; ++k) {
                const unsigned at = f.offset + k * f.unit;
                // Elements of a field do not overlap, so at most one of them holds byte i and a
                // field is named no more than once.
                if (i >= at && i < at + f.unit) {
                    // Picks the part of the mask that falls in byte i. For a 10-bit field at bit 0
                    // of a two-byte unit the mask is 0x3FF: the first byte is checked against 0xFF
                    // with shift 0, the second against 0x03 with shift 8.
                    const unsigned shift = static_cast<unsigned>(i - at) * 8;
                    // Holding the byte is not enough, since several fields can share it; a field
                    // is named only if one of its own bits differs.
                    if ((mask(f) >> shift & 0xFFu & (expected[i] ^ actual[i])) != 0)
                        fields += std::string(fields.empty() ? "" : ", ") + f.name;
                }
            }
        }
        // No name was collected if the differing bits belong to no field, which points at bits
        // that should have been left as they were.
        return text + (fields.empty() ? ", outside every field" : ", in " + fields);
    }
    return "";
}

// The whole noise-reduction record as the substitute holds it now, in the byte form that load(),
// store() and first_difference() work on.
Bytes sdk_bytes()
{
    Bytes record(sizeof(VPSS_GRP_NRX_PARAM_S));
    sim_sdk_peek(SIM_REC_VPSS_GRP_NRX_PARAM_S, record.data(), record.size());
    return record;
}

// The way back from sdk_bytes(). A test can read the record, change a field with store() and put
// it back; the record must have the full size of VPSS_GRP_NRX_PARAM_S, as covered_bits() and
// sdk_bytes() return it.
void put_sdk_bytes(const Bytes &record)
{
    sim_sdk_poke(SIM_REC_VPSS_GRP_NRX_PARAM_S, record.data(), record.size());
}

}  // namespace nrxoracle
