#include "framework/ui/core/StyledParts.h"

#include "framework/core/InterfaceProbe.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Errors.h"
#include "platform/core/TypeCast.h"

namespace com::quillsen::ui {

using ambrel::Value;

namespace {
[[noreturn]] void wrongKind(const ambrel::ObjectRef& built, const std::string& stylename, const std::string& role,
                            const std::string& wanted) {
    utils::ObjectUtils::disposeObject(built);
    throw ambrel::ArgumentError("The style " + stylename + " cannot be the " + role + ": it does not build " + wanted +
                                ".");
}
} // namespace

ambrel::DisplayObjectRef creatDisplayPart(const std::string& stylename, const std::string& role) {
    ambrel::ObjectRef built = ComponentFactory::Instance()->creat(stylename);
    auto display = ambrel::objectCast<ambrel::DisplayObject>(built);
    if (!display) wrongKind(built, stylename, role, "a display object");
    return display;
}

ambrel::DisplayObjectRef creatTextPart(const std::string& stylename, const std::string& role) {
    ambrel::ObjectRef built = ComponentFactory::Instance()->creat(stylename);
    auto display = ambrel::objectCast<ambrel::DisplayObject>(built);
    if (!display || (!ambrel::objectCast<ambrel::TextField>(built.get()) && !utils::declaresMembers(built, {"text"})))
        wrongKind(built, stylename, role, "a text display");
    return display;
}

FrameFilters frameFiltersFromValue(const Value& v) {
    FrameFilters frames;
    auto list = v.as<ambrel::Array>();
    if (!list) return frames;
    for (auto& entry : list->items()) {
        ComponentFactory::FilterList filters;
        if (auto inner = entry.as<ambrel::Array>())
            for (auto& f : inner->items())
                if (auto filter = f.as<ambrel::BitmapFilter>()) filters.push_back(filter);
        frames.push_back(std::move(filters));
    }
    return frames;
}

ambrel::ArrayRef filterListValue(const ComponentFactory::FilterList& list) {
    auto out = std::make_shared<ambrel::Array>();
    for (auto& f : list) out->push(Value(std::static_pointer_cast<ambrel::Object>(f)));
    return out;
}

Value frameFiltersValue(const FrameFilters& frames) {
    auto out = std::make_shared<ambrel::Array>();
    for (auto& frame : frames) out->push(Value(filterListValue(frame)));
    return Value(out);
}

} // namespace com::quillsen::ui
