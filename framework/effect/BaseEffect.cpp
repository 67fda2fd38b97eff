#include "framework/effect/BaseEffect.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

namespace com::quillsen::effect {

void BaseEffect::init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>&) { target_ = target; }

ambrel::ClassRef BaseEffect::declareClass(ambrel::ApplicationDomain& domain) {
    using E = BaseEffect;
    return ambrel::ClassBuilder<BaseEffect>(kClassName)
        .factory([](const ambrel::Args& a) { return std::make_shared<BaseEffect>(ambrel::argAt(a, 0).toInt32()); }, 1)
        .methodRaw(
            "init",
            [](E& e, const ambrel::Args& a) {
        std::vector<ambrel::Value> data(a.size() > 1 ? a.begin() + 1 : a.end(), a.end());
        // A list handed as the data argument is the data list itself.
        if (data.size() == 1)
            if (auto list = data[0].as<ambrel::Array>()) data = list->items();
        e.init(ambrel::argAt(a, 0).as<ambrel::DisplayObject>(), data);
        return ambrel::Value();
            })
        .method("stop", &E::stop)
        .method("play", &E::play)
        .method("dispose", &E::dispose)
        .property("target", &E::target)
        .property("id", &E::id, &E::setId)
        .registerIn(domain);
}

} // namespace com::quillsen::effect
