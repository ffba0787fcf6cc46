#include "sdk.h"

#include <pthread.h>

#include "held_lines.h"

namespace isp::sdk {
namespace {

// Statically initialised: no constructor runs at load.
pthread_mutex_t gs_recordsMutex = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

// A default mutex cannot fail to lock or unlock for its owner.
void hold_records() { pthread_mutex_lock(&gs_recordsMutex); }
// What the holder printed meanwhile is written once the lock is free, so
// that a blocked standard output holds up no other change.
void release_records()
{
    HeldText lines;
    held::take(lines);
    pthread_mutex_unlock(&gs_recordsMutex);
    held::write(lines);
}

}  // namespace isp::sdk
