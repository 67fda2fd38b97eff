/*
 * Converts a record to typed JSON text and back. Encoding walks the values recursively, tagging
 * those whose type plain JSON would lose, and raises an error on cycles or excessive depth.
 * Decoding checks the shape at every step and reports a mismatch through an internal exception,
 * which the public entry point turns into a null result. The two halves share the tag names, the
 * format number and the way depth is counted, so a change to one needs the same change in the
 * other.
 */
#include "platform/fs/StoreCodec.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Errors.h"
#include "platform/util/Base64.h"
#include "platform/util/Json.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

using nlohmann::json;

namespace ambrel {

namespace {

constexpr int kFormat = 1;

[[noreturn]] void unstorable(const std::string& why) {
    throw ScriptError("Error", "Error #2130: Unable to flush SharedObject: " + why, 2130);
}

struct Encoder {
    std::unordered_set<const Object*> path; // objects being written, to catch cycles

    json number(double d) {
        // JSON has no literal for NaN or the infinities, so they travel as strings under the same
        // tag.
        if (std::isnan(d)) return {{"num", "NaN"}};
        if (std::isinf(d)) return {{"num", d > 0 ? "Infinity" : "-Infinity"}};
        return {{"num", d}};
    }

    // Returns false for values that are not storable.
    bool value(const Value& v, int depth, json& out) {
        switch (v.kind()) {
        // A braced list of name-value pairs becomes a JSON object, so each tagged value is an
        // object with exactly one member, which decodeValue insists on.
        case Value::Kind::Undefined: out = {{"undefined", true}}; return true;
        case Value::Kind::Null: out = nullptr; return true;
        case Value::Kind::Boolean: out = v.toBoolean(); return true;
        case Value::Kind::Number: out = number(v.toNumber()); return true;
        case Value::Kind::Int: out = {{"int", v.toInt32()}}; return true;
        case Value::Kind::UInt: out = {{"uint", v.toUInt32()}}; return true;
        case Value::Kind::String: out = v.stringRef(); return true;
        case Value::Kind::Function: return false;
        case Value::Kind::Object: break;
        }
        auto obj = v.toObject();
        // Bytes hold no nested values, so they return before the depth and cycle checks.
        if (auto bytes = std::dynamic_pointer_cast<ByteArray>(obj)) {
            out = {{"bytes", util::base64Encode(util::ByteView(bytes->bytes))}};
            return true;
        }
        auto rec = std::dynamic_pointer_cast<Record>(obj);
        auto arr = std::dynamic_pointer_cast<Array>(obj);
        if (!rec && !arr) return false;
        if (depth >= StoreCodec::kMaxDepth) unstorable("values nested too deeply");
        // The set holds only the containers now being written, from the root down to this one.
        // Meeting one of them again means a cycle.
        if (!path.insert(obj.get()).second) unstorable("a value contains itself");
        if (rec) out = {{"record", record(*rec, depth + 1)}};
        else {
            json items = json::array();
            for (auto& item : arr->items()) {
                json j;
                if (!value(item, depth + 1, j)) j = {{"undefined", true}};
                items.push_back(std::move(j));
            }
            out = {{"array", std::move(items)}};
        }
        // Taken out again on the way up, so one object placed twice side by side is no cycle. It
        // is written twice and read back as two separate objects.
        path.erase(obj.get());
        return true;
    }

    json record(const Record& r, int depth) {
        // An array of pairs rather than an object, because nlohmann::json sorts object members by
        // key and the record's own order would be lost.
        json entries = json::array();
        for (auto& [k, v] : r.entries()) {
            if (v.isUndefined()) continue;
            json j;
            if (value(v, depth, j)) entries.push_back(json::array({k, std::move(j)}));
        }
        return entries;
    }
};

// Stays within this code: decode catches it and answers nullptr.
struct Malformed : std::runtime_error {
    Malformed() : std::runtime_error("malformed store") {}
};

void check(bool ok) {
    if (!ok) throw Malformed();
}

Value decodeValue(const json& j, int depth);

RecordRef decodeRecord(const json& entries, int depth) {
    check(entries.is_array() && depth <= StoreCodec::kMaxDepth);
    auto rec = std::make_shared<Record>();
    for (auto& e : entries) {
        check(e.is_array() && e.size() == 2 && e[0].is_string());
        Value v = decodeValue(e[1], depth);
        // The encoder leaves such entries out; a file that has one loses the key instead of being
        // refused.
        if (!v.isUndefined()) rec->set(e[0].get<std::string>(), std::move(v));
    }
    return rec;
}

Value decodeValue(const json& j, int depth) {
    if (j.is_null()) return Value::null();
    if (j.is_boolean()) return Value(j.get<bool>());
    if (j.is_string()) return Value(j.get<std::string>());
    check(j.is_object() && j.size() == 1);
    const std::string& tag = j.begin().key();
    const json& body = j.begin().value();
    if (tag == "int") {
        check(body.is_number_integer());
        auto n = body.get<std::int64_t>();
        check(n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max());
        return Value(static_cast<int>(n));
    }
    if (tag == "uint") {
        // Accepts the number whether the JSON library holds it as signed or unsigned, as long as
        // it is not negative. The range check comes before the narrowing: 4294967295 passes and
        // 4294967296 is refused.
        check(body.is_number_unsigned() || (body.is_number_integer() && body.get<std::int64_t>() >= 0));
        auto n = body.get<std::uint64_t>();
        check(n <= std::numeric_limits<std::uint32_t>::max());
        return Value(static_cast<unsigned>(n));
    }
    if (tag == "num") {
        if (body.is_number()) return Value(body.get<double>());
        check(body.is_string());
        auto s = body.get<std::string>();
        if (s == "NaN") return Value(std::numeric_limits<double>::quiet_NaN());
        if (s == "Infinity") return Value(std::numeric_limits<double>::infinity());
        check(s == "-Infinity");
        return Value(-std::numeric_limits<double>::infinity());
    }
    if (tag == "bytes") {
        check(body.is_string());
        auto b = util::base64Decode(body.get<std::string>());
        check(b.has_value());
        return Value(std::make_shared<ByteArray>(std::move(*b)));
    }
    if (tag == "undefined") return Value();
    if (tag == "record") return Value(decodeRecord(body, depth + 1));
    // The last tag left, so an unknown tag fails here and makes the whole text malformed.
    check(tag == "array" && body.is_array() && depth + 1 <= StoreCodec::kMaxDepth);
    auto arr = std::make_shared<Array>();
    for (auto& item : body) arr->push(decodeValue(item, depth + 1));
    return Value(arr);
}

} // namespace

std::string StoreCodec::encode(const Record& data) {
    Encoder enc;
    // The root goes in first, so a record that directly holds itself is caught at its first entry.
    enc.path.insert(&data);
    // The root record is level 1 on both sides. A container found at depth 99 opens level 100 and
    // is accepted; one found at depth 100 is refused here, and decoding refuses it too.
    json doc = {{"ambrelStore", kFormat}, {"data", {{"record", enc.record(data, 1)}}}};
    return util::Json::dump(doc);
}

RecordRef StoreCodec::decode(std::string_view text) {
    auto doc = util::Json::parse(text);
    if (!doc || !doc->is_object()) return nullptr;
    try {
        auto fmt = doc->find("ambrelStore");
        auto data = doc->find("data");
        // A missing or different format number counts as malformed; there is no conversion between
        // formats.
        check(fmt != doc->end() && *fmt == kFormat && data != doc->end());
        check(data->is_object() && data->size() == 1 && data->contains("record"));
        return decodeRecord((*data)["record"], 1);
    } catch (const Malformed&) {
        return nullptr;
    } catch (const json::exception&) {
        return nullptr;
    }
}

} // namespace ambrel
