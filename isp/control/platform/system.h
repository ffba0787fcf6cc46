// The camera's system library as the tuning library sees it: the settings
// record with its ISP block, the system log, shell commands, the IR-cut state
// and the PMC reading.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "format.h"
#include "isptune_system_headers.h"

namespace isp::sys {

// Module number under which the library logs every system-library message.
inline constexpr int kModule = 14;

// The bytes of SYSTEM_INFO_T's ISP block, by their offset in the record.
enum class Setting : std::uint16_t {
    kBrightness = 1300,
    kContrast = 1301,
    kSaturation = 1302,
    kSharpness = 1303,
    kExposureGain = 1305,
    kWbMode = 1307,
    kWbRed = 1308,
    kWbGreen = 1309,
    kWbBlue = 1310,
    kBlcEnable = 1311,
    kBlcLevel = 1312,
    kFlicker = 1313,
    kWatched = 1316,
    kShutter = 1319,
    kExposureMode = 1320,
    kWdrMode = 1322,
    kWdrLevel = 1323,
    kDnrMode = 1324,
    kDnr2DLevel = 1325,
    kDnr3DLevel = 1326,
    kDefogMode = 1327,
    kDefogReserved = 1328,
    kDefogStrength = 1329,
    kSlEnable = 1331,
    kSlLevel = 1332,
    kSlDrcStrength = 1403,
};

// The settings record may change under us at any time (the system library
// owns it), so each byte is read and written whole, atomically.
class SystemInfo {
public:
    explicit SystemInfo(SYSTEM_INFO_T *record) : record_(record) {}

    explicit operator bool() const { return record_ != nullptr; }

    std::uint8_t operator[](Setting s) const
    {
        return std::atomic_ref<std::uint8_t>(byte(s)).load(std::memory_order_relaxed);
    }

    void store(Setting s, std::uint8_t value) const
    {
        std::atomic_ref<std::uint8_t>(byte(s)).store(value, std::memory_order_relaxed);
    }

private:
    std::uint8_t &byte(Setting s) const
    {
        return reinterpret_cast<std::uint8_t *>(record_)[static_cast<unsigned>(s)];
    }

    SYSTEM_INFO_T *record_;
};

inline SystemInfo system_info() { return SystemInfo(GetSysInfo()); }

// The formats are Formats, checked against their arguments when they were
// made (format.h); the compiler's check of a literal at the call cannot see
// that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

template <typename... Args>
void log_error(Format<std::type_identity_t<Args>...> format, Args... args)
{
    QX_SYSERROR(kModule, format.text(), args...);
}

template <typename... Args>
void log_info(Format<std::type_identity_t<Args>...> format, Args... args)
{
    QX_SYSINFO(kModule, format.text(), args...);
}

template <typename... Args>
void log_system(Format<std::type_identity_t<Args>...> format, Args... args)
{
    QX_SYSLOG(0, kModule, format.text(), args...);
}

template <typename... Args>
void trace(Format<std::type_identity_t<Args>...> format, Args... args)
{
    LogTrace(format.text(), args...);
}

#pragma GCC diagnostic pop

// The settings record, or an empty one after the line that reports it
// missing. Two families of operations say it differently: the thread, the
// baseline, the mode entries, the refreshes and the DNR control print it;
// the other controls and the settings snapshot log it.
inline SystemInfo system_info_or_say()
{
    const SystemInfo info = system_info();
    if (!info)
        std::puts("GetSysInfo failed is NULL");
    return info;
}

inline SystemInfo system_info_or_log()
{
    const SystemInfo info = system_info();
    if (!info)
        log_system("GetSysInfo failed\n");
    return info;
}

inline void run_command(const char *command) { QX_Command_System(command); }
inline int ircut_value(int gain_step) { return QX_GET_IRCUT_VALUE(gain_step); }
inline double pmc_reading() { return Pmc_Read(0); }

}  // namespace isp::sys
