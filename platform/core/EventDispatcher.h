#pragma once
// Listener registration and dispatch. Listeners run in priority order (higher
// first, equal priorities in order of adding); adding the same (type,
// listener, capture) twice changes nothing. For objects on a display path the
// dispatch runs in three phases: capture from the root down to the parent, at
// the target, then bubbling back up. The path is fixed when the dispatch
// starts; each object's list is copied when the event reaches that object in
// a phase, so a listener added to it meanwhile waits for the next event and
// one removed still hears this one, while an object further along the path
// (a parent, during the target phase) is read when the event gets there.
// An exception escaping a listener is reported on the uncaught-error channel
// of the code that added it; the next listener still runs.
#include "platform/core/Convert.h"
#include "platform/core/Errors.h"
#include "platform/core/Event.h"
#include "platform/core/Function.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {

class EventDispatcher : public Object {
public:
    // The name code reaches this class by; declareClass (in EventDispatcher.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.events.EventDispatcher";
    static ClassRef declareClass(ApplicationDomain& domain);

    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListener(const std::string& type, const FunctionRef& listener, bool useCapture = false,
                          int priority = 0, bool useWeakReference = false);
    void removeEventListener(const std::string& type, const FunctionRef& listener, bool useCapture = false);
    // Returns false when a listener called preventDefault().
    bool dispatchEvent(EventRef event);
    bool hasEventListener(const std::string& type) const;
    // True when this object or an object on its propagation path listens.
    bool willTrigger(const std::string& type) const;
    // Drops every listener (used by disposal and unloading).
    void removeAllListeners();

    // The next object up the propagation path (a display object's parent).
    virtual std::shared_ptr<EventDispatcher> eventParent() const { return nullptr; }

    // Listeners of this object for one phase, as a snapshot in call order.
    struct Entry {
        FunctionRef strong;
        std::weak_ptr<Function> weak;
        int priority = 0;
        std::uint64_t seq = 0;
        bool removed = false;
        FunctionRef fn() const { return strong ? strong : weak.lock(); }
    };
    using EntryRef = std::shared_ptr<Entry>;
    std::vector<EntryRef> snapshot(const std::string& type, bool capture) const;

    // Calls the given listeners on this object as current target.
    void invoke(const std::vector<EntryRef>& listeners, Event& event, int phase);

    // The frame notices ("enterFrame", "exitFrame", ...) reach every object
    // that listens, on the display list or not, in one global order.
    static bool isBroadcastType(const std::string& type);
    // The frame loop dropped its watch list (a test reset): register again
    // with the next frame-notice listener.
    void forgetBroadcastWatch() { watched_ = false; }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    std::map<std::string, std::vector<EntryRef>> bubble_;
    std::map<std::string, std::vector<EntryRef>> capture_;
    bool watched_ = false;
};

using DispatcherRef = std::shared_ptr<EventDispatcher>;

// A listener from a lambda taking the event by reference:
//   obj->addEventListener("click", listener<MouseEvent>([&](MouseEvent& e) { ... }));
template <class E = Event, class F> FunctionRef listener(F&& f) {
    return Function::make(Function::Impl([f = std::forward<F>(f)](const Args& args) -> Value {
        auto e = argAt(args, 0).as<E>();
        if (e) f(*e);
        return Value();
    }));
}

} // namespace ambrel
