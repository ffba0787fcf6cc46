"""The C++ text of the tuning tables, and the index of their values.

Each unit's tables are defined in the order of the schema, constexpr, so
that the exported ones keep external linkage after their extern
declarations in isptune_tables.h and land in .rodata, and compile-time
checks can read their values.
"""

from tuning_schema import ITEMS, C_TYPE

NOTE = """\
// Generated from {tuning} by tools/gen_tables/gen_tuning.py when the
// library is configured; do not edit. Change the tuning file instead.
"""

DIM = {"levels": "ISPTUNE_GAIN_LEVELS", "grid": "ISPTUNE_AE_WEIGHT_ROWS * ISPTUNE_AE_WEIGHT_COLUMNS",
       "gamma": "ISPTUNE_GAMMA_POINTS", "ccm": "9"}
STD_TYPE = {"u8": "std::uint8_t", "u16": "std::uint16_t", "u32": "std::uint32_t", "i32": "std::int32_t"}


def c_list(values, hexa=False):
    return ", ".join(f"0x{v:04X}" if hexa else str(v) for v in values)


def c_rows(values, per_line, indent):
    return "\n".join(indent + ", ".join(f"{v:4d}" for v in values[i:i + per_line]) + ","
                     for i in range(0, len(values), per_line))


def unit_items(unit):
    return [item for item in ITEMS if item.unit == unit]


def fit_check(item):
    """A compile-time check for a table whose SDK field is narrower than its type."""
    lo, hi = item.limits()
    from tuning_schema import TYPE_RANGE
    if hi >= TYPE_RANGE[item.ctype][1] or item.kind not in ("levels", "grid", "scalar"):
        return None
    if item.kind == "scalar":
        return f"static_assert({item.symbol} <= {hi}u);"
    return f"static_assert(isp::tuning::checks::all_at_most({item.symbol}, {hi}u));"


def exported_unit(reader, tuning, mode):
    v = reader.values
    body, checks = [], []
    for item in unit_items(f"{mode}_exported"):
        ctype = C_TYPE[item.ctype]
        if item.kind == "scalar":
            body.append(f"constexpr {ctype} {item.symbol} = {v[item.key]};")
        elif item.kind in ("grid", "gamma"):
            body.append(f"constexpr {ctype} {item.symbol}[{DIM[item.kind]}] = {{\n"
                        f"{c_rows(v[item.key], 17 if item.kind == 'grid' else 16, '    ')}\n}};")
        else:
            body.append(f"constexpr {ctype} {item.symbol}[{DIM[item.kind]}] = "
                        f"{{{c_list(v[item.key], item.kind == 'ccm')}}};")
        check = fit_check(item)
        if check:
            checks.append(check)
        if item.kind == "ccm" and item.options.get("unity_rows"):
            checks.append(f"static_assert(isp::tuning::checks::rows_sum_to_unity({item.symbol}));")
        if item.kind == "gamma":
            checks.append(f"static_assert(isp::tuning::rises_to_full_scale({item.symbol}));")
    what = "Colour (day)" if mode == "colour" else "Night (IR)"
    return f"""{NOTE.format(tuning=tuning)}//
// {what} tuning data exported by the library, read-only.
#include <cstdint>

#include "isptune_tables.h"
#include "tuning/gamma_curve.h"
#include "tuning/table_checks.h"

extern "C" {{

{chr(10).join(body)}

}}  // extern "C"

// Every value fits the SDK field it reaches.
{chr(10).join(checks)}
"""


def private_unit(reader, tuning, mode):
    v = reader.values
    body = []
    nrx = [item for item in unit_items(f"{mode}_private") if item.kind == "nrx"]
    members = "\n".join(f"    .{item.symbol} = {{{c_list(v[item.key])}}}," for item in nrx)
    body.append(f"constexpr tuning::NrxTableSet kNrxTableSet = {{\n{members}\n}};\n\n"
                "constexpr tuning::NrxTables kNrxTables = {{\n    ISP_NRX_FIELDS(ISP_NRX_TABLE_OF_SET)\n}};\n\n"
                "static_assert(tuning::nrx_tables_fit(kNrxTables), "
                "\"a noise-reduction table does not line up with or fit its field\");")
    for item in unit_items(f"{mode}_private"):
        if item.kind == "nrx":
            continue
        t = STD_TYPE[item.ctype]
        if item.kind in ("list", "ccm"):
            n = 9 if item.kind == "ccm" else item.count
            body.append(f"constexpr std::array<{t}, {n}> {item.symbol} = {{{c_list(v[item.key])}}};")
        elif item.kind == "gamma":
            body.append(f"constexpr std::array<{t}, 257> {item.symbol} = {{{{\n{c_rows(v[item.key], 16, '    ')}\n}}}};\n"
                        f"static_assert(tuning::rises_to_full_scale({item.symbol}));")
        elif item.kind == "mesh":
            grids = []
            for n, grid in enumerate(v[item.key], 1):
                grids.append(f"    // grid {n}\n    curves::MeshGainGrid{{{{\n{c_rows(grid, 17, '        ')}\n    }}}},")
            body.append(f"constexpr curves::MeshGainGrids {item.symbol} = {{{{\n{chr(10).join(grids)}\n}}}};")
    header = "colour/colour_tables_private.h" if mode == "colour" else "night/night_tables_private.h"
    return f"""{NOTE.format(tuning=tuning)}//
// The {mode}-mode tables private to the library, each defined once (see
// {header.split('/')[1]}).
#include "tuning/{header}"

#include "tuning/gamma_curve.h"

namespace isp::{mode} {{

{(chr(10) + chr(10)).join(body)}

}}  // namespace isp::{mode}
"""


def values_header(reader, tuning):
    v = reader.values
    lines = []
    for item in ITEMS:
        if item.kind == "constant":
            lines.append(f"inline constexpr int {item.symbol} = {v[item.key]};  // {item.key}")
        elif item.kind == "scalar":
            lines.append(f"inline constexpr {STD_TYPE[item.ctype]} {item.symbol} = {v[item.key]};  // {item.key}")
    same = "true" if v["night.gamma.high_gain_is_colours"] else "false"
    # No file name here: a library built from a changed copy of the file
    # (tools/isptune-sim/changed_library.cmake) proves it changes tables
    # only by this header being the same.
    return f"""{NOTE.format(tuning="the tuning file")}//
// The tuning file's values that the mode code needs at compile time: the
// gains at which a refresh switches curves and black levels, and the
// exported scalars (same names as the exported data, here as constants).
#pragma once

#include <cstdint>

namespace isp::tuning::values {{

{chr(10).join(lines)}
// The night high-gain curve holds the colour high-gain curve's values.
inline constexpr bool kNightHighGainGammaIsColours = {same};

}}  // namespace isp::tuning::values
"""


def index(reader, tuning):
    """One line per value: key, line, symbol and element, SDK record field,
    value; the first line names the file."""
    out = [f"# tuning index of {tuning}: key, line, symbol, record field, value (tab-separated)"]
    for item in ITEMS:
        for label, value, line in reader.leaves.get(item.key, []):
            symbol = item.symbol
            if item.unit.endswith("_private"):
                mode = item.unit.split("_")[0]
                symbol = f"isp::{mode}::" + ("kNrxTableSet." if item.kind == "nrx" else "") + symbol
            if label.startswith("[") and item.kind in ("levels", "nrx", "list"):
                symbol += label
            out.append(f"{item.key}{label}\t{line}\t{symbol}\t{item.record}\t{value}")
    return "\n".join(out) + "\n"


def outputs(reader, tuning):
    return {
        "tuning/colour/colour_tables.cpp": exported_unit(reader, tuning, "colour"),
        "tuning/colour/colour_tables_private.cpp": private_unit(reader, tuning, "colour"),
        "tuning/night/night_tables.cpp": exported_unit(reader, tuning, "night"),
        "tuning/night/night_tables_private.cpp": private_unit(reader, tuning, "night"),
        "tuning/tuning_values.h": values_header(reader, tuning),
        "tuning/tuning_index.tsv": index(reader, tuning),
    }
