// Stores into the SDK's records. Camera SDKs declare their booleans and
// selectors (operation type, AE mode and strategy, anti-flicker mode, iris
// type and status, gamma curve, noise-reduction version) as C enums or as
// integer typedefs, and C++ converts neither an integer nor another enum to
// an enum implicitly. assign() converts a value to the field's own declared
// type, whatever that is, so that one source builds against either shape of
// header; the value itself is the library's.
#pragma once

#include <type_traits>

namespace isp::sdk {

template <typename Field, typename Value>
constexpr Field field_cast(Value value)
{
    static_assert(std::is_integral_v<Field> || std::is_enum_v<Field>, "an SDK field is an integer or an enum");
    static_assert(std::is_integral_v<Value> || std::is_enum_v<Value>, "an SDK field takes an integer or an enum");
    return static_cast<Field>(value);
}

template <typename Field, typename Value>
constexpr void assign(Field &field, Value value)
{
    field = field_cast<Field>(value);
}

}  // namespace isp::sdk
