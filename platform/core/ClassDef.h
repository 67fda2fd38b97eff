#pragma once
// Class definitions reachable by qualified name: what another movie, a style
// sheet or a game module may see of a C++ class (constructor, properties in
// a stable order with their type names, methods, statics), declared in one
// static function next to the class with ClassBuilder.
#include "platform/core/Convert.h"
#include "platform/core/Errors.h"
#include "platform/core/Function.h"
#include "platform/core/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ambrel {

class ApplicationDomain;

struct PropertyDef {
    std::string name;
    std::string typeName;
    bool readable = true;
    bool writable = false;
    bool isAccessor = true; // false: a plain variable
    // The setter takes a Number: a text given to it is read as one, so it
    // may be read once ahead for many writes.
    bool takesNumber = false;
    std::function<Value(Object&)> get;
    std::function<void(Object&, const Value&)> set;
};

struct MethodDef {
    std::string name;
    std::function<Value(Object&, const Args&)> call;
};

struct StaticDef {
    std::string name;
    std::string typeName;
    std::function<Value()> get;
    std::function<void(const Value&)> set; // empty: read-only
};

struct StaticMethodDef {
    std::string name;
    std::function<Value(const Args&)> call;
};

class ClassDef : public Object {
public:
    static constexpr std::size_t kMaxConstructorArgs = 13;

    explicit ClassDef(std::string qualifiedName);

    const std::string& qualifiedName() const { return name_; }         // "pkg.Name"
    std::string reportedName() const { return toReportedName(name_); } // "pkg::Name"
    std::string shortName() const;
    const std::string& superName() const { return superName_; }
    const std::shared_ptr<ClassDef>& superclass() const { return super_; }
    bool isSubclassOf(std::string_view qualifiedName) const;
    // True when the object's class (the one registered for its C++ type,
    // else the name it reports) is this class or one below it.
    bool isInstance(const Object& object) const;

    // Builds an instance; text arguments are coerced to the parameter types.
    // More than 13 arguments raise ArgumentError "arguments too long".
    ObjectRef construct(const Args& args = {}) const;
    bool constructible() const { return static_cast<bool>(ctor_); }

    // Instance members, searched up the superclass chain.
    const PropertyDef* findProperty(const std::string& name) const;
    const MethodDef* findMethod(const std::string& name) const;
    Value get(Object& obj, const std::string& name) const;
    void set(Object& obj, const std::string& name, const Value& v) const;
    Value call(Object& obj, const std::string& name, const Args& args = {}) const;
    bool hasMember(const std::string& name) const;

    // Properties of this class and its superclasses, base first, each in the
    // order of declaration.
    std::vector<const PropertyDef*> allProperties() const;

    // Statics (this class only, as the runtime looks them up).
    bool hasStatic(const std::string& name) const;
    Value getStatic(const std::string& name) const;
    void setStatic(const std::string& name, const Value& v) const;
    Value callStatic(const std::string& name, const Args& args = {}) const;

    // The reported name of an object's dynamic C++ type, when a class was
    // registered for it (else empty).
    static std::string reportedNameOf(const std::type_info& type);
    // The definition registered for a C++ type, if any.
    static std::shared_ptr<ClassDef> forType(const std::type_info& type);

    // The number of arguments the constructor declares, and the C++ type
    // whose instances report this class's name (none for classes whose
    // instances name themselves, as a movie's symbol classes do).
    std::size_t constructorArity() const { return ctorArity_; }
    const std::type_info* cppType() const { return cppType_; }

protected:
    std::string nativeClassName() const override { return "Class"; }

private:
    // Only the builder fills a definition, and only its domain links it to
    // its superclass and maps its C++ type, so a registered class cannot
    // change under the code that looked it up.
    template <class> friend class ClassBuilder;
    friend class ApplicationDomain;
    static void mapType(const std::type_info& type, std::shared_ptr<ClassDef> def);
    static void unmapType(const std::type_info& type, const ClassDef* def);
    // Indexes the members of the whole superclass chain by name, once the
    // domain has linked the chain (it cannot change after that), so a
    // lookup by name is one hash probe instead of a walk of every class's
    // lists. A definition no domain linked is searched by walking.
    void indexMembers();

    std::string name_;
    std::string superName_;
    std::shared_ptr<ClassDef> super_;
    std::function<ObjectRef(const Args&)> ctor_;
    std::size_t ctorArity_ = 0;
    std::vector<PropertyDef> properties_;
    std::vector<MethodDef> methods_;
    std::vector<StaticDef> statics_;
    std::vector<StaticMethodDef> staticMethods_;
    const std::type_info* cppType_ = nullptr;
    std::unordered_map<std::string, const PropertyDef*> propertyIndex_;
    std::unordered_map<std::string, const MethodDef*> methodIndex_;
    bool indexed_ = false;
};

// Declares a class next to its C++ type T, one call per item. A class that
// code reaches by name keeps that name in one constant, which both its
// registration and the name its instances report use:
//
//   // Foo.h
//   class Foo : public Sprite {
//   public:
//       static constexpr const char* kClassName = "com.x.Foo";
//       static ClassRef declareClass(ApplicationDomain& domain); // in Foo.cpp
//       ...
//   protected:
//       std::string nativeClassName() const override { return toReportedName(kClassName); }
//   };
//
//   // Foo.cpp
//   ClassRef Foo::declareClass(ApplicationDomain& domain) {
//       return ClassBuilder<Foo>(kClassName)
//           .base(Sprite::kClassName)
//           .constructor<std::string, int>()
//           .property("label", &Foo::label, &Foo::setLabel)
//           .method("show", &Foo::show)
//           .staticMethod("getInstance", &Foo::getInstance)
//           .registerIn(domain);
//   }
//
// ClassBuilder<Object> declares a class with no C++ type of its own (its
// instances report their names themselves).
template <class T> class ClassBuilder {
public:
    explicit ClassBuilder(std::string qualifiedName) : def_(std::make_shared<ClassDef>(std::move(qualifiedName))) {
        if constexpr (!std::is_same_v<T, Object>) def_->cppType_ = &typeid(T);
    }

    ClassBuilder& base(std::string superName) {
        def_->superName_ = std::move(superName);
        return *this;
    }

    template <class... A> ClassBuilder& constructor() {
        static_assert(sizeof...(A) <= ClassDef::kMaxConstructorArgs, "at most 13 constructor arguments");
        def_->ctorArity_ = sizeof...(A);
        def_->ctor_ = [](const Args& args) -> ObjectRef { return build<A...>(args, std::index_sequence_for<A...>{}); };
        return *this;
    }

    // Constructor with a custom factory taking the raw arguments.
    ClassBuilder& factory(std::function<std::shared_ptr<T>(const Args&)> f, std::size_t arity = 0) {
        def_->ctorArity_ = arity;
        def_->ctor_ = [f = std::move(f)](const Args& args) -> ObjectRef { return f(args); };
        return *this;
    }

    template <class R> ClassBuilder& property(std::string name, R (T::*getter)() const) {
        PropertyDef p;
        p.name = std::move(name);
        p.typeName = typeNameOf<R>();
        p.get = [getter](Object& o) { return toValue((static_cast<T&>(o).*getter)()); };
        def_->properties_.push_back(std::move(p));
        return *this;
    }

    template <class R, class S> ClassBuilder& property(std::string name, R (T::*getter)() const, void (T::*setter)(S)) {
        PropertyDef p;
        p.name = std::move(name);
        p.typeName = typeNameOf<R>();
        p.writable = true;
        p.takesNumber = std::is_same_v<Bare<S>, double>;
        p.get = [getter](Object& o) { return toValue((static_cast<T&>(o).*getter)()); };
        p.set = [setter](Object& o, const Value& v) { callSetter<S>(static_cast<T&>(o), setter, v); };
        def_->properties_.push_back(std::move(p));
        return *this;
    }

    // A property that can be written and not read back.
    template <class S> ClassBuilder& writeOnlyProperty(std::string name, void (T::*setter)(S)) {
        PropertyDef p;
        p.name = std::move(name);
        p.typeName = typeNameOf<Bare<S>>();
        p.writable = true;
        p.takesNumber = std::is_same_v<Bare<S>, double>;
        p.set = [setter](Object& o, const Value& v) { callSetter<S>(static_cast<T&>(o), setter, v); };
        def_->properties_.push_back(std::move(p));
        return *this;
    }

    // A plain public variable.
    template <class V> ClassBuilder& variable(std::string name, V T::*field) {
        PropertyDef p;
        p.name = std::move(name);
        p.typeName = typeNameOf<V>();
        p.writable = true;
        p.isAccessor = false;
        p.takesNumber = std::is_same_v<V, double>;
        p.get = [field](Object& o) { return toValue(static_cast<T&>(o).*field); };
        p.set = [field](Object& o, const Value& v) { static_cast<T&>(o).*field = fromValue<V>(v); };
        def_->properties_.push_back(std::move(p));
        return *this;
    }

    template <class M> ClassBuilder& method(std::string name, M m) {
        MethodDef d;
        d.name = std::move(name);
        d.call = [m](Object& o, const Args& args) { return callMethod(static_cast<T&>(o), m, args); };
        def_->methods_.push_back(std::move(d));
        return *this;
    }

    ClassBuilder& methodRaw(std::string name, std::function<Value(T&, const Args&)> fn) {
        MethodDef d;
        d.name = std::move(name);
        d.call = [fn = std::move(fn)](Object& o, const Args& args) { return fn(static_cast<T&>(o), args); };
        def_->methods_.push_back(std::move(d));
        return *this;
    }

    template <class R, class... A> ClassBuilder& staticMethod(std::string name, R (*fn)(A...)) {
        StaticMethodDef d;
        d.name = std::move(name);
        d.call = [fn](const Args& args) { return invokeFree(fn, args, std::index_sequence_for<A...>{}); };
        def_->staticMethods_.push_back(std::move(d));
        return *this;
    }

    ClassBuilder& staticMethodRaw(std::string name, std::function<Value(const Args&)> fn) {
        def_->staticMethods_.push_back({std::move(name), std::move(fn)});
        return *this;
    }

    template <class R> ClassBuilder& staticProperty(std::string name, R (*getter)()) {
        StaticDef s;
        s.name = std::move(name);
        s.typeName = typeNameOf<R>();
        s.get = [getter] { return toValue(getter()); };
        def_->statics_.push_back(std::move(s));
        return *this;
    }

    template <class R, class S> ClassBuilder& staticProperty(std::string name, R (*getter)(), void (*setter)(S)) {
        StaticDef s;
        s.name = std::move(name);
        s.typeName = typeNameOf<R>();
        s.get = [getter] { return toValue(getter()); };
        s.set = [setter](const Value& v) { setter(fromValue<S>(v)); };
        def_->statics_.push_back(std::move(s));
        return *this;
    }

    // A static variable.
    template <class V> ClassBuilder& staticVariable(std::string name, V* var) {
        StaticDef s;
        s.name = std::move(name);
        s.typeName = typeNameOf<V>();
        s.get = [var] { return toValue(*var); };
        s.set = [var](const Value& v) { *var = fromValue<V>(v); };
        def_->statics_.push_back(std::move(s));
        return *this;
    }

    ClassBuilder& staticConstant(std::string name, Value v) {
        StaticDef s;
        s.name = std::move(name);
        s.typeName = v.isString() ? "String" : (v.isNumeric() ? "Number" : "*");
        s.get = [v] { return v; };
        def_->statics_.push_back(std::move(s));
        return *this;
    }

    // Registers the definition in the domain (first definition of a name
    // wins there) and returns it.
    ClassRef registerIn(ApplicationDomain& domain);
    ClassRef definition() const { return def_; }

private:
    template <class... A, std::size_t... I> static ObjectRef build(const Args& args, std::index_sequence<I...>) {
        return std::make_shared<T>(fromValue<A>(argAt(args, I))...);
    }
    // A setter of a text by reference takes the value's own text, not a copy
    // of it; every other parameter is coerced.
    template <class S> static void callSetter(T& self, void (T::*setter)(S), const Value& v) {
        if constexpr (std::is_same_v<S, const std::string&>) {
            if (v.isString()) {
                (self.*setter)(v.stringRef());
                return;
            }
        }
        (self.*setter)(fromValue<S>(v));
    }
    template <class M> static Value callMethod(T& self, M m, const Args& args) { return callMethodImpl(self, m, args); }
    template <class R, class C, class... A> static Value callMethodImpl(T& self, R (C::*m)(A...), const Args& args) {
        return invokeWithArgs(self, m, args, std::index_sequence_for<A...>{});
    }
    template <class R, class C, class... A>
    static Value callMethodImpl(T& self, R (C::*m)(A...) const, const Args& args) {
        return invokeWithArgs(self, m, args, std::index_sequence_for<A...>{});
    }

    ClassRef def_;
};

} // namespace ambrel

#include "platform/core/ApplicationDomain.h"

namespace ambrel {
template <class T> ClassRef ClassBuilder<T>::registerIn(ApplicationDomain& domain) { return domain.define(def_); }
} // namespace ambrel
