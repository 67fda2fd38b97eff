/*
 * Builds and copies events; a clone takes the type and both flags but no target, phase or stop
 * state, so it starts fresh.
 */
#include "platform/core/Event.h"

namespace ambrel {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}

std::shared_ptr<Event> Event::clone() const { return std::make_shared<Event>(type_, bubbles_, cancelable_); }

void Event::copyBaseTo(Event& e) const {
    e.type_ = type_;
    e.bubbles_ = bubbles_;
    e.cancelable_ = cancelable_;
}

} // namespace ambrel
