/*
 * Reads the ISP's state one piece at a time and writes each piece as a member of a JSON document.
 * write_dump sets the order: exposure comes first because the gain step and the gain object are
 * computed from it, then the SDK records, the IR-cut value and the settings bytes. put_value
 * renders values, recursing through arrays and, with PutMembers, through the fields of structs. A
 * failed read leaves an object naming the call in place of the value and turns the result false,
 * but later reads still run.
 */
#include "dump.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "control/gain.h"
#include "dumped_records.h"

namespace dump {
namespace {

// Declared ahead because PutMembers calls it, while its struct branch in turn uses PutMembers.
template <typename T> void put_value(JsonOut &out, const char *key, const T &value);

// Named members only: reserved ones are not part of the document.
template <typename T> struct PutMembers {
    JsonOut &out;
    const T &record;
    template <typename C, typename M> void operator()(const char *name, M C::*member, std::size_t) const
    {
        if (name != nullptr)
            put_value(out, name, record.*member);
    }
};

// The branch is picked at compile time from the field's type. Characters are integral, so a char
// array comes out as a list of numbers, not as text.
template <typename T> void put_value(JsonOut &out, const char *key, const T &value)
{
    if constexpr (std::is_floating_point_v<T>) {
        out.real_number(key, value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        out.signed_number(key, value);
    } else if constexpr (std::is_integral_v<T>) {
        out.unsigned_number(key, value);
    } else if constexpr (std::is_enum_v<T>) {  // a C enum field of the SDK header: its number
        // The underlying type decides whether the signed or the unsigned branch prints the number.
        put_value(out, key, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_array_v<T>) {
        out.open_array(key);
        // Elements have no key. A two-dimensional array recurses here and becomes an array of
        // arrays.
        for (const auto &element : value)
            put_value(out, nullptr, element);
        out.close_array();
    } else {
        out.open_object(key);
        records::Fields<T>::visit(PutMembers<T>{out, value});
        out.close_object();
    }
}

void put_failure(JsonOut &out, const char *key, const char *call, HI_S32 code)
{
    char hex[16];
    // The cast shows a negative code by its bits: -1 becomes 0xffffffff, which fits the buffer
    // with room to spare.
    std::snprintf(hex, sizeof hex, "%#x", static_cast<unsigned>(code));
    out.open_object(key);
    out.string("failed", call);
    out.string("code", hex);
    out.close_object();
}

// One record through sdk.h's own get, prepared as the library prepares it.
template <typename R> bool put_record(JsonOut &out)
{
    using Type = typename R::Type;
    const char *name = records::Fields<Type>::kName;
    Type record;
    R::prepare(record);
    // Lives until the function returns, so it also spans the writing of the record and any flush
    // that causes.
    const isp::sdk::RecordLock held;
    const HI_S32 rc = isp::sdk::get_record<R>(held, record);
    if (rc != HI_SUCCESS) {
        put_failure(out, name, R::kGetName, rc);
        return false;
    }
    put_value(out, name, record);
    return true;
}

// The exposure information, and the gain measures the tuning thread takes
// from it (the IR-cut value is asked for with its gain step).
bool put_exposure(JsonOut &out, ISP_EXP_INFO_S &info)
{
    std::memset(&info, 0, sizeof info);
    const HI_S32 rc = isp::sdk::query_exposure(info);
    if (rc != HI_SUCCESS) {
        put_failure(out, records::kExposureInfoName, records::kExposureInfoCall, rc);
        return false;
    }
    put_value(out, records::kExposureInfoName, info);
    return true;
}

bool put_settings(JsonOut &out)
{
    const SYSTEM_INFO_T *info = GetSysInfo();
    // There is no SDK code to report here, so the object has the shape put_failure gives, with
    // null as its code.
    if (info == nullptr) {
        out.open_object("settings");
        out.string("failed", "GetSysInfo");
        out.null("code");
        out.close_object();
        return false;
    }
    const auto *bytes = reinterpret_cast<const volatile unsigned char *>(info);
    out.open_object("settings");
    for (const records::SettingByte &s : records::kSettingBytes)
        out.unsigned_number(s.name, bytes[static_cast<unsigned>(s.offset)]);
    out.close_object();
    return true;
}

// "2026-12-21T05:40:00Z" from seconds since 1970 (the proleptic Gregorian
// calendar by days, so that no time-zone machinery is needed).
void utc_text(long long seconds, char (&text)[64])
{
    // Division truncates toward zero, so times before 1970 need the correction below: -1 gives day
    // 0 and rest -1, which become day -1 and 86399, or 23:59:59 on 1969-12-31.
    long long days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;  // from 0000-03-01
    // An era is 400 years, or 146097 days. Subtracting 146096 first makes the division round down
    // for negative days. Years are counted from March, which puts the leap day at the end of the
    // year.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    // For 2026-12-21 days is 740276, so era is 5 and doe 9791. That gives yoe 26, doy 295 and mp
    // 9, hence day 21, month 12 and year 2026.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const long long year = yoe + era * 400 + (month <= 2);
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day, rest / 3600,
                  rest / 60 % 60, rest % 60);
}

}  // namespace

bool write_dump(JsonOut &out, const char *version, long long unix_time)
{
    char when[64];
    utc_text(unix_time, when);
    out.open_object();
    out.signed_number("format", records::kDumpFormat);
    out.string("tool", "isptune-dump");
    out.string("version", version);
    out.string("time", when);

    ISP_EXP_INFO_S info;
    out.open_object("records");
    bool all_read = put_exposure(out, info);
    // Kept apart from all_read, which later failures can clear although the exposure itself is
    // good.
    const bool have_exposure = all_read;
// The read stands left of && so that it runs even after an earlier failure; the other way round,
// the first failure would skip all remaining records.
#define PUT(trait, type, unit, get, set, sharing) all_read = put_record<isp::sdk::trait>(out) && all_read;
    ISPTUNE_SDK_RECORDS(PUT)
#undef PUT
    out.close_object();

    // The IR-cut value as the tuning thread asks for it: with the gain step
    // of the exposure just read (0 when there is none).
    const double total = have_exposure ? isp::total_gain(info) : 0.0;
    // The step is taken from the total narrowed to float, while gain_level below gets the double.
    const int step = have_exposure ? isp::gain_step(static_cast<float>(total)) : 0;
    out.open_object("ircut");
    out.signed_number("value", QX_GET_IRCUT_VALUE(step));
    out.signed_number("gain_step", step);
    out.close_object();
    // Without an exposure the gain object is left out altogether, whereas ircut is still written
    // with step 0.
    if (have_exposure) {
        const isp::GainLevel g = isp::gain_level(total);
        out.open_object("gain");
        out.real_number("total", total);
        out.signed_number("integer", g.gain);
        out.signed_number("level", g.level);
        out.close_object();
    }
    all_read = put_settings(out) && all_read;
    // Closes the root object. The tail of the text may still sit in the buffer until the caller
    // runs finish().
    out.close_object();
    return all_read;
}

}  // namespace dump
