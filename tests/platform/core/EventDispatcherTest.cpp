/*
 * Drives the event system through its dispatchers: who hears an event, in what order, and what
 * happens when listeners change, throw or disappear on the way. Most tests add listeners that
 * append tags to a log or raise a counter, dispatch, then compare the result with the expected
 * order. Listeners are Function objects, made from closures by listener() or from methods by
 * Function::bind(), and that choice decides what counts as the same listener. Node supplies the
 * parent links for capture and bubbling, while Runtime::runFrame() sends the frame notices.
 * EventsTest gathers errors that reach the process handler in uncaught.
 */
#include "platform/core/EventDispatcher.h"
#include "platform/core/Runtime.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// Used through Function::bind(), where two bindings of the same object and method are equal.
// Closures would each count as a separate listener.
class Counter : public Object {
public:
    int hits = 0;
    void onEvent(Event&) { ++hits; }
};

// An object whose Object base is not at its start, with plain and virtual
// handlers: a binding must reach the whole object.
struct Ballast {
    // These members take up the front of any class that lists Ballast as its first base, which
    // pushes the Object base away from the start.
    double weight[3] = {1, 2, 3};
    virtual ~Ballast() = default;
};
class OffsetCounter : public Ballast, public Object {
public:
    int first = 0, second = 0;
    void onFirst(Event&) { ++first; }
    void onSecond(Event&) { ++second; }
    // Adds 100 to first while the override adds it to second, so the counters show which of the
    // two ran.
    virtual void onVirtual(Event&) { first += 100; }
};
class DerivedCounter : public OffsetCounter {
public:
    void onVirtual(Event&) override { second += 100; }
};

// The link runs from child to parent only and owns the parent. A test can thus build a path of
// nodes without a cycle of shared pointers.
class Node : public EventDispatcher {
public:
    std::shared_ptr<Node> parent;
    // This is how a dispatcher tells the event where to go next. A null parent ends the path.
    DispatcherRef eventParent() const override { return parent; }
};

struct EventsTest : testsupport::PlatformTest {
    std::vector<std::string> uncaught;
    void SetUp() override {
        setProcessErrorHandler([this](std::exception_ptr, const std::string& m) { uncaught.push_back(m); });
    }
};

// The log is held by reference and must outlive the listener, while the tag is copied because the
// parameter is gone once this returns. Each call makes a new closure, so a test that wants to
// remove a recorder has to keep the returned reference.
FunctionRef recorder(std::vector<std::string>& log, std::string tag) {
    return listener([&log, tag](Event&) { log.push_back(tag); });
}

} // namespace

TEST_F(EventsTest, HigherPriorityFirstThenOrderOfAdding) {
    auto d = std::make_shared<EventDispatcher>();
    std::vector<std::string> log;
    d->addEventListener("x", recorder(log, "a0"));
    // The last two arguments are the capture flag and the priority, which is 0 when left out. The
    // two listeners at 5 run first in the order they were added, then the two at 0, then the one
    // at -1.
    d->addEventListener("x", recorder(log, "b5"), false, 5);
    d->addEventListener("x", recorder(log, "c0"));
    d->addEventListener("x", recorder(log, "d-1"), false, -1);
    d->addEventListener("x", recorder(log, "e5"), false, 5);
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"b5", "e5", "a0", "c0", "d-1"}));
}

TEST_F(EventsTest, AddingTheSameListenerAgainChangesNothing) {
    auto d = std::make_shared<EventDispatcher>();
    auto c = std::make_shared<Counter>();
    d->addEventListener("x", Function::bind(c, &Counter::onEvent));
    // The repeat is dropped whole, its priority of 10 included.
    d->addEventListener("x", Function::bind(c, &Counter::onEvent), false, 10); // another binding, same method
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(c->hits, 1);
    // A third, fresh binding is enough to remove the listener, because bindings are compared by
    // object and method. One removal leaves nothing behind, which shows the second add wasn't
    // stored.
    d->removeEventListener("x", Function::bind(c, &Counter::onEvent));
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(c->hits, 1);
    EXPECT_FALSE(d->hasEventListener("x"));
}

TEST_F(EventsTest, BindingsReachTheirObjectAndTellItsMethodsApart) {
    auto d = std::make_shared<EventDispatcher>();
    auto c = std::make_shared<OffsetCounter>();
    auto other = std::make_shared<OffsetCounter>();
    // Checks the premise of the test: the Object part has a different address from the whole. If
    // they were equal, a binding that mixed up the two pointers would pass unnoticed.
    ASSERT_NE(static_cast<void*>(static_cast<Object*>(c.get())), static_cast<void*>(c.get()));
    d->addEventListener("x", Function::bind(c, &OffsetCounter::onFirst));
    d->addEventListener("x", Function::bind(c, &OffsetCounter::onSecond));
    d->addEventListener("x", Function::bind(other, &OffsetCounter::onFirst));
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(c->first, 1);
    EXPECT_EQ(c->second, 1);
    EXPECT_EQ(other->first, 1);
    EXPECT_EQ(other->second, 0);
    // Each binding is removed by one of the same object and method only.
    d->removeEventListener("x", Function::bind(c, &OffsetCounter::onSecond));
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(c->first, 2);
    EXPECT_EQ(c->second, 1);
    EXPECT_EQ(other->first, 2);
    // A virtual method bound calls the object's own override.
    auto derived = std::make_shared<DerivedCounter>();
    // Bound through a pointer to the base, so only virtual dispatch can lead to the override.
    std::shared_ptr<OffsetCounter> asBase = derived;
    d->addEventListener("y", Function::bind(asBase, &OffsetCounter::onVirtual));
    d->dispatchEvent(std::make_shared<Event>("y"));
    EXPECT_EQ(derived->first, 0);
    EXPECT_EQ(derived->second, 100);
    // Once the object is gone its binding does nothing.
    auto gone = Function::bind(other, &OffsetCounter::onFirst);
    other.reset();
    // The event is passed as an Object reference, the form in which a Value carries objects. The
    // call must return before using the method's target, which no longer exists.
    EXPECT_TRUE(gone->call({Value(std::static_pointer_cast<Object>(std::make_shared<Event>("x")))}).isUndefined());
    EXPECT_FALSE(gone->alive());
}

TEST_F(EventsTest, AnObjectsListenersAreFixedWhenTheEventReachesIt) {
    auto d = std::make_shared<EventDispatcher>();
    std::vector<std::string> log;
    // Both recorders are made before the first listener, since its closure has to name the very
    // functions to add and remove.
    auto late = recorder(log, "late");
    auto second = recorder(log, "second");
    d->addEventListener("x", listener([&](Event&) {
                            log.push_back("first");
                            d->addEventListener("x", late);      // added during dispatch: not called now
                            d->removeEventListener("x", second); // removed during dispatch: still called now
                        }));
    d->addEventListener("x", second);
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    // The first listener adds late and removes second once more. Both are already done, so neither
    // changes the list.
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventsTest, DisposingTheListenersObjectDuringDispatchIsSafe) {
    auto d = std::make_shared<EventDispatcher>();
    auto c = std::make_shared<Counter>();
    // Priority 1 puts this ahead of the binding. It drops the last reference to the counter, so
    // the dispatch then comes to a binding whose object has been destroyed.
    d->addEventListener("x", listener([&](Event&) { c.reset(); }), false, 1);
    d->addEventListener("x", Function::bind(c, &Counter::onEvent));
    EXPECT_NO_THROW(d->dispatchEvent(std::make_shared<Event>("x")));
}

TEST_F(EventsTest, ReentrantDispatchRunsNestedListenersFirst) {
    auto d = std::make_shared<EventDispatcher>();
    std::vector<std::string> log;
    d->addEventListener("outer", listener([&](Event&) {
                            log.push_back("outer-start");
                            // A dispatch is a direct call, not queued: the inner listeners have
                            // finished by the time it returns, which puts "inner" between start
                            // and end.
                            d->dispatchEvent(std::make_shared<Event>("inner"));
                            log.push_back("outer-end");
                        }));
    d->addEventListener("inner", recorder(log, "inner"));
    d->dispatchEvent(std::make_shared<Event>("outer"));
    EXPECT_EQ(log, (std::vector<std::string>{"outer-start", "inner", "outer-end"}));
}

namespace {
// Carries data of its own, so a change made by one listener can be seen by the next.
class NoteEvent : public Event {
public:
    using Event::Event;
    std::string note;
};
} // namespace

TEST_F(EventsTest, OneEventObjectTravelsThroughAllListeners) {
    auto d = std::make_shared<EventDispatcher>();
    std::string seen;
    // listener<NoteEvent> hands the closure the derived type. Priority 1 makes the writer run
    // before the reader, which would otherwise depend on the order of adding.
    d->addEventListener("x", listener<NoteEvent>([](NoteEvent& e) { e.note = "set by first"; }), false, 1);
    d->addEventListener("x", listener<NoteEvent>([&](NoteEvent& e) { seen = e.note; }));
    // Has to be a NoteEvent, as both listeners take one by reference.
    d->dispatchEvent(std::make_shared<NoteEvent>("x"));
    EXPECT_EQ(seen, "set by first");
}

TEST_F(EventsTest, AnExceptionInAListenerIsReportedAndTheRestStillRun) {
    auto d = std::make_shared<EventDispatcher>();
    int after = 0;
    // Runs first because of its priority, so the counter below shows that the dispatch went on
    // after the exception.
    d->addEventListener("x", listener([](Event&) { throw std::runtime_error("boom"); }), false, 1);
    d->addEventListener("x", listener([&](Event&) { ++after; }));
    EXPECT_NO_THROW(d->dispatchEvent(std::make_shared<Event>("x")));
    EXPECT_EQ(after, 1);
    // An ASSERT, since the next line reads the first entry.
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_EQ(uncaught[0], "boom");
}

TEST_F(EventsTest, ErrorsGoToTheChannelOfTheContextThatAddedTheListener) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    std::vector<std::string> movieErrors;
    movie->setErrorSink([&](std::exception_ptr, const std::string& m) { movieErrors.push_back(m); });
    auto d = std::make_shared<EventDispatcher>();
    {
        // The context is current only while the listener is added. The dispatch below happens
        // outside this scope, so the movie's sink can get the error only if the listener remembers
        // the context it was added in.
        ExecutionContext::Scope scope(movie);
        d->addEventListener("x", listener([](Event&) { throw std::runtime_error("from movie"); }));
    }
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(movieErrors, std::vector<std::string>{"from movie"});
    // The movie's own sink took the error, and it isn't reported a second time to the process
    // handler.
    EXPECT_TRUE(uncaught.empty());
}

TEST_F(EventsTest, AStoppedContextsListenersNeverRunAgain) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    auto d = std::make_shared<EventDispatcher>();
    int calls = 0;
    {
        ExecutionContext::Scope scope(movie);
        d->addEventListener("x", listener([&](Event&) { ++calls; }));
    }
    d->dispatchEvent(std::make_shared<Event>("x"));
    // Stopping affects listeners by the context they were added in, not by the dispatcher they sit
    // on: d itself was made outside the movie.
    movie->stop();
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(calls, 1);
    // The listener was not removed by hand, yet the dispatcher no longer counts it.
    EXPECT_FALSE(d->hasEventListener("x"));
}

TEST_F(EventsTest, CaptureTargetAndBubblePhasesAlongThePath) {
    auto root = std::make_shared<Node>();
    auto mid = std::make_shared<Node>();
    auto leaf = std::make_shared<Node>();
    mid->parent = root;
    leaf->parent = mid;
    std::vector<std::string> log;
    // Logs the phase with the tag: 1 is capture on the way down, 2 is the target itself and 3 is
    // bubbling on the way up.
    auto rec = [&](std::string tag) {
        return listener([&log, tag](Event& e) { log.push_back(tag + ":" + std::to_string(e.eventPhase())); });
    };
    root->addEventListener("x", rec("root-capture"), true);
    mid->addEventListener("x", rec("mid-capture"), true);
    leaf->addEventListener("x", rec("leaf-capture"), true); // not called: capture listeners skip the target
    leaf->addEventListener("x", rec("leaf"));
    mid->addEventListener("x", rec("mid"));
    root->addEventListener("x", rec("root"));
    // The second argument of Event says whether it bubbles. Without it, as in the dispatch further
    // down, the capture phase still runs from the root but nothing follows the target.
    leaf->dispatchEvent(std::make_shared<Event>("x", true));
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture:1", "mid-capture:1", "leaf:2", "mid:3", "root:3"}));
    log.clear();
    leaf->dispatchEvent(std::make_shared<Event>("x", false)); // no bubbling
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture:1", "mid-capture:1", "leaf:2"}));
}

// Each object's list is read when the event gets there, not when the dispatch
// starts: changes to objects further along the path count for this event.
TEST_F(EventsTest, ListenersOfObjectsFurtherAlongThePathAreReadWhenTheEventGetsThere) {
    auto root = std::make_shared<Node>();
    auto mid = std::make_shared<Node>();
    auto leaf = std::make_shared<Node>();
    mid->parent = root;
    leaf->parent = mid;
    std::vector<std::string> log;
    auto lateRoot = recorder(log, "root added at the target");
    auto lateLeaf = recorder(log, "leaf added in capture");
    auto goneMid = recorder(log, "mid removed at the target");
    mid->addEventListener("x", goneMid);
    // The root's capture listener runs before the event gets to the leaf, so what it adds there is
    // in time for this same event.
    root->addEventListener("x", listener([&](Event&) {
                               log.push_back("root capture");
                               leaf->addEventListener("x", lateLeaf);
                           }),
                           true);
    // Runs at the target, ahead of the bubble phase. Its changes to root and mid therefore both
    // count: root gains a listener that is called, and mid loses its own before its turn, so "mid
    // removed at the target" stays out of the log.
    leaf->addEventListener("x", listener([&](Event&) {
                               log.push_back("leaf");
                               root->addEventListener("x", lateRoot);
                               mid->removeEventListener("x", goneMid);
                           }));
    leaf->dispatchEvent(std::make_shared<Event>("x", true));
    EXPECT_EQ(log,
              (std::vector<std::string>{"root capture", "leaf", "leaf added in capture", "root added at the target"}));
}

TEST_F(EventsTest, StopPropagationFinishesTheNodeButStopImmediateDoesNot) {
    auto root = std::make_shared<Node>();
    auto leaf = std::make_shared<Node>();
    leaf->parent = root;
    std::vector<std::string> log;
    // stopPropagation() lets the remaining listeners of the same node finish, so a2 still runs but
    // the root hears nothing.
    leaf->addEventListener("a", listener([&](Event& e) {
                               log.push_back("a1");
                               e.stopPropagation();
                           }));
    leaf->addEventListener("a", recorder(log, "a2"));
    root->addEventListener("a", recorder(log, "a-root"));
    // stopImmediatePropagation() also cuts off the node's own remaining listeners, so b2 is
    // missing from the log.
    leaf->addEventListener("b", listener([&](Event& e) {
                               log.push_back("b1");
                               e.stopImmediatePropagation();
                           }));
    leaf->addEventListener("b", recorder(log, "b2"));
    leaf->dispatchEvent(std::make_shared<Event>("a", true));
    leaf->dispatchEvent(std::make_shared<Event>("b", true));
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b1"}));
}

TEST_F(EventsTest, FrameNoticesFollowOneGlobalOrderAcrossObjects) {
    auto a = std::make_shared<EventDispatcher>();
    auto b = std::make_shared<EventDispatcher>();
    std::vector<std::string> log;
    // The notice goes through the listeners of all dispatchers as one list, by priority and then
    // by order of adding. b's listener at 1000 comes before a0, and a0 comes before b0 because it
    // was added earlier, not because of its object.
    a->addEventListener(Event::ENTER_FRAME, recorder(log, "a0"));
    b->addEventListener(Event::ENTER_FRAME, recorder(log, "b1000"), false, 1000);
    b->addEventListener(Event::ENTER_FRAME, recorder(log, "b0"));
    a->addEventListener(Event::ENTER_FRAME, recorder(log, "a-1000"), false, -1000);
    // Added last and at the default priority, but EXIT_FRAME is a later notice of the same frame,
    // so it follows even the listener at -1000.
    a->addEventListener(Event::EXIT_FRAME, recorder(log, "exit"));
    Runtime::instance().runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"b1000", "a0", "b0", "a-1000", "exit"}));
}

// Each frame-notice listener is called on its own in the global order, so
// one taken away by an earlier listener of the same notice is not called.
TEST_F(EventsTest, AFrameListenerRemovedDuringTheNoticeIsNotCalled) {
    // This differs from an ordinary dispatch, where a listener removed by an earlier one on the
    // same object is still called.
    auto first = std::make_shared<EventDispatcher>();
    auto second = std::make_shared<EventDispatcher>();
    auto third = std::make_shared<EventDispatcher>();
    std::vector<std::string> log;
    auto secondHears = recorder(log, "second");
    first->addEventListener(Event::ENTER_FRAME, listener([&](Event&) {
                                log.push_back("first");
                                second->removeEventListener(Event::ENTER_FRAME, secondHears);
                                third->removeAllListeners(); // as disposal does
                            }));
    second->addEventListener(Event::ENTER_FRAME, secondHears);
    third->addEventListener(Event::ENTER_FRAME, recorder(log, "third"));
    Runtime::instance().runFrame();
    // On the second frame both removals find nothing left to remove, and the first listener simply
    // runs again.
    Runtime::instance().runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
}

TEST_F(EventsTest, WeakListenerGoesAwayWithItsFunction) {
    auto d = std::make_shared<EventDispatcher>();
    int calls = 0;
    {
        // f is the only strong reference to this function. The last argument below makes the
        // dispatcher hold it weakly, so the listener ends with the block.
        auto f = listener([&](Event&) { ++calls; });
        d->addEventListener("x", f, false, 0, true);
        d->dispatchEvent(std::make_shared<Event>("x"));
    }
    // Finds the function gone and skips it, leaving the count at 1 from the dispatch inside the
    // block.
    d->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(calls, 1);
}

namespace {
class ListensFromItsConstructor : public EventDispatcher {
public:
    int frames = 0;
    // No shared_ptr owns the object while its constructor runs, so registering for frame notices
    // has to work without one.
    ListensFromItsConstructor() {
        // The closure holds a plain pointer and doesn't keep the object alive, which lets
        // d.reset() in the test destroy it.
        addEventListener(Event::ENTER_FRAME, listener([this](Event&) { ++frames; }));
    }
};
} // namespace

TEST_F(EventsTest, AFrameListenerAddedInAConstructorHearsTheNextFrames) {
    auto d = std::make_shared<ListensFromItsConstructor>();
    Runtime::instance().runFrame();
    Runtime::instance().runFrame();
    EXPECT_EQ(d->frames, 2);
    d.reset();
    EXPECT_NO_THROW(Runtime::instance().runFrame()); // a destroyed listener leaves the watch list
}

TEST_F(EventsTest, ResettingWithRunningTimersIsSafe) {
    // Two timers, so that more than one is still running when the runtime is reset.
    auto t = std::make_shared<Timer>(10);
    auto u = std::make_shared<Timer>(20);
    t->start();
    u->start();
    EXPECT_NO_THROW(Runtime::instance().resetForTests(std::make_shared<VirtualClock>()));
    // The test still owns both timers, so the reset has to stop them rather than rely on their
    // destruction.
    EXPECT_FALSE(t->running());
    EXPECT_FALSE(u->running());
}
