// Dispatch along the display path: capture from the stage down, the
// target, then bubbling up, with priorities and the stop rules.
#include "DisplayFixture.h"

namespace ambrel::testing {
namespace {

using ::testing::ElementsAre;

// Sends "ping" events to c, the innermost of three nested sprites, and checks which listeners hear
// them and in what order. SetUp builds stage > a > b > c for each test, so capture passes stage, a
// and b, and bubbling passes b, a and stage. Listeners made by log.record append a line when
// called, and comparing the whole of log.lines also catches calls that are extra, missing or out
// of place. A third argument of true to addEventListener registers for capture, and the fourth is
// the priority.
class EventPathTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        a = std::make_shared<Sprite>();
        b = std::make_shared<Sprite>();
        c = std::make_shared<Sprite>();
        stage->addChild(a);
        a->addChild(b);
        b->addChild(c);
    }
    std::shared_ptr<Sprite> a, b, c;
    EventLog log;
};

TEST_F(EventPathTest, CaptureRunsFromTheStageDownThenTargetThenBubblesUpInPriorityOrder) {
    stage->addEventListener("ping", log.record("stage", true), true);
    // The low-priority listener is added first on purpose: the expected "a-high" before "a-low"
    // can then come from the priority alone, not from the order of adding.
    a->addEventListener("ping", log.record("a-low", true), true, 0);
    a->addEventListener("ping", log.record("a-high", true), true, 5);
    b->addEventListener("ping", log.record("b", true), true);
    // Priorities 0, 3, 0 on the target give c-urgent, c-first, c-second: the highest goes first,
    // and equal priorities keep the order in which they were added.
    c->addEventListener("ping", log.record("c-first", true), false, 0);
    c->addEventListener("ping", log.record("c-urgent", true), false, 3);
    c->addEventListener("ping", log.record("c-second", true), false, 0);
    b->addEventListener("ping", log.record("b", true));
    a->addEventListener("ping", log.record("a", true));
    stage->addEventListener("ping", log.record("stage", true));

    c->dispatchEvent(std::make_shared<Event>("ping", true));

    // The trailing number is the event phase: 1 while capturing, 2 at the target, 3 while
    // bubbling.
    EXPECT_THAT(log.lines, ElementsAre("stage ping 1", "a-high ping 1", "a-low ping 1", "b ping 1", "c-urgent ping 2",
                                       "c-first ping 2", "c-second ping 2", "b ping 3", "a ping 3", "stage ping 3"));
}

TEST_F(EventPathTest, AStageListenerAddedByTheTargetsListenerHearsTheSameEventBubble) {
    c->addEventListener("ping", listener<Event>([&](Event&) {
                            log.lines.push_back("c adds to the stage");
                            // The stage has no listener when the dispatch begins. Its line in the
                            // log shows that an object's listeners are looked up when the event
                            // gets there, not gathered at the start.
                            stage->addEventListener("ping", log.record("stage", true));
                        }));
    c->dispatchEvent(std::make_shared<Event>("ping", true));
    EXPECT_THAT(log.lines, ElementsAre("c adds to the stage", "stage ping 3"));
}

TEST_F(EventPathTest, ANonBubblingEventStillPassesTheCapturePhase) {
    stage->addEventListener("ping", log.record("stage-capture"), true);
    stage->addEventListener("ping", log.record("stage-bubble"));
    c->addEventListener("ping", log.record("c"));
    // With bubbling off, the event goes through capture and the target and ends there, so
    // "stage-bubble" stays silent.
    c->dispatchEvent(std::make_shared<Event>("ping", false));
    EXPECT_THAT(log.lines, ElementsAre("stage-capture ping", "c ping"));
}

TEST_F(EventPathTest, StopImmediatePropagationEndsTheDispatchAtOnce) {
    c->addEventListener("ping", listener<Event>([&](Event& e) {
                            log.lines.push_back("c stops");
                            // This listener has priority 1, so it runs before c-later on the same
                            // object; the stop silences that one as well as b further up.
                            e.stopImmediatePropagation();
                        }),
                        false, 1);
    c->addEventListener("ping", log.record("c-later"));
    b->addEventListener("ping", log.record("b"));
    c->dispatchEvent(std::make_shared<Event>("ping", true));
    EXPECT_THAT(log.lines, ElementsAre("c stops"));
}

TEST_F(EventPathTest, StopPropagationLetsTheCurrentObjectFinishButGoesNoFurther) {
    a->addEventListener("ping", listener<Event>([&](Event& e) {
                            log.lines.push_back("a stops");
                            e.stopPropagation();
                        }),
                        true, 1);
    // At priority 0 this runs after the stopping listener, which is what shows that the object is
    // allowed to finish. The capture listener on b and the target c come later on the path and
    // hear nothing.
    a->addEventListener("ping", log.record("a-same-object"), true);
    b->addEventListener("ping", log.record("b"), true);
    c->addEventListener("ping", log.record("c"));
    c->dispatchEvent(std::make_shared<Event>("ping", true));
    EXPECT_THAT(log.lines, ElementsAre("a stops", "a-same-object ping"));
}

TEST_F(EventPathTest, ListenersSeeTheTargetAndTheirOwnCurrentTarget) {
    std::vector<std::pair<Object*, Object*>> seen;
    // The pair is taken during the call because currentTarget changes as the event moves along the
    // path.
    auto rec = listener<Event>([&](Event& e) { seen.emplace_back(e.target().get(), e.currentTarget().get()); });
    a->addEventListener("ping", rec, true);
    c->addEventListener("ping", rec);
    stage->addEventListener("ping", rec);
    c->dispatchEvent(std::make_shared<Event>("ping", true));
    ASSERT_EQ(seen.size(), 3u);
    using Seen = std::pair<Object*, Object*>;
    EXPECT_EQ(seen[0], Seen(c.get(), a.get()));
    EXPECT_EQ(seen[1], Seen(c.get(), c.get()));
    EXPECT_EQ(seen[2], Seen(c.get(), stage.get()));
}

TEST_F(EventPathTest, ThePathIsTheDisplayListAlsoOffTheStage) {
    // Taking a off the stage keeps b and c below it, so the path is now a, b, c without the stage.
    // The two equal lines are a's capture call and its bubble call.
    stage->removeChild(a);
    a->addEventListener("ping", log.record("a"), true);
    a->addEventListener("ping", log.record("a"));
    c->dispatchEvent(std::make_shared<Event>("ping", true));
    EXPECT_THAT(log.lines, ElementsAre("a ping", "a ping"));
}

} // namespace
} // namespace ambrel::testing
