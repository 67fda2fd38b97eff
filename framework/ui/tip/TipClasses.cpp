/*
 * Puts the tip feature into an application domain, so that script can find its classes by name.
 * registerTipClasses is the way in: it hands one domain to a declareClass per type, and each
 * builds its class or interface description and registers it there. Interfaces give their base by
 * name, while the manager's members are wrapped to turn script arguments into object references
 * and points into plain records. The work on tips itself stays in ShowTipManager.
 */
#include "framework/ui/tip/TipClasses.h"

#include "framework/ui/vo/DirectionPos.h"
#include "framework/utils/Directions.h"
#include "framework/core/InterfaceDeclaration.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "framework/core/TipInterfaces.h"
#include "platform/core/Record.h"

namespace com::quillsen::utils {

ambrel::ClassRef Directions::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ambrel::Object>(kClassName)
        .staticConstant("DIRECTION_T", DIRECTION_T)
        .staticConstant("DIRECTION_L", DIRECTION_L)
        .staticConstant("DIRECTION_R", DIRECTION_R)
        .staticConstant("DIRECTION_B", DIRECTION_B)
        .staticConstant("DIRECTION_TL", DIRECTION_TL)
        .staticConstant("DIRECTION_TR", DIRECTION_TR)
        .staticConstant("DIRECTION_BL", DIRECTION_BL)
        .staticConstant("DIRECTION_BR", DIRECTION_BR)
        .registerIn(domain);
}

} // namespace com::quillsen::utils

namespace com::quillsen::ui {

ambrel::ClassRef vo::DirectionPos::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<DirectionPos>(kClassName)
        .constructor<>()
        .variable("offsetX", &DirectionPos::offsetX)
        .variable("offsetY", &DirectionPos::offsetY)
        .variable("direction", &DirectionPos::direction)
        .registerIn(domain);
}

ambrel::ClassRef core::ITransformableTipedDisplay::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, ITipedDisplay::kClassName, members(), InterfaceArguments::Set);
}

ambrel::ClassRef tip::IManualTipTargetSize::declareClass(ambrel::ApplicationDomain& domain) {
    // The null base name declares an interface that extends no other, unlike its three neighbours
    // here.
    return declareInterface(domain, kClassName, nullptr, members(), InterfaceArguments::Set);
}

ambrel::ClassRef tip::ITip::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, core::IDisplayObject::kClassName, members(), InterfaceArguments::Set);
}

ambrel::ClassRef tip::ITransformableTip::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, ITip::kClassName, members(), InterfaceArguments::Set);
}

ambrel::ClassRef ShowTipManager::declareClass(ambrel::ApplicationDomain& domain) {
    using M = ShowTipManager;
    using ambrel::argAt;
    using ambrel::Value;
    auto obj = [](const ambrel::Args& a, std::size_t i) { return argAt(a, i).toObject(); };
    auto point = [](const ambrel::Point& p) {
        return Value(ambrel::makeRecord({{"x", Value(p.x)}, {"y", Value(p.y)}}));
    };
    // Adapts the four methods that take one object: the first script argument becomes the object
    // reference, further arguments are ignored, and script gets an empty value back. The lambda
    // copies obj and fn, since it is called long after this function has returned.
    auto call = [obj](void (M::*fn)(const ambrel::ObjectRef&)) {
        return [obj, fn](M& m, const ambrel::Args& a) {
            (m.*fn)(obj(a, 0));
            return Value();
        };
    };
    return ambrel::ClassBuilder<M>(kClassName)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<M> { return Instance(); })
        .staticVariable("TEST_CMD_SWITCH_HIDE", &TEST_CMD_SWITCH_HIDE)
        .staticProperty(
            "StartPoint",
            +[]() -> Value {
                // A new record is built at each read, so a script that changes x or y on its copy
                // leaves the next reader's start point at 0, 0.
                return Value(ambrel::makeRecord({{"x", Value(0)}, {"y", Value(0)}}));
            })
        .method("setup", &M::setup)
        .methodRaw("addTip", call(&M::addTip))
        .methodRaw("removeTip", call(&M::removeTip))
        .methodRaw("showTip", call(&M::showTip))
        .methodRaw("hideTip", call(&M::hideTip))
        .method("removeCurrentTip", &M::removeCurrentTip)
        .method("removeAllTip", &M::removeAllTip)
        .methodRaw(
            "getTipPosByDirction",
            [obj, point](M& m, const ambrel::Args& a) {
        // Script passes the tip first, then the target, then the direction code. The answer is a
        // record with x and y, not a platform point object.
        return point(m.getTipPosByDirction(obj(a, 0), obj(a, 1), argAt(a, 2).toInt32()));
            })
        .methodRaw("setSimpleTip", [](M&, const ambrel::Args&) { return Value(); })
        .registerIn(domain);
}

// ITip is declared ahead of ITransformableTip, which names it as its base. ITipedDisplay and
// IDisplayObject, the bases of two others, are not declared by this function.
void registerTipClasses(ambrel::ApplicationDomain& domain) {
    utils::Directions::declareClass(domain);
    vo::DirectionPos::declareClass(domain);
    core::ITransformableTipedDisplay::declareClass(domain);
    tip::IManualTipTargetSize::declareClass(domain);
    tip::ITip::declareClass(domain);
    tip::ITransformableTip::declareClass(domain);
    ShowTipManager::declareClass(domain);
}

} // namespace com::quillsen::ui
