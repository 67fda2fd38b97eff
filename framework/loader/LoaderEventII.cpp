/*
 * Carries a request and its payload from a loader to its listeners, and makes the class
 * constructible by name. Native code, clone and the factory go through the one constructor, which
 * passes false for both base flags.
 */
#include "framework/loader/LoaderEventII.h"

#include "platform/core/ClassDef.h"

namespace com::quillsen::loaderii {

LoaderEventII::LoaderEventII(std::string type, loader::data::LoaderInfoRef info, ambrel::Value data)
    : Event(std::move(type), false, false), info_(std::move(info)), data_(std::move(data)) {}

// The copy shares the same LoaderInfo record, so disposing the request shows through both events.
std::shared_ptr<ambrel::Event> LoaderEventII::clone() const {
    return std::make_shared<LoaderEventII>(type(), info_, data_);
}

ambrel::ClassRef LoaderEventII::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<LoaderEventII>(kClassName)
        .factory(
            [](const ambrel::Args& a) {
        return std::make_shared<LoaderEventII>(ambrel::argAt(a, 0).toString(),
                                               ambrel::argAt(a, 1).as<loader::data::LoaderInfo>(), ambrel::argAt(a, 2));
            },
            3)
        .property("info", &LoaderEventII::info)
        .property("data", &LoaderEventII::data)
        .staticConstant("COMPLETE", COMPLETE)
        .staticConstant("PROGRESS", PROGRESS)
        .staticConstant("LOAD_ERROR", LOAD_ERROR)
        .registerIn(domain);
}

} // namespace com::quillsen::loaderii
