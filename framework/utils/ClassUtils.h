#pragma once
// Class lookup by qualified name in one chosen code domain, and instances of
// the classes found there: the UI framework builds every styled object
// through it, so a class may come from the shell or from any code module
// loaded into the shell's domain.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"

#include <memory>
#include <string>

namespace com::quillsen::utils {

// The runtime's error for an operation the object does not allow.
struct IllegalOperationError : ambrel::ScriptError {
    explicit IllegalOperationError(const std::string& m, int id = 0)
        : ambrel::ScriptError("IllegalOperationError", m, id) {}
};

class ClassUtils final {
public:
    static constexpr const char* kClassName = "com.quillsen.utils.ClassUtils";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* INNERRECTANGLE = "com.quillsen.geom.InnerRectangle";
    static constexpr const char* OUTTERRECPOS = "com.quillsen.geom.OuterRectPos";
    static constexpr const char* RECTANGLE = "flash.geom.Rectangle";
    static constexpr const char* COLOR_MATIX_FILTER = "flash.filters.ColorMatrixFilter";
    static constexpr const char* BITMAP_DATA = "flash.display.BitmapData";
    // The one kind of styled object whose properties are not applied in a batch.
    static constexpr const char* FILTER_FRAME_TEXT = "com.quillsen.ui.text.FilterFrameText";

    ClassUtils() = delete;

    static const std::shared_ptr<ambrel::ApplicationDomain>& uiSourceDomain();
    static void setUiSourceDomain(std::shared_ptr<ambrel::ApplicationDomain> domain);

    // The class of that name constructed with args in order. More than 13
    // arguments raise IllegalOperationError "arguments too long" before any
    // lookup; an unknown name raises the domain's ReferenceError.
    static ambrel::ObjectRef CreatInstance(const std::string& className, const ambrel::Args& args = {});
    // The same for a class already found.
    static ambrel::ObjectRef CreatInstance(const ambrel::ClassRef& def, const ambrel::Args& args = {});
    static ambrel::ClassRef getDefinition(const std::string& className);
    // True when the class's direct superclass is the platform's pixel data.
    static bool classIsBitmapData(const std::string& className);
    static bool classIsComponent(const std::string& className) { return className != FILTER_FRAME_TEXT; }

private:
    static const ambrel::ApplicationDomain& domainOrThrow();
};

} // namespace com::quillsen::utils
