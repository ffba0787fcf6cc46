/*
 * Turns SDK records into ordered JSON through compile-time field descriptions, then answers path
 * lookups and comparisons on that JSON. record_json picks the encoder for an id from a table; the
 * encoder peeks the record and encode_value recurses through its members. field_at and
 * changed_fields never touch the SDK, so they work equally on a state saved earlier.
 */
#include <cmath>
#include "records.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "record_fields.h"

namespace sim {
namespace {

// Declared ahead because ToJson and encode_value call each other for nested records.
Json encode_value(const auto &value);

// Named members only: reserved ones stay out of the documents.
template <typename T> struct ToJson {
    Json &object;
    const T &record;
    template <typename C, typename M> void operator()(const char *name, M C::*member, size_t)
    {
        if (name != nullptr)
            object[name] = encode_value(record.*member);
    }
};

Json encode_value(const auto &value)
{
    using T = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {  // an SDK header's C enum: its number
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_array_v<T>) {
        // Nested arrays stay nested: a two-dimensional member becomes an array of rows.
        Json array = Json::array();
        for (const auto &element : value)
            array.push_back(encode_value(element));
        return array;
    } else {
        Json object = Json::object();
        // A struct type needs a Fields description; without one this does not compile.
        records::Fields<T>::visit(ToJson<T>{object, value});
        return object;
    }
}

template <typename R>
Json peek_json(SIM_SDK_RECORD_E rec)
{
    R record;
    std::memset(&record, 0, sizeof record);
    sim_sdk_peek(rec, &record, sizeof record);
    return encode_value(record);
}

using Encoder = Json (*)(SIM_SDK_RECORD_E);

// Each record's encoder at its id, by the substitute's type-to-id mapping
// (the ids are made from the same lists, so every id has one).
constexpr auto kEncoders = [] {
    std::array<Encoder, SIM_REC_COUNT> encoders{};
#define SIM_ENCODE_PAIR(getname, setname, unit_t, rec_t) encoders[SimRecordId<rec_t>::value] = peek_json<rec_t>;
#define SIM_ENCODE_ONE(opname, unit_t, rec_t) encoders[SimRecordId<rec_t>::value] = peek_json<rec_t>;
    MEDIA_SDK_RECORD_PAIRS(SIM_ENCODE_PAIR)
    MEDIA_SDK_SET_ONLY(SIM_ENCODE_ONE)
    MEDIA_SDK_QUERIES(SIM_ENCODE_ONE)
#undef SIM_ENCODE_ONE
#undef SIM_ENCODE_PAIR
    return encoders;
}();

// Both sides must come from the same record type: keys and lengths are taken from `before`, and
// `after` is looked up by them. Equal subtrees are cut off at the top.
void collect_changes(const std::string &path, const Json &before, const Json &after,
                     std::vector<FieldChange> &out)
{
    // A value that is not a number is the same value as itself.
    const auto both_nan = [](const Json &a, const Json &b) {
        return a.is_number_float() && b.is_number_float() && std::isnan(a.get<double>()) && std::isnan(b.get<double>());
    };
    if (before == after || both_nan(before, after))
        return;
    if (before.is_object()) {
        for (auto it = before.begin(); it != before.end(); ++it)
            collect_changes(path.empty() ? it.key() : path + "." + it.key(), it.value(), after.at(it.key()), out);
        return;
    }
    // The first element decides for the whole array. Arrays of structs or rows are followed by
    // index, giving paths such as "astTemporal[1].u16Strength3D"; an array of plain numbers falls
    // through and is reported whole.
    if (before.is_array() && !before.empty() && before.front().is_structured()) {
        for (size_t i = 0; i < before.size(); ++i)
            collect_changes(path + "[" + std::to_string(i) + "]", before[i], after[i], out);
        return;
    }
    out.push_back({path, before, after});
}

}  // namespace

// The id is not checked: it must be below SIM_REC_COUNT.
Json record_json(SIM_SDK_RECORD_E rec) { return kEncoders[rec](rec); }

Json all_records_json()
{
    Json all = Json::object();
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec) {
        const auto id = static_cast<SIM_SDK_RECORD_E>(rec);
        all[sim_sdk_record_name(id)] = record_json(id);
    }
    return all;
}

SIM_SDK_RECORD_E record_by_name(const std::string &name)
{
    for (int rec = 0; rec < SIM_REC_COUNT; ++rec)
        if (name == sim_sdk_record_name(static_cast<SIM_SDK_RECORD_E>(rec)))
            return static_cast<SIM_SDK_RECORD_E>(rec);
    return SIM_REC_COUNT;
}

// Consumes the path piece by piece while `node` descends. In "au16BlackLevel[2]" the key ends at
// the bracket at position 14, the digits give index 2, and i becomes 17, the path's length. An
// empty path stays at the record, which is no number.
std::optional<double> field_at(const Json &record, const std::string &path)
{
    const Json *node = &record;
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const size_t close = path.find(']', i);
            if (close == std::string::npos || !node->is_array())
                return std::nullopt;
            const std::string digits = path.substr(i + 1, close - i - 1);
            // Seven digits or more are refused before std::stoul could throw on overflow. Signs
            // and blanks, which stoul would accept, are refused too.
            if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            const size_t index = std::stoul(digits);
            if (index >= node->size())
                return std::nullopt;
            node = &(*node)[index];
            i = close + 1;
            continue;
        }
        const size_t end = path.find_first_of(".[", i);
        const std::string key = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // The key is tested first because operator[] on a const object must not be given a missing
        // one.
        if (!node->is_object() || !node->contains(key))
            return std::nullopt;
        node = &(*node)[key];
        i = end == std::string::npos ? path.size() : end;
    }
    if (!node->is_number())
        return std::nullopt;
    return node->get<double>();
}

std::vector<FieldChange> changed_fields(const Json &before, const Json &after)
{
    std::vector<FieldChange> out;
    collect_changes("", before, after, out);
    return out;
}

}  // namespace sim
