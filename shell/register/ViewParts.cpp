/*
 * Wraps the three building calls of the component factory so that a null result and a
 * std::exception both end as one trace line and a null part. The callers need only test the part
 * they get. Disposal of a part of the wrong kind is shielded in the same way, but its trace line
 * names no view or style.
 */
#include "shell/register/ViewParts.h"

#include "framework/ui/core/ComponentFactory.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/util/Trace.h"

#include <functional>

namespace register_::parts {

using com::quillsen::ui::ComponentFactory;

namespace {
// R has to be a pointer-like type: the result is tested as a bool and nullptr stands for failure.
template <class R> R guarded(const char* view, const std::string& style, const std::function<R()>& make) {
    try {
        R part = make();
        if (!part) skipped(view, style, "the factory built nothing");
        return part;
    } catch (const std::exception& e) {
        skipped(view, style, e.what());
        return nullptr;
    }
}
} // namespace

void skipped(const char* view, const std::string& style, const std::string& why) {
    ambrel::util::trace(std::string(view) + ": " + style + " skipped: " + why);
}

void disposeWrongKind(const ambrel::ObjectRef& part) {
    // Called from as() once the part is already given up, so a throwing dispose must not reach the
    // view.
    try {
        com::quillsen::utils::ObjectUtils::disposeObject(part);
    } catch (const std::exception& e) {
        ambrel::util::trace(std::string("a skipped part did not dispose: ") + e.what());
    }
}

com::quillsen::ui::image::CustomBitmapRef bitmap(const char* view, const std::string& style) {
    return guarded<com::quillsen::ui::image::CustomBitmapRef>(
        view, style, [&] { return ComponentFactory::Instance()->creatBitmap(style); });
}

ambrel::ObjectRef custom(const char* view, const std::string& style, const ambrel::Args& args) {
    return guarded<ambrel::ObjectRef>(view, style,
                                      [&] { return ComponentFactory::Instance()->creatCustomObject(style, args); });
}

ambrel::ObjectRef component(const char* view, const std::string& style, const ambrel::Args& args) {
    return guarded<ambrel::ObjectRef>(
        view, style, [&] { return ComponentFactory::Instance()->creatComponentByStylename(style, args); });
}

} // namespace register_::parts
