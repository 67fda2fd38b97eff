#pragma once
// A display that states its own visible rectangle; layers, tips and the
// measuring utilities use it instead of measured bounds.
#include "framework/core/InterfaceProbe.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/geom/Geom.h"

#include <optional>
#include <string>
#include <vector>

namespace com::quillsen::instance {

class IManualSize {
public:
    static constexpr const char* kClassName = "com.quillsen.instance.IManualSize";
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"viewRectangle"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    // The stated rectangle of any object that is one (this module's by
    // cast, another module's through its declared `viewRectangle`, read as
    // any object with x, y, width and height).
    static std::optional<ambrel::Rectangle> viewRectangleOf(const ambrel::ObjectRef& obj) {
        if (auto* m = dynamic_cast<const IManualSize*>(obj.get())) return m->viewRectangle();
        if (!utils::declaresMembers(obj, members())) return std::nullopt;
        auto r = ambrel::getMember(obj, "viewRectangle").toObject();
        if (!r) return ambrel::Rectangle{};
        return ambrel::Rectangle{ambrel::getMember(r, "x").toNumber(), ambrel::getMember(r, "y").toNumber(),
                                 ambrel::getMember(r, "width").toNumber(), ambrel::getMember(r, "height").toNumber()};
    }

    virtual ~IManualSize() = default;
    virtual ambrel::Rectangle viewRectangle() const = 0;
};

} // namespace com::quillsen::instance
