#pragma once
// What every effect offers: attached to a target with its data, played,
// stopped and disposed, under the id its manager gave it.
#include "framework/core/Disposeable.h"
#include "platform/core/Value.h"
#include "platform/display/DisplayObject.h"

#include <string>
#include <vector>

namespace com::quillsen::effect {

class IEffect : public ui::core::Disposeable {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.IEffect";
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"dispose", "init", "stop", "play", "target", "id"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    virtual void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) = 0;
    virtual void stop() = 0;
    virtual void play() = 0;
    virtual ambrel::DisplayObjectRef target() const = 0;
    virtual int id() const = 0;
    virtual void setId(int id) = 0;
};

using IEffectRef = std::shared_ptr<IEffect>;

} // namespace com::quillsen::effect
