/*
 * Records keep their entries in a vector and search it from the front, which preserves insertion
 * order at a cost that grows with size. The free functions at the end give access by name to any
 * object: they try the built-in containers by dynamic type first, then the ClassDef registered for
 * the object's exact type.
 */
#include "platform/core/Record.h"

#include "platform/core/ClassDef.h"

namespace ambrel {

Record::Record(std::initializer_list<std::pair<std::string, Value>> init) {
    // Going through set() means a repeated key keeps its first position and takes the last value.
    for (auto& [k, v] : init) set(k, v);
}

bool Record::has(const std::string& key) const {
    for (auto& e : entries_)
        if (e.first == key) return true;
    return false;
}

Value Record::get(const std::string& key) const {
    for (auto& e : entries_)
        if (e.first == key) return e.second;
    return Value();
}

void Record::set(const std::string& key, Value v) {
    for (auto& e : entries_) {
        if (e.first == key) {
            // Overwriting leaves the key where it was; a key that is removed and set again moves
            // to the end.
            e.second = std::move(v);
            return;
        }
    }
    entries_.emplace_back(key, std::move(v));
}

bool Record::remove(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> Record::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.first);
    return out;
}

void Array::set(std::size_t i, Value v) {
    // Writing past the end fills the gap with default values: setting index 4 of a 2-item array
    // makes its length 5, with items 2 and 3 left at the default.
    if (i >= items_.size()) items_.resize(i + 1);
    items_[i] = std::move(v);
}

Value getMember(const ObjectRef& obj, const std::string& name) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    // A record answers for every name itself, so a missing key reads as undefined without a look
    // at any registered class, and a "length" key is an ordinary one.
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->get(name);
    if (auto a = std::dynamic_pointer_cast<Array>(obj)) {
        if (name == "length") return Value(static_cast<double>(a->length()));
        double idx = parseNumber(name);
        // Only whole, non-negative numbers are indexes. "2" reads item 2, while "1.5" truncates to
        // 1, differs from it and falls through to undefined; NaN fails the first comparison.
        if (idx >= 0 && idx == static_cast<double>(static_cast<std::size_t>(idx)))
            return a->at(static_cast<std::size_t>(idx));
        return Value();
    }
    if (auto def = ClassDef::forType(typeid(*obj))) {
        if (def->hasMember(name)) return def->get(*obj, name);
    }
    return Value();
}

void setMember(const ObjectRef& obj, const std::string& name, const Value& v) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->set(name, v);
    if (auto def = ClassDef::forType(typeid(*obj))) return def->set(*obj, name, v);
    throw ReferenceError("Cannot create property " + name + " on " + obj->qualifiedClassName() + ".", 1056);
}

bool hasMember(const ObjectRef& obj, const std::string& name) {
    if (!obj) return false;
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->has(name);
    if (auto def = ClassDef::forType(typeid(*obj))) return def->hasMember(name);
    return false;
}

Value callMember(const ObjectRef& obj, const std::string& name, const std::vector<Value>& args) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) {
        // A missing key and a value that is no function both end in the TypeError below.
        if (auto f = r->get(name).toFunction()) return f->call(args);
        throw TypeError("value is not a function: " + name, 1006);
    }
    if (auto def = ClassDef::forType(typeid(*obj))) {
        // Declared methods win; otherwise the member is read as a property, so a function stored
        // in one can be called too.
        if (def->findMethod(name)) return def->call(*obj, name, args);
        if (auto f = def->get(*obj, name).toFunction()) return f->call(args);
    }
    throw TypeError("value is not a function: " + name, 1006);
}

} // namespace ambrel
