/*
 * Declares the tip interfaces under their class names, with their bases given by name, and decides
 * whether an object counts as a tip.
 */
#include "framework/core/TipInterfaces.h"

#include "framework/core/InterfaceDeclaration.h"
#include "platform/display/DisplayObject.h"

namespace com::quillsen::ui {

ambrel::ClassRef core::ITransformableTipedDisplay::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, ITipedDisplay::kClassName, members(), InterfaceArguments::Set);
}

ambrel::ClassRef tip::IManualTipTargetSize::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, nullptr, members(), InterfaceArguments::Set);
}

ambrel::ClassRef tip::ITip::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, core::IDisplayObject::kClassName, members(), InterfaceArguments::Set);
}

bool tip::ITip::isTip(const ambrel::ObjectRef& obj) {
    if (dynamic_cast<const ITip*>(obj.get())) return true;
    // The display check stands in for the inherited display surface, since members() lists just
    // the four tip names. A null object fails both casts and gives false before its class is asked
    // for.
    return std::dynamic_pointer_cast<ambrel::DisplayObject>(obj) != nullptr && utils::declaresMembers(obj, members());
}

ambrel::ClassRef tip::ITransformableTip::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, ITip::kClassName, members(), InterfaceArguments::Set);
}

} // namespace com::quillsen::ui
