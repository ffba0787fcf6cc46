// QX_ISP_Start when the system refuses a new thread. The program links the
// library's objects with pthread_create wrapped (-Wl,--wrap=pthread_create),
// so a test can make the creation fail the way the C library reports it.
#include <errno.h>
#include <pthread.h>

#include "control/state.h"
#include "isp_world.h"

namespace {

bool gs_refuse_threads = false;
int gs_creations = 0;

}  // namespace

extern "C" int __real_pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

extern "C" int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*body)(void *), void *arg)
{
    ++gs_creations;
    if (gs_refuse_threads)
        return EAGAIN;
    return __real_pthread_create(thread, attr, body, arg);
}

namespace {

class ThreadCreation : public isptest::IspWorld {
protected:
    void TearDown() override
    {
        gs_refuse_threads = false;
        IspWorld::TearDown();
    }
};

TEST_F(ThreadCreation, RefusedThreadFailsTheStartAndAStopWaitsForNothing)
{
    gs_refuse_threads = true;
    begin();
    EXPECT_EQ(QX_ISP_Start(), -1);
    EXPECT_EQ(gs_creations, 1);
    EXPECT_EQ(output(), "-----------QX_ISP_Start----------\n");
    const std::vector<isptest::LogLine> log = isptest::sys_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, SIM_LOG_SYSINFO);
    EXPECT_EQ(log[0].text, "ISP_Start thread start-------\n");
    EXPECT_EQ(log[1].kind, SIM_LOG_SYSERROR);
    EXPECT_EQ(log[1].module, 14);
    EXPECT_EQ(log[1].text, "func(QX_ISP_Start ::355),create thread QX_ISP_Proc is Failure\n");
    // No thread runs: the status is not left claiming one, and a stop
    // returns at once without a line.
    EXPECT_EQ(isp::load(gISPStatus), 0);
    begin();
    EXPECT_EQ(QX_ISP_Stop(), 0);
    EXPECT_EQ(output(), "");
    EXPECT_TRUE(isptest::sys_log().empty());
}

// Once threads can be made again, a start runs the thread as usual.
TEST_F(ThreadCreation, StartAfterARefusalRunsTheThread)
{
    gs_refuse_threads = true;
    begin();
    ASSERT_EQ(QX_ISP_Start(), -1);
    output();
    gs_refuse_threads = false;
    begin();
    start_thread();
    run_passes(1);
    EXPECT_EQ(isp::load(gISPStatus), 1);
    stop_thread();
    const std::string out = output();
    EXPECT_EQ(isptest::refreshes_done(out).size(), 1u) << out;
    EXPECT_EQ(gs_creations, 2);
    EXPECT_EQ(isp::load(gISPStatus), 0);
}

}  // namespace
