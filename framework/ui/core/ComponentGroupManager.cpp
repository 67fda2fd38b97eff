/*
 * Keeps two tables, one from group name to its current member and one from key to instance, so
 * that a newcomer can push out whoever held its groups. Control runs in a loop: addGroups disposes
 * the earlier members, their "dispose" event comes back through onInstanceDispose, and forget then
 * erases them from the same tables addGroups is working on. Loops that dispose therefore walk a
 * copied list and look entries up again afterwards. disposeAllOpenFrame uses the same tables to
 * clear out whatever has a parent on display.
 */
#include "framework/ui/core/ComponentGroupManager.h"

#include "framework/ui/events/ComponentEvent.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObject.h"

#include <set>
#include <vector>

namespace com::quillsen::instance {

using ambrel::ObjectRef;
using ambrel::Value;

namespace {
constexpr const char* kDispose = "dispose";

std::shared_ptr<ComponentGroupManager>& instanceSlot() {
    static std::shared_ptr<ComponentGroupManager> slot;
    return slot;
}

// Reads the member by name, so the instance needs no particular C++ type. A value that is not an
// Array gives an empty list, and the instance then displaces nobody.
std::vector<std::string> groupsOf(const ObjectRef& instance) {
    std::vector<std::string> names;
    if (auto list = ambrel::getMember(instance, "groups").as<ambrel::Array>())
        for (auto& v : list->items()) names.push_back(v.toString());
    return names;
}

// An object without the member counts as still live, so it is disposed like the others.
bool isGone(const ObjectRef& o) { return ambrel::hasMember(o, "isDie") && ambrel::getMember(o, "isDie").toBoolean(); }

// Objects that are not display objects answer false here, so disposeAllOpenFrame leaves them
// registered.
bool hasParent(const ObjectRef& o) {
    auto d = std::dynamic_pointer_cast<ambrel::DisplayObject>(o);
    return d && d->parent();
}
} // namespace

// The slot is filled on first use and again after resetForTests. The returned reference is the
// slot itself: one kept across a reset reads null until the next Instance call, so copy the
// pointer to hold on to a manager.
const std::shared_ptr<ComponentGroupManager>& ComponentGroupManager::Instance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_shared<ComponentGroupManager>();
    return slot;
}

void ComponentGroupManager::resetForTests() { instanceSlot().reset(); }

void ComponentGroupManager::addGroups(const std::string& key, const ObjectRef& instance) {
    if (!instance) return;
    // Members are disposed from a snapshot of each group, each at most once:
    // a member of two of the groups, or one whose dispose takes another
    // member with it, is not disposed again.
    std::set<const ambrel::Object*> disposed;
    for (const auto& group : groupsOf(instance)) {
        std::vector<ObjectRef> members;
        if (auto it = groups_.find(group); it != groups_.end())
            for (auto& [k, m] : it->second) members.push_back(m);
        for (auto& member : members) {
            // The instance may already be in the group, either because it is being added again or
            // because its list names the group twice; it must not dispose itself.
            if (member == instance || !disposed.insert(member.get()).second || isGone(member)) continue;
            if (auto d = std::dynamic_pointer_cast<ambrel::EventDispatcher>(member))
                d->dispatchEvent(std::make_shared<events::ComponentEvent>(events::ComponentEvent::GROUP_CONFLICT));
            // Asked a second time because a GROUP_CONFLICT listener may have disposed the member
            // already.
            if (!isGone(member)) utils::ObjectUtils::disposeObject(member);
        }
        // Written only after the disposals, since those can run forget on this very map. If A held
        // "g" under key "a" and B arrives under "b", the group goes from {a: A} to {b: B}, so its
        // size stays 1.
        groups_[group] = {{key, instance}};
        if (auto d = std::dynamic_pointer_cast<ambrel::EventDispatcher>(instance))
            d->addEventListener(kDispose, ambrel::Function::bind(self<ComponentGroupManager>(),
                                                                 &ComponentGroupManager::onInstanceDispose));
    }
    // Outside the loop, so an instance that names no group can still be found by its key. A key
    // already in use now points to the newcomer.
    instances_[key] = instance;
}

// The local reference keeps the target alive while forget erases table entries that may be its
// last owners.
void ComponentGroupManager::onInstanceDispose(ambrel::Event& event) {
    ObjectRef target = event.target();
    if (auto d = std::dynamic_pointer_cast<ambrel::EventDispatcher>(target))
        d->removeEventListener(
            kDispose, ambrel::Function::bind(self<ComponentGroupManager>(), &ComponentGroupManager::onInstanceDispose));
    forget(target);
}

// Matches by identity, not by key, because the event carries only the object. Each loop stops
// right after its erase, as the iterator is no longer valid then. A group left without members
// stays in groups_ as an empty map.
void ComponentGroupManager::forget(const ObjectRef& instance) {
    for (auto it = instances_.begin(); it != instances_.end(); ++it)
        if (it->second == instance) {
            instances_.erase(it);
            break;
        }
    for (auto& [name, members] : groups_)
        for (auto it = members.begin(); it != members.end(); ++it)
            if (it->second == instance) {
                members.erase(it);
                break;
            }
}

ObjectRef ComponentGroupManager::getInstanceByKey(const std::string& key) const {
    auto it = instances_.find(key);
    return it == instances_.end() ? nullptr : it->second;
}

// Uses find rather than operator[], so asking about an unknown group does not create it.
std::size_t ComponentGroupManager::groupSize(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? 0 : it->second.size();
}

void ComponentGroupManager::disposeAllOpenFrame() {
    // Shown members leave their groups before anything is disposed, so code that runs during a
    // dispose no longer finds them there.
    for (auto& [name, members] : groups_)
        for (auto it = members.begin(); it != members.end();)
            it = hasParent(it->second) ? members.erase(it) : std::next(it);
    // Copied out first because each dispose can erase from instances_ through forget, which would
    // break a direct walk over the map.
    std::vector<std::pair<std::string, ObjectRef>> shown;
    for (auto& [key, instance] : instances_)
        if (hasParent(instance)) shown.emplace_back(key, instance);
    std::set<const ambrel::Object*> disposed;
    for (auto& [key, instance] : shown) {
        if (!disposed.insert(instance.get()).second) continue;
        if (ambrel::hasMember(instance, "isAddToPool")) ambrel::setMember(instance, "isAddToPool", Value(false));
        if (!isGone(instance)) utils::ObjectUtils::disposeObject(instance);
        // The dispose may have removed the entry already, or a new instance may have been
        // registered under the key meanwhile; the comparison keeps such a newcomer.
        if (auto it = instances_.find(key); it != instances_.end() && it->second == instance) instances_.erase(it);
    }
}

ambrel::ClassRef ComponentGroupManager::declareClass(ambrel::ApplicationDomain& domain) {
    using G = ComponentGroupManager;
    return ambrel::ClassBuilder<G>(kClassName)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<G> { return Instance(); })
        .methodRaw(
            "addGroups",
            [](G& g, const ambrel::Args& a) {
        g.addGroups(ambrel::argAt(a, 0).toString(), ambrel::argAt(a, 1).toObject());
        return Value();
            })
        .methodRaw(
            "hasInstanceClass",
            [](G& g, const ambrel::Args& a) { return Value(g.hasInstanceClass(ambrel::argAt(a, 0).toString())); })
        .methodRaw(
            "getInstanceByKey",
            [](G& g, const ambrel::Args& a) { return Value(g.getInstanceByKey(ambrel::argAt(a, 0).toString())); })
        .method("disposeAllOpenFrame", &G::disposeAllOpenFrame)
        .registerIn(domain);
}

} // namespace com::quillsen::instance
