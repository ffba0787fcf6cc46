// The library's copy of the field places (see kNrxPlaces in nrx_fields.h).
#include "tuning/nrx_fields.h"

namespace isp::tuning {

constexpr std::array<NrxPlace, kNrxFieldCount> kNrxPlaces = [] {
    std::array<NrxPlace, kNrxFieldCount> places{};
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i] = kNrxFields[i];
    return places;
}();

}  // namespace isp::tuning
