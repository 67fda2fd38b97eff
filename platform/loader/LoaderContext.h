#pragma once
// How a Loader loads: into which code domain (null: a new child of the
// application's domain), whether code may be imported from bytes at all, and
// the start parameters the loaded movie reads from its LoaderInfo.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Record.h"

namespace ambrel {

class LoaderContext : public Object {
public:
    explicit LoaderContext(bool checkPolicyFile = false, DomainRef applicationDomain = nullptr)
        : applicationDomain(std::move(applicationDomain)), checkPolicyFile(checkPolicyFile) {}

    DomainRef applicationDomain;
    // A movie with code loaded from bytes is refused unless this is set.
    bool allowCodeImport = false;
    bool checkPolicyFile = false; // kept for code that sets it; nothing here fetches policy files
    RecordRef parameters;         // texts by name; null: none

protected:
    std::string nativeClassName() const override { return "flash.system::LoaderContext"; }
};

using LoaderContextRef = std::shared_ptr<LoaderContext>;

} // namespace ambrel
