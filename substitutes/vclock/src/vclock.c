/*
 * Virtual clock: interposes sleep() and usleep() for the whole process.
 *
 * The state is kept in atomics and waits poll, rather than using a mutex and
 * condition variable: under ThreadSanitizer the sanitizer's own sleep()
 * wrapper calls into this one, and synchronisation done inside a wrapped
 * blocking call is not seen by it, while atomics are.
 */
#define _GNU_SOURCE
#include "vclock.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

/* Pause bookkeeping of the stepped thread: it has entered `g_entered`
 * pauses, and may complete the first `g_released` of them while stepping. */
static int g_virtual;
static int g_stepping;
static int g_entered;
static int g_released;
static __thread int t_stepped;

/* 64-bit counters: atomic where the CPU has 8-byte atomics, else under a
 * mutex (no sanitizer runs on those targets). */
#if __GCC_ATOMIC_LLONG_LOCK_FREE == 2
#define VCLOCK_ATOMIC64 1
#else
static pthread_mutex_t g_counter_lock = PTHREAD_MUTEX_INITIALIZER;
#endif
static long long g_now_us;
static long long g_pauses;
static long long g_parked_us;

static int load(const int *p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
static void store(int *p, int v) { __atomic_store_n(p, v, __ATOMIC_SEQ_CST); }

static long long load64(const long long *p)
{
#ifdef VCLOCK_ATOMIC64
    return __atomic_load_n(p, __ATOMIC_SEQ_CST);
#else
    long long v;
    pthread_mutex_lock(&g_counter_lock);
    v = *p;
    pthread_mutex_unlock(&g_counter_lock);
    return v;
#endif
}

static void store64(long long *p, long long v)
{
#ifdef VCLOCK_ATOMIC64
    __atomic_store_n(p, v, __ATOMIC_SEQ_CST);
#else
    pthread_mutex_lock(&g_counter_lock);
    *p = v;
    pthread_mutex_unlock(&g_counter_lock);
#endif
}

static void add64(long long *p, long long v)
{
#ifdef VCLOCK_ATOMIC64
    __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
#else
    pthread_mutex_lock(&g_counter_lock);
    *p += v;
    pthread_mutex_unlock(&g_counter_lock);
#endif
}

static void real_sleep_us(long long us)
{
    struct timespec ts = { (time_t)(us / 1000000), (long)(us % 1000000) * 1000 };
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

static long long real_now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* One round of waiting: yield first, then sleep briefly on the real clock. */
static void wait_round(int *round)
{
    if (++*round < 200)
        sched_yield();
    else
        real_sleep_us(50);
}

static void pause_for(long long us, int whole_seconds)
{
    if (!load(&g_virtual)) {
        real_sleep_us(us);
        return;
    }
    if (whole_seconds)
        t_stepped = 1;
    if (!t_stepped)
        return;
    store64(&g_parked_us, us);
    {
        const int number = __atomic_add_fetch(&g_entered, 1, __ATOMIC_SEQ_CST);
        int round = 0;
        while (load(&g_stepping) && load(&g_released) < number)
            wait_round(&round);
    }
    add64(&g_now_us, us);
    add64(&g_pauses, 1);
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

void vclock_set_virtual(int on) { store(&g_virtual, on != 0); }

void vclock_set_stepping(int on)
{
    /* Pauses entered so far count as released: stepping starts afresh. */
    store(&g_released, load(&g_entered));
    store(&g_stepping, on != 0);
}

/* Parked: the stepped thread waits in the pause right after the released ones. */
int vclock_wait_parked(int timeout_ms)
{
    const long long deadline = real_now_ms() + timeout_ms;
    int round = 0;
    while (load(&g_entered) != load(&g_released) + 1) {
        if (real_now_ms() >= deadline)
            return -1;
        wait_round(&round);
    }
    return 0;
}

int vclock_step(int n, int timeout_ms)
{
    __atomic_add_fetch(&g_released, n, __ATOMIC_SEQ_CST);
    return vclock_wait_parked(timeout_ms);
}

long long vclock_now_us(void) { return load64(&g_now_us); }

long long vclock_pauses(void) { return load64(&g_pauses); }

long long vclock_parked_us(void) { return load64(&g_parked_us); }

void vclock_reset(void)
{
    store(&g_stepping, 0);
    store(&g_entered, 0);
    store(&g_released, 0);
    store64(&g_now_us, 0);
    store64(&g_pauses, 0);
    store64(&g_parked_us, 0);
}
