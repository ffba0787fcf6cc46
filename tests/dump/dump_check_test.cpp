// isptune-dump against a camera state that the library itself prepared (the
// prepared_state fixture), and isptune-sim check of such dumps and of a
// scene run's final state: the library's own state matches, a changed table
// field is named with its expected value and table, a failed read is
// recorded and the rest judged, a bad dump is refused line by line, and the
// README's field workflow runs.
//
// Expected values are the refreshes' documented results: night at G=12
// (level 3) DRC strength 26, manual defog strength 92, mesh strength 512,
// temporal 1 strength 240; colour at G=6 (level 2) DRC 45, defog 68, mesh 768.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "control/platform/sdk_records.h"
#include "sim_runner.h"

// Runs isptune-dump and isptune-sim as child processes and judges them by exit status, captured
// output and the JSON files they leave. dump() spawns isptune-dump with the fixture preloaded and
// steered by environment variables, and simtest::sim then checks the resulting file. Between these
// two steps most tests edit the parsed JSON, so that the check meets a difference whose field and
// value are known. The scene test builds its dump from a run's final records instead, and the
// README test runs pasted shell commands.
extern char **environ;

namespace {

using Json = nlohmann::ordered_json;
using simtest::emulator;
using simtest::lines_of;
using simtest::slurp;
using simtest::TempDir;
using simtest::ToolRun;

// A sanitizer build's runtime must come first in a program's libraries:
// the runtimes this test program runs with go ahead of the fixture.
std::string sanitizer_runtimes()
{
    // dl_iterate_phdr takes a plain function pointer, so the lambda captures nothing and reaches
    // the list through the data pointer.
    std::string list;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            // The name can be null or empty, as for the main program; either way it becomes a
            // string that matches no runtime.
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            // Each match is added with a colon after it, so the result can stand directly before
            // another path in a preload list. A build without a sanitizer gets an empty list.
            for (const char *runtime : {"/libasan.so", "/libtsan.so", "/libubsan.so"})
                if (name.find(runtime) != std::string::npos)
                    *static_cast<std::string *>(data) += name + ":";
            // Zero keeps the walk going; any other value would end it at the first library.
            return 0;
        },
        &list);
    return list;
}

std::string preload_list()
{
    return sanitizer_runtimes() + ISPTUNE_PREPARED_STATE;
}

struct State {
    std::string mode = "colour";
    int gain = 1;
    std::string fail;
    std::vector<std::string> env = {};  // more of the fixture's variables
};

// isptune-dump with the fixture loaded (through the emulator's own
// variable under a cross build, so that the emulator itself is not).
ToolRun dump(const State &state, const std::vector<std::string> &args, const std::string &stdout_path = "")
{
    TempDir dir;
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.push_back("ISPTUNE_STATE_MODE=" + state.mode);
    env.push_back("ISPTUNE_STATE_GAIN=" + std::to_string(state.gain));
    env.push_back("ISPTUNE_STATE_FAIL=" + state.fail);
    env.insert(env.end(), state.env.begin(), state.env.end());
    std::vector<std::string> argv = emulator();
    env.push_back((argv.empty() ? "LD_PRELOAD=" : "QEMU_SET_ENV=LD_PRELOAD=") + preload_list());
    argv.push_back(ISPTUNE_DUMP);
    argv.insert(argv.end(), args.begin(), args.end());

    std::vector<char *> cargv, cenv;
    for (auto &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto &e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = stdout_path.empty() ? dir.file("out") : stdout_path;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("err").c_str(), O_WRONLY | O_CREAT, 0644);
    ToolRun r;
    pid_t pid;
    if (posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (stdout_path.empty())
        r.out = slurp(out);
    r.err = slurp(dir.file("err"));
    return r;
}

// Text that is not JSON makes parse throw, which fails the calling test. Json is the ordered
// variety, so a document that is read, edited and written back keeps its members in their order.
Json read_json(const std::string &path) { return Json::parse(slurp(path)); }

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a following check opens it.
void write_json(const std::string &path, const Json &doc) { std::ofstream(path) << doc.dump(2) << "\n"; }

// The lines of a check's report that name a field (neither the "#" lines
// nor the heading).
std::vector<std::string> finding_lines(const std::string &out)
{
    // rfind with position 0 tests for a prefix only, so a finding that has "record " further along
    // is kept. An empty result means the check named no field.
    std::vector<std::string> found;
    for (const std::string &line : lines_of(out))
        if (!line.empty() && line[0] != '#' && line.rfind("record ", 0) != 0)
            found.push_back(line);
    return found;
}

std::vector<std::string> words_of(const std::string &line)
{
    // Splits at runs of white space, so the padding between columns does not matter. A source such
    // as "(level 3)" comes apart into "(level" and "3)".
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string last_line(const std::string &out)
{
    const auto lines = lines_of(out);
    return lines.empty() ? "" : lines.back();
}

// The records every dump holds: the exposure information and every record
// the library gets and sets (the boundary's list).
#define ISPTEST_RECORD_NAME(trait, type, unit, get, set, sharing) #type,
const char *const kRecordNames[] = {"ISP_EXP_INFO_S", ISPTUNE_SDK_RECORDS(ISPTEST_RECORD_NAME)};
#undef ISPTEST_RECORD_NAME

// A mode and gain to prepare, with the values the dump must then hold: the IR-cut value and the
// DRC, manual defog and mesh strengths.
struct StateCase {
    const char *mode;
    int gain;
    int ircut, drc, defog, mesh;
};

const StateCase kStates[] = {
    {"night", 12, 1, 26, 92, 512},
    {"colour", 6, 0, 45, 68, 768},
};

TEST(DumpCheck, ADumpOfTheLibrarysOwnStateMatchesEverywhere)
{
    for (const StateCase &c : kStates) {
        SCOPED_TRACE(std::string(c.mode) + " at G=" + std::to_string(c.gain));
        TempDir dir;
        const ToolRun d = dump({c.mode, c.gain, ""}, {"--out", dir.file("isp.json")});
        // Status 0 means that every read succeeded; a dump with a failed read still gets written
        // but exits with 1, and a refused argument or output exits with 2.
        ASSERT_EQ(d.status, 0) << d.err;
        EXPECT_EQ(d.out, "");
        EXPECT_EQ(d.err, "");

        const Json doc = read_json(dir.file("isp.json"));
        EXPECT_EQ(doc["format"], 1);
        EXPECT_EQ(doc["tool"], "isptune-dump");
        EXPECT_FALSE(doc["version"].get<std::string>().empty());
        const std::string when = doc["time"];
        // Ten characters of date, the T, eight of time and the Z make 20, which puts the T at
        // index 10.
        EXPECT_EQ(when.size(), 20u) << when;  // 2026-12-21T05:40:00Z
        EXPECT_EQ(when[10], 'T');
        EXPECT_EQ(when.back(), 'Z');
        ASSERT_EQ(doc["records"].size(), std::size(kRecordNames));
        for (const char *name : kRecordNames)
            EXPECT_TRUE(doc["records"].contains(name)) << name;
        // The SDK counts gain in steps of 1/1024, so G=12 is stored as 12288 and G=6 as 6144,
        // while the dump's own gain member holds the whole number.
        EXPECT_EQ(doc["records"]["ISP_EXP_INFO_S"]["u32AGain"], c.gain * 1024);
        EXPECT_EQ(doc["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"], c.drc);
        EXPECT_EQ(doc["records"]["ISP_DEFOG_ATTR_S"]["stManual"]["u8Strength"], c.defog);
        EXPECT_EQ(doc["records"]["ISP_SHADING_ATTR_S"]["u16MeshStr"], c.mesh);
        EXPECT_EQ(doc["ircut"]["value"], c.ircut);
        EXPECT_EQ(doc["gain"]["integer"], c.gain);
        EXPECT_EQ(doc["settings"]["sharpness"], 128);  // the system library's power-on value

        // The check takes its mode from the dump here, as neither --mode nor --entry is given; the
        // page written by --html is looked at further down.
        const ToolRun check = simtest::sim({"check", dir.file("isp.json"), "--html", dir.file("check.html")});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_EQ(finding_lines(check.out), std::vector<std::string>{});
        EXPECT_EQ(last_line(check.out), "# everything matches: 23 records judged");
        EXPECT_NE(check.out.find(std::string(c.mode) + " refresh at G=" + std::to_string(c.gain)), std::string::npos)
            << check.out;
        // The mode entry first changes nothing either: the state came from
        // the entry and one refresh.
        const ToolRun entry = simtest::sim({"check", dir.file("isp.json"), "--entry"});
        EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
        EXPECT_EQ(last_line(entry.out), "# everything matches: 23 records judged");
        // The other mode's refresh does not hold.
        const char *other = std::string(c.mode) == "night" ? "colour" : "night";
        // Status 1 says that the dump was readable but does not match, unlike 2 for a dump that is
        // refused.
        const ToolRun wrong = simtest::sim({"check", dir.file("isp.json"), "--mode", other});
        EXPECT_EQ(wrong.status, 1) << wrong.out << wrong.err;
        // The level follows from the gain alone, so it stays 3 for G=12 and 2 for G=6 although the
        // mode is swapped.
        EXPECT_NE(wrong.out.find(std::string(other) + " refresh at G=" + std::to_string(c.gain) +
                                 " (level " + std::to_string(c.gain == 12 ? 3 : 2) + "), mode from --mode"),
                  std::string::npos)
            << wrong.out;

        const std::string page = slurp(dir.file("check.html"));
        EXPECT_NE(page.find("<p class=\"same\">Everything matches.</p>"), std::string::npos) << page;
        EXPECT_EQ(page.find("<table"), std::string::npos);  // no field to list
    }
}

TEST(DumpCheck, TheSameDumpWithOneTableFieldChangedNamesItsExpectedValueAndTable)
{
    TempDir dir;
    ASSERT_EQ(dump({"night", 12, ""}, {"--out", dir.file("isp.json")}).status, 0);
    const Json original = read_json(dir.file("isp.json"));

    struct Change {
        const char *record;
        const char *pointer;
        const char *field;
        int dumped;
        int expected;
        const char *source;
        const char *key;  // in the shipped tuning file
    };
    const Change changes[] = {
        {"ISP_DRC_ATTR_S", "/stManual/u8Strength", "stManual.u8Strength", 30, 26,
         "gNightDRCStrength at G=12 (level 3)", "night.drc.strength"},
        {"ISP_DEFOG_ATTR_S", "/stManual/u8Strength", "stManual.u8Strength", 50, 92, "gNightDefog at G=12 (level 3)",
         "night.defog.strength"},
        {"ISP_SHADING_ATTR_S", "/u16MeshStr", "u16MeshStr", 600, 512, "gNightMeshStrength at G=12 (level 3)",
         "night.mesh.strength"},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(std::string(c.record) + "." + c.field);
        Json doc = original;
        doc["records"][c.record][Json::json_pointer(c.pointer)] = c.dumped;
        write_json(dir.file("changed.json"), doc);
        const ToolRun check = simtest::sim({"check", dir.file("changed.json")});
        EXPECT_EQ(check.status, 1) << check.err;
        const auto found = finding_lines(check.out);
        ASSERT_EQ(found.size(), 1u) << check.out;
        const auto words = words_of(found[0]);
        ASSERT_GE(words.size(), 5u);
        EXPECT_EQ(words[0], c.record);
        EXPECT_EQ(words[1], c.field);
        EXPECT_EQ(words[2], std::to_string(c.dumped));
        EXPECT_EQ(words[3], std::to_string(c.expected));
        EXPECT_NE(found[0].find(c.source), std::string::npos) << found[0];
        EXPECT_NE(found[0].find(std::string("[") + c.key + ", tuning/default.toml:"), std::string::npos) << found[0];
        EXPECT_EQ(last_line(check.out), "# different: 1 field differs, 0 not judged, 23 records judged");
    }

    // A noise-reduction field is named by the library's name for its bits:
    // temporal 1 strength lives in bits 0-9 of the first 3D-strength word.
    const Json word = original["records"]["VPSS_GRP_NRX_PARAM_S"]["stNRXParam_V2"]["astTemporal"][0]["u16Strength3D"];
    ASSERT_EQ(word.get<int>() & 0x3ff, 240);
    Json doc = original;
    const int changed = (word.get<int>() & ~0x3ff) | 100;
    doc["records"]["VPSS_GRP_NRX_PARAM_S"]["stNRXParam_V2"]["astTemporal"][0]["u16Strength3D"] = changed;
    write_json(dir.file("changed.json"), doc);
    const ToolRun check = simtest::sim({"check", dir.file("changed.json")});
    EXPECT_EQ(check.status, 1);
    const auto found = finding_lines(check.out);
    ASSERT_EQ(found.size(), 1u) << check.out;
    const auto words = words_of(found[0]);
    ASSERT_GE(words.size(), 5u);
    EXPECT_EQ(words[1], "stNRXParam_V2.astTemporal[0].u16Strength3D");
    EXPECT_EQ(words[2], std::to_string(changed));
    EXPECT_EQ(words[3], word.dump());
    EXPECT_NE(found[0].find("night noise-reduction table of temporal 1 strength at G=12 (level 3)"), std::string::npos)
        << found[0];
}

// Every table and curve a refresh takes a field from, in both modes, named
// by check as the tables are named (a changed field's "expected from"):
// the colour tables, both black-level tables of each mode on either side of
// its switch gain (colour 36; night up to 54 and above 60; colour levels 64
// in both, night 63 and 73), the three gamma curves with their switch gains
// (colour above 17, night from 12), and backlight compensation at BLC level
// 1 (strategy 1, slope 144, offset 128). A field the refresh does not write
// (night exposure compensation) is compared with itself.
TEST(DumpCheck, EachRefreshTableAndCurveIsNamedAsTheSourceOfItsField)
{
    struct Want {
        const char *record, *field, *expected, *source;
    };
    struct Case {
        const char *mode;
        int gain;
        std::function<void(Json &)> edit;
        std::vector<Want> findings;
    };
    const auto set = [](const char *record, const char *pointer, int value) {
        return [=](Json &d) { d["records"][record][Json::json_pointer(pointer)] = value; };
    };
    const Case cases[] = {
        {"colour", 6, set("ISP_EXPOSURE_ATTR_S", "/stAuto/u8Compensation", 10),
         {{"ISP_EXPOSURE_ATTR_S", "stAuto.u8Compensation", "50", "gColorCompensation at G=6 (level 2)"}}},
        {"colour", 6, set("ISP_DRC_ATTR_S", "/stManual/u8Strength", 30),
         {{"ISP_DRC_ATTR_S", "stManual.u8Strength", "45", "gColorDRCStrength at G=6 (level 2)"}}},
        {"colour", 6, set("ISP_DEFOG_ATTR_S", "/stManual/u8Strength", 30),
         {{"ISP_DEFOG_ATTR_S", "stManual.u8Strength", "68", "gColorDefog at G=6 (level 2)"}}},
        {"colour", 6, set("ISP_SHADING_ATTR_S", "/u16MeshStr", 600),
         {{"ISP_SHADING_ATTR_S", "u16MeshStr", "768", "gColorMeshStrength at G=6 (level 2)"}}},
        {"colour", 6, set("ISP_BLACK_LEVEL_S", "/au16BlackLevel/1", 99),
         {{"ISP_BLACK_LEVEL_S", "au16BlackLevel", "[64,64,64,64]", "BlackLevelTable"}}},
        {"colour", 40, set("ISP_BLACK_LEVEL_S", "/au16BlackLevel/1", 99),
         {{"ISP_BLACK_LEVEL_S", "au16BlackLevel", "[64,64,64,64]", "BlackLevelTable_60"}}},
        {"colour", 6, set("ISP_GAMMA_ATTR_S", "/au16Table/100", 7),
         {{"ISP_GAMMA_ATTR_S", "au16Table", "", "colour low-gain gamma curve"}}},
        {"colour", 40, set("ISP_GAMMA_ATTR_S", "/au16Table/100", 7),
         {{"ISP_GAMMA_ATTR_S", "au16Table", "", "colour high-gain gamma curve"}}},
        {"colour", 6,
         [](Json &d) {
             d["settings"]["blc_enable"] = 1;
             d["settings"]["blc_level"] = 1;
         },
         {{"ISP_EXPOSURE_ATTR_S", "stAuto.u8MaxHistOffset", "128", "backlight compensation at BLC level 1"},
          {"ISP_EXPOSURE_ATTR_S", "stAuto.u16HistRatioSlope", "144", "backlight compensation at BLC level 1"},
          {"ISP_EXPOSURE_ATTR_S", "stAuto.enAEStrategyMode", "1", "backlight compensation at BLC level 1"}}},
        {"night", 12, set("ISP_BLACK_LEVEL_S", "/au16BlackLevel/1", 99),
         {{"ISP_BLACK_LEVEL_S", "au16BlackLevel", "[63,63,63,63]", "BlackLevelTable"}}},
        {"night", 62, set("ISP_BLACK_LEVEL_S", "/au16BlackLevel/1", 99),
         {{"ISP_BLACK_LEVEL_S", "au16BlackLevel", "[73,73,73,73]", "BlackLevelTable_60"}}},
        {"night", 11, set("ISP_GAMMA_ATTR_S", "/au16Table/100", 7),
         {{"ISP_GAMMA_ATTR_S", "au16Table", "", "g_gamma_table_night"}}},
        {"night", 12, set("ISP_GAMMA_ATTR_S", "/au16Table/100", 7),
         {{"ISP_GAMMA_ATTR_S", "au16Table", "", "night high-gain gamma curve"}}},
        {"night", 12, set("ISP_EXPOSURE_ATTR_S", "/stAuto/u8Compensation", 10), {}},
        {"colour", 6,
         [](Json &d) {  // temporal 1 strength: bits 0-9 of the first 3D-strength word, 200 at G=6
             Json &word = d["records"]["VPSS_GRP_NRX_PARAM_S"]["stNRXParam_V2"]["astTemporal"][0]["u16Strength3D"];
             word = (word.get<int>() & ~0x3ff) | 100;
         },
         {{"VPSS_GRP_NRX_PARAM_S", "stNRXParam_V2.astTemporal[0].u16Strength3D", "",
           "colour noise-reduction table of temporal 1 strength at G=6 (level 2)"}}},
    };
    TempDir dir;
    std::map<std::string, Json> dumps;  // one dump per mode and gain
    for (const Case &c : cases) {
        const std::string state = std::string(c.mode) + " at G=" + std::to_string(c.gain);
        SCOPED_TRACE(state);
        if (dumps.count(state) == 0) {
            ASSERT_EQ(dump({c.mode, c.gain, ""}, {"--out", dir.file("isp.json")}).status, 0);
            dumps[state] = read_json(dir.file("isp.json"));
        }
        Json doc = dumps[state];
        c.edit(doc);
        write_json(dir.file("changed.json"), doc);
        const ToolRun check = simtest::sim({"check", dir.file("changed.json")});
        EXPECT_EQ(check.status, c.findings.empty() ? 0 : 1) << check.out << check.err;
        const auto found = finding_lines(check.out);
        ASSERT_EQ(found.size(), c.findings.size()) << check.out;
        for (size_t i = 0; i < found.size(); ++i) {
            const Want &w = c.findings[i];
            std::string line = found[i];
            // Less the tuning file's key and line where the source has one.
            const size_t key = line.rfind(" [");
            if (key != std::string::npos && line.back() == ']' && line.find("tuning/", key) != std::string::npos)
                line.erase(key);
            const auto words = words_of(line);
            ASSERT_GE(words.size(), 2u) << line;
            EXPECT_EQ(words[0], w.record) << line;
            EXPECT_EQ(words[1], w.field) << line;
            const std::string tail = std::string(*w.expected != 0 ? " " : "") + w.expected + "  " + w.source;
            EXPECT_TRUE(line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                << "'" << line << "' does not end in '" << tail << "'";
        }
    }
}

TEST(DumpCheck, AFailedReadIsRecordedWithItsCodeAndTheRestIsJudged)
{
    TempDir dir;
    const ToolRun d = dump({"night", 12, "HI_MPI_ISP_GetGammaAttr"}, {"--out", dir.file("isp.json")});
    EXPECT_EQ(d.status, 1) << d.err;
    const Json doc = read_json(dir.file("isp.json"));
    // The comparison covers the whole object: a failed record holds the name of the call and its
    // code as a hexadecimal string, and no field values that could be mistaken for a reading.
    EXPECT_EQ(doc["records"]["ISP_GAMMA_ATTR_S"], Json::parse(R"({"failed": "HI_MPI_ISP_GetGammaAttr", "code": "0xa01c8003"})"));
    EXPECT_EQ(doc["records"].size(), std::size(kRecordNames));  // the dump went on
    EXPECT_EQ(doc["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"], 26);

    const ToolRun check = simtest::sim({"check", dir.file("isp.json")});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(finding_lines(check.out),
              std::vector<std::string>{"ISP_GAMMA_ATTR_S: not judged, its read failed on the camera "
                                       "(HI_MPI_ISP_GetGammaAttr failed with 0xa01c8003)"});
    // A record that was not judged is no differing field, yet it keeps the status at 1. It also
    // leaves the count: 23 less the gamma record is 22.
    EXPECT_EQ(last_line(check.out), "# different: 0 fields differ, 1 not judged, 22 records judged");

    // Without the exposure information there is no gain to judge at.
    const ToolRun blind = dump({"night", 12, "HI_MPI_ISP_QueryExposureInfo"}, {"--out", dir.file("blind.json")});
    EXPECT_EQ(blind.status, 1) << blind.err;
    const Json no_exposure = read_json(dir.file("blind.json"));
    EXPECT_EQ(no_exposure["records"]["ISP_EXP_INFO_S"]["failed"], "HI_MPI_ISP_QueryExposureInfo");
    // The failed query does not stop the dump: the DRC record is still read and holds its value
    // for G=12.
    EXPECT_EQ(no_exposure["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"], 26);
    EXPECT_FALSE(no_exposure.contains("gain"));
    const ToolRun nothing = simtest::sim({"check", dir.file("blind.json")});
    EXPECT_EQ(nothing.status, 1) << nothing.err;
    // The complete report is this one line, with no summary after it, because nothing could be
    // compared.
    EXPECT_EQ(lines_of(nothing.out),
              std::vector<std::string>{"# check " + dir.file("blind.json") +
                                       ": nothing judged: ISP_EXP_INFO_S: its query failed on the camera "
                                       "(HI_MPI_ISP_QueryExposureInfo failed with 0xa01c8003)"});
}

TEST(DumpCheck, ABadDumpIsRefusedWithOneLinePerProblem)
{
    TempDir dir;
    ASSERT_EQ(dump({"colour", 1, ""}, {"--out", dir.file("isp.json")}).status, 0);
    const Json original = read_json(dir.file("isp.json"));
    const std::string bad = dir.file("bad.json");
    const std::string prefix = "isptune-sim: " + bad + ": ";

    struct Case {
        const char *what;
        std::function<void(Json &)> edit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"another format", [](Json &d) { d["format"] = 2; },
         {"format 2: this isptune-sim reads format 1 of isptune-dump"}},
        {"a missing record", [](Json &d) { d["records"].erase("ISP_DRC_ATTR_S"); }, {"ISP_DRC_ATTR_S: missing record"}},
        {"a field out of range", [](Json &d) { d["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"] = 300; },
         {"ISP_DRC_ATTR_S.stManual.u8Strength: 300 is out of range 0..255"}},
        {"two problems",
         [](Json &d) {
             d["records"]["ISP_BLACK_LEVEL_S"]["au16BlackLevel"][2] = -1;
             d["settings"]["dnr_mode"] = 256;
         },
         {"ISP_BLACK_LEVEL_S.au16BlackLevel[2]: -1 is out of range 0..65535",
          "settings.dnr_mode: 256 is out of range 0..255"}},
        {"a missing field", [](Json &d) { d["records"]["ISP_GAMMA_ATTR_S"].erase("enCurveType"); },
         {"ISP_GAMMA_ATTR_S.enCurveType: missing"}},
        // Each value is checked against its field's type before it is
        // stored, with the words that say what is wrong.
        {"a fraction for an integer", [](Json &d) { d["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"] = 100.0; },
         {"ISP_DRC_ATTR_S.stManual.u8Strength: 100.0 is not an integer"}},
        {"a word for a number", [](Json &d) { d["settings"]["dnr_mode"] = true; },
         {"settings.dnr_mode: true is not a number"}},
        {"an IR-cut value beyond 32 bits", [](Json &d) { d["ircut"]["value"] = 4294967296ull; },
         {"ircut.value: 4294967296 is out of range -2147483648..2147483647"}},
        {"a gain level beyond 32 bits", [](Json &d) { d["gain"]["level"] = -4294967296ll; },
         {"gain.level: -4294967296 is out of range -2147483648..2147483647"}},
        {"a total gain that is no number", [](Json &d) { d["gain"]["total"] = "12"; },
         {"gain.total: \"12\" is not a number"}},
        // A refusal quotes a short excerpt, not the whole value.
        {"a long string", [](Json &d) { d["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"] = std::string(1 << 20, 'x'); },
         {"ISP_DRC_ATTR_S.stManual.u8Strength: \"" + std::string(32, 'x') + "\"... (1048576 bytes) is not a number"}},
        {"an array for a field", [](Json &d) { d["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"] = Json::array({1, 2}); },
         {"ISP_DRC_ATTR_S.stManual.u8Strength: an array of 2 values is not a number"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = original;
        c.edit(doc);
        write_json(bad, doc);
        const ToolRun check = simtest::sim({"check", bad});
        EXPECT_EQ(check.status, 2);
        EXPECT_EQ(check.out, "");
        std::vector<std::string> expected;
        for (const std::string &line : c.lines)
            expected.push_back(prefix + line);
        EXPECT_EQ(lines_of(check.err), expected);
    }
    std::ofstream(bad) << "{\"format\": 1, ";
    const ToolRun check = simtest::sim({"check", bad});
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(lines_of(check.err), std::vector<std::string>{prefix + "not a JSON document"});

    // Only a regular file is read: a device would be read until memory runs
    // out, a pipe would block.
    const std::string fifo = dir.file("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(path);
        const ToolRun refused = simtest::sim({"check", path});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(lines_of(refused.err),
                  std::vector<std::string>{"isptune-sim: " + path + ": not a regular file (a dump is a text file)"});
    }
}

// A dump read within bounds: nesting, the number of values, a key given
// twice in one object (a field, a record, `format`); each refused in one line
// naming where, nothing run.
TEST(DumpCheck, AHostileDumpIsRefusedInOneLineWithinBounds)
{
    TempDir dir;
    ASSERT_EQ(dump({"colour", 1, ""}, {"--out", dir.file("isp.json")}).status, 0);
    const std::string text = slurp(dir.file("isp.json"));
    const std::string bad = dir.file("bad.json");
    auto replaced = [&text](const std::string &from, const std::string &to) {
        std::string s = text;
        const size_t at = s.find(from);
        return at == std::string::npos ? std::string() : s.replace(at, from.size(), to);
    };
    std::string many = "{\"format\": 1, \"records\": {\"ISP_DRC_ATTR_S\": {";
    for (int i = 0; i < 40000; ++i)
        many += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 0";
    many += "}}}";
    struct Case {
        const char *what;
        std::string document;
        std::string line;
    };
    const Case cases[] = {
        {"a field twice", replaced("\"u16MeshStr\": ", "\"u16MeshStr\": 1, \"u16MeshStr\": "),
         "records.ISP_SHADING_ATTR_S.u16MeshStr: given twice"},
        {"a record twice", replaced("\"records\": {", "\"records\": {\"ISP_DRC_ATTR_S\": {}, "),
         "records.ISP_DRC_ATTR_S: given twice"},
        {"the format twice", replaced("\"format\": 1,", "\"format\": 1, \"format\": 1,"), "format: given twice"},
        {"100 000 nested arrays in a field",
         replaced("\"u16MeshStr\": ", "\"u16MeshStr\": " + std::string(100000, '[') + std::string(100000, ']') +
                                          ", \"more\": "),
         "records.ISP_SHADING_ATTR_S.u16MeshStr[0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 16 levels "
         "(a dump nests 8 deep): not a dump"},
        {"a megabyte of [", std::string(1 << 20, '['),
         "[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 16 levels (a dump nests 8 deep): not a dump"},
        {"40 000 keys in one object", many, "more than 65536 values and keys (a dump holds about 3 200): not a dump"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.document.empty()) << "the dump's text changed";
        std::ofstream(bad) << c.document;
        const ToolRun check = simtest::sim({"check", bad});
        EXPECT_EQ(check.status, 2);
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(lines_of(check.err), std::vector<std::string>{"isptune-sim: " + bad + ": " + c.line});
    }

    // Unknown fields by the thousand in one record, under the limit: read
    // in one pass over the object (no lookup of each key through the ones
    // before it), a screenful of lines, then the rest counted.
    std::string fields;
    for (int i = 0; i < 30000; ++i)
        fields += "\"k" + std::to_string(i) + "\": 0, ";
    std::ofstream(bad) << replaced("\"u16MeshStr\": ", fields + "\"u16MeshStr\": ");
    const ToolRun check = simtest::sim({"check", bad});
    EXPECT_EQ(check.status, 2);
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back("isptune-sim: " + bad + ": ISP_SHADING_ATTR_S.k" + std::to_string(i) + ": no such field");
    expected.push_back("isptune-sim: " + bad + ": and 29980 more problems");
    EXPECT_EQ(lines_of(check.err), expected);
}

// The gain block is what the camera's gain code made of the exposure
// words; a total, G or level (or the IR-cut query's gain step) that does not
// follow from them is a finding of its own, and the check never says
// everything matches. Colour at gain 6: words 6144, 1024, 1024; total 6,
// G 6, level 2, step 4.
TEST(DumpCheck, TheGainBlockIsJudgedAgainstTheExposureWords)
{
    TempDir dir;
    ASSERT_EQ(dump({"colour", 6, ""}, {"--out", dir.file("isp.json")}).status, 0);
    const Json original = read_json(dir.file("isp.json"));
    ASSERT_EQ(original["records"]["ISP_EXP_INFO_S"]["u32AGain"], 6144);
    struct Case {
        const char *block, *field;
        Json dumped;
        const char *expected;
    };
    const Case cases[] = {
        {"gain", "total", 99999, "6"},
        {"gain", "total", 6.5, "6"},
        {"gain", "integer", 7, "6"},
        {"gain", "level", 7, "2"},
        {"ircut", "gain_step", 0, "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.block) + "." + c.field + " " + c.dumped.dump());
        Json doc = original;
        doc[c.block][c.field] = c.dumped;
        write_json(dir.file("changed.json"), doc);
        const ToolRun check = simtest::sim({"check", dir.file("changed.json")});
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        const auto found = finding_lines(check.out);
        ASSERT_EQ(found.size(), 1u) << check.out;
        EXPECT_EQ(words_of(found[0]),
                  (std::vector<std::string>{c.block, c.field, c.dumped.dump(), c.expected, "ISP_EXP_INFO_S", "u32AGain",
                                            "x", "u32DGain", "x", "u32ISPDGain"}));
        EXPECT_EQ(last_line(check.out), "# different: 1 field differs, 0 not judged, 23 records judged");
    }
}

// Fractional gains: exposure words that are not whole multiples of 1024.
// The check judges at the integer total gain (the total truncated, never
// rounded) and its level, and the dump's gain block and gain step follow
// the words: total = AGain x DGain x ISPDGain / 2^30, G its integer part,
// L = floor(log2 G), step = the total over 1.5, truncated. The fixture
// refreshes at the G given here by hand.
TEST(DumpCheck, FractionalGainsAreJudgedAtTheTruncatedGainAndLevel)
{
    struct Case {
        const char *mode, *words;
        double total;
        int g, l, step;
    };
    const Case cases[] = {
        {"colour", "4096,1536,1100", 6.4453125, 6, 2, 4},
        {"colour", "6143,1024,1024", 5.9990234375, 5, 2, 3},  // rounding would give 6
        {"night", "8191,1024,1024", 7.9990234375, 7, 2, 5},   // rounding would give 8, level 3
        {"night", "1100,1100,1100", 1331000000.0 / 1073741824.0, 1, 0, 0},
        {"colour", "1024,1500,3000", 4.291534423828125, 4, 2, 2},
        {"colour", "2047,2048,1024", 3.998046875, 3, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " words " + c.words);
        TempDir dir;
        const ToolRun d =
            dump({c.mode, c.g, "", {std::string("ISPTUNE_STATE_WORDS=") + c.words}}, {"--out", dir.file("isp.json")});
        ASSERT_EQ(d.status, 0) << d.err;
        const Json doc = read_json(dir.file("isp.json"));
        EXPECT_NEAR(doc["gain"]["total"].get<double>(), c.total, 5e-9 * c.total);  // nine digits
        EXPECT_EQ(doc["gain"]["integer"], c.g);
        EXPECT_EQ(doc["gain"]["level"], c.l);
        EXPECT_EQ(doc["ircut"]["gain_step"], c.step);

        const ToolRun check = simtest::sim({"check", dir.file("isp.json")});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find(std::string(c.mode) + " refresh at G=" + std::to_string(c.g) + " (level " +
                                 std::to_string(c.l) + "), mode from the IR-cut value"),
                  std::string::npos)
            << check.out;
        EXPECT_EQ(last_line(check.out), "# everything matches: 23 records judged");
    }

    // The state of a refresh at the rounded gain (6 for 5.999) is not what
    // the check expects: colour DRC strength 45 at G=6 against 47 at G=5;
    // and a gain block that rounded is named field by field.
    TempDir dir;
    ASSERT_EQ(dump({"colour", 6, "", {"ISPTUNE_STATE_WORDS=6143,1024,1024"}}, {"--out", dir.file("isp.json")}).status,
              0);
    const ToolRun rounded = simtest::sim({"check", dir.file("isp.json")});
    EXPECT_EQ(rounded.status, 1) << rounded.out << rounded.err;
    const auto found = finding_lines(rounded.out);
    const auto drc = std::find_if(found.begin(), found.end(), [](const std::string &line) {
        return line.rfind("ISP_DRC_ATTR_S ", 0) == 0;
    });
    ASSERT_NE(drc, found.end()) << rounded.out;
    const auto words = words_of(*drc);
    ASSERT_GE(words.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 4),
              (std::vector<std::string>{"ISP_DRC_ATTR_S", "stManual.u8Strength", "45", "47"}));

    Json doc = read_json(dir.file("isp.json"));
    doc["gain"]["integer"] = 6;
    doc["gain"]["total"] = 6;
    doc["ircut"]["gain_step"] = 4;
    write_json(dir.file("rounded.json"), doc);
    const ToolRun block = simtest::sim({"check", dir.file("rounded.json")});
    EXPECT_EQ(block.status, 1);
    std::vector<std::vector<std::string>> gain_rows;
    for (const std::string &line : finding_lines(block.out)) {
        const auto w = words_of(line);
        if (w.size() >= 4 && (w[0] == "gain" || w[0] == "ircut"))
            gain_rows.push_back({w[0], w[1], w[2], w[3]});
    }
    EXPECT_EQ(gain_rows, (std::vector<std::vector<std::string>>{{"gain", "total", "6", "5.99902344"},
                                                               {"gain", "integer", "6", "5"},
                                                               {"ircut", "gain_step", "4", "3"}}))
        << block.out;
}

// The IR-cut value is only compared by the tuning thread, so a camera's
// system library may report any int: check takes night mode for every value
// but 0, not for 1 alone.
TEST(DumpCheck, AnyIrCutValueButZeroIsNightMode)
{
    TempDir dir;
    ASSERT_EQ(dump({"night", 12, ""}, {"--out", dir.file("isp.json")}).status, 0);
    const Json original = read_json(dir.file("isp.json"));
    for (int value : {2, -1, 255}) {
        SCOPED_TRACE(value);
        Json doc = original;
        doc["ircut"]["value"] = value;
        write_json(dir.file("ircut.json"), doc);
        const ToolRun check = simtest::sim({"check", dir.file("ircut.json")});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("night refresh at G=12 (level 3), mode from the IR-cut value " + std::to_string(value) +
                                 ";"),
                  std::string::npos)
            << check.out;
        EXPECT_EQ(last_line(check.out), "# everything matches: 23 records judged");
    }
}

// A scene run's final state (isptune-sim run --json: every record by the
// same field names) made into a dump at the scene's end: night mode from
// the start, the gain at 12, the run stopped at 00:30 (after the start-up
// pause, the baseline, the refresh and the quiet passes).
TEST(SceneDump, TheStateAtTheEndOfASceneRunChecksCleanAndAChangedFieldIsNamed)
{
    TempDir dir;
    const std::string scene = dir.write("night.scene", "00:00 mode night\n00:00 ircut 1\n00:00 gain total=12\n"
                                                       "00:00 start\n00:30 end\n");
    const ToolRun run = simtest::sim({"run", scene, "--json", dir.file("run.json")});
    ASSERT_EQ(run.status, 0) << run.err;
    Json records = read_json(dir.file("run.json"))["records"];
    // Set-only and query records that a dump does not read.
    records.erase("ISP_DCIRIS_ATTR_S");
    records.erase("ISP_WB_INFO_S");
    Json settings = Json::object();
    for (const char *name : {"brightness", "contrast", "saturation", "sharpness", "exposure_gain", "wb_mode",
                             "wb_red", "wb_green", "wb_blue", "blc_enable", "blc_level", "flicker", "watched",
                             "shutter", "exposure_mode", "wdr_mode", "wdr_level", "dnr_mode", "dnr_2d_level",
                             "dnr_3d_level", "defog_mode", "defog_reserved", "defog_strength", "sl_enable",
                             "sl_level", "sl_drc_strength"})
        settings[name] = std::string(name) == "sharpness" ? 128 : 0;  // the system library's power-on state
    Json doc = {{"format", 1},      {"tool", "isptune-dump"}, {"version", "scene"}, {"time", "00:30"},
                {"records", records}, {"ircut", {{"value", 1}}}, {"settings", settings}};
    write_json(dir.file("end.json"), doc);
    const ToolRun check = simtest::sim({"check", dir.file("end.json")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(last_line(check.out), "# everything matches: 23 records judged");

    doc["records"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"] = 40;
    write_json(dir.file("end.json"), doc);
    const ToolRun changed = simtest::sim({"check", dir.file("end.json")});
    EXPECT_EQ(changed.status, 1);
    const auto found = finding_lines(changed.out);
    ASSERT_EQ(found.size(), 1u) << changed.out;
    // The table, and its key and line in the shipped tuning file.
    std::vector<std::string> words = words_of(found[0]);
    ASSERT_EQ(words.size(), 11u) << found[0];
    EXPECT_EQ(words[10].rfind("tuning/default.toml:", 0), 0u) << found[0];
    words.pop_back();
    EXPECT_EQ(words, (std::vector<std::string>{"ISP_DRC_ATTR_S", "stManual.u8Strength", "40", "26", "gNightDRCStrength",
                                               "at", "G=12", "(level", "3)", "[night.drc.strength,"}));
}

std::vector<std::string> files_in(const std::string &folder)
{
    // Names beginning with a dot are left out, which also drops the folder's own two entries. A
    // folder that cannot be opened gives an empty list.
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (const dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(Dump, TheOutputIsReplacedWholeOrLeftAlone)
{
    TempDir dir;
    const std::string out = dir.write("isp.json", "old\n");
    // The old content is not JSON, so reading format 1 from the file afterwards proves that it was
    // replaced.
    EXPECT_EQ(dump({}, {"--out", out}).status, 0);
    EXPECT_EQ(read_json(out)["format"], 1);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"isp.json"});  // no temporary left

    struct Refused {
        std::vector<std::string> args;
        std::string stdout_path;
        std::string line;
    };
    // Each of these must end with status 2 and its single line: a folder that does not exist, two
    // wrong command lines, and a standard output that refuses every write.
    const Refused refused[] = {
        {{"--out", dir.file("no-such-folder/isp.json")}, "",
         "isptune-dump: cannot create a temporary file beside " + dir.file("no-such-folder/isp.json") +
             ": No such file or directory"},
        {{"--frobnicate"}, "", "isptune-dump: unknown argument: --frobnicate (see --help)"},
        {{"--out"}, "", "isptune-dump: --out needs a file name (see --help)"},
        {{}, "/dev/full", "isptune-dump: cannot write standard output: No space left on device"},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.line);
        const ToolRun d = dump({}, r.args, r.stdout_path);
        EXPECT_EQ(d.status, 2);
        EXPECT_EQ(lines_of(d.err), std::vector<std::string>{r.line});
    }
    // None of the refused runs may leave a file behind or remove the good dump.
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"isp.json"});
}

// Only a regular file or a new name is written: anything else at the path
// is refused with one line and exit 2, and left as it was.
TEST(Dump, OnlyARegularFileOrANewNameIsWritten)
{
    TempDir dir;
    const std::string target = dir.write("target.json", "keep\n");
    ASSERT_EQ(symlink("target.json", dir.file("link.json").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.json").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("folder.json").c_str(), 0755), 0);
    struct Case {
        const char *name;
        const char *kind;
        mode_t type;
    };
    std::vector<Case> cases = {
        {"link.json", "a symbolic link", S_IFLNK}, {"fifo.json", "a FIFO", S_IFIFO}, {"folder.json", "a folder", S_IFDIR}};
    // A device node can be made as root only (not in a user namespace).
    if (mknod(dir.file("null.json").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({"null.json", "a character device", S_IFCHR});
    std::vector<std::string> names = {"target.json"};
    for (const Case &c : cases)
        names.push_back(c.name);
    std::sort(names.begin(), names.end());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        const ToolRun d = dump({}, {"--out", path});
        EXPECT_EQ(d.status, 2);
        EXPECT_EQ(lines_of(d.err),
                  std::vector<std::string>{"isptune-dump: --out " + path + " is " + c.kind + ", left as it is"});
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        std::vector<std::string> have = files_in(dir.path());
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, names);
    }
    EXPECT_EQ(slurp(target), "keep\n");
    char link[64] = {};
    EXPECT_EQ(readlink(dir.file("link.json").c_str(), link, sizeof link - 1), 11);
    EXPECT_STREQ(link, "target.json");
}

// A dump ended by a signal it can catch leaves no temporary; one killed
// outright leaves one, which the next dump names and replaces: there is
// never more than one.
TEST(Dump, ASignalLeavesNoTemporaryAndALeftoverIsNamedNotMultiplied)
{
    TempDir dir;
    const std::string out = dir.write("isp.json", "old\n");
    const auto ended_by = [&](int signal_number) {
        return dump({"colour", 1, "", {"ISPTUNE_STATE_SIGNAL=" + std::to_string(signal_number),
                                       "ISPTUNE_STATE_SIGNAL_DURING=HI_MPI_ISP_GetGammaAttr"}},
                    {"--out", out});
    };
    // (Signals whose default leaves a core file are left out: no core here.)
    for (int signal_number :
         {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGRTMIN + 4}) {
        SCOPED_TRACE("signal " + std::to_string(signal_number));
        EXPECT_EQ(ended_by(signal_number).status, 128 + signal_number);
        EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"isp.json"});
        EXPECT_EQ(slurp(out), "old\n");
    }
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(ended_by(SIGKILL).status, 128 + SIGKILL);
        std::vector<std::string> have = files_in(dir.path());
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, (std::vector<std::string>{"isp.json", "isp.json.tmp"}));
        EXPECT_EQ(slurp(out), "old\n");
    }
    const ToolRun d = dump({}, {"--out", out});
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(lines_of(d.err),
              std::vector<std::string>{"isptune-dump: removing " + out + ".tmp, left by an earlier dump"});
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"isp.json"});
    EXPECT_EQ(read_json(out)["format"], 1);
}

// A frame rate that is not finite is dumped as "nan", "inf" or "-inf", which
// check reads back and judges: no refresh writes the frame rate, so it is
// compared with itself, and matches.
TEST(DumpCheck, ANonFiniteValueIsDumpedInAFormCheckJudges)
{
    TempDir dir;
    for (const char *rate : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(rate);
        ASSERT_EQ(dump({"colour", 1, "", {std::string("ISPTUNE_STATE_FRAME_RATE=") + rate}},
                       {"--out", dir.file("isp.json")})
                      .status,
                  0);
        EXPECT_EQ(read_json(dir.file("isp.json"))["records"]["ISP_PUB_ATTR_S"]["f32FrameRate"], rate);
        const ToolRun check = simtest::sim({"check", dir.file("isp.json")});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_EQ(last_line(check.out), "# everything matches: 23 records judged");
    }
}

// The README's "In the field" section ends with the workflow as it runs on a
// desk; pasted (with build/ standing for this build), it must end in a
// check where everything matches.
TEST(Readme, TheFieldWorkflowPastedWorksAgainstTheSubstitutes)
{
    if (!emulator().empty())
        GTEST_SKIP() << "the README's desk commands run the desk build";
    const std::string readme = slurp(ISPTUNE_README);
    // The newline before the heading makes it match at the start of a line only, not where other
    // text mentions it.
    const size_t section = readme.find("\n## In the field\n");
    ASSERT_NE(section, std::string::npos);
    // Starting one character further on keeps the search from finding this section's own heading.
    // For the README's last section there is no next one, and the text runs to the end.
    const size_t end = readme.find("\n## ", section + 1);
    const std::string text = readme.substr(section, end == std::string::npos ? std::string::npos : end - section);
    // Searching backwards picks the section's last shell block; the 6 added below is the length of
    // the opening fence with its newline.
    const size_t open = text.rfind("```sh\n");
    ASSERT_NE(open, std::string::npos);
    const size_t close = text.find("```", open + 6);
    std::string commands = text.substr(open + 6, close - open - 6);
    for (size_t at = commands.find("build/"); at != std::string::npos; at = commands.find("build/", at))
        if (at == 0 || std::isspace(static_cast<unsigned char>(commands[at - 1])) || commands[at - 1] == '/') {
            // Only a path that starts with build/ or has it after a slash is replaced, so a name
            // like mybuild/ stays. The search goes on behind the inserted text, since the build
            // folder's own path may contain build/ and would otherwise be replaced again without
            // end.
            const std::string to = std::string(ISPTUNE_BUILD_DIR) + "/";
            commands.replace(at, 6, to);
            at += to.size();
        } else {
            at += 6;
        }
    // Has to come after the replacement: $PWD/build/x has become $PWD/ followed by an absolute
    // path, and dropping these five characters leaves that path alone.
    for (size_t at = commands.find("$PWD/"); at != std::string::npos; at = commands.find("$PWD/"))
        commands.erase(at, 5);
    // Under a sanitizer build its runtime goes ahead of the fixture.
    const std::string runtimes = sanitizer_runtimes();
    // The runtimes go in right behind the 11 characters of the variable's name and equals sign,
    // and their closing colon parts them from what follows. Searching from at + 1 passes the place
    // just handled.
    for (size_t at = commands.find("LD_PRELOAD="); at != std::string::npos; at = commands.find("LD_PRELOAD=", at + 1))
        commands.insert(at + 11, runtimes);

    TempDir dir;
    // With set -e the first failing command ends the script with its status, and the cd puts files
    // the commands write by relative path into the temporary folder.
    const std::string script = dir.write("field.sh", "set -e\ncd '" + dir.path() + "'\n" + commands);
    const int rc = std::system(("sh '" + script + "' >'" + dir.file("out") + "' 2>&1").c_str());
    const std::string out = slurp(dir.file("out"));
    EXPECT_EQ(rc, 0) << commands << out;
    // Status 0 alone would not show that the pasted block got as far as a check, so the summary
    // line is required as well.
    EXPECT_NE(out.find("# everything matches: 23 records judged"), std::string::npos) << commands << out;
}

}  // namespace
