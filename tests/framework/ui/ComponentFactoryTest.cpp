/*
 * Tests a UI component factory from the outside: each test loads a small XML style sheet through
 * setup, builds objects by style or class name, and checks what comes back. Control runs from the
 * sheet's entries through the store and the class definitions registered in the application domain
 * to the built object, then on to the id registry or the group manager. Those are shared state, so
 * a sheet must be loaded, and a class registered, before the build that needs it. Failures are
 * read as text through raisedBy, often with a check that the registry count has not moved.
 */
#include "framework/utils/ClassUtils.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/ui/image/CustomBitmap.h"
#include "platform/core/Errors.h"
#include "platform/display/Filters.h"
#include "tests/framework/ui/StyleTestSupport.h"
#include "support/RaisedBy.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace styletest;
using com::quillsen::events::ComponentEvent;
using com::quillsen::ui::image::CustomBitmap;

namespace {

using ambrel::testsupport::raisedBy;

TEST_F(StyleTest, idsCountUpAndADisposedComponentLeavesTheRegistry) {
    factory().setup(std::string_view(
        R"(<style name="ids"><component classname="com.quillsen.ui.core.Component" stylename="c"/></style>)"));
    auto first = std::dynamic_pointer_cast<Component>(factory().creatComponentByStylename("c"));
    auto second = std::dynamic_pointer_cast<Component>(factory().creatComponentByStylename("c"));
    EXPECT_EQ(second->id(), first->id() + 1);
    // The local pointer keeps the object alive after dispose, so its id can still be read, and the
    // missing entry below is the work of dispose and not of destruction.
    first->dispose();
    EXPECT_FALSE(factory().getComponentByID(first->id()));
    EXPECT_EQ(factory().getComponentByID(second->id()), second);
    auto third = std::dynamic_pointer_cast<Component>(factory().creatComponentByStylename("c"));
    EXPECT_EQ(third->id(), second->id() + 1); // never reused
}

// Ids far apart share places in the registry: whatever order components
// are disposed in, every other one is still found by its id.
TEST_F(StyleTest, theRegistryFindsEveryLiveComponentWhateverWasDisposedBefore) {
    factory().setup(std::string_view(
        R"(<style name="many"><component classname="com.quillsen.ui.core.Component" stylename="m"/></style>)"));
    // Counts are compared with this starting value and not with zero, so components registered
    // earlier do not disturb the sums.
    const std::size_t before = factory().registeredCount();
    std::vector<std::shared_ptr<Component>> live;
    std::vector<int> gone;
    auto build = [&](int count) {
        for (int i = 0; i < count; ++i)
            live.push_back(std::dynamic_pointer_cast<Component>(factory().creatComponentByStylename("m")));
    };
    // Disposes the components whose position, not id, leaves the given remainder, and packs the
    // rest together. Positions therefore shift between rounds, and the ids taken out follow no
    // single regular pattern.
    auto disposeEvery = [&](std::size_t step, std::size_t offset) {
        std::vector<std::shared_ptr<Component>> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % step == offset) {
                gone.push_back(live[i]->id());
                live[i]->dispose();
            } else {
                kept.push_back(live[i]);
            }
        }
        live = kept;
    };
    // The counts run 300, then 200 after 100 are disposed, 700 after the second build, 560 after
    // 140 go, 280 after half of those go, and 350 after the last build. Building between the
    // rounds mixes new ids with the holes left by old ones.
    build(300);
    disposeEvery(3, 1);
    build(500);
    disposeEvery(5, 0);
    disposeEvery(2, 1);
    build(70);
    // Walks backwards because erase moves only the elements behind i, so positions still to be
    // visited keep their numbers. Positions 2, 6, up to 346 go, which is 87 of 350, and leaves 263
    // live and 607 gone.
    for (std::size_t i = live.size(); i-- > 0;)
        if (i % 4 == 2) {
            gone.push_back(live[i]->id());
            live[i]->dispose();
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    EXPECT_EQ(factory().registeredCount(), before + live.size());
    // Comparing the pointer, and not just testing for one, also catches a lookup that lands on
    // another component sharing the place.
    for (auto& c : live) EXPECT_EQ(factory().getComponentByID(c->id()), c) << c->id();
    for (int id : gone) EXPECT_FALSE(factory().getComponentByID(id)) << id;
    for (auto& c : live) c->dispose();
    EXPECT_EQ(factory().registeredCount(), before);
}

TEST_F(StyleTest, aComponentStyleDrawsOnceWithEveryStyleAttributeMarked) {
    // Counts the updates and keeps the changed keys of the latest one. The keys are copied into a
    // member because the test reads them only after the build has returned.
    struct Counting : Component {
        int draws = 0;
        std::vector<std::string> keys;
        void onProppertiesUpdate() override {
            Component::onProppertiesUpdate();
            ++draws;
            keys = changedKeys()->keys();
        }
    };
    ClassBuilder<Counting>("test.Counting")
        .base(Component::kClassName)
        .factory([](const Args&) { return Component::create<Counting>(); })
        .registerIn(*ApplicationDomain::current());
    factory().setup(std::string_view(
        R"(<style name="once2"><component classname="test.Counting" stylename="cnt" width="30" height="10"
           tipStyle="tip.x"/></style>)"));
    auto c = std::dynamic_pointer_cast<Counting>(factory().creat("cnt"));
    ASSERT_TRUE(c);
    // Three attributes are applied but one update is expected, so the build has to gather its
    // property changes and draw at the end. The keys come in the sheet's attribute order, and
    // classname and stylename are not among them.
    EXPECT_EQ(c->draws, 1);
    EXPECT_EQ(c->keys, (std::vector<std::string>{"width", "height", "tipStyle"}));
}

// The nearest definition of an attribute wins and parents only fill the gaps. The sheet holds a
// plain chain, a loop of two, a chain that leads into a loop, and a parent that does not exist.
TEST_F(StyleTest, parentChainsMergeOnceAndCyclesEnd) {
    factory().setup(std::string_view(R"(<style name="chains">
        <custom classname="test.Panel" stylename="A" x="1" y="1" index="1"/>
        <custom classname="test.Panel" stylename="B" parentStyle="A" y="2" index="2"/>
        <custom classname="test.Panel" stylename="C" parentStyle="B" index="3"/>
        <custom classname="test.Panel" stylename="P" parentStyle="Q" x="7"/>
        <custom classname="test.Panel" stylename="Q" parentStyle="P" y="8"/>
        <custom classname="test.Panel" stylename="R" parentStyle="S" index="9"/>
        <custom classname="test.Panel" stylename="S" parentStyle="T" x="4"/>
        <custom classname="test.Panel" stylename="T" parentStyle="S" y="5"/>
        <custom classname="test.Panel" stylename="O" parentStyle="missing" x="6"/>
      </style>)"));
    struct Case {
        const char* style;
        double x, y;
        int index;
    };
    // C takes index 3 from itself, y 2 from B and x 1 from A. P takes y 8 from Q and stops when Q
    // points back to it. R is outside the loop of S and T but still gets x 4 and y 5 from them. O
    // has no parent to read, so y and index stay 0. C is built before B, so B must still come out
    // right after serving as a parent.
    for (auto c :
         {Case{"C", 1, 2, 3}, Case{"B", 1, 2, 2}, Case{"P", 7, 8, 0}, Case{"R", 4, 5, 9}, Case{"O", 6, 0, 0}}) {
        auto p = std::dynamic_pointer_cast<Panel>(factory().creatCustomObject(c.style));
        ASSERT_TRUE(p) << c.style;
        EXPECT_EQ(p->x(), c.x) << c.style;
        EXPECT_EQ(p->y(), c.y) << c.style;
        EXPECT_EQ(p->index, c.index) << c.style;
        // The link is gone from the stored element once the style has been built, which is what
        // keeps a later build from merging the parents again.
        EXPECT_FALSE(factory().model().getCustomObjectStyle(c.style).hasAttribute("parentStyle")) << c.style;
    }
}

TEST_F(StyleTest, creatChoosesComponentThenBitmapThenCustomThenAPlainClass) {
    factory().setup(std::string_view(R"(<style name="creat">
        <component classname="com.quillsen.ui.core.Component" stylename="both" width="5"/>
        <custom classname="test.Panel" stylename="both"/>
        <custom classname="test.Panel" stylename="onlyCustom" index="4"/>
      </style>)"));
    // Both kinds of entry carry this name and the component wins. The extra argument does not
    // change that choice.
    EXPECT_TRUE(std::dynamic_pointer_cast<Component>(factory().creat("both", {Value(1)})));
    EXPECT_EQ(std::dynamic_pointer_cast<Panel>(factory().creat("onlyCustom"))->index, 4);
    // No entry has this name, so it is taken as a class name and the four values go to that class
    // as arguments.
    auto rect = factory().creat("com.quillsen.geom.InnerRectangle", {Value("1"), Value("2"), Value("3"), Value("4")});
    EXPECT_TRUE(rect);

    // A picture class without an entry: a bitmap, and an entry generated for
    // the next build, which then goes through it.
    auto first = std::dynamic_pointer_cast<CustomBitmap>(factory().creat("asset.test.Icon"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bitmapData()->width(), 10);
    // The first build has written this entry into the store, with the picture's size of 10 by 8 as
    // attribute text.
    auto entry = factory().model().getBitmapSet("asset.test.Icon");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry.attribute("width"), "10");
    EXPECT_EQ(entry.attribute("height"), "8");
    auto second = std::dynamic_pointer_cast<CustomBitmap>(factory().creat("asset.test.Icon"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->resourceLink(), "asset.test.Icon"); // attributes copied this time
    // An unknown picture gives null from these two calls, whereas creat raises for a name it
    // cannot resolve, so callers here have to test the result.
    EXPECT_FALSE(factory().creatBitmap("no.such.Picture"));
    EXPECT_FALSE(factory().creatBitmapData("no.such.Picture"));
}

TEST_F(StyleTest, aBitmapEntryBuildsItsClassWithThePictureThatClassMade) {
    // The entry's link is the bitmap's own class; copying it onto the bitmap
    // must not throw the picture away for a class that is no picture.
    factory().setup(std::string_view(R"(<style name="gems">
        <bitmap resourceLink="test.GemBitmap" x="3" alpha="0.5"/>
      </style>)"));
    auto gem = std::dynamic_pointer_cast<CustomBitmap>(factory().creat("test.GemBitmap"));
    ASSERT_TRUE(gem);
    ASSERT_TRUE(gem->bitmapData());
    // The size shows that the picture made by the class itself survived the copying of the entry's
    // attributes, among them the link.
    EXPECT_EQ(gem->bitmapData()->width(), 10);
    EXPECT_EQ(gem->resourceLink(), "test.GemBitmap");
    EXPECT_EQ(gem->x(), 3);
    EXPECT_DOUBLE_EQ(gem->alpha(), 0.5);
    // A later link to a picture class still rebuilds the picture.
    gem->setResourceLink("asset.test.Icon");
    ASSERT_TRUE(gem->bitmapData());
    EXPECT_EQ(gem->bitmapData()->height(), 8);
}

// A registered class is not enough: the timer is refused as a component, as a custom object and as
// a plain class. In each case the error has to contain the offending name, since that is what
// leads back to the faulty entry.
TEST_F(StyleTest, onlyUiKindsAreBuiltAndUnknownNamesRaise) {
    factory().setup(std::string_view(R"(<style name="kinds">
        <component classname="flash.utils.Timer" stylename="timer"/>
        <component classname="no.such.Window" stylename="ghost"/>
        <custom classname="flash.utils.Timer" stylename="timer"/>
        <bitmap resourceLink="test.Panel"/>
        <bitmapData resourceLink="test.Panel2"/>
      </style>)"));
    const std::size_t before = factory().registeredCount();
    EXPECT_NE(raisedBy([&] { factory().creat("timer"); }).find("flash.utils.Timer"), std::string::npos);
    EXPECT_NE(raisedBy([&] { factory().creatCustomObject("timer"); }).find("flash.utils.Timer"), std::string::npos);
    EXPECT_NE(raisedBy([&] { factory().creat("ghost"); }).find("no.such.Window"), std::string::npos);
    // This name matches no entry, so the plain class path is taken, and passing arguments does not
    // get round the check on the kind of class.
    EXPECT_NE(raisedBy([&] { factory().creat("flash.utils.Timer", {Value(10)}); }).find("flash.utils.Timer"),
              std::string::npos);
    EXPECT_NE(raisedBy([&] { factory().creat("not.stored"); }).find("not.stored"), std::string::npos);
    EXPECT_NE(raisedBy([&] { factory().creatComponentByStylename("not.stored"); }).find("not.stored"),
              std::string::npos);
    // A bitmap entry must name a CustomBitmap class; no blind cast.
    EXPECT_NE(raisedBy([&] { factory().creat("test.Panel"); }).find("test.Panel"), std::string::npos);
    // None of the failed builds may leave a component behind in the registry.
    EXPECT_EQ(factory().registeredCount(), before);
}

// A style built before is built again from what its element, the store and
// the domains hold now: a class registered later, or an element edited to
// name another class, is what the next build gets.
TEST_F(StyleTest, aStyleBuiltAgainFollowsItsElementAndTheClassesRegisteredSince) {
    struct Later : Component {};
    factory().setup(std::string_view(R"(<style name="follows">
        <component classname="test.Later" stylename="later" width="12"/>
      </style>)"));
    // Fails twice before the class exists, so that a remembered failure, if there were one, would
    // show up when the class is registered below.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_NE(raisedBy([&] { factory().creat("later"); }).find("test.Later"), std::string::npos);
    ClassBuilder<Later>("test.Later")
        .base(Component::kClassName)
        .factory([](const Args&) { return Component::create<Later>(); })
        .registerIn(*domain);
    // The second round covers a build that could reuse what the first one looked up; it has to
    // give the same type and width.
    for (int build = 0; build < 2; ++build) {
        auto built = factory().creat("later");
        ASSERT_TRUE(std::dynamic_pointer_cast<Later>(built)) << build;
        EXPECT_EQ(std::dynamic_pointer_cast<Component>(built)->width(), 12);
    }
    // This is a handle on the stored element and not a copy: the attributes set through it are
    // what the next build reads.
    auto element = factory().model().getComonentStyle("later");
    element.setAttribute("classname", Component::kClassName);
    element.setAttribute("width", "30");
    auto plain = factory().creat("later");
    ASSERT_TRUE(plain);
    // Through a reference to the polymorphic base, typeid gives the type of the object itself. A
    // cast to Component would also succeed for a Later, so only this comparison proves that the
    // new classname was followed.
    const Object& plainObject = *plain;
    EXPECT_EQ(typeid(plainObject), typeid(Component));
    EXPECT_EQ(std::dynamic_pointer_cast<Component>(plain)->width(), 30);
    element.setAttribute("classname", "flash.utils.Timer");
    EXPECT_NE(raisedBy([&] { factory().creat("later"); }).find("flash.utils.Timer"), std::string::npos);
}

// A class whose factory builds objects of two C++ types in turn: each build
// reaches the members of the class registered for what it built.
TEST_F(StyleTest, eachBuildReachesTheMembersOfTheTypeItBuilt) {
    // Common base of the two built types, so the test can read the update count without knowing
    // which of them it holds.
    struct Counted : Component {
        int draws = 0;
        void onProppertiesUpdate() override {
            Component::onProppertiesUpdate();
            ++draws;
        }
    };
    struct First : Counted {};
    struct Second : Counted {};
    // Static so that the lambda below can use it without a capture. It is set back to 0 on entry
    // because a static keeps its value when the test runs again in the same process, and the first
    // build must be a First.
    static int made = 0;
    made = 0;
    ClassBuilder<Counted>("test.Turns")
        .base(Component::kClassName)
        .factory([](const Args&) -> std::shared_ptr<Counted> {
            if (made++ % 2 == 0) return Component::create<First>();
            return Component::create<Second>();
        })
        .registerIn(*domain);
    // Neither class gets a factory of its own, as their objects come from the one for test.Turns.
    // They are registered so that the C++ type of a built object leads to its own class
    // definition.
    ClassBuilder<First>("test.First").base("test.Turns").registerIn(*domain);
    ClassBuilder<Second>("test.Second").base("test.Turns").registerIn(*domain);
    factory().setup(std::string_view(R"(<style name="turns">
        <component classname="test.Turns" stylename="turns" width="8"/>
      </style>)"));
    std::vector<std::shared_ptr<Counted>> built;
    for (int i = 0; i < 4; ++i) {
        auto c = std::dynamic_pointer_cast<Counted>(factory().creat("turns"));
        ASSERT_TRUE(c) << i;
        const Object& object = *c;
        // Builds 0 and 2 give a First, 1 and 3 a Second. Each must have drawn once with its width
        // applied, although the type differs from that of the build before.
        EXPECT_EQ(typeid(object) == typeid(Second), i % 2 == 1) << i;
        EXPECT_EQ(c->draws, 1) << i;
        EXPECT_EQ(c->width(), 8) << i;
        EXPECT_EQ(factory().getComponentByID(c->id()), c) << i;
        built.push_back(c);
    }
    EXPECT_EQ(built[1]->id(), built[0]->id() + 1);
    EXPECT_EQ(built[3]->id(), built[2]->id() + 1);
}

TEST_F(StyleTest, aComponentWhoseStyleFailsToApplyIsDisposedAndTheErrorGoesToTheCaller) {
    factory().setup(std::string_view(R"(<style name="half">
        <component classname="test.Backed" stylename="half.c" backStyle="no.such.Back"/>
        <component classname="com.quillsen.ui.core.Component" stylename="ok"/>
      </style>)"));
    // The component is already registered when its back style turns out to be missing, so the
    // factory has to take it out again before passing the error on.
    const std::size_t before = factory().registeredCount();
    EXPECT_NE(raisedBy([&] { factory().creat("half.c"); }).find("no.such.Back"), std::string::npos);
    EXPECT_EQ(factory().registeredCount(), before);
    auto next = std::dynamic_pointer_cast<Component>(factory().creat("ok"));
    EXPECT_FALSE(factory().getComponentByID(next->id() - 1)); // the half-built one's id
}

TEST_F(StyleTest, parasArgsAndFilterSlots) {
    struct Split {
        const char* text;
        std::vector<std::string> items;
    };
    // Blanks around an item are trimmed and an empty item between or after commas is kept, so
    // positions stay fixed. Empty text gives no items at all, not a single empty one.
    for (const auto& c :
         {Split{"", {}}, Split{" a , b ,c", {"a", "b", "c"}}, Split{"a,,b", {"a", "", "b"}}, Split{"a,", {"a", ""}}}) {
        EXPECT_EQ(ComponentFactory::parasArgs(c.text), c.items) << c.text;
    }

    factory().setup(std::string_view(R"(<style name="filters">
        <set type="flash.filters.ColorMatrixFilter" stylename="core.DefaultFilter"
             args="1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"/>
        <set type="flash.filters.GlowFilter" stylename="core.normal_f" args="0x000000,1,5,5,3"/>
        <set type="flash.text.TextFormat" stylename="a.format" args="Arial"/>
      </style>)"));
    struct Slots {
        const char* filterString;
        std::vector<std::size_t> sizes;
    };
    // Commas separate frames and bars separate the filters within one frame. A frame without a
    // usable filter stays in the list as an empty one, so later frames keep their index. Null, an
    // unknown name, a set that is no filter and the piece after a trailing comma all count as
    // nothing: the third case gives 1, 0, 0.
    for (const auto& c : {
             Slots{"core.DefaultFilter|core.normal_f,null,core.normal_f", {2, 0, 1}},
             Slots{"core.DefaultFilter,core.normal_f,core.DefaultFilter,core.normal_f", {1, 1, 1, 1}},
             Slots{"core.Typo|core.normal_f,a.format,", {1, 0, 0}},
             Slots{"core.normal_f| core.normal_f", {1}}, // a blank is part of the name: no such set
         }) {
        auto frames = factory().creatFrameFilters(c.filterString);
        std::vector<std::size_t> sizes;
        for (auto& f : frames) sizes.push_back(f.size());
        EXPECT_EQ(sizes, c.sizes) << c.filterString;
    }
    auto two = factory().creatFilters("core.DefaultFilter|core.normal_f");
    // The size is asserted before indexing. The filters must keep the order in which the string
    // names them, since the two casts are tied to positions.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ColorMatrixFilter>(two[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<GlowFilter>(two[1]));

    // A name read before a later sheet defines it gives its filter after.
    const char* later = "core.Typo|core.normal_f,core.late_f";
    // Reads the string twice while the name is still undefined, so that both a first parse and any
    // remembered result are covered before the sheet that defines it arrives.
    for (int read = 0; read < 2; ++read) {
        auto frames = factory().creatFrameFilters(later);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].size(), 1u);
        EXPECT_TRUE(frames[1].empty());
    }
    factory().setup(std::string_view(R"(<style name="filters.later">
        <set type="flash.filters.GlowFilter" stylename="core.late_f" args="0xFFFFFF,1,2,2,1"/>
      </style>)"));
    auto frames = factory().creatFrameFilters(later);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[1].size(), 1u);
    // The filter in the frame is the very object held by the store, not a copy, so changing it
    // would change it for other users of that set too.
    EXPECT_EQ(frames[1][0], factory().model().getSet("core.late_f"));
    EXPECT_EQ(frames[0][0], factory().model().getSet("core.normal_f"));
}

// Group G holds w.one and w.two, and H holds w.two and w.three. So w.two conflicts with either
// neighbour, w.one and w.three can be open together, and w.alone belongs to no group.
const char* kGroups = R"(<style name="groups">
    <component classname="test.GroupedWindow" stylename="w.one" groupList="G"/>
    <component classname="test.GroupedWindow" stylename="w.two" groupList="G|H"/>
    <component classname="test.GroupedWindow" stylename="w.three" groupList="H"/>
    <component classname="test.GroupedWindow" stylename="w.alone"/>
  </style>)";

TEST_F(StyleTest, aGroupMemberClosesTheOthersEachOnce) {
    factory().setup(std::string_view(kGroups));
    auto& groups = *ComponentGroupManager::Instance();
    auto one = std::dynamic_pointer_cast<Component>(factory().createComponentGroupByStylename("w.one"));
    int conflicts = 0, disposes = 0;
    // The counters are captured by reference and have to outlive the later builds, since it is
    // those that fire the events.
    one->addEventListener(ComponentEvent::GROUP_CONFLICT, listener<Event>([&](Event&) { ++conflicts; }));
    one->addEventListener(Component::DISPOSE, listener<Event>([&](Event&) { ++disposes; }));
    auto two = std::dynamic_pointer_cast<Component>(factory().createComponentGroupByStylename("w.two"));
    EXPECT_EQ(conflicts, 1);
    EXPECT_EQ(disposes, 1);
    EXPECT_TRUE(one->isDie);
    EXPECT_FALSE(groups.hasInstanceClass("w.one"));
    // One member is left because w.two has taken the place of w.one; a size of 2 would mean the
    // closed one is still listed.
    EXPECT_EQ(groups.groupSize("G"), 1u);

    // A member of two groups that both conflict is told and disposed once.
    int twoDisposes = 0, twoConflicts = 0;
    two->addEventListener(ComponentEvent::GROUP_CONFLICT, listener<Event>([&](Event&) { ++twoConflicts; }));
    two->addEventListener(Component::DISPOSE, listener<Event>([&](Event&) { ++twoDisposes; }));
    factory().setup(std::string_view(
        R"(<style name="groups2"><component classname="test.GroupedWindow" stylename="w.four" groupList="G|H"/></style>)"));
    // The new window meets w.two in G and again in H. The returned pointer is dropped, yet both
    // groups still count one member afterwards.
    factory().createComponentGroupByStylename("w.four");
    EXPECT_EQ(twoConflicts, 1);
    EXPECT_EQ(twoDisposes, 1);
    EXPECT_EQ(groups.groupSize("G"), 1u);
    EXPECT_EQ(groups.groupSize("H"), 1u);
}

TEST_F(StyleTest, theSameGroupStyleOpensClosesAndOpensAgain) {
    factory().setup(std::string_view(kGroups));
    auto& groups = *ComponentGroupManager::Instance();
    auto opened = factory().createComponentGroupByStylename("w.three");
    EXPECT_TRUE(groups.hasInstanceClass("w.three"));
    // Asking for a style that is open closes it: the call returns the same object, now disposed,
    // and does not build a second one.
    auto closed = factory().createComponentGroupByStylename("w.three");
    EXPECT_EQ(closed, opened);
    EXPECT_TRUE(std::dynamic_pointer_cast<Component>(closed)->isDie);
    EXPECT_FALSE(groups.hasInstanceClass("w.three"));
    auto again = factory().createComponentGroupByStylename("w.three");
    // The pointer named opened still holds the first object, so its address cannot have been
    // reused and the inequality really means a new build.
    EXPECT_NE(again, opened);
    EXPECT_TRUE(groups.hasInstanceClass("w.three"));
}

TEST_F(StyleTest, aComponentWithoutGroupsIsDisposedBeforeTheError) {
    factory().setup(std::string_view(kGroups));
    const std::size_t before = factory().registeredCount();
    // The whole message is compared here, not just a part of it. The missing group list is noticed
    // only once the component exists, hence the check that the registry count is back where it
    // was.
    EXPECT_EQ(raisedBy([&] { factory().createComponentGroupByStylename("w.alone"); }), ComponentFactory::kNoGroups);
    EXPECT_EQ(factory().registeredCount(), before);
    EXPECT_FALSE(ComponentGroupManager::Instance()->hasInstanceClass("w.alone"));
}

TEST_F(StyleTest, disposeAllOpenFrameDisposesOnlyTheShownMembers) {
    factory().setup(std::string_view(kGroups));
    auto& groups = *ComponentGroupManager::Instance();
    auto shown = std::dynamic_pointer_cast<Component>(factory().createComponentGroupByStylename("w.one"));
    auto hidden = std::dynamic_pointer_cast<Component>(factory().createComponentGroupByStylename("w.three"));
    auto holder = std::make_shared<Sprite>();
    // Having a parent is what makes this member count as shown. The other one is open in its group
    // but was never added to a container.
    holder->addChild(shown);
    // Set beforehand so that the check below can see the call clear it; a member closed this way
    // must not stay marked for the pool.
    shown->isAddToPool = true;
    groups.disposeAllOpenFrame();
    EXPECT_TRUE(shown->isDie);
    EXPECT_FALSE(shown->isAddToPool);
    EXPECT_FALSE(groups.hasInstanceClass("w.one"));
    EXPECT_FALSE(hidden->isDie);
    EXPECT_TRUE(groups.hasInstanceClass("w.three"));
    // The hidden member has to stay listed in its group as well as alive, so that it can still be
    // closed later by a conflict or by asking for its style again.
    EXPECT_EQ(groups.groupSize("H"), 1u);
}

TEST_F(StyleTest, anotherModuleReachesTheFactoryAndTheGroupsByName) {
    // From here on the factory is reached by class name, static property and member name, with
    // arguments and results passed as dynamic values. Renaming one of these registered names would
    // break such callers without a compile error.
    auto def = ApplicationDomain::current()->getDefinition(ComponentFactory::kClassName);
    auto instance = def->getStatic("Instance").toObject();
    ASSERT_TRUE(instance);
    callMember(instance, "setup",
               {Value(std::string(R"(<style name="byname"><custom classname="test.Panel" stylename="n" index="2"/>)"
                                  "</style>"))});
    auto built = callMember(instance, "creat", {Value("n")}).as<Panel>();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->index, 2);
    // Across this boundary the frames arrive as a dynamic Array, and two null frames still give
    // two items.
    auto frames = callMember(instance, "creatFrameFilters", {Value("null,null")}).as<Array>();
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->items().size(), 2u);
    auto groups = ApplicationDomain::current()->getDefinition(ComponentGroupManager::kClassName);
    EXPECT_TRUE(groups->getStatic("Instance").toObject());
    EXPECT_EQ(com::quillsen::utils::ClassUtils::uiSourceDomain(), ApplicationDomain::current());
}

} // namespace
