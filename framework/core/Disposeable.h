#pragma once
// The ownership contract of the UI: whoever creates an element disposes it.
// `dispose` releases what the object holds and takes it off the display list.
#include "framework/core/InterfaceProbe.h"
#include "platform/core/ClassDef.h"

#include <string>
#include <vector>

namespace com::quillsen::ui::core {

class Disposeable {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.core.Disposeable";
    // What an object of another module must declare to count as one.
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"dispose"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    // This module's own objects by cast, any other by its declared members.
    static bool isDisposeable(const ambrel::ObjectRef& obj) {
        return dynamic_cast<const Disposeable*>(obj.get()) != nullptr || utils::declaresMembers(obj, members());
    }

    virtual ~Disposeable() = default;
    virtual void dispose() = 0;
};

} // namespace com::quillsen::ui::core
