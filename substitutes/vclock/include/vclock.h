/*
 * Virtual time for the tuning thread, for tests and the host simulator.
 *
 * Linked into a host program (or preloaded), this library supplies the
 * process's sleep() and usleep(), so the tuning library's pauses can run in
 * virtual time without any change to the library itself:
 *
 *  - real mode (the default): both sleep for real;
 *  - virtual mode: both return at once and advance the virtual clock.
 *    The thread that sleeps in whole seconds (the tuning thread's start-up
 *    pause) is marked as the stepped thread; host threads are never held.
 *  - stepping (virtual mode only): the stepped thread parks at each pause
 *    until the test releases it with vclock_step(), so a test can inspect
 *    the world between passes.
 */
#ifndef VCLOCK_H
#define VCLOCK_H

#ifdef __cplusplus
extern "C" {
#endif

void vclock_set_virtual(int on);
void vclock_set_stepping(int on);   /* off releases a parked thread for good */

/* Wait until the stepped thread is parked in a pause. Returns 0, or -1 after
 * timeout_ms of real time. */
int vclock_wait_parked(int timeout_ms);
/* Release n pauses and wait until the thread is parked again. Returns 0, or
 * -1 when it did not park again within timeout_ms (e.g. it ended). */
int vclock_step(int n, int timeout_ms);

long long vclock_now_us(void);          /* virtual time since vclock_reset */
/* Length of the pause the stepped thread is parked in (or last took): the
 * clock reaches its end when it is released. */
long long vclock_parked_us(void);
long long vclock_pauses(void);          /* pauses taken by the stepped thread */
void vclock_reset(void);                /* clock and counters to 0, stepping off */

#ifdef __cplusplus
}
#endif

#endif /* VCLOCK_H */
