#pragma once
// A code domain: a registry of class definitions with a parent. Lookups ask
// the parent chain first (a loaded movie cannot replace its host's classes),
// then the domain itself; within one domain the first definition of a name
// wins and later ones are ignored.
#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ambrel {

class ClassDef;

class ApplicationDomain : public Object {
public:
    explicit ApplicationDomain(std::shared_ptr<ApplicationDomain> parent = nullptr);
    ~ApplicationDomain() override;

    // The application's own domain (the launcher's).
    static const std::shared_ptr<ApplicationDomain>& current();

    const std::shared_ptr<ApplicationDomain>& parentDomain() const { return parent_; }

    // Adds a definition; when the name is already defined here (or in a
    // parent), the existing one stays and is returned.
    std::shared_ptr<ClassDef> define(std::shared_ptr<ClassDef> def);

    bool hasDefinition(const std::string& name) const;
    // Raises ReferenceError ("Variable X is not defined.") when absent.
    std::shared_ptr<ClassDef> getDefinition(const std::string& name) const;
    // nullptr when absent.
    std::shared_ptr<ClassDef> findDefinition(const std::string& name) const;

    // Names defined in this domain itself, in order of definition.
    std::vector<std::string> ownDefinitionNames() const;

    // Forgets every definition of this domain (an unloaded movie's domain).
    void clear();

    // A count that grows whenever any domain gains, forgets or drops
    // definitions: an answer found by name is still right while it stays.
    static std::uint64_t edition();

protected:
    std::string nativeClassName() const override { return "flash.system::ApplicationDomain"; }

private:
    std::shared_ptr<ClassDef> findLookupName(std::string_view key) const;
    std::shared_ptr<ApplicationDomain> parent_;
    // Looked up by a view of the name: class names share long prefixes, so
    // they are hashed once rather than compared along a tree.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, std::shared_ptr<ClassDef>, NameHash, std::equal_to<>> defs_;
    std::vector<std::string> order_;
};

using DomainRef = std::shared_ptr<ApplicationDomain>;

} // namespace ambrel
