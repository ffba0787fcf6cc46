// The picture model's parameters as JSON, kept apart from params.h so that
// the model's own sources do not compile the JSON library.
#pragma once

#include <nlohmann/json.hpp>

#include "params.h"

namespace picture {

using Json = nlohmann::ordered_json;

void to_json(Json &j, const Params &p);
void from_json(const Json &j, Params &p);

}  // namespace picture
