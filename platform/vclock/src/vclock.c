/* Virtual clock: interposes sleep() and usleep() for the whole process. */
#define _GNU_SOURCE
#include "vclock.h"

#include <errno.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

/* Replaces real sleeping with a counter: while virtual mode is on, a pause adds its length to
   g_now_us instead of blocking. A thread joins the stepped set at its first virtual sleep(); until
   then its usleep() calls return at once and leave the clock alone. In stepping mode a joined
   thread parks in pause_for() until vclock_step() grants budget, with one mutex and one condition
   variable serving both sides. */
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;
static int g_virtual;
static int g_stepping;
static long long g_now_us;
static long long g_pauses;
static long long g_budget;
static int g_parked;
static __thread int t_stepped;

static void real_sleep_us(long long us)
{
    /* nanosleep writes the unslept remainder back into ts, so a signal leads to a shorter retry,
       not a fresh full wait. */
    struct timespec ts = { (time_t)(us / 1000000), (long)(us % 1000000) * 1000 };
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

static void deadline_in(struct timespec *ts, int timeout_ms)
{
    /* pthread_cond_timedwait takes an absolute time, by default on this clock. */
    clock_gettime(CLOCK_REALTIME, ts);
    ts->tv_sec += timeout_ms / 1000;
    ts->tv_nsec += (long)(timeout_ms % 1000) * 1000000L;
    /* Carry keeps tv_nsec below one second: 700000000 ns plus 1500 ms gives 1200000000, stored as
       200000000 with one more second. */
    if (ts->tv_nsec >= 1000000000L) {
        ts->tv_sec += 1;
        ts->tv_nsec -= 1000000000L;
    }
}

static void pause_for(long long us, int whole_seconds)
{
    pthread_mutex_lock(&g_lock);
    if (!g_virtual) {
        pthread_mutex_unlock(&g_lock);
        real_sleep_us(us);
        return;
    }
    if (whole_seconds)
        t_stepped = 1;
    if (t_stepped) {
        /* One unit of budget pays for one pause. The loop retests because every state change
           broadcasts the same condition. */
        while (g_stepping && g_budget == 0) {
            g_parked = 1;
            pthread_cond_broadcast(&g_cond);
            pthread_cond_wait(&g_cond, &g_lock);
        }
        g_parked = 0;
        if (g_stepping)
            --g_budget;
        g_now_us += us;
        ++g_pauses;
        pthread_cond_broadcast(&g_cond);
    }
    pthread_mutex_unlock(&g_lock);
}

unsigned int sleep(unsigned int seconds)
{
    pause_for((long long)seconds * 1000000, 1);
    return 0;
}

int usleep(useconds_t usec)
{
    pause_for((long long)usec, 0);
    return 0;
}

void vclock_set_virtual(int on)
{
    pthread_mutex_lock(&g_lock);
    g_virtual = on != 0;
    pthread_cond_broadcast(&g_cond);
    pthread_mutex_unlock(&g_lock);
}

void vclock_set_stepping(int on)
{
    pthread_mutex_lock(&g_lock);
    g_stepping = on != 0;
    g_budget = 0;
    pthread_cond_broadcast(&g_cond);
    pthread_mutex_unlock(&g_lock);
}

int vclock_wait_parked(int timeout_ms)
{
    struct timespec ts;
    int rc = 0;
    deadline_in(&ts, timeout_ms);
    pthread_mutex_lock(&g_lock);
    /* g_parked can still be 1 from before a grant, so the budget must also be spent. The thread
       clears g_parked as it takes a unit, hence a step of 1 ends only when it reaches its next
       pause. */
    while (!(g_parked && g_budget == 0) && rc == 0)
        rc = pthread_cond_timedwait(&g_cond, &g_lock, &ts);
    rc = g_parked && g_budget == 0 ? 0 : -1;
    pthread_mutex_unlock(&g_lock);
    return rc;
}

int vclock_step(int n, int timeout_ms)
{
    pthread_mutex_lock(&g_lock);
    g_budget += n;
    pthread_cond_broadcast(&g_cond);
    pthread_mutex_unlock(&g_lock);
    return vclock_wait_parked(timeout_ms);
}

long long vclock_now_us(void)
{
    long long now;
    pthread_mutex_lock(&g_lock);
    now = g_now_us;
    pthread_mutex_unlock(&g_lock);
    return now;
}

long long vclock_pauses(void)
{
    long long n;
    pthread_mutex_lock(&g_lock);
    n = g_pauses;
    pthread_mutex_unlock(&g_lock);
    return n;
}

void vclock_reset(void)
{
    pthread_mutex_lock(&g_lock);
    g_now_us = 0;
    g_pauses = 0;
    g_budget = 0;
    g_stepping = 0;
    pthread_cond_broadcast(&g_cond);
    pthread_mutex_unlock(&g_lock);
}
