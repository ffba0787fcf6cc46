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
#include <condition_variable>
#include <mutex>
#include <thread>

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
    explicit HostControl(void (*control)()) : control_(control) {}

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

    void (*control_)();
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

}  // namespace
