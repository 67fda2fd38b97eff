// "added" / "removed" and the stage notices of moved subtrees.
#include "DisplayFixture.h"

#include "platform/core/Errors.h"

namespace ambrel::testing {
namespace {

using ::testing::ElementsAre;

class StageNoticesTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        p1 = std::make_shared<Sprite>();
        p2 = std::make_shared<Sprite>();
        // Both parents join the stage before the listeners below exist, so their own notices stay
        // out of the log and each test starts with an empty one.
        stage->addChild(p1);
        stage->addChild(p2);
        // s > (k1 > k11), k2, built off the stage.
        s = std::make_shared<Sprite>();
        k1 = std::make_shared<Sprite>();
        k11 = std::make_shared<Shape>();
        k2 = std::make_shared<Shape>();
        s->setName("s");
        k1->setName("k1");
        k11->setName("k11");
        k2->setName("k2");
        k1->addChild(k11);
        s->addChild(k1);
        s->addChild(k2);
        // The stage sees every notice in its capture phase.
        for (auto type : {Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE, Event::ADDED, Event::REMOVED})
            stage->addEventListener(type, listener<Event>([this](Event& e) {
                                        // The event's target is a general object, so it is cast to
                                        // a display object to reach its name. The names set above
                                        // are what the expected lists refer to.
                                        auto t = std::dynamic_pointer_cast<DisplayObject>(e.target());
                                        log.push_back(e.type() + " " + t->name());
                                    }),
                                    true);
    }
    std::shared_ptr<Sprite> p1, p2, s, k1;
    std::shared_ptr<Shape> k11, k2;
    std::vector<std::string> log;
};

TEST_F(StageNoticesTest, AddingASubtreeNotifiesEveryObjectParentFirst) {
    // Only the object actually added gets "added"; "addedToStage" then goes to it and each
    // descendant, depth first, so k11 comes before its parent's sibling k2.
    p1->addChild(s);
    EXPECT_THAT(log,
                ElementsAre("added s", "addedToStage s", "addedToStage k1", "addedToStage k11", "addedToStage k2"));
}

TEST_F(StageNoticesTest, MovingASubtreeBetweenParentsOnTheStageSendsRemovalThenAddition) {
    p1->addChild(s);
    log.clear();
    // There is no explicit removal: addChild takes the object out of its old parent first. The
    // removal notices for the whole subtree are finished before the first notice of the addition.
    p2->addChild(s);
    EXPECT_THAT(log, ElementsAre("removed s", "removedFromStage s", "removedFromStage k1", "removedFromStage k11",
                                 "removedFromStage k2", "added s", "addedToStage s", "addedToStage k1",
                                 "addedToStage k11", "addedToStage k2"));
    EXPECT_EQ(s->parent(), p2);
    EXPECT_EQ(p1->numChildren(), 0);
}

TEST_F(StageNoticesTest, ReAddingAChildOfTheSameParentOnlyMovesItToTheTop) {
    auto other = std::make_shared<Sprite>();
    p1->addChild(s);
    p1->addChild(other);
    log.clear();
    // The child leaves index 0 and goes to the end of the same list, so other slides down to 0. As
    // the parent stays the same, no notice is sent.
    p1->addChild(s);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(p1->getChildIndex(s), 1);
    EXPECT_EQ(p1->getChildIndex(other), 0);
}

TEST_F(StageNoticesTest, RemovedFromStageArrivesWhileTheObjectIsStillOnTheStage) {
    p1->addChild(s);
    bool onStage = false, hasParent = false;
    // Removal notices go out before the links are cut, so a listener deep in the subtree can still
    // reach the stage and see the old parent. Once removeChild returns, both are gone.
    k11->addEventListener(Event::REMOVED_FROM_STAGE, listener<Event>([&](Event&) {
                              onStage = k11->stage() == stage;
                              hasParent = s->parent() == p1;
                          }));
    p1->removeChild(s);
    EXPECT_TRUE(onStage);
    EXPECT_TRUE(hasParent);
    EXPECT_EQ(s->parent(), nullptr);
    EXPECT_EQ(k11->stage(), nullptr);
}

TEST_F(StageNoticesTest, ChangesOffTheStageSendNoStageNotices) {
    std::vector<std::string> seen;
    // These listeners sit on k11 itself, because the stage's capture listeners cannot see events
    // in a tree that is not attached to it.
    for (auto type : {Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE})
        k11->addEventListener(type, listener<Event>([&](Event& e) { seen.push_back(e.type()); }));
    auto loose = std::make_shared<Sprite>();
    loose->addChild(s);
    loose->removeChild(s);
    EXPECT_TRUE(seen.empty());
    // Joining a loose parent is still silent. Only when that parent enters the stage is k11, three
    // levels below it, notified, and once more when it leaves.
    loose->addChild(s);
    stage->addChild(loose);
    stage->removeChild(loose);
    EXPECT_THAT(seen, ElementsAre("addedToStage", "removedFromStage"));
}

TEST_F(StageNoticesTest, AListenerThatRemovesTheObjectDuringItsNoticeDoesNotBreakTheRest) {
    // The removal runs in the middle of the notices for s. The stage's capture listener has
    // already logged "addedToStage k1" by then, so the removal lines follow it. k11 gets
    // "removedFromStage" without ever getting "addedToStage", because it was on the stage when k1
    // was taken out.
    k1->addEventListener(Event::ADDED_TO_STAGE, listener<Event>([&](Event&) { s->removeChild(k1); }));
    p1->addChild(s);
    EXPECT_EQ(k1->parent(), nullptr);
    EXPECT_EQ(k11->stage(), nullptr);
    // k11 left with k1 before its turn came, k2 is still there.
    EXPECT_THAT(log, ElementsAre("added s", "addedToStage s", "addedToStage k1", "removed k1", "removedFromStage k1",
                                 "removedFromStage k11", "addedToStage k2"));
}

TEST_F(StageNoticesTest, InvalidChangesRaiseTheRuntimesErrors) {
    p1->addChild(s);
    // An object can become neither its own child nor, in the next line, a child of its descendant,
    // since either would close a loop in the tree.
    EXPECT_THROW(s->addChild(s), ArgumentError);
    EXPECT_THROW(k1->addChild(s), ArgumentError); // an ancestor
    EXPECT_THROW(p2->removeChild(s), ArgumentError);
    // p2 has no children, so index 5 is out of range. The index must be checked before k2 leaves
    // its old parent, which the last line confirms.
    EXPECT_THROW(p2->addChildAt(k2, 5), RangeError);
    EXPECT_THROW(s->getChildAt(7), RangeError);
    EXPECT_THROW(s->addChild(nullptr), TypeError);
    EXPECT_THROW(s->addChild(stage), ArgumentError);
    EXPECT_EQ(k2->parent(), s); // the failed add left it alone
}

TEST_F(StageNoticesTest, ContainsLooksAtEveryDepthAndNamesFindChildren) {
    p1->addChild(s);
    EXPECT_TRUE(stage->contains(k11));
    // An object counts as contained in itself.
    EXPECT_TRUE(s->contains(s));
    EXPECT_FALSE(p2->contains(k11));
    EXPECT_EQ(s->getChildByName("k2"), k2);
    EXPECT_EQ(s->getChildByName("k11"), nullptr); // only direct children
    s->swapChildren(k1, k2);
    EXPECT_EQ(s->getChildAt(0), k2);
    // Without arguments this empties the container and clears the parent of each child.
    s->removeChildren();
    EXPECT_EQ(s->numChildren(), 0);
    EXPECT_EQ(k1->parent(), nullptr);
}

} // namespace
} // namespace ambrel::testing

namespace ambrel::testing {
namespace {

// Code often builds its children in the constructor, before any shared
// reference to the object exists.
class Panel : public Sprite {
public:
    Panel() {
        label = std::make_shared<Shape>();
        label->graphics()->beginFill(0);
        label->graphics()->drawRect(0, 0, 10, 10);
        // While the constructor runs, no shared pointer owns the panel yet, so adding a child here
        // must work without asking for one.
        addChild(label);
    }
    std::shared_ptr<Shape> label;
};

TEST_F(StageNoticesTest, ChildrenAddedInAConstructorJoinTheStageWithTheirParent) {
    auto panel = std::make_shared<Panel>();
    // The parent link must lead to the finished, shared panel, although it was made before that
    // shared pointer existed.
    EXPECT_EQ(panel->label->parent(), panel);
    bool labelNotified = false;
    panel->label->addEventListener(Event::ADDED_TO_STAGE, listener<Event>([&](Event&) { labelNotified = true; }));
    stage->addChild(panel);
    EXPECT_TRUE(labelNotified);
    EXPECT_EQ(panel->label->stage(), stage);
    // For an object on the stage, root() stops at the stage's direct child, here the panel, and
    // does not return the stage.
    EXPECT_EQ(panel->label->root(), panel);
}

} // namespace
} // namespace ambrel::testing
