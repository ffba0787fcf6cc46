// The host's controls and the tuning thread change the same SDK records by
// get, edit and set. Here a host thread starts its control while the other
// side sits between its get and its set of the same record (the substitute's
// during-call hook stops it inside its set): the record must end with both
// changes, the host's coming after the other side's set.
//
// The hook waits a while for the host's control to return. While the other
// side holds the record, the control cannot return: it waits for that set.
// A control that returns during the hook has done its get and set in between,
// and the other side's set then writes its stale copy over it.
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "control/platform/sdk.h"
#include "isp_world.h"

namespace {

using isptest::sdk_record;

// Real time a host control is given to finish during the hook: two SDK
// calls take microseconds, also under a sanitizer or an emulator.
constexpr auto kGrace = std::chrono::milliseconds(500);

// Offsets of the settings bytes in SYSTEM_INFO_T.
constexpr int kExposureGainByte = 1305;
constexpr int kFlickerByte = 1313;
constexpr int kShutterByte = 1319;
constexpr int kExposureModeByte = 1320;
constexpr int kWdrLevelByte = 1323;

ISP_DEV_T operations()
{
    ISP_DEV_T dev{};
    CreateIspDev(&dev);
    return dev;
}

// The user changes settings bytes and the host applies them: snapshot, then
// the one set_ operation.
void manual_exposure()
{
    sim_sys_set_byte(kExposureModeByte, 1);
    sim_sys_set_byte(kExposureGainByte, 0);
    sim_sys_set_byte(kShutterByte, 1);
    const ISP_DEV_T dev = operations();
    dev.get_config();
    dev.set_exposure();
}

void automatic_wdr()
{
    sim_sys_set_byte(kWdrLevelByte, 1);
    const ISP_DEV_T dev = operations();
    dev.get_config();
    dev.set_wdr();
}

void fifty_hertz_flicker()
{
    sim_sys_set_byte(kFlickerByte, 1);
    const ISP_DEV_T dev = operations();
    dev.get_config();
    dev.set_flcker();
}

int colour_refresh_at_gain_1() { return ISP_SetParamDayRefresh(1, 0); }

int strong_light_on()
{
    const ISP_SLINHIBITION_CFG_T cfg{1, 200, 255};
    return QX_ISP_SetSLInhibitionAttr(&cfg);
}

// Colour refresh at G = 1: exposure compensation 50, manual DRC strength 10.
// Manual exposure with gain setting 0 and shutter 1: 33333 us, gains 1024.
void expect_refresh_compensation_and_manual_exposure()
{
    const ISP_EXPOSURE_ATTR_S e = sdk_record<ISP_EXPOSURE_ATTR_S>();
    EXPECT_EQ(e.stAuto.u8Compensation, 50) << "the refresh's change";
    EXPECT_EQ(e.enOpType, OP_TYPE_MANUAL) << "the host's change";
    EXPECT_EQ(e.stManual.u32ExpTime, 33333u) << "the host's change";
    EXPECT_EQ(e.stManual.u32AGain, 1024u) << "the host's change";
}

// WDR level 1: DRC on, automatic, automatic strength 70, set after the
// refresh's manual strength 10.
void expect_refresh_strength_and_automatic_wdr()
{
    const ISP_DRC_ATTR_S d = sdk_record<ISP_DRC_ATTR_S>();
    EXPECT_EQ(d.stManual.u8Strength, 10) << "the refresh's change";
    EXPECT_EQ(d.stAuto.u8Strength, 70) << "the host's change";
    EXPECT_EQ(d.enOpType, OP_TYPE_AUTO) << "the host's change, made last";
    EXPECT_EQ(d.bEnable, HI_TRUE);
}

// Strong-light inhibition on at level 200: highlights favoured, target 48;
// flicker byte 1: anti-flicker on at 50 Hz in mode 1.
void expect_inhibition_and_flicker()
{
    const ISP_EXPOSURE_ATTR_S e = sdk_record<ISP_EXPOSURE_ATTR_S>();
    EXPECT_EQ(e.stAuto.u8Compensation, 48) << "the inhibition's change";
    EXPECT_EQ(e.stAuto.u16HistRatioSlope, 200) << "the inhibition's change";
    EXPECT_EQ(e.stAuto.stAntiflicker.bEnable, HI_TRUE) << "the host's change";
    EXPECT_EQ(e.stAuto.stAntiflicker.u8Frequency, 50) << "the host's change";
    EXPECT_EQ(e.stAuto.stAntiflicker.enMode, 1u) << "the host's change";
}

// A host control on a thread of its own, started from inside an SDK call of
// the other side; `returned_during` tells whether it finished before the
// hook gave the call back.
class HostControl {
public:
    explicit HostControl(std::function<void()> control) : control_(std::move(control)) {}

    // Runs as the during-call hook.
    static void start_and_wait(void *self) { static_cast<HostControl *>(self)->start_and_wait(); }

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    bool started() const { return started_; }
    bool returned_during() const { return returned_during_; }

private:
    void start_and_wait()
    {
        started_ = true;
        thread_ = std::thread([this] {
            control_();
            std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
            returned_.notify_one();
        });
        std::unique_lock<std::mutex> hold(lock_);
        returned_during_ = returned_.wait_for(hold, kGrace, [this] { return done_; });
    }

    std::function<void()> control_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable returned_;
    bool started_ = false;
    bool done_ = false;
    bool returned_during_ = false;
};

class SharedRecords : public isptest::IspWorld {};

TEST_F(SharedRecords, AHostControlDuringTheOtherSidesGetAndSetKeepsBothChanges)
{
    struct Case {
        const char *what;
        int (*in_progress)();
        const char *call;  // of in_progress: its set of the shared record
        void (*host)();
        void (*expect_both)();
    } const cases[] = {
        {"set_exposure during the colour refresh's exposure compensation", colour_refresh_at_gain_1,
         "HI_MPI_ISP_SetExposureAttr", manual_exposure, expect_refresh_compensation_and_manual_exposure},
        {"set_wdr during the colour refresh's DRC step", colour_refresh_at_gain_1, "HI_MPI_ISP_SetDRCAttr",
         automatic_wdr, expect_refresh_strength_and_automatic_wdr},
        // Between the inhibition's get of the exposure record and its set
        // lies its DRC set: the save and restore is one change.
        {"set_flcker during strong-light inhibition", strong_light_on, "HI_MPI_ISP_SetDRCAttr",
         fifty_hertz_flicker, expect_inhibition_and_flicker},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim_sdk_reset();
        sim_sys_reset();
        sim_sys_set_echo(0);
        begin();
        HostControl host(c.host);
        ASSERT_EQ(sim_sdk_during(c.call, HostControl::start_and_wait, &host), 0);
        EXPECT_EQ(c.in_progress(), 0);
        host.join();
        output();
        ASSERT_TRUE(host.started()) << c.call << " was not called";
        EXPECT_FALSE(host.returned_during()) << "the host's get and set ran between the other side's get and set";
        c.expect_both();
    }
}

// Every record that the host and the tuning thread both change (the
// `shared` ones of the boundary's list), raced: while an operation of the
// tuning thread sits inside its set of the record, a host thread changes one
// byte of the same record through the boundary's own get-edit-set. No write
// may be lost and the later writer wins: the host's change waits for the
// thread's set, its get sees what that set wrote, its set keeps all of it
// but the host's byte, and the record ends with the host's byte.

// The record lock as the library takes it (hold_records and release_records
// wrapped at link time): whether it is held, and how often it was taken.
// Both change only under the lock itself.
struct Holding {
    bool held = false;
    unsigned long taken = 0;
};
std::atomic<bool> gs_held{false};
std::atomic<unsigned long> gs_taken{0};

Holding holding() { return {gs_held.load(), gs_taken.load()}; }

// The operations the tuning thread runs (each also exported to the host),
// tried in this order for the first one that sets the record.
struct ThreadOperation {
    const char *what;
    void (*arrange)();
    int (*run)();
};

void nothing() {}
void night_mode() { ISP_SetParamNight(); }

const ThreadOperation kThreadOperations[] = {
    {"the baseline", nothing, [] { return QX_ISP_SetParam(); }},
    {"the colour refresh at G=1", nothing, [] { return ISP_SetParamDayRefresh(1, 0); }},
    {"the night refresh at G=12", night_mode, [] { return ISP_SetParamNightRefresh(12, 3); }},
    // At night from 30 frames per second a gain of 64 lowers the rate.
    {"the frame-rate adjustment at night, gain 64", night_mode, [] { return QX_ISP_FramerateAdjust(64.0f); }},
};

struct SharedRecord {
    const char *name;
    const char *get_call;
    const char *set_call;
    SIM_SDK_RECORD_E id;
    std::size_t size;
    bool (*host_change)(std::size_t offset, unsigned char value);
};

// One byte of the record, changed by get, edit and set as every host
// control changes a record.
template <typename R>
bool host_change(std::size_t offset, unsigned char value)
{
    constexpr isp::sdk::Op kHost{"host"};
    constexpr isp::sdk::Report kFailed = isp::sdk::failed_at(0);
    return kHost.modify<R>(kFailed, kFailed, [&](typename R::Type &record) {
        reinterpret_cast<unsigned char *>(&record)[offset] = value;
    });
}

#define ISPTEST_SHARED_single(trait, type)
#define ISPTEST_SHARED_shared(trait, type) \
    SharedRecord{#trait, isp::sdk::trait::kGetName, isp::sdk::trait::kSetName, SimRecordId<type>::value, sizeof(type), host_change<isp::sdk::trait>},
#define ISPTEST_SHARED(trait, type, unit, get, set, sharing) ISPTEST_SHARED_##sharing(trait, type)
const SharedRecord kSharedRecords[] = {ISPTUNE_SDK_RECORDS(ISPTEST_SHARED)};
#undef ISPTEST_SHARED
#undef ISPTEST_SHARED_shared
#undef ISPTEST_SHARED_single

// Every set of one record, as the substitute stored it, in order.
class SetLog {
public:
    explicit SetLog(const SharedRecord &r) : record_(r) { sim_sdk_set_hook(&SetLog::note, this); }
    ~SetLog() { sim_sdk_set_hook(nullptr, nullptr); }

    std::vector<std::vector<unsigned char>> sets()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return sets_;
    }

private:
    static void note(SIM_SDK_RECORD_E id, void *self) { static_cast<SetLog *>(self)->note(id); }
    void note(SIM_SDK_RECORD_E id)
    {
        if (id != record_.id)
            return;
        std::vector<unsigned char> bytes(record_.size);
        sim_sdk_peek(id, bytes.data(), bytes.size());
        std::lock_guard<std::mutex> hold(lock_);
        sets_.push_back(bytes);
    }

    const SharedRecord &record_;
    std::mutex lock_;
    std::vector<std::vector<unsigned char>> sets_;
};

// The race: at the thread's get of the record, the lock's state; inside
// its set, the lock's state again, what the record held, and the host's
// change started from there.
struct Race {
    const SharedRecord &record;
    std::size_t offset;  // the host's byte: the record's last
    std::vector<unsigned char> before;
    unsigned char value = 0;
    Holding at_get, at_set;
    bool got = false, fired = false;
    HostControl host;

    explicit Race(const SharedRecord &r)
        : record(r), offset(r.size - 1), before(r.size), host([this] { record.host_change(offset, value); })
    {
    }

    static void during_get(void *self) { static_cast<Race *>(self)->during_get(); }
    static void during_set(void *self) { static_cast<Race *>(self)->during_set(); }

    void during_get()
    {
        got = true;
        at_get = holding();
        sim_sdk_during(record.set_call, &Race::during_set, this);
    }

    void during_set()
    {
        fired = true;
        at_set = holding();
        sim_sdk_peek(record.id, before.data(), before.size());
        value = static_cast<unsigned char>(before[offset] ^ 0xA5);
        HostControl::start_and_wait(&host);
    }
};

class SharedRecordRaces : public isptest::IspWorld, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SharedRecordRaces, AHostChangeDuringTheThreadsSetWaitsForItAndKeepsItsWrite)
{
    const SharedRecord &r = kSharedRecords[GetParam()];
    for (const ThreadOperation &op : kThreadOperations) {
        sim_sdk_reset();
        sim_sys_reset();
        sim_sys_set_echo(0);
        op.arrange();
        begin();
        SetLog log(r);
        Race race(r);
        ASSERT_EQ(sim_sdk_during(r.get_call, Race::during_get, &race), 0);
        const int result = op.run();
        race.host.join();
        sim_sdk_during(r.get_call, nullptr, nullptr);
        output();
        if (!race.fired)
            continue;  // this operation does not change the record
        SCOPED_TRACE(std::string(r.name) + " during " + op.what);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(race.at_get.held && race.at_set.held && race.at_get.taken == race.at_set.taken)
            << "the thread did not hold the record lock from its get to its set (held at the get: "
            << race.at_get.held << ", at the set: " << race.at_set.held << ", taken again between: "
            << (race.at_set.taken != race.at_get.taken) << ")";
        EXPECT_FALSE(race.host.returned_during()) << "the host's get and set ran between the thread's get and set";
        const auto sets = log.sets();
        ASSERT_GE(sets.size(), 2u) << "the thread's set and the host's";
        ASSERT_NE(sets.front()[race.offset], race.value) << "the thread wrote the host's byte: no race to tell";
        // The host's set is the first that holds its byte; the set before it
        // is the last the host's get could see.
        std::size_t host_set = 1;
        while (host_set < sets.size() && sets[host_set][race.offset] != race.value)
            ++host_set;
        ASSERT_LT(host_set, sets.size()) << "the host's change was never set";
        std::vector<unsigned char> expected = sets[host_set - 1];
        expected[race.offset] = race.value;
        EXPECT_TRUE(sets[host_set] == expected) << "the host's set lost what the thread's set before it wrote";
        std::vector<unsigned char> final_bytes(r.size);
        sim_sdk_peek(r.id, final_bytes.data(), final_bytes.size());
        EXPECT_EQ(final_bytes[race.offset], race.value) << "the host's write was lost";
        return;
    }
    FAIL() << "no operation of the tuning thread sets " << r.name << " (" << r.set_call
           << "): add one to kThreadOperations, or the record is not shared";
}

INSTANTIATE_TEST_SUITE_P(EverySharedRecord, SharedRecordRaces,
                         ::testing::Range<std::size_t>(0, std::size(kSharedRecords)),
                         [](const ::testing::TestParamInfo<std::size_t> &param) {
                             return std::string(kSharedRecords[param.param].name);
                         });

}  // namespace

extern "C" void __real__ZN3isp3sdk12hold_recordsEv();
extern "C" void __real__ZN3isp3sdk15release_recordsEv();
extern "C" void __wrap__ZN3isp3sdk12hold_recordsEv()
{
    __real__ZN3isp3sdk12hold_recordsEv();
    gs_taken.fetch_add(1);
    gs_held.store(true);
}
extern "C" void __wrap__ZN3isp3sdk15release_recordsEv()
{
    gs_held.store(false);
    __real__ZN3isp3sdk15release_recordsEv();
}
