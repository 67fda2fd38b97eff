#include "platform/core/Record.h"

#include "platform/core/ClassDef.h"

#include <cstddef>
#include <functional>
#include <typeinfo>
#include <unordered_map>

namespace ambrel {

// Records and arrays that only their container holds are emptied one level
// at a time before they go, so a value nested thousands deep (a document's
// tree, a copy of one) is freed in a loop instead of one stack frame chain
// per level.
struct NestedValues {
    std::vector<ObjectRef> pending;

    void take(Value& v) {
        if (!v.isObject()) return;
        ObjectRef o = v.toObject();
        v = Value();
        if (o.use_count() == 1 && (dynamic_cast<Record*>(o.get()) || dynamic_cast<Array*>(o.get())))
            pending.push_back(std::move(o));
    }
    void empty(std::vector<std::pair<std::string, Value>>& entries) {
        for (auto& e : entries) take(e.second);
        entries.clear();
    }
    void empty(std::vector<Value>& items) {
        for (auto& v : items) take(v);
        items.clear();
    }
    void drain() {
        while (!pending.empty()) {
            ObjectRef o = std::move(pending.back());
            pending.pop_back();
            if (auto* r = dynamic_cast<Record*>(o.get())) empty(r->entries_);
            else if (auto* a = dynamic_cast<Array*>(o.get())) empty(a->items());
        }
    }
};

Record::~Record() {
    NestedValues n;
    n.empty(entries_);
    n.drain();
}

Array::~Array() {
    NestedValues n;
    n.empty(items_);
    n.drain();
}

Record::Record(std::initializer_list<std::pair<std::string, Value>> init) {
    // Going through set() means a repeated key keeps its first position and takes the last value.
    for (auto& [k, v] : init) set(k, v);
}

std::uint32_t Record::hashOf(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}

std::size_t Record::find(std::string_view key, std::uint32_t hash) const {
    if (slots_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return entries_.size();
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const Slot& slot = slots_[s];
        if (slot.entry == 0) return entries_.size();
        if (slot.hash == hash && entries_[slot.entry - 1].first == key) return slot.entry - 1;
    }
}

void Record::place(std::vector<Slot>& slots, Slot slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t s = slot.hash & mask;
    while (slots[s].entry != 0) s = (s + 1) & mask;
    slots[s] = slot;
}

std::size_t Record::slotsFor(std::size_t count) {
    std::size_t size = 64;
    while (size < count * 2) size *= 2;
    return size;
}

void Record::rehash(std::size_t size) {
    std::vector<Slot> slots(size);
    if (slots_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            place(slots, {static_cast<std::uint32_t>(i + 1), hashOf(entries_[i].first)});
    } else {
        for (const Slot& slot : slots_)
            if (slot.entry != 0) place(slots, slot);
    }
    slots_ = std::move(slots);
}

void Record::reserve(std::size_t count) {
    entries_.reserve(count);
    if (count >= kIndexFrom && slotsFor(count) > slots_.size()) rehash(slotsFor(count));
}

bool Record::has(std::string_view key) const { return find(key, slots_.empty() ? 0 : hashOf(key)) < entries_.size(); }

Value Record::get(const std::string& key) const {
    const std::size_t i = find(key, slots_.empty() ? 0 : hashOf(key));
    return i < entries_.size() ? entries_[i].second : Value();
}

void Record::set(const std::string& key, Value v) {
    const bool indexed = !slots_.empty();
    const std::uint32_t hash = indexed ? hashOf(key) : 0;
    const std::size_t i = find(key, hash);
    if (i < entries_.size()) {
        entries_[i].second = std::move(v);
        return;
    }
    entries_.emplace_back(key, std::move(v));
    if (!indexed) {
        if (entries_.size() >= kIndexFrom) rehash(slotsFor(entries_.size()));
        return;
    }
    if (entries_.size() * 2 > slots_.size()) rehash(slotsFor(entries_.size()));
    place(slots_, {static_cast<std::uint32_t>(entries_.size()), hash});
}

bool Record::remove(const std::string& key) {
    const std::size_t i = find(key, slots_.empty() ? 0 : hashOf(key));
    if (i == entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    if (entries_.size() < kIndexFrom) {
        slots_.clear();
        return true;
    }
    // The erased entry's followers moved up one place.
    std::vector<Slot> slots(slots_.size());
    for (Slot slot : slots_) {
        if (slot.entry == 0 || slot.entry - 1 == i) continue;
        if (slot.entry - 1 > i) --slot.entry;
        place(slots, slot);
    }
    slots_ = std::move(slots);
    return true;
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

namespace {
// Whether objects of a C++ type may be records or arrays, kept per type
// object: a failed cast climbs the whole class tree of a display object
// (names compared across libraries), and members are reached by name on
// every styled element many times over.
bool mayBeRecordOrArray(const Object& o) {
    thread_local std::unordered_map<const std::type_info*, bool> known;
    const std::type_info& type = typeid(o);
    auto it = known.find(&type);
    if (it != known.end()) return it->second;
    const bool may = dynamic_cast<const Record*>(&o) || dynamic_cast<const Array*>(&o);
    if (known.size() >= 4096) known.clear();
    known.emplace(&type, may);
    return may;
}
} // namespace

Value getMember(const ObjectRef& obj, const std::string& name) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (mayBeRecordOrArray(*obj)) {
        if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->get(name);
        if (auto a = std::dynamic_pointer_cast<Array>(obj)) {
            if (name == "length") return Value(static_cast<double>(a->length()));
            double idx = parseNumber(name);
            if (idx >= 0 && idx == static_cast<double>(static_cast<std::size_t>(idx)))
                return a->at(static_cast<std::size_t>(idx));
            return Value();
        }
    }
    const Object& target = *obj; // named, so typeid reads the object without evaluating a call
    if (auto def = ClassDef::forType(typeid(target))) {
        // A property found is read at once; a method goes through get, which
        // binds it.
        if (auto* p = def->findProperty(name); p && p->get) return p->get(*obj);
        if (def->hasMember(name)) return def->get(*obj, name);
    }
    return Value();
}

void setMember(const ObjectRef& obj, const std::string& name, const Value& v) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (mayBeRecordOrArray(*obj))
        if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->set(name, v);
    const Object& target = *obj;
    if (auto def = ClassDef::forType(typeid(target))) return def->set(*obj, name, v);
    throw ReferenceError("Cannot create property " + name + " on " + obj->qualifiedClassName() + ".", 1056);
}

bool hasMember(const ObjectRef& obj, const std::string& name) {
    if (!obj) return false;
    if (mayBeRecordOrArray(*obj))
        if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->has(name);
    const Object& target = *obj;
    if (auto def = ClassDef::forType(typeid(target))) return def->hasMember(name);
    return false;
}

Value callMember(const ObjectRef& obj, const std::string& name, const std::vector<Value>& args) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (auto r = mayBeRecordOrArray(*obj) ? std::dynamic_pointer_cast<Record>(obj) : nullptr) {
        if (auto f = r->get(name).toFunction()) return f->call(args);
        throw TypeError("value is not a function: " + name, 1006);
    }
    const Object& target = *obj;
    if (auto def = ClassDef::forType(typeid(target))) {
        if (auto* m = def->findMethod(name)) return m->call(*obj, args);
        if (auto f = def->get(*obj, name).toFunction()) return f->call(args);
    }
    throw TypeError("value is not a function: " + name, 1006);
}

} // namespace ambrel
