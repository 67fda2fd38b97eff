#include "platform/core/ClassDef.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ambrel {

namespace {
struct TypeEntry {
    const std::type_info* type; // the type object the registration used
    std::weak_ptr<ClassDef> def;
    std::string reported;
};
// Type objects compare equal by name, and every load of a code module has
// its own copy of the module's classes under the same names: a type is
// answered by the registration made with its own type object first, so an
// object of the second load never reaches the first load's definition. A
// registration of the same name stands in for a type object that none used
// (one a module emitted again for a class of the platform).
std::unordered_map<std::type_index, std::vector<TypeEntry>>& typeMap() {
    static std::unordered_map<std::type_index, std::vector<TypeEntry>> m;
    return m;
}
// Bumped by every registration and removal: the answers forType keeps per
// type object hold until the registrations change.
std::atomic<std::uint64_t>& typeMapGeneration() {
    static std::atomic<std::uint64_t> generation{0};
    return generation;
}
const TypeEntry* entryFor(const std::type_info& type, bool liveOnly) {
    auto& m = typeMap();
    auto it = m.find(std::type_index(type));
    if (it == m.end()) return nullptr;
    const TypeEntry* sameName = nullptr;
    for (auto& e : it->second) {
        const bool live = !e.def.expired();
        if (e.type == &type && (live || !liveOnly)) return &e;
        if (live && !sameName) sameName = &e;
    }
    if (!sameName && !liveOnly && !it->second.empty()) sameName = &it->second.front();
    return sameName;
}
} // namespace

ClassDef::ClassDef(std::string qualifiedName) : name_(toLookupName(qualifiedName)) {}

std::string ClassDef::shortName() const {
    auto dot = name_.rfind('.');
    return dot == std::string::npos ? name_ : name_.substr(dot + 1);
}

namespace {
// `lookupName` ("pkg.Name") is the lookup form of `name` ("pkg.Name" or
// "pkg::Name"), compared without building it.
bool namesSame(const std::string& lookupName, std::string_view name) {
    const auto sep = name.find("::");
    if (sep == std::string_view::npos) return lookupName == name;
    if (lookupName.size() + 1 != name.size()) return false;
    return std::string_view(lookupName).substr(0, sep) == name.substr(0, sep) && lookupName[sep] == '.' &&
           std::string_view(lookupName).substr(sep + 1) == name.substr(sep + 2);
}
} // namespace

bool ClassDef::isSubclassOf(std::string_view qualifiedName) const {
    for (auto* c = this; c; c = c->super_.get())
        if (namesSame(c->name_, qualifiedName)) return true;
    return false;
}

bool ClassDef::isInstance(const Object& object) const {
    if (auto def = forType(typeid(object))) {
        for (auto* c = def.get(); c; c = c->super_.get())
            if (c == this || c->name_ == name_) return true;
        return false;
    }
    return toLookupName(object.qualifiedClassName()) == name_;
}

ObjectRef ClassDef::construct(const Args& args) const {
    // Tested before the constructor, so 14 arguments raise ArgumentError even on a class that
    // cannot be constructed.
    if (args.size() > kMaxConstructorArgs) throw ArgumentError("arguments too long");
    if (!ctor_) throw TypeError(reportedName() + " is not a constructor");
    return ctor_(args);
}

void ClassDef::indexMembers() {
    propertyIndex_.clear();
    methodIndex_.clear();
    // The nearest class's member of a name wins, as the walk finds it.
    for (auto* c = this; c; c = c->super_.get()) {
        for (auto& p : c->properties_) propertyIndex_.try_emplace(p.name, &p);
        for (auto& m : c->methods_) methodIndex_.try_emplace(m.name, &m);
    }
    indexed_ = true;
}

const PropertyDef* ClassDef::findProperty(const std::string& name) const {
    if (indexed_) {
        auto it = propertyIndex_.find(name);
        return it == propertyIndex_.end() ? nullptr : it->second;
    }
    for (auto* c = this; c; c = c->super_.get())
        for (auto& p : c->properties_)
            if (p.name == name) return &p;
    return nullptr;
}

const MethodDef* ClassDef::findMethod(const std::string& name) const {
    if (indexed_) {
        auto it = methodIndex_.find(name);
        return it == methodIndex_.end() ? nullptr : it->second;
    }
    for (auto* c = this; c; c = c->super_.get())
        for (auto& m : c->methods_)
            if (m.name == name) return &m;
    return nullptr;
}

bool ClassDef::hasMember(const std::string& name) const { return findProperty(name) || findMethod(name); }

Value ClassDef::get(Object& obj, const std::string& name) const {
    if (auto* p = findProperty(name)) {
        if (!p->get) throw ReferenceError("Property " + name + " is write-only.");
        return p->get(obj);
    }
    if (findMethod(name)) {
        // Throws std::bad_weak_ptr when no shared_ptr owns the object. The function made below
        // captures the object weakly, answers an empty value once it is gone, and looks the method
        // up by name at each call.
        auto self = obj.shared_from_this();
        std::weak_ptr<Object> weak = self;
        const ClassDef* def = this;
        return Value(Function::bound(self, "method:" + name, [weak, def, name](const Args& args) -> Value {
            auto o = weak.lock();
            if (!o) return Value();
            return def->call(*o, name, args);
        }));
    }
    throw ReferenceError("Property " + name + " not found on " + reportedName() + " and there is no default value.",
                         1069);
}

void ClassDef::set(Object& obj, const std::string& name, const Value& v) const {
    // Methods are not consulted, so assigning to a method's name raises the same 1056 as an
    // unknown name.
    auto* p = findProperty(name);
    if (!p) throw ReferenceError("Property " + name + " not found on " + reportedName(), 1056);
    if (!p->writable || !p->set) throw ReferenceError("Property " + name + " is read-only.", 1074);
    p->set(obj, v);
}

Value ClassDef::call(Object& obj, const std::string& name, const Args& args) const {
    auto* m = findMethod(name);
    if (!m) throw TypeError("Method " + name + " not found on " + reportedName(), 1006);
    return m->call(obj, args);
}

// A base with x and y and a subclass with z give x, y, z. A property declared again in a subclass
// is listed twice, unlike in findProperty, which stops at the first.
std::vector<const PropertyDef*> ClassDef::allProperties() const {
    std::vector<const ClassDef*> chain;
    for (auto* c = this; c; c = c->super_.get()) chain.push_back(c);
    std::vector<const PropertyDef*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& p : (*it)->properties_) out.push_back(&p);
    return out;
}

bool ClassDef::hasStatic(const std::string& name) const {
    for (auto& s : statics_)
        if (s.name == name) return true;
    for (auto& s : staticMethods_)
        if (s.name == name) return true;
    return false;
}

// Static properties win over static methods of the same name. A method is wrapped in a new
// Function at each read.
Value ClassDef::getStatic(const std::string& name) const {
    for (auto& s : statics_)
        if (s.name == name) return s.get();
    for (auto& s : staticMethods_) {
        if (s.name == name) {
            auto fn = s.call;
            return Value(Function::make(Function::Impl(fn), name));
        }
    }
    throw ReferenceError("Property " + name + " not found on " + reportedName(), 1069);
}

void ClassDef::setStatic(const std::string& name, const Value& v) const {
    for (auto& s : statics_) {
        if (s.name == name) {
            if (!s.set) throw ReferenceError("Property " + name + " is read-only.", 1074);
            s.set(v);
            return;
        }
    }
    throw ReferenceError("Property " + name + " not found on " + reportedName(), 1056);
}

// Here methods come first, the reverse of getStatic. A static property is called when its value is
// a function; otherwise the search goes on and ends in the 1006 error.
Value ClassDef::callStatic(const std::string& name, const Args& args) const {
    for (auto& s : staticMethods_)
        if (s.name == name) return s.call(args);
    for (auto& s : statics_)
        if (s.name == name)
            if (auto f = s.get().toFunction()) return f->call(args);
    throw TypeError("Method " + name + " not found on " + reportedName(), 1006);
}

void ClassDef::mapType(const std::type_info& type, std::shared_ptr<ClassDef> def) {
    ++typeMapGeneration();
    auto& entries = typeMap()[std::type_index(type)];
    for (auto& e : entries) {
        if (e.type != &type) continue;
        if (!e.def.expired()) return;
        e = TypeEntry{&type, def, def->reportedName()};
        return;
    }
    entries.push_back(TypeEntry{&type, def, def->reportedName()});
}

void ClassDef::unmapType(const std::type_info& type, const ClassDef* def) {
    ++typeMapGeneration();
    auto& m = typeMap();
    auto it = m.find(std::type_index(type));
    if (it == m.end()) return;
    std::erase_if(it->second, [&](const TypeEntry& e) { return e.def.lock().get() == def; });
    if (it->second.empty()) m.erase(it);
}

std::string ClassDef::reportedNameOf(const std::type_info& type) {
    auto* e = entryFor(type, false);
    return e ? e->reported : std::string();
}

std::shared_ptr<ClassDef> ClassDef::forType(const std::type_info& type) {
    // Reflective calls ask this for every member they reach: the answer is
    // kept per type object (hashing a type by its name costs more than the
    // rest of a lookup). A kept answer holds while no class was registered
    // or removed and its definition lives; a definition that went may leave
    // another in its place, so that case asks the map again.
    struct Known {
        std::uint64_t generation;
        bool none; // no class for the type
        std::weak_ptr<ClassDef> def;
    };
    thread_local std::unordered_map<const std::type_info*, Known> known;
    const std::uint64_t generation = typeMapGeneration().load(std::memory_order_relaxed);
    auto it = known.find(&type);
    if (it != known.end() && it->second.generation == generation) {
        if (it->second.none) return nullptr;
        if (auto def = it->second.def.lock()) return def;
    }
    auto* e = entryFor(type, true);
    std::shared_ptr<ClassDef> def = e ? e->def.lock() : nullptr;
    if (known.size() >= 4096) known.clear();
    known.insert_or_assign(&type, Known{generation, !def, def});
    return def;
}

} // namespace ambrel
