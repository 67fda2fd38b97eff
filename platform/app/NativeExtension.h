#pragma once
// The implementation side of a native extension: what an extension context
// forwards its calls to. An extension answers calls synchronously and may
// send status notices, which reach the context's listeners in a later frame.
#include "platform/core/Function.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace ambrel {

class ExtensionContext;

class NativeExtension {
public:
    virtual ~NativeExtension() = default;

    // A call by name. Unknown names should raise ArgumentError.
    virtual Value call(const std::string& name, const Args& args) = 0;
    // The context is being disposed (also when the code that made it is unloaded).
    virtual void dispose() {}

protected:
    // Queues a "status" notice (code, level). Call on the frame loop's
    // thread; from another thread go through Runtime::postFromThread.
    void sendStatus(const std::string& code, const std::string& level);

private:
    friend class ExtensionContext;
    std::weak_ptr<ExtensionContext> context_;
};

// Makes the implementation for a context type ("" is the default type);
// null when the extension offers no such type.
using ExtensionFactory = std::function<std::shared_ptr<NativeExtension>(const std::string& contextType)>;

} // namespace ambrel
