#pragma once
// Code's handle on a native extension: synchronous calls by name and
// "status" notices (StatusEvent with code and level). A context belongs to
// the code that created it: when that code is unloaded, the context is
// disposed with it.
#include "platform/app/NativeExtension.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Events.h"

#include <memory>
#include <string>
#include <type_traits>

namespace ambrel {

class ExtensionContext : public EventDispatcher {
public:
    // Null when the extension is not registered or offers no such type.
    static std::shared_ptr<ExtensionContext> createExtensionContext(const std::string& extensionID,
                                                                    const std::string& contextType);

    ~ExtensionContext() override;

    // Raises the error the extension raises; after dispose, an
    // IllegalOperationError.
    Value call(const std::string& functionName, const Args& args = {});
    template <class... A>
    requires(sizeof...(A) > 0 && !(std::is_same_v<std::remove_cvref_t<A>, Args> || ...)) Value
        call(const std::string& functionName, A&&... args) {
        return call(functionName, Args{Value(std::forward<A>(args))...});
    }
    void dispose();
    bool disposed() const { return !impl_; }

    const std::string& extensionID() const { return id_; }
    const std::string& contextType() const { return type_; }

    // Used by NativeExtension::sendStatus.
    void queueStatus(const std::string& code, const std::string& level);

    ExtensionContext(std::string id, std::string type, std::shared_ptr<NativeExtension> impl);

protected:
    std::string nativeClassName() const override { return "flash.external::ExtensionContext"; }

private:
    std::string id_, type_;
    std::shared_ptr<NativeExtension> impl_;
    ContextRef owner_;
    std::uint64_t stopToken_ = 0;
};

} // namespace ambrel
