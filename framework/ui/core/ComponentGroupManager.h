#pragma once
// Components that exclude each other: a component names the groups it
// belongs to, and registering it disposes the members those groups had.
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

#include <map>
#include <memory>
#include <string>

namespace com::quillsen::instance {

class ComponentGroupManager final : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.instance.ComponentGroupManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static const std::shared_ptr<ComponentGroupManager>& Instance();
    static void resetForTests();

    // Each group's earlier members get "GROUP_CONFLICT" and are disposed
    // (each once, from a snapshot); then the group holds only this one.
    void addGroups(const std::string& key, const ambrel::ObjectRef& instance);
    bool hasInstanceClass(const std::string& key) const { return instances_.count(key) != 0; }
    ambrel::ObjectRef getInstanceByKey(const std::string& key) const;
    void disposeAllOpenFrame();

    std::size_t groupSize(const std::string& group) const;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void onInstanceDispose(ambrel::Event& event);
    void forget(const ambrel::ObjectRef& instance);

    std::map<std::string, std::map<std::string, ambrel::ObjectRef>> groups_;
    std::map<std::string, ambrel::ObjectRef> instances_;
};

} // namespace com::quillsen::instance
