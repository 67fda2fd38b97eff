/*
 * Builds parts by style name through the factory, checks their kind before handing them out, and
 * sets frame and text on them. The two creat functions cast what the factory returns and pass a
 * misfit to wrongKind, which never returns. The two setters ask ownPart whether the part is
 * exactly one of the framework's classes and otherwise go through DisplayUtils or the object
 * model. The last three functions turn per-frame filter lists into nested arrays and back.
 */
#include "framework/ui/core/StyledParts.h"

#include "framework/core/InterfaceProbe.h"
#include "framework/ui/image/Image.h"
#include "framework/ui/image/ScaleBitmapImage.h"
#include "framework/ui/text/FilterFrameText.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Errors.h"
#include "platform/core/TypeCast.h"

#include <typeinfo>

namespace com::quillsen::ui {

using ambrel::Value;

namespace {
[[noreturn]] void wrongKind(const ambrel::ObjectRef& built, const std::string& stylename, std::string_view role,
                            const std::string& wanted) {
    // Disposed before the throw, because the caller never receives the object and could not
    // release it.
    utils::ObjectUtils::disposeObject(built);
    throw ambrel::ArgumentError("The style " + stylename + " cannot be the " + std::string(role) +
                                ": it does not build " + wanted + ".");
}
} // namespace

ambrel::DisplayObjectRef creatDisplayPart(const std::string& stylename, std::string_view role) {
    ambrel::ObjectRef built = ComponentFactory::Instance()->creat(stylename);
    auto display = ambrel::objectCast<ambrel::DisplayObject>(built);
    if (!display) wrongKind(built, stylename, role, "a display object");
    return display;
}

ambrel::DisplayObjectRef creatTextPart(const std::string& stylename, std::string_view role) {
    ambrel::ObjectRef built = ComponentFactory::Instance()->creat(stylename);
    auto display = ambrel::objectCast<ambrel::DisplayObject>(built);
    // A display that is no TextField still passes when it declares a text member, the one
    // setPartText later sets by name.
    if (!display || (!ambrel::objectCast<ambrel::TextField>(built.get()) && !utils::declaresMembers(built, {"text"})))
        wrongKind(built, stylename, role, "a text display");
    return display;
}

namespace {
// Exactly the framework's class of that kind, registered as such: its member
// reached by name is the one called here.
template <class T> T* ownPart(const ambrel::DisplayObjectRef& part) {
    // The type must match exactly: a subclass could replace the member, so it gets null here and
    // takes the caller's general path. The match also makes the static_cast below valid.
    if (!part || typeid(*part) != typeid(T) || !utils::registeredClassOf(part)) return nullptr;
    return static_cast<T*>(part.get());
}
} // namespace

void setPartFrame(const ambrel::DisplayObjectRef& part, int frame) {
    if (auto* text = ownPart<text::FilterFrameText>(part)) return text->setFrame(frame);
    if (auto* image = ownPart<image::ScaleBitmapImage>(part)) return image->setFrame(frame);
    if (auto* image = ownPart<image::Image>(part)) return image->setFrame(frame);
    utils::DisplayUtils::setFrame(part, frame);
}

void setPartText(const ambrel::DisplayObjectRef& part, const std::string& text) {
    if (auto* own = ownPart<text::FilterFrameText>(part)) return own->setText(text);
    ambrel::setMember(part, "text", Value(text));
}

FrameFilters frameFiltersFromValue(const Value& v) {
    FrameFilters frames;
    auto list = v.as<ambrel::Array>();
    if (!list) return frames;
    // Adds one list per entry, even for an entry that is no array, so positions hold: [[f], 5,
    // [g]] gives three lists, the second empty. Inner items that are no filter are dropped.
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
