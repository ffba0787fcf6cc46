/*
 * Turns the text of a scene into a checked list of timed events, or into one error line naming the
 * file and, where it can, the line. parse_scene() splits each line into words, checks its time and
 * place in the order, then hands the arguments to a LineParser. The parser's methods fill the
 * Event and, when they return false, leave a reason to which parse_scene() adds the place; parsing
 * stops at the first such line. The gains and the last time carry over from line to line, so lines
 * must be parsed in file order.
 */
#include "scene.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "fd_io.h"
#include "media_sdk_sim.h"

namespace sim {

// The limits named in this text are enforced by the code below and have to change together with
// it: 2048 is kGainLimit, 0..255 is passed by byte(), six decimals are checked in parse_time().
const char *const kSceneGrammar = R"(Scene files
  Plain text, one event per line: TIME COMMAND [ARGUMENTS]. '#' starts a
  comment; blank lines are ignored. TIME is [[h:]mm:]ss[.fraction] of virtual
  time from the start of the scene (00:12.5, 1:30, 0:10:00) and never goes
  backwards, with at most six decimals (microseconds). Events at the same
  time run in file order. A file starting with a UTF-8 byte-order mark is
  refused.

  start                 start the tuning thread (Start of the operation table);
                        its first pass comes after the 10-s start-up pause; a
                        start of a running thread does nothing
  stop                  stop it (Stop): no pass runs until the next start; the
                        scene's clock goes on, and later events run at their
                        own times
  end                   end of the scene (stops the thread); without it the
                        scene ends at its last event
  gain total=G          total gain G (1 <= G < 2048, decimals allowed) as
                        analogue gain, digital gains at unity
  gain again=N dgain=N ispdgain=N
                        the sensor's gains in 1/1024 (1024 = x1), any subset;
                        the product stays below 2048
  ircut V               IR-cut value the system library reports (0 or 1)
  byte NAME=V ...       bytes of the ISP settings block (0..255), names:
                        NAMES_OF_BYTES
  mode colour|night     the host's mode entry (ISP_SetParamDay / ISP_SetParamNight)
  apply OP ...          get_config, then each set_ operation named, of:
                        NAMES_OF_OPS
  fault CALL [code=C] [skip=N] [times=N|forever]
                        SDK call CALL (e.g. HI_MPI_ISP_SetGammaAttr) lets N more
                        calls succeed (default 0), then fails N times (default
                        1; forever: every call) with code C (default 0xA01C8003,
                        VPSS calls 0xA0078003; code=0, success, is refused)
  fault clear           remove every fault plan
  request               ask for a refresh (ispParamReflashMark = 1)
  note TEXT             print TEXT in the timeline

Timeline
  One line per scene event ('>' and the event, then the records a host call
  wrote); per refresh: time, mode, integer total gain G, gain level L and the
  values it wrote: DRC strength, defog strength, mesh strength, black level
  (channel 0), 2D strength (group 4 A), temporal 1 and 2 strengths, '-' for
  a record it did not write, and the gamma curve in force, named by its
  points, in parentheses when the refresh left it as it was; per frame-rate
  adjustment: the rate and the marker file; '!' and 'log:' for the
  library's failure lines and system-log lines. The first pass after a
  start also shows what the baseline wrote.
)";

namespace {

// The one list behind both find_apply() and apply_names(), so a new row is at once accepted in
// scenes and named in the error texts. Event::apply keeps pointers to these rows, which stay valid
// because the array has static storage.
constexpr ApplyOp kApplyOps[] = {
    {"exposure", &ISP_DEV_T::set_exposure},     {"awb", &ISP_DEV_T::set_awb},
    {"wdr", &ISP_DEV_T::set_wdr},               {"blc", &ISP_DEV_T::set_blc},
    {"flicker", &ISP_DEV_T::set_flcker},        {"dnr", &ISP_DEV_T::set_dnr},
    {"iris", &ISP_DEV_T::set_iris},             {"defog", &ISP_DEV_T::set_defog},
    {"sharpness", &ISP_DEV_T::set_sharpness},   {"brightness", &ISP_DEV_T::set_brightness},
    {"contrast", &ISP_DEV_T::set_Contrast},     {"saturation", &ISP_DEV_T::set_Saturation},
    {"sl_inhibition", &ISP_DEV_T::set_SLInhibition},
};

constexpr long long kSecond = 1000000;
constexpr double kGainLimit = 2048.0;  // gain levels 0..10: every table has an upper entry

// Works on an array whose elements have a name; N is deduced, so a table can grow without a count
// to update.
template <typename T, size_t N>
std::string joined(const T (&items)[N])
{
    std::string s;
    for (const T &item : items)
        s += (s.empty() ? "" : ", ") + std::string(item.name);
    return s;
}

// Takes the whole text or nothing, and writes out only on success. "010" is 10 and "0x10" is 16;
// "5x", a bare "0x" and a value beyond long long are refused.
bool parse_integer(const std::string &text, long long &out)
{
    if (text.empty())
        return false;
    // Decimal, or hexadecimal with 0x (error codes); never octal.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoll reports overflow through errno and never clears it, so a value left by an earlier
    // call would be taken for an overflow here.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    // strtoll itself skips leading blanks and accepts a plus sign; the test of the first character
    // rules out both.
    if (errno != 0 || *end != '\0' || (!std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '-'))
        return false;
    out = v;
    return true;
}

// Lets no sign, blank or empty text through to the std::stoll calls in parse_time(), which throw
// on text they cannot convert.
bool all_digits(const std::string &s, size_t max_size)
{
    return !s.empty() && s.size() <= max_size && s.find_first_not_of("0123456789") == std::string::npos;
}

// [[h:]mm:]ss[.fraction]; minutes and seconds below 60 after a larger unit,
// microseconds the finest step. False with the rule broken in why.
bool parse_time(const std::string &text, long long &us, std::string &why)
{
    std::vector<std::string> parts;
    std::stringstream ss(text);
    for (std::string part; std::getline(ss, part, ':');)
        parts.push_back(part);
    why = "want [[h:]mm:]ss[.fraction]";
    // getline yields no empty last part after a closing colon, so "1:" would pass as "1" without
    // the test of back(). parts.empty() is tested first because back() needs a non-empty text.
    if (parts.empty() || parts.size() > 3 || text.back() == ':')
        return false;
    const std::string &secs = parts.back();
    const size_t dot = secs.find('.');
    const std::string whole = secs.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : secs.substr(dot + 1);
    // A dot needs digits on both sides: "5." and ".5" are refused. Up to 64 digits pass here so
    // that the checks below can answer with a more exact reason.
    if (!all_digits(whole, 64) || (dot != std::string::npos && !all_digits(frac, 64)))
        return false;
    // The caps on digits, here and for hours and minutes, keep std::stoll from throwing and the
    // microsecond total far inside long long.
    if (whole.size() > 6) {
        why = "at most six digits of seconds";
        return false;
    }
    if (frac.size() > 6) {
        why = "at most six decimals: time runs in microseconds";
        return false;
    }
    long long total = 0;
    // Folds every part but the seconds into minutes: "1:02:03" gives 1, then 1 * 60 + 2 = 62.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!all_digits(parts[i], 64))
            return false;
        if (parts[i].size() > 4) {
            why = "at most four digits of hours or minutes";
            return false;
        }
        // Holds only the middle one of three parts below 60. With two parts the loop runs once, at
        // i = 0, so "90:00" is accepted as ninety minutes.
        if (i > 0 && std::stoll(parts[i]) >= 60) {
            why = "minutes below 60 after the hours";
            return false;
        }
        total = total * 60 + std::stoll(parts[i]);
    }
    const long long seconds = std::stoll(whole);
    if (parts.size() > 1 && seconds >= 60) {
        why = "seconds below 60 after the minutes";
        return false;
    }
    us = (total * 60 + seconds) * kSecond;
    // The decimals are added digit by digit as integers, so nothing is rounded: "00:12.5" has
    // 12000000 from the whole seconds and gets 5 * 100000, making 12500000.
    long long scale = kSecond / 10;
    for (const char c : frac) {
        us += (c - '0') * scale;
        scale /= 10;
    }
    return true;
}

std::vector<std::string> words_of(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Parses the arguments of one line into ev. Apart from keys_seen it holds references, so what it
// is given must outlive it; parse_scene() fills the members by position, so their order matters.
// again, dgain and ispdgain refer to the running gains of the scene, which is how a gain line
// naming a subset keeps the others. Each line needs a parser of its own, because keys_seen is
// never cleared.
struct LineParser {
    Event &ev;
    const std::vector<std::string> &args;
    std::uint32_t &again, &dgain, &ispdgain;  // gains so far in the scene
    std::string &error;
    std::vector<std::string> keys_seen = {};

    // A key may be given once per line: "again=1024 again=2048" is refused
    // rather than one of the two silently winning.
    bool first_time(const std::string &key)
    {
        for (const std::string &seen : keys_seen)
            if (seen == key) {
                error = key + "= given twice";
                return false;
            }
        keys_seen.push_back(key);
        return true;
    }

    // Both bounds are inclusive, and the time and the command are not counted among the arguments.
    bool need_args(size_t lo, size_t hi, const char *usage)
    {
        if (args.size() < lo || args.size() > hi) {
            error = std::string("usage: ") + usage;
            return false;
        }
        return true;
    }

    // Works on copies and stores them in the event and the running gains only once the whole line
    // has passed. After "gain again=2048", a later "gain dgain=2048" gives an event with both at
    // 2048 and a total gain of 4.
    bool gain()
    {
        if (!need_args(1, 3, "gain total=G | gain again=N dgain=N ispdgain=N"))
            return false;
        std::uint32_t a = again, d = dgain, i = ispdgain;
        for (const std::string &arg : args) {
            const size_t eq = arg.find('=');
            const std::string key = arg.substr(0, eq);
            const std::string text = eq == std::string::npos ? "" : arg.substr(eq + 1);
            if (key == "total") {
                if (args.size() != 1) {
                    error = "gain total=G stands alone";
                    return false;
                }
                char *end = nullptr;
                const double g = std::strtod(text.c_str(), &end);
                // For an empty text strtod leaves end at the terminator, which looks like success,
                // hence the separate test. It also reads "inf" and "nan", which isfinite() turns
                // away.
                if (text.empty() || *end != '\0' || !std::isfinite(g)) {
                    error = "gain total wants a number, got '" + text + "'";
                    return false;
                }
                if (g < 1.0 || g >= kGainLimit) {
                    error = "total gain " + text + " out of range 1 <= G < 2048";
                    return false;
                }
                // 1.5 becomes 1536. Rounding can reach the limit: 2047.9999 passes the range check
                // above but gives 2097152, exactly 2048, and is refused by the check of the
                // product below.
                a = static_cast<std::uint32_t>(std::lround(g * 1024.0));
                d = i = 1024;
                continue;
            }
            std::uint32_t *target = key == "again" ? &a : key == "dgain" ? &d : key == "ispdgain" ? &i : nullptr;
            // The test of eq catches a bare "again", whose key is known but which carries no
            // value.
            if (target == nullptr || eq == std::string::npos) {
                error = "unknown gain '" + arg + "' (total=, again=, dgain=, ispdgain=)";
                return false;
            }
            if (!first_time(key))
                return false;
            long long v = 0;
            if (!parse_integer(text, v)) {
                error = key + " wants an integer, got '" + text + "'";
                return false;
            }
            // Holds each gain alone below 2048 * 1024 = 2097152, so the cast to 32 bits keeps its
            // value.
            if (v < 1024 || v >= static_cast<long long>(kGainLimit * 1024)) {
                error = key + "=" + text + " out of range 1024..2097151";
                return false;
            }
            *target = static_cast<std::uint32_t>(v);
        }
        // Each factor is scaled first and the product taken in double: three raw values of 2048
        // would multiply to 2^33, beyond 32 bits, but here give 8.
        const double total = (a / 1024.0) * (d / 1024.0) * (i / 1024.0);
        if (total >= kGainLimit) {
            error = "total gain " + std::to_string(total) + " out of range (below 2048)";
            return false;
        }
        ev.again = again = a;
        ev.dgain = dgain = d;
        ev.ispdgain = ispdgain = i;
        return true;
    }

    bool byte()
    {
        if (args.empty()) {
            error = "usage: byte NAME=VALUE [NAME=VALUE ...]";
            return false;
        }
        for (const std::string &arg : args) {
            std::string name = arg.substr(0, arg.find('='));
            long long v = 0;
            // Looked up before the value is parsed, so that an unknown name is reported as such.
            // parse_assignment() then sets name to the same text before the '=', so the second
            // lookup below finds the same entry and cannot be null.
            if (find_setting(name) == nullptr) {
                error = "unknown byte name '" + name + "'";
                return false;
            }
            if (!parse_assignment(arg, name, v, 0, 255, error) || !first_time(name))
                return false;
            ev.bytes.emplace_back(static_cast<int>(find_setting(name)->offset), static_cast<int>(v));
        }
        return true;
    }

    bool ircut()
    {
        long long v = 0;
        if (!need_args(1, 1, "ircut 0|1"))
            return false;
        if (!parse_integer(args[0], v)) {
            error = "ircut wants 0 or 1, got '" + args[0] + "'";
            return false;
        }
        if (v < 0 || v > 1) {
            error = "ircut value " + args[0] + " out of range 0..1";
            return false;
        }
        ev.value = static_cast<int>(v);
        return true;
    }

    bool mode()
    {
        if (!need_args(1, 1, "mode colour|night"))
            return false;
        const std::string &m = args[0];
        if (m == "colour")
            ev.value = 0;
        else if (m == "night")
            ev.value = 1;
        else {
            error = "unknown mode '" + m + "' (colour, night)";
            return false;
        }
        return true;
    }

    bool apply()
    {
        if (args.empty()) {
            error = "usage: apply OP [OP ...] (" + apply_names() + ")";
            return false;
        }
        for (const std::string &name : args) {
            const ApplyOp *op = find_apply(name);
            if (op == nullptr) {
                error = "unknown set_ operation '" + name + "' (" + apply_names() + ")";
                return false;
            }
            // An operation named twice is kept twice, in the order given.
            ev.apply.push_back(op);
        }
        return true;
    }

    // parse_scene() has already set the action to kFault, and "fault clear" replaces it here.
    // Otherwise skip and times keep the defaults of Event, 0 and 1, unless the line sets them.
    bool fault()
    {
        if (args.size() == 1 && args[0] == "clear") {
            ev.action = Action::kFaultClear;
            return true;
        }
        if (!need_args(1, 4, "fault CALL [code=C] [skip=N] [times=N|forever] | fault clear"))
            return false;
        ev.op = args[0];
        bool known = false;
        // The names come from the substitute SDK itself, so a misspelt call is an error of the
        // scene before anything runs.
        for (int i = 0; i < sim_sdk_op_count(); ++i)
            known = known || ev.op == sim_sdk_op_name(i);
        if (!known) {
            error = "unknown SDK call '" + ev.op + "'";
            return false;
        }
        // rfind from position 0 tests for the prefix. The default is set before the settings are
        // read, so that code= can replace it.
        ev.code = ev.op.rfind("HI_MPI_VPSS_", 0) == 0 ? HI_ERR_VPSS_ILLEGAL_PARAM : HI_ERR_ISP_ILLEGAL_PARAM;
        for (size_t k = 1; k < args.size(); ++k) {
            std::string name;
            long long v = 0;
            const size_t eq = args[k].find('=');
            name = args[k].substr(0, eq);
            // Unknown names pass on to the last branch for its own message. The check stands
            // before the shortcut for forever, so that "times=3 times=forever" is refused as a
            // repeat.
            if ((name == "code" || name == "skip" || name == "times") && !first_time(name))
                return false;
            if (args[k] == "times=forever") {
                // -1 marks a fault without end; times=N cannot produce it, since N starts at 1.
                ev.times = -1;
                continue;
            }
            if (name == "code") {
                // The range takes both spellings of a 32-bit code: 0xA01C8003 is read as
                // 2686222339 and stored as -1608744957, and that negative number may also be
                // written directly.
                if (!parse_assignment(args[k], name, v, INT32_MIN, UINT32_MAX, error))
                    return false;
                if (v == 0) {
                    error = "code=0 is the SDK's success: a fault needs a failure code";
                    return false;
                }
                ev.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            } else if (name == "skip") {
                if (!parse_assignment(args[k], name, v, 0, 1000000, error))
                    return false;
                ev.skip = static_cast<int>(v);
            } else if (name == "times") {
                if (!parse_assignment(args[k], name, v, 1, 1000000, error))
                    return false;
                ev.times = static_cast<int>(v);
            } else {
                error = "unknown fault setting '" + args[k] + "' (code=, skip=, times=)";
                return false;
            }
        }
        return true;
    }
};

}  // namespace

// The match is exact, case included. The result points into the table itself, so the caller does
// not own it; an unknown name gives null.
const SettingByte *find_setting(const std::string &name)
{
    for (const SettingByte &s : records::kSettingBytes)
        if (name == s.name)
            return &s;
    return nullptr;
}

std::string setting_names() { return joined(records::kSettingBytes); }

const ApplyOp *find_apply(const std::string &name)
{
    for (const ApplyOp &op : kApplyOps)
        if (name == op.name)
            return &op;
    return nullptr;
}

std::string apply_names() { return joined(kApplyOps); }

// Splits at the first '=', so "a=1=2" leaves "1=2", which is no integer. name is set before the
// number is read, and value even when only the range check fails, so neither counts after a false
// result.
bool parse_assignment(const std::string &text, std::string &name, long long &value, long long lo, long long hi,
                      std::string &error)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected NAME=VALUE, got '" + text + "'";
        return false;
    }
    name = text.substr(0, eq);
    const std::string number = text.substr(eq + 1);
    if (!parse_integer(number, value)) {
        error = name + " wants an integer, got '" + number + "'";
        return false;
    }
    if (value < lo || value > hi) {
        error = name + "=" + number + " out of range " + std::to_string(lo) + ".." + std::to_string(hi);
        return false;
    }
    return true;
}

namespace {

// A scene is a small text file.
constexpr long long kSceneSizeLimit = 4 << 20;
constexpr const char *kByteOrderMark = "\xef\xbb\xbf";

}  // namespace

// A file that cannot be read or starts with a byte-order mark leaves scene as it was. A later
// error leaves in it the events parsed so far, so use scene only when the result is true.
bool parse_scene(const std::string &path, Scene &scene, std::string &error)
{
    std::string contents;
    if (!read_small_file(path, "scene", kSceneSizeLimit, contents, error))
        return false;
    // An editor's UTF-8 byte-order mark is refused by name rather than read
    // as part of the first time.
    if (contents.rfind(kByteOrderMark, 0) == 0) {
        error = path + ":1: starts with a UTF-8 byte-order mark (bytes ef bb bf): save the scene without one";
        return false;
    }
    std::istringstream in(contents);
    scene = Scene{};
    scene.path = path;
    // Declared outside the loop because each gain line builds on the one before; a scene starts at
    // unity.
    std::uint32_t again = 1024, dgain = 1024, ispdgain = 1024;
    long long last_us = 0;
    bool ended = false;
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Blank and comment lines count too, so that the number in an error is the line's number
        // in an editor.
        ++number;
        // Cuts at the first '#' wherever it stands, so a note cannot contain one. Without a '#',
        // npos keeps the whole line.
        const std::string text = raw.substr(0, raw.find('#'));
        std::vector<std::string> words = words_of(text);
        if (words.empty())
            continue;
        auto fail = [&](const std::string &why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        Event ev;
        ev.line = number;
        // Starts at word 1, which leaves out the time but keeps the command; any run of blanks
        // between words becomes one space.
        for (size_t w = 1; w < words.size(); ++w)
            ev.text += (w > 1 ? " " : "") + words[w];
        std::string time_rule;
        if (!parse_time(words[0], ev.time_us, time_rule))
            return fail("bad time '" + words[0] + "' (" + time_rule + ")");
        // Equal times pass, and as events are only appended they stay in file order.
        if (ev.time_us < last_us)
            return fail("time " + words[0] + " goes backwards");
        if (ended)
            return fail("event after end");
        // The lines below depend on this: words[1] and begin() + 2 need at least two words.
        if (words.size() < 2)
            return fail("missing command after the time");
        const std::string command = words[1];
        const std::vector<std::string> args(words.begin() + 2, words.end());
        std::string why;
        LineParser p{ev, args, again, dgain, ispdgain, why};
        bool ok = true;
        if (command == "start" || command == "stop" || command == "end" || command == "request") {
            // Here and in the branches below the action is set before the arguments are parsed,
            // because fault() may change it.
            ev.action = command == "start" ? Action::kStart
                      : command == "stop"  ? Action::kStop
                      : command == "end"   ? Action::kEnd
                                           : Action::kRequest;
            ok = p.need_args(0, 0, command.c_str());
        } else if (command == "gain") {
            ev.action = Action::kGain;
            ok = p.gain();
        } else if (command == "ircut") {
            ev.action = Action::kIrcut;
            ok = p.ircut();
        } else if (command == "byte") {
            ev.action = Action::kByte;
            ok = p.byte();
        } else if (command == "mode") {
            ev.action = Action::kMode;
            ok = p.mode();
        } else if (command == "apply") {
            ev.action = Action::kApply;
            ok = p.apply();
        } else if (command == "fault") {
            ev.action = Action::kFault;
            ok = p.fault();
        } else if (command == "note") {
            // Takes any words, or none, without a check; they are already in ev.text.
            ev.action = Action::kNote;
        } else {
            return fail("unknown command '" + command + "'");
        }
        if (!ok)
            return fail(why);
        scene.has_start = scene.has_start || ev.action == Action::kStart;
        // Cannot fall back to false after an end, since the next event is refused above before it
        // gets here.
        ended = ev.action == Action::kEnd;
        last_us = ev.time_us;
        scene.events.push_back(std::move(ev));
    }
    if (scene.events.empty()) {
        error = path + ": scene has no events";
        return false;
    }
    // Times never go backwards, so the last event's time is also the greatest, whether or not that
    // event is an end.
    scene.end_us = last_us;
    return true;
}

// Cuts what is below a millisecond instead of rounding: 12500999 gives 00:12.500. For 3723004000,
// ms is 3723004, so h = 1, m = 62 % 60 = 2, s = 3723 % 60 = 3 and f = 4, printed as 1:02:03.004.
std::string format_time(long long us)
{
    const long long ms = us / 1000;
    const long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
    char buf[32];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%03lld", h, m, s, f);
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld.%03lld", m, s, f);
    return buf;
}

}  // namespace sim
