#include "dump_json.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace sim {
namespace {

constexpr std::size_t kExcerptBytes = 32;

// Builds the document from the parser's events. Each object keeps the set
// of its keys, so that a repeated key is seen at once, and its members are
// appended to the object's list directly: the ordered object's own insert
// looks each key up by a walk through the list, which makes an object of n
// keys cost n^2.
class Builder {
public:
    using Number = Json::number_integer_t;
    using Unsigned = Json::number_unsigned_t;
    using Float = Json::number_float_t;

    explicit Builder(Json &root) : root_(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Number value) { return put(Json(value)); }
    bool number_unsigned(Unsigned value) { return put(Json(value)); }
    bool number_float(Float value, const std::string &) { return put(Json(value)); }
    bool string(std::string &value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t &) { return refuse("not a JSON document"); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string &name)
    {
        Level &level = levels_.back();
        if (!counted())
            return false;
        if (!level.keys.insert(name).second)
            return refuse(path() + (path().empty() ? "" : ".") + excerpt(name) + ": given twice");
        level.key = name;
        return true;
    }

    template <typename Exception> bool parse_error(std::size_t, const std::string &, const Exception &)
    {
        return refuse("not a JSON document");
    }

    const std::string &error() const { return error_; }

private:
    struct Level {
        Json *container;
        std::unordered_set<std::string> keys = {};
        std::string key = {};
        std::size_t index = 0;
    };

    bool refuse(const std::string &why)
    {
        if (error_.empty())
            error_ = why;
        return false;
    }

    bool counted()
    {
        if (++values_ <= kDumpValueLimit)
            return true;
        return refuse("more than " + std::to_string(kDumpValueLimit) +
                      " values and keys (a dump holds about 3 200): not a dump");
    }

    // A level's part of a path: ".key" (no dot first), or "[index]".
    static void append_part(std::string &p, const Level &l, std::size_t index)
    {
        if (l.container->is_object()) {
            if (!p.empty())
                p += '.';
            p += excerpt(l.key);
            return;
        }
        p += '[';
        p += std::to_string(index);
        p += ']';
    }

    // The path of the container open now, as the refusal lines name fields.
    std::string path() const
    {
        std::string p;
        for (std::size_t i = 0; i + 1 < levels_.size(); ++i)
            append_part(p, levels_[i], levels_[i].index - 1);  // the element open now
        return p;
    }

    // The path of the value about to be inserted.
    std::string next_path() const
    {
        std::string p = path();
        append_part(p, levels_.back(), levels_.back().index);
        return p;
    }

    Json *insert(Json &&value)
    {
        if (levels_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Level &level = levels_.back();
        if (level.container->is_array()) {
            auto &array = level.container->get_ref<Json::array_t &>();
            array.push_back(std::move(value));
            ++level.index;
            return &array.back();
        }
        // The key was checked new: append without the object's lookup.
        auto &object = level.container->get_ref<Json::object_t &>();
        object.Json::object_t::Container::emplace_back(level.key, std::move(value));
        return &object.back().second;
    }

    bool put(Json &&value)
    {
        if (!counted())
            return false;
        insert(std::move(value));
        return true;
    }

    bool open(Json &&container)
    {
        if (!counted())
            return false;
        if (levels_.size() >= kDumpDepthLimit)
            return refuse(next_path() + ": nested deeper than " +
                          std::to_string(kDumpDepthLimit) + " levels (a dump nests 8 deep): not a dump");
        levels_.push_back({insert(std::move(container))});
        return true;
    }

    bool close()
    {
        levels_.pop_back();
        return true;
    }

    Json &root_;
    std::vector<Level> levels_;
    std::size_t values_ = 0;
    std::string error_;
};

}  // namespace

bool parse_dump_json(const std::string &text, Json &doc, std::string &error)
{
    Builder builder(doc);
    if (Json::sax_parse(text, &builder, Json::input_format_t::json, true, false))
        return true;
    error = builder.error().empty() ? "not a JSON document" : builder.error();
    doc = Json();
    return false;
}

namespace {

// The length of text's excerpt: at most kExcerptBytes, cut at a
// character's start, so that the excerpt stays UTF-8.
std::size_t excerpt_length(const std::string &text)
{
    if (text.size() <= kExcerptBytes)
        return text.size();
    std::size_t cut = kExcerptBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    return cut;
}

std::string size_note(const std::string &text)
{
    return "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string excerpt(const std::string &text)
{
    const std::size_t n = excerpt_length(text);
    return n == text.size() ? text : text.substr(0, n) + size_note(text);
}

std::string excerpt(const Json &value)
{
    if (value.is_array())
        return "an array of " + std::to_string(value.size()) + " values";
    if (value.is_object())
        return "an object of " + std::to_string(value.size()) + " keys";
    if (!value.is_string())
        return value.dump();
    const std::string &text = value.get_ref<const std::string &>();
    const std::size_t n = excerpt_length(text);
    return n == text.size() ? value.dump() : Json(text.substr(0, n)).dump() + size_note(text);
}

}  // namespace sim
