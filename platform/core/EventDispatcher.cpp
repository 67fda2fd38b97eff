/*
 * Keeps two listener maps per object, one for capture and one for the target and bubbling phases,
 * and walks events through them. dispatchEvent fixes the parent path, then takes a snapshot of
 * each object's list on arrival and hands it to invoke, which calls the listeners and then prunes
 * dead entries from the live lists. Listeners can therefore add and remove entries without
 * disturbing the running loop. An object that listens for frame notices is also registered with
 * the Runtime until its destructor runs.
 */
#include "platform/core/EventDispatcher.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Runtime.h"

#include <algorithm>

namespace ambrel {

namespace {
// Shared by all dispatchers, so the numbers order listeners across different objects too.
std::uint64_t nextSeq = 1;
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() {
    // The Runtime may be gone before the last dispatchers are destroyed, so it is asked for only
    // while alive.
    if (watched_ && Runtime::alive()) Runtime::instance().unwatchBroadcast(this);
}

bool EventDispatcher::isBroadcastType(const std::string& type) {
    return type == Event::ENTER_FRAME || type == Event::EXIT_FRAME || type == Event::FRAME_CONSTRUCTED ||
           type == Event::ACTIVATE || type == Event::DEACTIVATE || type == Event::RENDER;
}

void EventDispatcher::addEventListener(const std::string& type, const FunctionRef& listener, bool useCapture,
                                       int priority, bool useWeakReference) {
    if (!listener) throw TypeError("Parameter listener must be non-null.", 2007);
    auto& list = (useCapture ? capture_ : bubble_)[type];
    for (auto& e : list) {
        auto f = e->fn();
        // The first registration keeps its priority and its strong or weak hold, even if the
        // repeated call asks for others.
        if (f && f->sameAs(*listener)) return;
    }
    auto entry = std::make_shared<Entry>();
    if (useWeakReference) entry->weak = listener;
    else entry->strong = listener;
    entry->priority = priority;
    entry->seq = nextSeq++;
    // Keep the list sorted: higher priority first, then order of adding.
    auto pos = std::find_if(list.begin(), list.end(), [&](const EntryRef& e) { return e->priority < priority; });
    // Equal priorities are passed over: adding 0 to a list of 5, 0, -1 puts the new entry third.
    list.insert(pos, entry);
    // One registration covers all frame notices of this object, and the flag stays set when the
    // listeners are removed. Capture listeners do not cause a registration.
    if (!useCapture && isBroadcastType(type) && !watched_) {
        Runtime::instance().watchBroadcast(this);
        watched_ = true;
    }
}

void EventDispatcher::removeEventListener(const std::string& type, const FunctionRef& listener, bool useCapture) {
    if (!listener) return;
    auto& map = useCapture ? capture_ : bubble_;
    auto it = map.find(type);
    if (it == map.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
        auto f = (*e)->fn();
        if (f && f->sameAs(*listener)) {
            (*e)->removed = true;
            // The loop must end here, as erasing invalidates the iterator. One match is enough
            // because adding refuses duplicates.
            list.erase(e);
            break;
        }
    }
    if (list.empty()) map.erase(it);
}

void EventDispatcher::removeAllListeners() {
    for (auto* m : {&bubble_, &capture_})
        for (auto& [t, list] : *m)
            for (auto& e : list) e->removed = true;
    bubble_.clear();
    capture_.clear();
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    for (auto* m : {&bubble_, &capture_}) {
        auto it = m->find(type);
        if (it == m->end()) continue;
        for (auto& e : it->second)
            if (auto f = e->fn(); f && f->alive()) return true;
    }
    return false;
}

bool EventDispatcher::willTrigger(const std::string& type) const {
    if (hasEventListener(type)) return true;
    // Listeners in either map of a parent count, whether or not the event sent later will bubble.
    for (auto p = eventParent(); p; p = p->eventParent())
        if (p->hasEventListener(type)) return true;
    return false;
}

std::vector<EventDispatcher::EntryRef> EventDispatcher::snapshot(const std::string& type, bool capture) const {
    auto& map = capture ? capture_ : bubble_;
    auto it = map.find(type);
    if (it == map.end()) return {};
    // The copy shares the entries, so one that is erased from the live list stays valid for the
    // caller.
    return it->second;
}

void EventDispatcher::invoke(const std::vector<EntryRef>& listeners, Event& event, int phase) {
    if (listeners.empty()) return;
    // A listener may release the last other reference to this object, which is still needed for
    // the pruning below. The object must already be owned by a shared_ptr.
    auto keepAlive = shared_from_this();
    event.setCurrentTarget(keepAlive);
    event.setPhase(phase);
    Args args{Value(event.self<Event>())};
    for (auto& e : listeners) {
        if (event.immediatePropagationStopped()) break;
        // Holding a strong pointer keeps a weak listener from vanishing during its own call.
        auto f = e->fn();
        if (!f) continue;
        if (!f->alive()) continue;
        f->callGuarded(args);
    }
    // Drop entries whose weak listener or bound object has gone.
    for (auto* m : {&bubble_, &capture_}) {
        // Looked up afresh, since the listeners may have changed or erased the list in the
        // meantime.
        auto it = m->find(event.type());
        if (it == m->end()) continue;
        auto& list = it->second;
        list.erase(std::remove_if(
                       list.begin(), list.end(),
                       [](const EntryRef& en) {
            auto f = en->fn();
            bool dead = !f || !f->alive();
            if (dead) en->removed = true;
            return dead;
                       }),
                   list.end());
    }
}

bool EventDispatcher::dispatchEvent(EventRef event) {
    if (!event) throw TypeError("Parameter event must be non-null.", 2007);
    // Resending starts from clean flags, so an earlier stopPropagation does not block the new
    // dispatch.
    if (event->dispatched()) event = event->clone();
    event->markDispatched();
    auto me = self<EventDispatcher>();
    event->setTarget(me);

    // The path holds its objects for the whole dispatch: one that a listener
    // takes out of the tree still passes the event on.
    std::vector<DispatcherRef> path; // parent first
    for (auto p = eventParent(); p; p = p->eventParent()) path.push_back(p);

    // Each list is copied as the event reaches its object, the model the
    // display tree's code is written for: a stage listener added by the
    // target's own listener hears this same event when it bubbles up.
    for (std::size_t i = path.size(); i-- > 0;) {
        // Counting down visits the root first: with a path of parent, stage, the stage captures
        // before the parent.
        if (event->propagationStopped()) break;
        path[i]->invoke(path[i]->snapshot(event->type(), true), *event, Event::Capturing);
    }
    // Capture listeners on the target itself are not called for its own event; only the other map
    // is read here.
    if (!event->propagationStopped()) invoke(snapshot(event->type(), false), *event, Event::AtTarget);
    if (event->bubbles()) {
        for (auto& p : path) {
            if (event->propagationStopped()) break;
            p->invoke(p->snapshot(event->type(), false), *event, Event::Bubbling);
        }
    }
    event->setCurrentTarget(nullptr);
    event->setPhase(Event::None);
    return !event->isDefaultPrevented();
}

ClassRef EventDispatcher::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<EventDispatcher>(kClassName).constructor<>().registerIn(domain);
}

} // namespace ambrel
