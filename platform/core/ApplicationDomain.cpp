/*
 * Stores class definitions under their lookup names and resolves a name through the parent chain
 * before the domain's own table. define() links the superclass, indexes the members and then
 * publishes the definition. Defining, clearing and destroying a domain each raise one process-wide
 * count, by which a cached answer can be recognised as outdated.
 */
#include "platform/core/ApplicationDomain.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"

namespace ambrel {

namespace {
std::uint64_t& editionSlot() {
    static std::uint64_t edition = 0;
    return edition;
}
} // namespace

std::uint64_t ApplicationDomain::edition() { return editionSlot(); }

ApplicationDomain::ApplicationDomain(std::shared_ptr<ApplicationDomain> parent) : parent_(std::move(parent)) {}
ApplicationDomain::~ApplicationDomain() { ++editionSlot(); }

const std::shared_ptr<ApplicationDomain>& ApplicationDomain::current() {
    static auto root = std::make_shared<ApplicationDomain>();
    return root;
}

std::shared_ptr<ClassDef> ApplicationDomain::define(std::shared_ptr<ClassDef> def) {
    const std::string name = toLookupName(def->qualifiedName());
    // The match may come from a parent. The passed def is then neither linked nor indexed, so
    // callers must go on with the returned one.
    if (auto existing = findDefinition(name)) return existing;
    // A base that is not found leaves super_ null, and registering it later does not fill the
    // link.
    if (!def->superName().empty() && !def->super_) def->super_ = findDefinition(toLookupName(def->superName()));
    def->indexMembers();
    defs_[name] = def;
    order_.push_back(name);
    ++editionSlot();
    if (def->cppType()) ClassDef::mapType(*def->cppType(), def);
    return def;
}

bool ApplicationDomain::hasDefinition(const std::string& name) const { return findDefinition(name) != nullptr; }

std::shared_ptr<ClassDef> ApplicationDomain::findDefinition(const std::string& name) const {
    // Names are mostly asked in their lookup form already: no copy is made.
    if (name.find("::") == std::string::npos) return findLookupName(name);
    return findLookupName(toLookupName(name));
}

std::shared_ptr<ClassDef> ApplicationDomain::findLookupName(std::string_view key) const {
    // The recursion climbs before any table is read: for a root A, its child B and grandchild C,
    // the order is A, B, C.
    if (parent_)
        if (auto d = parent_->findLookupName(key)) return d;
    auto it = defs_.find(key);
    return it == defs_.end() ? nullptr : it->second;
}

std::shared_ptr<ClassDef> ApplicationDomain::getDefinition(const std::string& name) const {
    if (auto d = findDefinition(name)) return d;
    throw ReferenceError("Variable " + name + " is not defined.");
}

std::vector<std::string> ApplicationDomain::ownDefinitionNames() const { return order_; }

void ApplicationDomain::clear() {
    defs_.clear();
    order_.clear();
    ++editionSlot();
}

} // namespace ambrel
