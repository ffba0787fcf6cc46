#include "sdk.h"

#include <pthread.h>

namespace isp::sdk {
namespace {

// Statically initialised: no constructor runs at load.
pthread_mutex_t gs_recordsMutex = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

// A default mutex cannot fail to lock or unlock for its owner.
void hold_records() { pthread_mutex_lock(&gs_recordsMutex); }
void release_records() { pthread_mutex_unlock(&gs_recordsMutex); }

}  // namespace isp::sdk
