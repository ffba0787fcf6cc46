// The records in force, taken from the substitute SDK during a run for the
// pictures drawn afterwards: a state each time the records changed, and a
// moment at each refresh and each change.
#pragma once

#include "params_json.h"

namespace picture {

// The records in force now, as the picture model reads them.
Params capture_params(bool night);

// `book`: {"states": [Params...], "moments": [{"time_us", "refresh", "state"}]}.
// A state is added only when it differs from the last one.
void note_moment(Json &book, long long time_us, bool night, bool refresh);

}  // namespace picture
