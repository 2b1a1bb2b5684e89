#pragma once
// JsonText: reading JSON from outside (a kept mix, the preferences, a downloaded template) without a throw.
// The page is built without C++ exceptions, where any throw stops it dead; so text from outside is parsed
// here, and a value of the wrong type is tested before it is read. The reasons are the ones the JSON
// reader's own exceptions give (their what(), made but never thrown), so a desktop log reads as it did.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

namespace json_text {

// Hands every event to the reader that builds the tree, keeps the reader's reason for a fault, and stops
// at once where `stop` says so (a callback that has seen enough).
template <class Json, class Builder>
class Forwarder {
public:
    Forwarder(Builder& builder, std::string& error, const bool* stop)
        : builder(builder), error(error), stop(stop) {}

    bool null() { return builder.null(); }
    bool boolean(bool v) { return builder.boolean(v); }
    bool number_integer(typename Json::number_integer_t v) { return builder.number_integer(v); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return builder.number_unsigned(v); }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        return builder.number_float(v, s);
    }
    bool string(typename Json::string_t& v) { return builder.string(v); }
    bool binary(typename Json::binary_t& v) { return builder.binary(v); }
    bool start_object(std::size_t n) { return builder.start_object(n) && Going(); }
    bool key(typename Json::string_t& v) { return builder.key(v); }
    bool end_object() { return builder.end_object(); }
    bool start_array(std::size_t n) { return builder.start_array(n) && Going(); }
    bool end_array() { return builder.end_array(); }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
        error = e.what();
        builder.parse_error(at, token, e);
        return false;
    }

private:
    bool Going() const { return !(stop && *stop); }

    Builder& builder;
    std::string& error;
    const bool* stop;
};

}  // namespace json_text

/// Parses `text` into `out` as nlohmann's parse(text, callback) does; false with the reader's reason in
/// `error` (what its exception would say) where that would throw. Where `stop` is given and turns true in
/// the callback, the parse ends there with false and `error` left as it is.
template <class Json = nlohmann::json>
bool ParseJson(std::string_view text, Json& out, std::string& error,
               typename Json::parser_callback_t callback = nullptr, const bool* stop = nullptr) {
    out = Json();
    bool read = false;
    if (callback) {
        nlohmann::detail::json_sax_dom_callback_parser<Json> builder(out, callback, false);
        json_text::Forwarder<Json, decltype(builder)> forward(builder, error, stop);
        read = Json::sax_parse(text, &forward);
        // As parse(text, callback): a top level the callback dropped reads as null.
        if (read && out.is_discarded())
            out = nullptr;
    } else {
        nlohmann::detail::json_sax_dom_parser<Json> builder(out, false);
        json_text::Forwarder<Json, decltype(builder)> forward(builder, error, stop);
        read = Json::sax_parse(text, &forward);
    }
    if (!read)
        out = Json();
    return read;
}

/// What the JSON reader says when a value of the wrong type is read as `wanted` ("string", "number"...).
template <class Json>
std::string WrongType(const Json& value, const char* wanted) {
    return nlohmann::detail::type_error::create(
               302, nlohmann::detail::concat("type must be ", wanted, ", but is ", value.type_name()), &value)
        .what();
}

/// Reads a number into out as get<T>() does (true and false count as 1 and 0); false, with the reason that
/// would have been thrown, for any other type.
template <class T, class Json>
bool ReadNumber(const Json& value, T& out, std::string& why) {
    if (!value.is_number() && !value.is_boolean()) {
        why = WrongType(value, "number");
        return false;
    }
    out = value.template get<T>();
    return true;
}

/// The member `key` of an object, as at(key) finds it; null, with the reason that would have been thrown,
/// where it has none or is no object.
template <class Json>
const Json* At(const Json& object, const std::string& key, std::string& why) {
    if (!object.is_object()) {
        why = nlohmann::detail::type_error::create(
                  304, nlohmann::detail::concat("cannot use at() with ", object.type_name()), &object)
                  .what();
        return nullptr;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        why = nlohmann::detail::out_of_range::create(
                  403, nlohmann::detail::concat("key '", key, "' not found"), &object)
                  .what();
        return nullptr;
    }
    return &*it;
}

/// Reads value as get<T>() would, for the types a game reads this way (a string, true or false, a number,
/// a list of these); false, with the reason that get would have thrown, where value is of another type.
template <class Json>
bool ReadAs(const Json& value, std::string& out, std::string& why) {
    if (!value.is_string()) {
        why = WrongType(value, "string");
        return false;
    }
    out = value.template get<std::string>();
    return true;
}
template <class Json>
bool ReadAs(const Json& value, bool& out, std::string& why) {
    if (!value.is_boolean()) {
        why = WrongType(value, "boolean");
        return false;
    }
    out = value.template get<bool>();
    return true;
}
template <class T, class Json>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) bool ReadAs(const Json& value, T& out,
                                                                          std::string& why) {
    return ReadNumber(value, out, why);
}
template <class T, class Json>
bool ReadAs(const Json& value, std::vector<T>& out, std::string& why) {
    if (!value.is_array()) {
        why = WrongType(value, "array");
        return false;
    }
    std::vector<T> read;
    read.reserve(value.size());
    for (const Json& item : value) {
        T v{};
        if (!ReadAs(item, v, why))
            return false;
        read.push_back(std::move(v));
    }
    out = std::move(read);
    return true;
}

/// object.at(key) read as T, without the throw: false, with the reason, where it is missing or of another
/// type.
template <class T, class Json>
bool MemberAs(const Json& object, const std::string& key, T& out, std::string& why) {
    const Json* value = At(object, key, why);
    return value && ReadAs(*value, out, why);
}

/// object.value(key, fallback), without the throw: the fallback where the key is absent, false with the
/// reason value() would have thrown where object is no object or the member is of another type.
template <class T, class Json>
bool ValueOr(const Json& object, const char* key, T fallback, T& out, std::string& why) {
    if (!object.is_object()) {
        why = nlohmann::detail::type_error::create(
                  306, nlohmann::detail::concat("cannot use value() with ", object.type_name()), &object)
                  .what();
        return false;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        out = std::move(fallback);
        return true;
    }
    return ReadAs(*it, out, why);
}

}  // namespace platform
