#include "platform/core/Record.h"

#include "platform/core/ClassDef.h"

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
    const Object& target = *obj; // named, so typeid reads the object without evaluating a call
    if (auto def = ClassDef::forType(typeid(target))) {
        if (def->hasMember(name)) return def->get(*obj, name);
    }
    return Value();
}

void setMember(const ObjectRef& obj, const std::string& name, const Value& v) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->set(name, v);
    const Object& target = *obj;
    if (auto def = ClassDef::forType(typeid(target))) return def->set(*obj, name, v);
    throw ReferenceError("Cannot create property " + name + " on " + obj->qualifiedClassName() + ".", 1056);
}

bool hasMember(const ObjectRef& obj, const std::string& name) {
    if (!obj) return false;
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) return r->has(name);
    const Object& target = *obj;
    if (auto def = ClassDef::forType(typeid(target))) return def->hasMember(name);
    return false;
}

Value callMember(const ObjectRef& obj, const std::string& name, const std::vector<Value>& args) {
    if (!obj) throw TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (auto r = std::dynamic_pointer_cast<Record>(obj)) {
        if (auto f = r->get(name).toFunction()) return f->call(args);
        throw TypeError("value is not a function: " + name, 1006);
    }
    const Object& target = *obj;
    if (auto def = ClassDef::forType(typeid(target))) {
        if (def->findMethod(name)) return def->call(*obj, name, args);
        if (auto f = def->get(*obj, name).toFunction()) return f->call(args);
    }
    throw TypeError("value is not a function: " + name, 1006);
}

} // namespace ambrel
