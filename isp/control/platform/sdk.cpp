#include "sdk.h"

namespace isp::sdk {

pthread_mutex_t RecordLock::mutex_ = PTHREAD_MUTEX_INITIALIZER;

}  // namespace isp::sdk
