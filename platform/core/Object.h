#pragma once
// The root of the object model: every value that code can hold by reference
// (records, arrays, display objects, events, loaders...) is an Object held by
// std::shared_ptr. Identities are unique for the life of the process, so they
// serve as map keys and never collide with a dead object's.
#include <cstdint>
#include <memory>
#include <string>

namespace ambrel {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint64_t objectId() const { return id_; }

    // Qualified class name as code sees it ("pkg::Name"): the name a class was
    // registered under, else the platform name the C++ type declares.
    std::string qualifiedClassName() const;

    template <class T> std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <class T> std::shared_ptr<const T> self() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
    // For a callback that must not keep this object alive.
    template <class T> std::weak_ptr<T> weakSelf() { return self<T>(); }

protected:
    // Name used when no registered class maps the dynamic type; platform
    // classes override it ("flash.display::Sprite").
    virtual std::string nativeClassName() const { return "Object"; }

private:
    std::uint64_t id_;
};

using ObjectRef = std::shared_ptr<Object>;
using WeakObjectRef = std::weak_ptr<Object>;

// What code reaching a class by name sees of it (ClassDef.h), and the
// registry it is declared in.
class ClassDef;
class ApplicationDomain;
using ClassRef = std::shared_ptr<ClassDef>;

// "pkg.Name" or "pkg::Name" -> "pkg::Name" (the form instances report).
std::string toReportedName(const std::string& qualifiedName);
// "pkg::Name" -> "pkg.Name" (the form lookups take).
std::string toLookupName(const std::string& name);

} // namespace ambrel
