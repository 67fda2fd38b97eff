/*
 * Pins down how a component collects property changes and turns them into draws, and what its
 * size, position, tips, registry entry and disposal promise to callers. Many of the tests use a
 * subclass that counts its updates and stores the keys each one saw; they write properties, then
 * compare those records with what a PROPERTIES_CHANGED listener received. A write outside a batch
 * draws at once, while writes between beginChanges and commitChanges wait for the outermost
 * commit. The tests that count registrations in the tip manager or the component factory reset
 * that shared singleton before and after.
 */
#include "framework/ui/core/Component.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/util/Xml.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

using namespace ambrel;
using com::quillsen::events::ComponentEvent;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::ShowTipManager;
using com::quillsen::ui::core::Component;

namespace {

// Counts draws and the keys each draw saw.
class Counting : public Component {
public:
    int draws = 0;
    int adds = 0;
    std::vector<std::vector<std::string>> keys;
    // Runs last in the update, after the draw is counted and its keys stored, so a hook can read
    // draws as the number of the current draw and may start a nested one without disturbing the
    // record order.
    std::function<void(Counting&)> duringUpdate;

protected:
    void onProppertiesUpdate() override {
        Component::onProppertiesUpdate();
        ++draws;
        keys.push_back(changedKeys() ? changedKeys()->keys() : std::vector<std::string>{});
        if (duringUpdate) duringUpdate(*this);
    }
    void addChildren() override { ++adds; }
};

class ComponentTest : public testsupport::FrameworkTest {};

TEST_F(ComponentTest, equalValuesDoNotDrawAndEachChangeOutsideABatchDrawsOnce) {
    auto c = Component::create<Counting>();
    EXPECT_EQ(c->adds, 1); // the first addChildren runs at construction
    c->setWidth(100);
    c->setWidth(100);
    EXPECT_EQ(c->draws, 1);
    c->setWidth(120);
    EXPECT_EQ(c->draws, 2);
    // One call at construction plus one in each of the two draws: 1 + 2 = 3. The repeated 100
    // added none.
    EXPECT_EQ(c->adds, 3);
}

TEST_F(ComponentTest, nestedBatchesDrawOnceAtTheOuterCommitWithEachKeyOnce) {
    auto c = Component::create<Counting>();
    std::vector<std::string> seen;
    c->addEventListener(ComponentEvent::PROPERTIES_CHANGED, listener<ComponentEvent>([&](ComponentEvent& e) {
                            ASSERT_TRUE(e.changedProperties());
                            seen = e.changedProperties()->keys();
                        }));
    c->beginChanges();
    c->setWidth(100);
    // The nesting count is now 2, so the first commit only lowers it to 1 and nothing is drawn
    // until the second brings it to 0.
    c->beginChanges();
    c->setWidth(120);
    c->setTipGapV(3);
    c->setTipGapH(4);
    c->commitChanges();
    EXPECT_EQ(c->draws, 0);
    c->commitChanges();
    EXPECT_EQ(c->draws, 1);
    // width was written twice but is listed once, and both gap setters mark the one key tipGap.
    // The order is that of the first marking.
    EXPECT_EQ(seen, (std::vector<std::string>{"width", "tipGap"}));
    EXPECT_EQ(c->width(), 120);
}

TEST_F(ComponentTest, anEmptyBatchAndAnUnmatchedCommitStillDraw) {
    auto c = Component::create<Counting>();
    int events = 0;
    std::size_t lastSize = 99;
    c->addEventListener(ComponentEvent::PROPERTIES_CHANGED, listener<ComponentEvent>([&](ComponentEvent& e) {
                            ++events;
                            lastSize = e.changedProperties()->size();
                        }));
    c->beginChanges();
    c->commitChanges();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(lastSize, 0u);
    c->commitChanges(); // no matching begin: the count goes back to 0 and it draws
    EXPECT_EQ(events, 2);
    EXPECT_EQ(c->changeCount(), 0);
}

TEST_F(ComponentTest, aMapAListenerKeepsFromADrawStaysAsItWasSent) {
    auto c = Component::create<Counting>();
    std::vector<ambrel::RecordRef> kept;
    std::vector<std::vector<std::string>> sent;
    c->addEventListener(ComponentEvent::PROPERTIES_CHANGED, listener<ComponentEvent>([&](ComponentEvent& e) {
                            sent.push_back(e.changedProperties()->keys());
                            // Keeps the sent map itself, not a copy of its keys: if the component
                            // reused one map for later draws, height and tipStyle would show up in
                            // it or width would vanish.
                            if (sent.size() == 1) kept.push_back(e.changedProperties());
                        }));
    c->setWidth(10);
    c->setHeight(20);
    c->setTipStyle("t");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (std::vector<std::string>{"width"}));
    EXPECT_EQ(sent[1], (std::vector<std::string>{"height"}));
    EXPECT_EQ(sent[2], (std::vector<std::string>{"tipStyle"}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->keys(), (std::vector<std::string>{"width"}));
}

TEST_F(ComponentTest, aContainersCaptureListenerHearsAChildsDrawAndAnUnheardDrawStillClearsItsKeys) {
    auto holder = std::make_shared<Sprite>();
    auto c = Component::create<Counting>();
    holder->addChild(c);
    c->setWidth(10); // unheard: drawn, its keys cleared
    EXPECT_EQ(c->draws, 1);
    std::vector<std::string> seen;
    // The closing true asks for the capture phase, in which a parent hears an event on its way
    // down to the child. The component itself has no listener, so the event must be sent even
    // then.
    holder->addEventListener(
        ComponentEvent::PROPERTIES_CHANGED,
        listener<ComponentEvent>([&](ComponentEvent& e) { seen = e.changedProperties()->keys(); }), true);
    c->setHeight(20);
    EXPECT_EQ(c->draws, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"height"}));
}

TEST_F(ComponentTest, aKeyMarkedInsideTheUpdateDrawsAgainAtOnceAnAlreadyMarkedOneDoesNot) {
    auto c = Component::create<Counting>();
    c->duringUpdate = [](Counting& self) {
        // The nested draw runs this hook again with draws at 2, so the guard ends the recursion
        // after one level.
        if (self.draws == 1) {
            self.setWidth(50);     // already marked: stored silently
            self.setTipStyle("t"); // new key: nested draw
        }
    };
    c->setWidth(10);
    EXPECT_EQ(c->draws, 2);
    EXPECT_EQ(c->width(), 50);
    // The nested draw starts before the outer one has cleared its keys, so it sees the outer width
    // as well as its own tipStyle. The value 50 is kept without a third draw.
    EXPECT_EQ(c->keys[1], (std::vector<std::string>{"width", "tipStyle"}));
}

TEST_F(ComponentTest, positionsRoundHalvesUpAndTheFirstWriteIsRemembered) {
    struct Probe : Component {
        double ix() const { return initialX_; }
        int posChanges = 0;
        void onPosChanged() override { ++posChanges; }
    };
    auto c = Component::create<Probe>();
    struct Case {
        double in, out;
    };
    // Halves go towards positive infinity, not away from zero: 10.5 gives 11 but -10.5 gives -10.
    for (auto [in, out] : {Case{10.5, 11}, Case{-10.5, -10}, Case{10.4, 10}}) {
        c->setX(in);
        EXPECT_EQ(c->x(), out) << in;
    }
    // Still 11, the rounded result of the first write, although x has since become -10 and then
    // 10.
    EXPECT_EQ(c->ix(), 11);
    EXPECT_EQ(c->posChanges, 3);
    // Through the registry too, as a sheet or another module writes it.
    auto plain = Component::create<Component>();
    setMember(plain, "x", Value(2.5));
    EXPECT_EQ(plain->x(), 3);
}

TEST_F(ComponentTest, theDeclaredSizeDoesNotScaleAndTheDrawnSizeFollowsTheContent) {
    auto c = Component::create<Component>();
    auto s = std::make_shared<Shape>();
    s->graphics()->beginFill(0xff0000);
    s->graphics()->drawRect(0, 0, 30, 20);
    c->addChild(s);
    c->setWidth(200);
    EXPECT_EQ(c->scaleX(), 1);
    EXPECT_EQ(c->displayWidth(), 30);
    EXPECT_EQ(c->displayHeight(), 20);
    EXPECT_EQ(com::quillsen::utils::ObjectUtils::getObjectWidth(c), 30);
}

TEST_F(ComponentTest, disposeRunsItsStepsInOrderAndASecondOneSendsDisposeAgain) {
    auto parent = std::make_shared<Sprite>();
    auto c = Component::create<Counting>();
    parent->addChild(c);
    auto childA = Component::create<Component>();
    auto childB = std::make_shared<Shape>();
    c->addChild(childA);
    c->addChild(childB);
    int disposes = 0;
    bool parentGoneAtEvent = false;
    // DISPOSE goes out after isDie is set and the parent link is gone, so a listener can rely on
    // both.
    c->addEventListener(Component::DISPOSE, listener<Event>([&](Event&) {
                            ++disposes;
                            parentGoneAtEvent = c->parent() == nullptr && c->isDie;
                        }));
    EXPECT_THROW(c->getBitmapdata(), ArgumentError); // declared size 0 x 0
    c->setWidth(4);
    c->setHeight(3);
    auto snap = c->getBitmapdata();
    EXPECT_EQ(snap->width(), 4);
    // The snapshot is cached: a second call returns the same bitmap, which belongs to the
    // component and is disposed with it.
    EXPECT_EQ(c->getBitmapdata(), snap);
    const int drawsBefore = c->draws;
    c->dispose();
    EXPECT_TRUE(c->isDie);
    EXPECT_EQ(c->numChildren(), 0);
    // A child component is disposed along with its owner, while the plain shape is only checked to
    // have left its parent.
    EXPECT_TRUE(childA->isDie);
    EXPECT_EQ(childB->parent(), nullptr);
    EXPECT_TRUE(snap->disposed());
    EXPECT_TRUE(parentGoneAtEvent);
    EXPECT_EQ(disposes, 1);
    c->setWidth(99);
    c->beginChanges();
    c->commitChanges();
    EXPECT_EQ(c->draws, drawsBefore);
    c->dispose();
    EXPECT_EQ(disposes, 2);
}

TEST_F(ComponentTest, aChildWhoseDisposeDisposesItsSiblingIsDisposedOnceAndTheSiblingOnce) {
    auto owner = Component::create<Component>();
    auto a = Component::create<Component>();
    auto b = Component::create<Component>();
    owner->addChild(a);
    owner->addChild(b);
    int aDisposes = 0, bDisposes = 0;
    a->addEventListener(Component::DISPOSE, listener<Event>([&](Event&) {
                            ++aDisposes;
                            // Takes the sibling away while the owner is still working through its
                            // children. Since a repeated dispose sends DISPOSE again, a second
                            // pass over b would show as bDisposes 2.
                            if (aDisposes == 1) com::quillsen::utils::ObjectUtils::disposeObject(b);
                        }));
    b->addEventListener(Component::DISPOSE, listener<Event>([&](Event&) { ++bDisposes; }));
    owner->dispose();
    EXPECT_EQ(aDisposes, 1);
    EXPECT_EQ(bDisposes, 1);
    EXPECT_EQ(owner->numChildren(), 0);
}

TEST_F(ComponentTest, tipKeysRegisterWithTheTipManagerAndDisposeUnregisters) {
    // Resets the shared manager when the test leaves its scope, also on an early return or an
    // exception, so registrations do not carry over.
    struct Fresh {
        ~Fresh() { ShowTipManager::resetForTests(); }
    } fresh;
    ShowTipManager::resetForTests();
    auto& tips = *ShowTipManager::Instance();
    auto c = Component::create<Component>();
    c->setWidth(7); // no tip key: no registration
    EXPECT_EQ(tips.registeredCount(), 0u);
    c->beginChanges();
    c->setTipGapV(2);
    c->setTipGapH(5);
    c->setTipStyle("s");
    c->commitChanges();
    // The batch marks two tip keys, tipGap and tipStyle, yet the component is registered once.
    EXPECT_EQ(tips.registeredCount(), 1u);
    c->dispose();
    EXPECT_EQ(tips.registeredCount(), 0u);
}

TEST_F(ComponentTest, theRegistryShowsTheComponentAndItsInterfacesByName) {
    auto& d = *ApplicationDomain::current();
    auto def = d.getDefinition("com.quillsen.ui.core.Component");
    EXPECT_TRUE(def->isSubclassOf("flash.display.Sprite"));
    auto c = std::dynamic_pointer_cast<Component>(def->construct());
    ASSERT_TRUE(c);
    setMember(c, "tipStyle", Value("abc"));
    EXPECT_EQ(c->tipStyle(), "abc");
    EXPECT_EQ(getMember(c, "id").toInt32(), -1);
    EXPECT_TRUE(com::quillsen::ui::core::Disposeable::isDisposeable(c));
    for (const char* name :
         {"com.quillsen.ui.core.Disposeable", "com.quillsen.ui.core.ITipedDisplay", "com.quillsen.instance.IManualSize",
          "flash.display.IDisplayObject", "com.quillsen.events.ComponentEvent"})
        EXPECT_TRUE(d.hasDefinition(name)) << name;
    EXPECT_EQ(def->getStatic("P_tipDirction").toString(), "tipDirction");
}

} // namespace

namespace {

// Has no tip interface in C++, so only the members declared for it can identify it; style() serves
// as the getter for all seven.
class ForeignTiped : public Sprite {
public:
    std::string style() const { return "s"; }
};

TEST_F(ComponentTest, disposeTakesItsOwnIdOutOfTheFactorysRegistry) {
    struct Fresh {
        ~Fresh() { ComponentFactory::resetForTests(); }
    } fresh;
    ComponentFactory::resetForTests();
    auto& factory = *ComponentFactory::Instance();
    factory.setup(std::string_view(
        R"(<style name="ids"><component classname="com.quillsen.ui.core.Component" stylename="c"/></style>)"));
    auto built = std::dynamic_pointer_cast<Component>(factory.creatComponentByStylename("c"));
    auto other = std::dynamic_pointer_cast<Component>(factory.creatComponentByStylename("c"));
    ASSERT_TRUE(built && other);
    Component::create<Component>()->dispose(); // id -1 removes nothing
    EXPECT_EQ(factory.registeredCount(), 2u);
    built->dispose();
    // Both were built from the same style but have entries of their own, so disposing one must
    // leave the other findable by its id.
    EXPECT_FALSE(factory.getComponentByID(built->id()));
    EXPECT_EQ(factory.getComponentByID(other->id()), other);
}

TEST_F(ComponentTest, aTipedDisplayOfAnotherModuleIsKnownByItsDeclaredMembers) {
    auto b = ClassBuilder<ForeignTiped>("other.module.Tiped").base(Sprite::kClassName);
    for (const char* m : {"tipStyle", "tipData", "tipDirctions", "tipGapV", "tipGapH", "isFollowMouse", "startPoint"})
        b.property(m, &ForeignTiped::style);
    b.registerIn(*ApplicationDomain::current());
    using com::quillsen::ui::core::ITipedDisplay;
    EXPECT_TRUE(ITipedDisplay::isTipedDisplay(std::make_shared<ForeignTiped>()));
    EXPECT_FALSE(ITipedDisplay::isTipedDisplay(std::make_shared<Sprite>()));
    EXPECT_TRUE(ITipedDisplay::isTipedDisplay(Component::create<Component>()));
}

} // namespace

namespace {

TEST_F(ComponentTest, aStyleElementsAttributesAreAppliedInOneDraw) {
    ClassBuilder<Counting>("test.CountingComponent")
        .base(Component::kClassName)
        .registerIn(*ApplicationDomain::current());
    auto c = Component::create<Counting>();
    auto el = util::Xml::parse(R"(<c width="10" height="20.5" tipStyle="t" tipGapV="3" x="3.5" isFollowMouse="false"
                                     groups="x" nothing="1"/>)")
                  .root();
    com::quillsen::utils::ObjectUtils::copyPorpertiesByXML(c, el);
    EXPECT_EQ(c->draws, 1);
    // Keys follow the attribute order. x and isFollowMouse are written but mark no key, and groups
    // and nothing leave none either.
    EXPECT_EQ(c->keys.back(), (std::vector<std::string>{"width", "height", "tipStyle", "tipGap"}));
    EXPECT_EQ(c->height(), 20.5);
    // 3.5 is rounded up to 4 as in setX, while the height keeps its fraction. The text "false"
    // arrives as a boolean false, not as a non-empty string.
    EXPECT_EQ(c->x(), 4);
    EXPECT_FALSE(c->isFollowMouse());
}

} // namespace
