// One self-contained report page (inline SVG and style, no script, nothing
// fetched): the timeline plot, the refresh log with its failures marked and
// the records each refresh wrote (collapsible), and for compare the
// differences between the two builds.
#pragma once

#include <string>
#include <vector>

#include "compare.h"
#include "sweep.h"
#include "run_result.h"

namespace sim {

// `index`: a page to link back to ("" none), such as the main job's index.
// `pictures`: the pictures' section (picture/pages.h), "" none.
std::string run_page(const RunResult &run, const std::string &index, const std::string &pictures = "");
// `said`: compare's lines on the terminal; its notes ('#' lines: the builds,
// the tables that differ and the scene's reach) open the page.
std::string compare_page(const RunResult &baseline, const RunResult &candidate, const std::vector<Difference> &diffs,
                         const std::vector<std::string> &said, const std::vector<TableChange> &changes,
                         const std::string &index, const std::string &pictures = "");

// The words of every page, for a reader without the source: a folded
// <details class="legend">, and the style rules of its classes (check's
// page has a style of its own).
extern const char *const kGlossary;
extern const char *const kGlossaryStyle;

}  // namespace sim
