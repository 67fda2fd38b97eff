#include "platform/core/Record.h"

#include "platform/core/ClassDef.h"

#include <cstddef>
#include <functional>

namespace ambrel {

Record::Record(std::initializer_list<std::pair<std::string, Value>> init) {
    for (auto& [k, v] : init) set(k, v);
}

std::size_t Record::find(std::string_view key) const {
    if (slots_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return entries_.size();
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = std::hash<std::string_view>{}(key) & mask;; s = (s + 1) & mask) {
        const std::uint32_t at = slots_[s];
        if (at == 0) return entries_.size();
        if (entries_[at - 1].first == key) return at - 1;
    }
}

void Record::index(std::size_t entry) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = std::hash<std::string_view>{}(entries_[entry].first) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(entry + 1);
}

void Record::rebuildIndex() {
    slots_.clear();
    if (entries_.size() < kIndexFrom) return;
    std::size_t size = 64;
    while (size < entries_.size() * 2) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) index(i);
}

bool Record::has(const std::string& key) const { return find(key) < entries_.size(); }

Value Record::get(const std::string& key) const {
    const std::size_t i = find(key);
    return i < entries_.size() ? entries_[i].second : Value();
}

void Record::set(const std::string& key, Value v) {
    const std::size_t i = find(key);
    if (i < entries_.size()) {
        entries_[i].second = std::move(v);
        return;
    }
    entries_.emplace_back(key, std::move(v));
    if (slots_.empty() ? entries_.size() >= kIndexFrom : entries_.size() * 2 > slots_.size()) rebuildIndex();
    else if (!slots_.empty()) index(entries_.size() - 1);
}

bool Record::remove(const std::string& key) {
    const std::size_t i = find(key);
    if (i == entries_.size()) return false;
    // Later entries move up one place, so their slots are stale.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    rebuildIndex();
    return true;
}

std::vector<std::string> Record::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.first);
    return out;
}

void Array::set(std::size_t i, Value v) {
    if (i >= items_.size()) items_.resize(i + 1);
    items_[i] = std::move(v);
}

Value getMember(const ObjectRef& obj, const std::string& name) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->get(name);
    if (auto a = std::dynamic_pointer_cast<Array>(obj)) {
        if (name == "length") return Value(static_cast<double>(a->length()));
        double idx = parseNumber(name);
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
        if (auto f = r->get(name).toFunction()) return f->call(args);
        throw TypeError("value is not a function: " + name, 1006);
    }
    if (auto def = ClassDef::forType(typeid(*obj))) {
        if (def->findMethod(name)) return def->call(*obj, name, args);
        if (auto f = def->get(*obj, name).toFunction()) return f->call(args);
    }
    throw TypeError("value is not a function: " + name, 1006);
}

} // namespace ambrel
