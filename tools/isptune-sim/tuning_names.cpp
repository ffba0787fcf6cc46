// Reading the generator's index and naming values by the tuning file.
#include "tuning_names.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "fd_io.h"
#include "run_result.h"

namespace sim {
namespace {

constexpr const char *kIndexHeader = "# tuning index of ";
constexpr size_t kIndexLimit = 4 << 20;

// stat follows links, so a link to a regular file counts, while a folder or a path that cannot be
// read does not.
bool is_file(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "lib.so" gives ".", "/lib.so" gives "/" and "/a/lib.so" gives "/a", so the result can be joined
// with a further name.
std::string folder_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Empty parts between separators are kept, but an empty part at the end is not: "a,,b" gives three
// parts and "a," only one. The field count in load_tuning_index depends on this.
std::vector<std::string> split(const std::string &line, char sep)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

// "colour.drc.strength[3]" -> ("colour.drc.strength", 3); -1 without an index.
std::pair<std::string, int> key_and_entry(const std::string &key)
{
    // Takes the last bracket, so "a[1][2]" gives "a[1]" and 2. An empty key has no bracket and
    // returns before back() is reached.
    const size_t open = key.rfind('[');
    if (open == std::string::npos || key.back() != ']')
        return {key, -1};
    return {key.substr(0, open), std::atoi(key.c_str() + open + 1)};
}

}  // namespace

// Reads header lines for the tuning file's name and all others as rows of five tab-separated
// fields, the second a number. One row of another shape, even a blank line, rejects the whole
// index, so callers do not get a partial one.
std::optional<TuningIndex> load_tuning_index(const std::string &path, std::string &error)
{
    std::string text;
    if (!read_small_file(path, "tuning index", kIndexLimit, text, error))
        return std::nullopt;
    TuningIndex index;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(kIndexHeader, 0) == 0) {
            const std::string rest = line.substr(std::string(kIndexHeader).size());
            // A file outside the tree is named by its last folder and name,
            // as compare names libraries: no output names the checkout.
            index.file = rest.substr(0, rest.find(':'));
            if (!index.file.empty() && index.file[0] == '/')
                index.file = short_path(index.file);
            continue;
        }
        const std::vector<std::string> f = split(line, '\t');
        if (f.size() != 5) {
            error = path + ": not a tuning index (line \"" + line.substr(0, 60) + "\")";
            return std::nullopt;
        }
        // The fields go in by position, so the columns must match the order of TuningValue's
        // members.
        index.values.push_back({f[0], std::atoi(f[1].c_str()), f[2], f[3], f[4]});
    }
    return index;
}

std::string index_beside(const std::string &library)
{
    // A link to a build's library (the tool's own libisptune.so) leads to
    // the build that made it.
    char resolved[PATH_MAX];
    // If the path cannot be resolved, the search goes on from the path as given.
    const std::string here = folder_of(::realpath(library.c_str(), resolved) != nullptr ? resolved : library);
    // For "/b/isp/libisptune.so" this tries "/b/isp" and then "/b".
    for (const std::string &dir : {here, folder_of(here)}) {
        const std::string path = dir + "/generated/tuning/tuning_index.tsv";
        if (is_file(path))
            return path;
    }
    return "";
}

std::string tuning_name(const TuningIndex &index, const TuningValue &v)
{
    return v.key + " (" + index.file + ":" + std::to_string(v.line) + ", " + v.symbol + ")";
}

// Finds the tuning value behind one field of a record, or null. The pointer leads into
// index.values and holds only as long as that vector is unchanged.
const TuningValue *value_for_field(const TuningIndex &index, int mode, int level, const std::string &record,
                                   const std::string &field)
{
    const std::string prefix = mode == 0 ? "colour." : "night.";
    // For the record "drc" and the field "strength[3]" this gives element 3 and the full name
    // "drc.strength", which must equal the value's record exactly.
    const auto [path, element] = key_and_entry(field);
    const std::string full = record + "." + path;
    // A refresh writes entry L of a per-level table into a plain field; a
    // mode entry copies the whole table into an array, element L = level L.
    const int wanted = level >= 0 ? level : element;
    for (const TuningValue &v : index.values) {
        if (v.key.rfind(prefix, 0) != 0 || v.record != full)
            continue;
        const auto [key, entry] = key_and_entry(v.key);
        if (entry == wanted || (entry < 0 && wanted < 0))
            return &v;
    }
    return nullptr;
}

namespace {
// Shared by the whole program and empty until load_naming_index succeeds. tuning_key_of and
// tuning_constant read it without a lock, so load it before they are used from other threads.
std::optional<TuningIndex> naming_index;
}  // namespace

// Naming is an extra, so failure stays silent. Without an index beside the library the earlier
// state is kept; an index that does not load clears it, and the message is dropped.
void load_naming_index(const std::string &library)
{
    const std::string path = index_beside(library);
    std::string error;
    if (!path.empty())
        naming_index = load_tuning_index(path, error);
}

std::string tuning_key_of(const std::string &symbol)
{
    if (!naming_index)
        return "";
    for (const TuningValue &v : naming_index->values) {
        // Matches the symbol itself or one of its entries. The added bracket keeps "kGain" from
        // matching "kGainMax[0]".
        if (v.symbol != symbol && v.symbol.rfind(symbol + "[", 0) != 0)
            continue;
        // The first match stands for the whole table, so the index is cut from the key while the
        // line stays that of the entry found.
        const std::string key = key_and_entry(v.key).first;
        return key + ", " + naming_index->file + ":" + std::to_string(v.line);
    }
    return "";
}

// The key must match in full, index included. The fallback answers both for an index that is not
// loaded and for a key it lacks.
int tuning_constant(const std::string &key, int fallback)
{
    if (naming_index)
        for (const TuningValue &v : naming_index->values)
            if (v.key == key)
                return std::atoi(v.value.c_str());
    return fallback;
}

std::vector<std::string> tuning_change_lines(const TuningIndex &reference, const TuningIndex &candidate)
{
    std::map<std::string, const TuningValue *> before;
    // If a key occurs twice, the later value counts.
    for (const TuningValue &v : reference.values)
        before[v.key] = &v;
    std::vector<std::string> lines;
    char row[512];
    for (const TuningValue &v : candidate.values) {
        const auto it = before.find(v.key);
        // A key new in the candidate shows "-" as its old value. Values are compared as text, so
        // "1" and "1.0" count as a change.
        const std::string was = it == before.end() ? "-" : it->second->value;
        if (was == v.value)
            continue;
        // The widths are minimums, so a long key pushes its row to the right. A row beyond 511
        // characters is cut, not written past the buffer.
        std::snprintf(row, sizeof row, "#   %-36s %-28s %-40s %10s %10s", v.key.c_str(),
                      (candidate.file + ":" + std::to_string(v.line)).c_str(), v.symbol.c_str(), was.c_str(),
                      v.value.c_str());
        lines.emplace_back(row);
    }
    std::vector<std::string> out;
    if (lines.empty()) {
        out.push_back("# tuning: " + candidate.file + " holds the values of " + reference.file);
        return out;
    }
    // The rows are collected first because this line states how many there are.
    out.push_back("# tuning: " + std::to_string(lines.size()) + " value" + (lines.size() == 1 ? "" : "s") + " of " +
                  reference.file + " changed in " + candidate.file + ":");
    // Uses the same format as the rows above; change both together or the columns no longer line
    // up.
    std::snprintf(row, sizeof row, "#   %-36s %-28s %-40s %10s %10s", "key", "line", "symbol", "reference",
                  "candidate");
    out.emplace_back(row);
    out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

}  // namespace sim
