#pragma once
// How the creation views build their parts from the style sheet: through
// the component factory, by style name, and never by throwing. A part the
// factory cannot build (the UI module lacks its class, the style is not
// stored) or that is not of the kind the view needs is skipped with one
// trace line naming the view and the style; the view goes on without it.
#include "framework/ui/image/CustomBitmap.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Object.h"

#include <memory>
#include <string>

namespace register_::parts {

com::quillsen::ui::image::CustomBitmapRef bitmap(const char* view, const std::string& style);
ambrel::ObjectRef custom(const char* view, const std::string& style, const ambrel::Args& args = {});
ambrel::ObjectRef component(const char* view, const std::string& style, const ambrel::Args& args = {});

void skipped(const char* view, const std::string& style, const std::string& why);
void disposeWrongKind(const ambrel::ObjectRef& part);

// The part as the kind the view needs; anything else is skipped (and
// disposed when it was built).
template <class T> std::shared_ptr<T> as(const char* view, const std::string& style, const ambrel::ObjectRef& part) {
    if (!part) return nullptr;
    if (auto typed = std::dynamic_pointer_cast<T>(part)) return typed;
    skipped(view, style, "it is not a " + std::string(T::kClassName));
    disposeWrongKind(part);
    return nullptr;
}

} // namespace register_::parts
