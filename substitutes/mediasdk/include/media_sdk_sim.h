/*
 * Control surface of the substitute media SDK, for tests and host tools.
 *
 * Power-on state (sim_sdk_reset): every record is zero except
 *   - exposure information: exposure time 40000 us, AGain = DGain = ISPDGain = 1024;
 *   - white-balance information: colour temperature 5000 K;
 *   - public attributes: 1920 x 1080 window, frame rate 30.0;
 *   - noise-reduction parameters: version selector 2;
 *   - DRC attributes: u8LocalMixingBrigtht 40 (the normal, uninhibited value);
 *   - exposure attributes: every AE weight 1.
 *
 * The noise-reduction record is versioned: a get or set whose record does not
 * name version 2 in its first word fails. A get hands back the stored record
 * whole, version selector included, so a stored record poked with another
 * selector comes back with it.
 *
 * Faults: sim_sdk_fail() makes a named operation fail with a code. The plan
 * lets `skip` calls of it succeed first, then fails `times` calls (-1: every
 * call from then on). Every call, failed or not, is appended to the call log
 * with what it returned.
 *
 * All functions are thread-safe; record access through peek/poke is not
 * logged.
 */
#ifndef MEDIA_SDK_SIM_H
#define MEDIA_SDK_SIM_H

#include "media_sdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Record ids, one per record type of media_sdk.h: SIM_REC_ISP_GAMMA_ATTR_S
 * for ISP_GAMMA_ATTR_S (SIM_REC(ISP_GAMMA_ATTR_S) names it from the type).
 * C++ callers find a record's id from its type: SimRecordId<T>::value. */
#define SIM_REC(rec_t) SIM_REC_##rec_t
#define SIM_REC_ID_OF_PAIR(getname, setname, unit_t, rec_t) SIM_REC_##rec_t,
#define SIM_REC_ID_OF_ONE(opname, unit_t, rec_t) SIM_REC_##rec_t,
typedef enum {
    MEDIA_SDK_RECORD_PAIRS(SIM_REC_ID_OF_PAIR)
    MEDIA_SDK_SET_ONLY(SIM_REC_ID_OF_ONE)
    MEDIA_SDK_QUERIES(SIM_REC_ID_OF_ONE)
    SIM_REC_COUNT
} SIM_SDK_RECORD_E;
#undef SIM_REC_ID_OF_ONE
#undef SIM_REC_ID_OF_PAIR

/* Back to the power-on state: records, fault plans and call log. */
void sim_sdk_reset(void);

/* Copy a record out of / into the substitute without logging a call.
 * Returns 0, or -1 when size does not match the record. */
int sim_sdk_peek(SIM_SDK_RECORD_E rec, void *out, size_t size);
int sim_sdk_poke(SIM_SDK_RECORD_E rec, const void *in, size_t size);
/* Name of a record (e.g. "ISP_EXPOSURE_ATTR_S") and its size. */
const char *sim_sdk_record_name(SIM_SDK_RECORD_E rec);
size_t sim_sdk_record_size(SIM_SDK_RECORD_E rec);

/* Fault plans, keyed by operation name ("HI_MPI_ISP_GetGammaAttr").
 * Returns -1 for an unknown operation name. */
int sim_sdk_fail(const char *op, HI_S32 code, int skip, int times);
void sim_sdk_fail_clear(void);
/* Number of operations and their names, in a fixed order. */
int sim_sdk_op_count(void);
const char *sim_sdk_op_name(int index);

/* Call log: total calls since the last clear, and the name of call i
 * (0-based; the log keeps the first 65536 calls after a clear, later ones
 * are counted but not kept and read back as ""). */
int sim_sdk_calls(void);
const char *sim_sdk_call(int index);
/* What call i returned: HI_SUCCESS, the code of its fault plan, or the
 * substitute's own refusal (a record of the wrong size, a NULL record, an
 * unknown noise-reduction version). HI_SUCCESS for a call not kept. */
HI_S32 sim_sdk_call_result(int index);
void sim_sdk_calls_clear(void);
/* Number of logged calls of one operation. */
int sim_sdk_call_count(const char *op);

/* Observer called after every successful set, outside the lock, with the
 * record id. Host tools use it to draw timelines; NULL removes it. */
typedef void (*SIM_SDK_SET_HOOK)(SIM_SDK_RECORD_E rec, void *user);
void sim_sdk_set_hook(SIM_SDK_SET_HOOK hook, void *user);

/* Runs fn(user) once, inside the next call of the named operation, before
 * that call is logged or touches its record (outside the lock: fn may call
 * the SDK and the library itself). Tests use it to make something happen in
 * the middle of an operation, such as a mode entry during a refresh. A new
 * one replaces a pending one; fn NULL cancels. Returns -1 for an unknown
 * operation name; sim_sdk_reset() cancels. */
typedef void (*SIM_SDK_CALL_HOOK)(void *user);
int sim_sdk_during(const char *op, SIM_SDK_CALL_HOOK fn, void *user);

#ifdef __cplusplus
}

/* The record id of an SDK record type. */
template <typename T> struct SimRecordId;
#define SIM_REC_ID_FOR_PAIR(getname, setname, unit_t, rec_t) \
    template <> struct SimRecordId<rec_t> { static constexpr SIM_SDK_RECORD_E value = SIM_REC_##rec_t; };
#define SIM_REC_ID_FOR_ONE(opname, unit_t, rec_t) \
    template <> struct SimRecordId<rec_t> { static constexpr SIM_SDK_RECORD_E value = SIM_REC_##rec_t; };
MEDIA_SDK_RECORD_PAIRS(SIM_REC_ID_FOR_PAIR)
MEDIA_SDK_SET_ONLY(SIM_REC_ID_FOR_ONE)
MEDIA_SDK_QUERIES(SIM_REC_ID_FOR_ONE)
#undef SIM_REC_ID_FOR_ONE
#undef SIM_REC_ID_FOR_PAIR
#endif

#endif /* MEDIA_SDK_SIM_H */
