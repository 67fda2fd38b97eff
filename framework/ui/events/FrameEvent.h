#pragma once
// A frame's answer: the close button, Esc, Enter, or a dialog's confirm or
// cancel. Always of the type "response"; does not bubble.
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"

namespace com::quillsen::events {

class FrameEvent : public ambrel::Event {
public:
    static constexpr const char* kClassName = "com.quillsen.events.FrameEvent";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* RESPONSE = "response";
    static constexpr int CLOSE_CLICK = 0;
    static constexpr int ESC_CLICK = 1;
    static constexpr int ENTER_CLICK = 2;
    static constexpr int SUBMIT_CLICK = 3;
    static constexpr int CANCEL_CLICK = 4;

    explicit FrameEvent(int responseCode, bool obj = true)
        : Event(RESPONSE, false, false), responseCode(responseCode), obj(obj) {}

    int responseCode = -1;
    bool obj = true;

    std::string typeText() const { return type(); }
    std::shared_ptr<ambrel::Event> clone() const override { return std::make_shared<FrameEvent>(responseCode, obj); }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace com::quillsen::events
