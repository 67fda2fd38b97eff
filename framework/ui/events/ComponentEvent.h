#pragma once
// The framework's component notice: a draw's changed keys, a group conflict
// and the end of a frame's drag. Does not bubble and cannot be cancelled.
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Record.h"

namespace com::quillsen::events {

class ComponentEvent : public ambrel::Event {
public:
    static constexpr const char* kClassName = "com.quillsen.events.ComponentEvent";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* PROPERTIES_CHANGED = "propertiesChanged";
    static constexpr const char* GROUP_CONFLICT = "GROUP_CONFLICT";
    static constexpr const char* FRAME_MOVE_COMPLETE = "FRAME_MOVE_COMPLETE";

    explicit ComponentEvent(std::string type, ambrel::RecordRef changedProperties = nullptr)
        : Event(std::move(type), false, false), changed_(std::move(changedProperties)) {}

    // The keys marked for the draw (each maps to true), or none.
    const ambrel::RecordRef& changedProperties() const { return changed_; }
    std::string typeText() const { return type(); }

    std::shared_ptr<ambrel::Event> clone() const override { return std::make_shared<ComponentEvent>(type(), changed_); }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    ambrel::RecordRef changed_;
};

} // namespace com::quillsen::events
