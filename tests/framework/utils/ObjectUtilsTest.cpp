/*
 * Exercises the helpers that tear down display trees, style objects from XML, copy and clone data,
 * write records as XML and report object sizes. Small classes count or log the calls made on them,
 * so the tests can check order and number as well as results. Several of these classes are known
 * to the helpers only through what is registered for them in the current domain, and that
 * registration has to come before the copy, encoding or disposal that relies on it. The disposal
 * tests build a tree, let its members interfere from inside their own dispose, and then look at
 * what is left in the container.
 */
#include "framework/utils/ObjectUtils.h"
#include "framework/core/Disposeable.h"
#include "framework/core/IManualSize.h"
#include "framework/core/TipInterfaces.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Date.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ambrel;
using com::quillsen::utils::ObjectUtils;

namespace {

// A display element of this module that keeps the ownership contract.
class Owned : public Sprite, public com::quillsen::ui::core::Disposeable {
public:
    int disposes = 0;
    bool hadParentAtDispose = false;
    // Lets a test change the tree in the middle of a disposal. It runs after the count has gone up
    // and the parent has been noted, so a hook can tell a first call from a repeated one and
    // cannot disturb what was recorded.
    std::function<void(Owned&)> onDispose;
    void dispose() override {
        ++disposes;
        hadParentAtDispose = parent() != nullptr;
        if (onDispose) onDispose(*this);
    }
};

class OwnedClip : public MovieClip, public com::quillsen::ui::core::Disposeable {
public:
    int disposes = 0;
    void dispose() override { ++disposes; }
};

// An element of another module: its C++ type is unknown here, only its
// registered class says that it has a dispose.
class Foreign : public Sprite {
public:
    int disposes = 0;
    // Deliberately not called dispose in C++. The test registers it under that name, so it can be
    // reached only through the class description.
    void release() { ++disposes; }
};

class ObjectUtilsTest : public testsupport::FrameworkTest {};

TEST_F(ObjectUtilsTest, disposeAllChildrenEmptiesTheContainerReleasingEachKind) {
    auto box = std::make_shared<Sprite>();
    auto owned = std::make_shared<Owned>();
    auto data = BitmapData::create(4, 4);
    auto bmp = std::make_shared<Bitmap>(data);
    auto shape = std::make_shared<Shape>();
    auto clip = MovieClip::create(nullptr);
    clip->play();
    // The vector is typed out because the four pointers have different static types; each is
    // converted to the common display reference.
    for (DisplayObjectRef c : std::vector<DisplayObjectRef>{owned, bmp, shape, clip}) box->addChild(c);
    ObjectUtils::disposeAllChildren(box);
    EXPECT_EQ(box->numChildren(), 0);
    EXPECT_EQ(owned->disposes, 1);
    // The member had no parent while its dispose ran, so code inside a dispose cannot count on
    // reaching the container through parent().
    EXPECT_FALSE(owned->hadParentAtDispose); // leaves first, then its own dispose
    // Disposing a bitmap also disposes its pixel data. Data shared with another bitmap would be
    // gone for that one too.
    EXPECT_TRUE(data->disposed());
    EXPECT_FALSE(clip->isPlaying());
    ObjectUtils::disposeAllChildren(nullptr);
    ObjectUtils::disposeObject(nullptr);
}

TEST_F(ObjectUtilsTest, aDisposeableClipIsOnlyDisposedNotStopped) {
    auto clip = std::make_shared<OwnedClip>();
    clip->play();
    ObjectUtils::disposeObject(clip);
    EXPECT_EQ(clip->disposes, 1);
    // A clip with its own dispose is left to stop itself. The plain clip in the test above has
    // none, so there the utility stops it.
    EXPECT_TRUE(clip->isPlaying());
}

TEST_F(ObjectUtilsTest, anotherModulesDisposeableIsKnownByItsDeclaredDispose) {
    ClassBuilder<Foreign>("other.module.Panel")
        .base(Sprite::kClassName)
        .method("dispose", &Foreign::release)
        .registerIn(*ApplicationDomain::current());
    auto box = std::make_shared<Sprite>();
    auto f = std::make_shared<Foreign>();
    box->addChild(f);
    ObjectUtils::disposeObject(f);
    EXPECT_EQ(f->disposes, 1);
    // The object is taken out of its parent as well as disposed, although its registered dispose
    // does nothing but count.
    EXPECT_EQ(f->parent(), nullptr);
}

// The disposal loop's faults: a member disposing its sibling, one disposed
// twice, one whose dispose adds a new child (a menu opening a menu).
TEST_F(ObjectUtilsTest, theDisposalLoopDisposesEachMemberOnceAndNeverRunsForever) {
    auto box = std::make_shared<Sprite>();
    auto a = std::make_shared<Owned>(), b = std::make_shared<Owned>(), c = std::make_shared<Owned>();
    box->addChild(a);
    box->addChild(b);
    box->addChild(c);
    std::shared_ptr<Owned> opened;
    a->onDispose = [&](Owned&) { ObjectUtils::disposeObject(b); }; // takes its sibling
    b->onDispose = [&](Owned& self) {                              // disposes itself once more from inside
        // The count is already raised when this hook runs, so it is 1 on the first call and 2 on
        // the nested one. Without the condition each dispose would start another and the calls
        // would never end.
        if (self.disposes == 1) ObjectUtils::disposeObject(self.self<Owned>());
    };
    c->onDispose = [&](Owned&) {
        opened = std::make_shared<Owned>();
        opened->onDispose = [&](Owned&) {}; // a new menu opened while closing
        // Adds to the container while it is being emptied. A loop that ran until no children were
        // left would take up each new member as well, and with a member that always opens another
        // it would not finish.
        box->addChild(opened);
    };
    ObjectUtils::disposeAllChildren(box);
    EXPECT_EQ(a->disposes, 1);
    EXPECT_EQ(b->disposes, 2); // a's call and its own re-entry; the loop skips it, gone already
    EXPECT_EQ(c->disposes, 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->disposes, 0); // not in the snapshot: it stays
    EXPECT_EQ(box->numChildren(), 1);
}

TEST_F(ObjectUtilsTest, aMemberThatDoesNotLeaveOnDisposeIsStillTakenOut) {
    auto box = std::make_shared<Sprite>();
    auto stubborn = std::make_shared<Owned>();
    // Puts itself back into the container after it has been taken out. The container must still
    // end up empty, and without a second dispose of this member.
    stubborn->onDispose = [&](Owned& self) { box->addChild(self.self<Owned>()); };
    box->addChild(stubborn);
    ObjectUtils::disposeAllChildren(box);
    EXPECT_EQ(stubborn->disposes, 1);
    EXPECT_EQ(box->numChildren(), 0);
}

TEST_F(ObjectUtilsTest, disposeViolentMcGoesLastFirstAndTheContainerLast) {
    std::vector<std::string> order;
    auto root = std::make_shared<Owned>();
    root->setName("root");
    root->onDispose = [&](Owned& s) { order.push_back(s.name()); };
    // The outer holder gives the root a parent, so the test can see that the root is removed from
    // it at the end.
    auto holder = std::make_shared<Sprite>();
    holder->addChild(root);
    for (const char* n : {"one", "two", "three"}) {
        auto child = std::make_shared<Owned>();
        child->setName(n);
        child->onDispose = [&](Owned& s) { order.push_back(s.name()); };
        root->addChild(child);
    }
    // Children go from the highest index down, hence three, two, one. The root follows only when
    // they are done, so its dispose no longer finds them inside.
    ObjectUtils::disposeViolentMc(root);
    // Each child is a container: its own (empty) children go first, then it.
    EXPECT_EQ(order, (std::vector<std::string>{"three", "two", "one", "root"}));
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(root->numChildren(), 0);
}

// The grandchildren are disposed; a child container is emptied and kept.
TEST_F(ObjectUtilsTest, disposeAllGrandsonEmptiesChildContainersWithoutDisposingThem) {
    auto box = std::make_shared<Sprite>();
    auto inner = std::make_shared<Owned>();
    auto g1 = std::make_shared<Owned>(), g2 = std::make_shared<Owned>();
    inner->addChild(g1);
    inner->addChild(g2);
    auto data = BitmapData::create(4, 4);
    auto bmp = std::make_shared<Bitmap>(data);
    box->addChild(inner);
    box->addChild(bmp);
    // The two children take different paths. The inner container loses its children, which are
    // disposed, and is itself only taken out; the bitmap has no children to go through and is
    // disposed with its data.
    ObjectUtils::disposeAllGrandson(box);
    EXPECT_EQ(box->numChildren(), 0);
    EXPECT_EQ(inner->parent(), nullptr);
    EXPECT_EQ(inner->disposes, 0);
    EXPECT_EQ(inner->numChildren(), 0);
    EXPECT_EQ(g1->disposes, 1);
    EXPECT_EQ(g2->disposes, 1);
    EXPECT_TRUE(data->disposed());
    ObjectUtils::disposeAllGrandson(nullptr);
}

// Every clip of the tree stops, however deep, and nothing leaves it.
TEST_F(ObjectUtilsTest, stopAllSubClipsStopsEveryClipOfTheTree) {
    auto root = MovieClip::create(nullptr);
    auto top = MovieClip::create(nullptr);
    // The holder is no clip itself, so the walk must pass through it to reach the clips below. In
    // the same way it may not end at a clip, because one of them holds another.
    auto holder = std::make_shared<Sprite>();
    auto deep = MovieClip::create(nullptr);
    auto deeper = MovieClip::create(nullptr);
    root->addChild(top);
    root->addChild(holder);
    holder->addChild(deep);
    deep->addChild(deeper);
    for (auto& c : {root, top, deep, deeper}) c->play();
    ObjectUtils::stopAllSubClips(root);
    for (auto& c : {root, top, deep, deeper}) EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(deeper->parent(), deep);
    EXPECT_EQ(holder->numChildren(), 1);
    ObjectUtils::stopAllSubClips(nullptr);
}

TEST_F(ObjectUtilsTest, byteBuffersAreClearedAndImagesDisposed) {
    auto bytes = std::make_shared<ByteArray>(std::string("abc"));
    // Moved away from 0 so that the check on the position shows a real reset and not the starting
    // value.
    bytes->position = 2;
    ObjectUtils::disposeObject(bytes);
    EXPECT_EQ(bytes->length(), 0u);
    EXPECT_EQ(bytes->position, 0u);
    auto data = BitmapData::create(2, 2);
    ObjectUtils::disposeObject(data);
    ObjectUtils::disposeObject(data); // twice: no error
    EXPECT_TRUE(data->disposed());
}

// A style target with one property of each copyable kind, plus members a
// sheet must not reach (read-only, a method) and a change batch.
class Styled : public Object {
public:
    double num = 0;
    int whole = 0;
    unsigned natural = 0;
    bool flag = false;
    std::string label;
    // A copy must open and close its change batch exactly once, whatever number of attributes it
    // carries; these counters show it.
    int begins = 0, commits = 0;
    double getNum() const { return num; }
    void setNum(double v) { num = v; }
    std::string readOnly() const { return "fixed"; }
    // Leaves a trace in the label, so a copy that took the attribute for a call would be noticed.
    void poke() { label = "poked"; }
    void beginChanges() { ++begins; }
    void commitChanges() { ++commits; }
};

// Has to run before a test copies onto a Styled or encodes one, since the utilities find the
// members through this description. The order of the entries matters too: encoding writes the
// attributes in that order.
ClassRef declareStyled() {
    return ClassBuilder<Styled>("test.Styled")
        .constructor<>()
        .property("num", &Styled::getNum, &Styled::setNum)
        .variable("whole", &Styled::whole)
        .variable("natural", &Styled::natural)
        .variable("flag", &Styled::flag)
        .variable("label", &Styled::label)
        .property("readOnly", &Styled::readOnly)
        .method("poke", &Styled::poke)
        .method("beginChanges", &Styled::beginChanges)
        .method("commitChanges", &Styled::commitChanges)
        .registerIn(*ApplicationDomain::current());
}

// A flag is false only for an empty text or "false", so "0" gives true. Whole numbers drop the
// fraction towards zero and wrap at 32 bits: 4294967297 is 2^32 + 1 and becomes 1, and -1 as
// unsigned becomes 4294967295. A number takes hexadecimal with spaces around it, is 0 for an empty
// text and NaN for "abc". Text stays as it is, even "false".
TEST_F(ObjectUtilsTest, attributeTextsTakeThePropertysType) {
    declareStyled();
    struct Case {
        const char* attr;
        const char* text;
        std::function<bool(const Styled&)> check;
    } cases[] = {
        {"flag", "false", [](const Styled& s) { return s.flag == false; }},
        {"flag", "0", [](const Styled& s) { return s.flag == true; }},
        {"flag", "", [](const Styled& s) { return s.flag == false; }},
        {"whole", "12.7", [](const Styled& s) { return s.whole == 12; }},
        {"whole", "-12.7", [](const Styled& s) { return s.whole == -12; }},
        {"whole", "abc", [](const Styled& s) { return s.whole == 0; }},
        {"whole", "4294967297", [](const Styled& s) { return s.whole == 1; }},
        {"natural", "-1", [](const Styled& s) { return s.natural == 4294967295u; }},
        {"num", "0.5", [](const Styled& s) { return s.num == 0.5; }},
        {"num", " 0x10 ", [](const Styled& s) { return s.num == 16; }},
        {"num", "", [](const Styled& s) { return s.num == 0; }},
        {"num", "abc", [](const Styled& s) { return std::isnan(s.num); }},
        {"label", "false", [](const Styled& s) { return s.label == "false"; }},
        {"label", "a &amp; b", [](const Styled& s) { return s.label == "a & b"; }},
    };
    for (auto& c : cases) {
        auto s = std::make_shared<Styled>();
        // The starting values are chosen to show a write: no case expects 7 or "x", and a flag
        // that starts as true must really be set to become false.
        s->flag = true;
        s->whole = 7;
        s->label = "x";
        // The text is placed into the markup unescaped, so a case has to bring its own entities.
        // That is why the last one holds &amp; and expects a plain ampersand.
        auto el = util::Xml::parse(std::string("<e ") + c.attr + "=\"" + c.text + "\"/>").root();
        ObjectUtils::copyPorpertiesByXML(s, el);
        EXPECT_TRUE(c.check(*s)) << c.attr << "=" << c.text;
        EXPECT_EQ(s->begins, 1);
        EXPECT_EQ(s->commits, 1);
    }
}

// One element styles objects of several classes: each class takes it by its
// own members (their types, its batch), however the copies alternate.
class OtherStyled : public Object {
public:
    std::string flag;
    // Present in C++ but left out of the registration in the test below, so the attribute of the
    // same name must not reach it.
    int whole = 0;
};

TEST_F(ObjectUtilsTest, oneElementCopiedOntoDifferentClassesTakesEachClassesMembers) {
    declareStyled();
    ClassBuilder<OtherStyled>("test.OtherStyled")
        .constructor<>()
        .variable("flag", &OtherStyled::flag)
        .registerIn(*ApplicationDomain::current());
    auto el = util::Xml::parse(R"(<e flag="0" whole="5" label="l"/>)").root();
    // The second round copies onto a Styled straight after an OtherStyled, so each class is met
    // after the other. Anything remembered for the element alone would hand one class the other's
    // types: flag="0" is true for the first and the text "0" for the second.
    for (int round = 0; round < 2; ++round) {
        auto styled = std::make_shared<Styled>();
        ObjectUtils::copyPorpertiesByXML(styled, el);
        EXPECT_TRUE(styled->flag);
        EXPECT_EQ(styled->whole, 5);
        EXPECT_EQ(styled->label, "l");
        EXPECT_EQ(styled->begins, 1);
        EXPECT_EQ(styled->commits, 1);
        auto other = std::make_shared<OtherStyled>();
        ObjectUtils::copyPorpertiesByXML(other, el);
        EXPECT_EQ(other->flag, "0");
        EXPECT_EQ(other->whole, 0) << "a member its class does not declare";
    }
}

// What a setter gets follows the type it takes, not the type its getter
// reports: a text setter behind a numeric getter gets the text as written.
class TextBehindNumber : public Object {
public:
    std::string given;
    double size() const { return 1; }
    void setSize(const std::string& v) { given = v; }
    double amount = 0;
};

TEST_F(ObjectUtilsTest, aSetterGetsTheAttributeAsTheTypeItTakes) {
    ClassBuilder<TextBehindNumber>("test.TextBehindNumber")
        .constructor<>()
        .property("size", &TextBehindNumber::size, &TextBehindNumber::setSize)
        .variable("amount", &TextBehindNumber::amount)
        .registerIn(*ApplicationDomain::current());
    // The second round repeats the copy with a new object and a newly parsed element and must give
    // the same values. The text keeps its leading space and zero, while the number behind " 0x1F "
    // is 16 + 15 = 31.
    for (int round = 0; round < 2; ++round) {
        auto t = std::make_shared<TextBehindNumber>();
        ObjectUtils::copyPorpertiesByXML(t, util::Xml::parse(R"(<e size=" 070" amount=" 0x1F "/>)").root());
        EXPECT_EQ(t->given, " 070");
        EXPECT_EQ(t->amount, 31);
    }
}

TEST_F(ObjectUtilsTest, unknownReadOnlyAndMethodAttributesAreSkippedInOneBatch) {
    declareStyled();
    auto s = std::make_shared<Styled>();
    auto el = util::Xml::parse(R"(<e nope="1" readOnly="changed" poke="1" whole="3"/>)").root();
    ObjectUtils::copyPorpertiesByXML(s, el);
    EXPECT_EQ(s->whole, 3);
    // The label was never given, so the empty text shows that poke was not called. The attribute
    // after the three skipped ones is still applied, so a skip does not end the copy.
    EXPECT_EQ(s->label, "");
    EXPECT_EQ(s->readOnly(), "fixed");
    EXPECT_EQ(s->begins, 1);
    EXPECT_EQ(s->commits, 1);
}

// The same element copied again after an edit, through this handle or
// another of its document, gives what it holds now: its attributes are not
// read once for good.
TEST_F(ObjectUtilsTest, anElementCopiedAgainAfterAnEditGivesItsNewAttributes) {
    declareStyled();
    auto doc = util::Xml::parse(R"(<sheet><e whole="3" label="a"/><f whole="9"/></sheet>)");
    auto el = doc.root().child("e");
    // Each copy goes onto a new object. A value left from an earlier copy can therefore not hide
    // an attribute that was removed since.
    auto copyOnto = [&](const util::XmlElement& from) {
        auto s = std::make_shared<Styled>();
        ObjectUtils::copyPorpertiesByXML(s, from);
        return s;
    };
    EXPECT_EQ(copyOnto(el)->whole, 3);
    el.setAttribute("whole", "4");
    EXPECT_EQ(copyOnto(el)->whole, 4);
    // The edit goes through a second handle to the same element, and the copy through the first
    // one must still see it. On a new object the removed label stays empty.
    doc.root().child("e").removeAttribute("label");
    EXPECT_EQ(copyOnto(el)->label, "");
    doc.root().child("e").setAttribute("num", "0.25");
    EXPECT_EQ(copyOnto(el)->num, 0.25);
    // Another element of the same document keeps its own attributes.
    EXPECT_EQ(copyOnto(doc.root().child("f"))->whole, 9);
    // A new document parsed from the same text is read for itself.
    auto again = util::Xml::parse(R"(<sheet><e whole="5"/></sheet>)");
    EXPECT_EQ(copyOnto(again.root().child("e"))->whole, 5);
}

TEST_F(ObjectUtilsTest, combineXmlAddsOnlyWhatTheResultLacks) {
    auto child = util::Xml::parse(R"(<c a="1"/>)").root();
    auto parent = util::Xml::parse(R"(<p a="2" b="3"/>)").root();
    // The first element is the one that changes. Both have the attribute a and the first keeps its
    // own 1; b exists only in the second and is taken over with 3. An empty second element is
    // accepted and adds nothing.
    ObjectUtils::combineXML(child, parent);
    EXPECT_EQ(child.attribute("a"), "1");
    EXPECT_EQ(child.attribute("b"), "3");
    ObjectUtils::combineXML(child, util::XmlElement());
}

class Dated : public Object {
public:
    DateRef when;
    std::string label;
    int hidden = 0;
    // Registered as a getter without a setter. The source's 5 behind it must not turn up in the
    // destination.
    int count() const { return hidden; }
};

TEST_F(ObjectUtilsTest, copyPropertiesCopiesDeclaredVariablesAndBuildsAFreshDateWithoutMilliseconds) {
    ClassBuilder<Dated>("test.Dated")
        .variable("when", &Dated::when)
        .variable("label", &Dated::label)
        .property("count", &Dated::count)
        .registerIn(*ApplicationDomain::current());
    auto from = std::make_shared<Dated>();
    from->when = Date::fromLocal(2024, 1, 29, 13, 45, 30, 789);
    from->label = "name";
    from->hidden = 5;
    auto to = std::make_shared<Dated>();
    ObjectUtils::copyProperties(to, from);
    ASSERT_TRUE(to->when);
    // The destination gets its own date object, so a later change to one does not show in the
    // other. It is rebuilt down to the second, which turns the 789 milliseconds into 0.
    EXPECT_NE(to->when, from->when);
    EXPECT_EQ(to->when->fullYear(), 2024);
    EXPECT_EQ(to->when->month(), 1);
    EXPECT_EQ(to->when->date(), 29);
    EXPECT_EQ(to->when->seconds(), 30);
    EXPECT_EQ(to->when->milliseconds(), 0);
    EXPECT_EQ(to->label, "name");
    EXPECT_EQ(to->hidden, 0); // accessors are not copied

    // A destination that cannot take a date raises.
    auto plain = std::make_shared<Styled>();
    declareStyled();
    EXPECT_THROW(ObjectUtils::copyProperties(plain, from), ScriptError);
    // An empty date gives none.
    auto empty = std::make_shared<Dated>();
    // A null date in the source is copied as null; the helper must not try to take it apart.
    auto target = std::make_shared<Dated>();
    ObjectUtils::copyProperties(target, empty);
    EXPECT_FALSE(target->when);
}

TEST_F(ObjectUtilsTest, cloneSimpleObjectCopiesNestedRecordsAndArraysDeeply) {
    // This record is reached by two ways, as the first element of the list and under "again". The
    // copy must keep that sharing and not produce two separate records.
    auto inner = makeRecord({{"n", 1}});
    auto list = std::make_shared<Array>(std::vector<Value>{Value(inner), Value("t"), Value(2.5)});
    auto root = makeRecord({{"list", Value(list)},
                            {"again", Value(inner)},
                            {"fn", Value(Function::make(Function::Impl([](const Args&) { return Value(); }), "f"))}});
    Value copy = ObjectUtils::cloneSimpleObject(Value(root));
    auto c = copy.as<Record>();
    ASSERT_TRUE(c);
    EXPECT_NE(c, root);
    auto cl = c->get("list").as<Array>();
    ASSERT_TRUE(cl);
    EXPECT_NE(cl, list);
    auto ci = cl->at(0).as<Record>();
    EXPECT_NE(ci, inner);
    EXPECT_EQ(ci->get("n").toInt32(), 1);
    EXPECT_EQ(cl->at(1).toString(), "t");
    // Shared once in the original, shared once in the copy.
    EXPECT_EQ(c->get("again").as<Record>(), ci);
    // Functions cannot be copied as data, so the key is left out altogether and not set to an
    // empty value.
    EXPECT_FALSE(c->has("fn"));
    // Changing the original after the copy shows that the nested record is separate: the copy
    // still reads 1.
    inner->set("n", 9);
    EXPECT_EQ(ci->get("n").toInt32(), 1);
}

TEST_F(ObjectUtilsTest, aCyclicValueIsCopiedOnceAndKeepsItsCycle) {
    auto a = makeRecord();
    auto arr = std::make_shared<Array>();
    // Both containers hold themselves, and the record and the array also hold each other. The copy
    // can finish only if it finds the copies it has already begun, and each reference inside the
    // result must lead to the new objects and not back to the originals.
    a->set("self", Value(a));
    a->set("arr", Value(arr));
    arr->push(Value(a));
    arr->push(Value(arr));
    auto c = ObjectUtils::cloneSimpleObject(Value(a)).as<Record>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->get("self").as<Record>(), c);
    auto ca = c->get("arr").as<Array>();
    EXPECT_EQ(ca->at(0).as<Record>(), c);
    EXPECT_EQ(ca->at(1).as<Array>(), ca);
    // Break the cycles so both sides are freed.
    a->clear();
    arr->items().clear();
    c->clear();
    ca->items().clear();
}

TEST_F(ObjectUtilsTest, aDeeplyNestedValueIsCopiedWithoutRecursion) {
    auto top = std::make_shared<Array>();
    auto cur = top;
    // Builds a chain of 5000 arrays below the top one, each the only element of the one before. A
    // copy that called itself for every level would need as many nested calls on the stack.
    for (int i = 0; i < 5000; ++i) {
        auto next = std::make_shared<Array>();
        cur->push(Value(next));
        cur = next;
    }
    cur->push(Value("bottom"));
    auto c = ObjectUtils::cloneSimpleObject(Value(top)).as<Array>();
    int depth = 0;
    // Goes down while the single element is again an array. The innermost one holds a text, for
    // which as<Array>() is null, so the loop stops there after 5000 steps and leaves c on it.
    while (c && c->length() == 1 && c->at(0).as<Array>()) {
        c = c->at(0).as<Array>();
        ++depth;
    }
    EXPECT_EQ(depth, 5000);
    EXPECT_EQ(c->at(0).toString(), "bottom");
}

TEST_F(ObjectUtilsTest, encodeEscapesValuesSoEveryElementParsesBack) {
    // The values hold what would break an attribute if written raw: ampersand, angle brackets,
    // both kinds of quotes, tab, line feed and a control character. Each must read back unchanged.
    auto r = makeRecord({{"plain", "v"},
                         {"amp", "a & b"},
                         {"tags", "<x>"},
                         {"quotes", "say \"hi\" 'there'"},
                         {"ctl", std::string("a\tb\nc\x01")},
                         {"bad name", "dropped"},
                         {"1st", "dropped"},
                         {"list", Value(std::make_shared<Array>())},
                         {"n", 1.5}});
    auto el = ObjectUtils::encode("node", r);
    EXPECT_EQ(el.name(), "node");
    EXPECT_EQ(el.attribute("plain"), "v");
    EXPECT_EQ(el.attribute("amp"), "a & b");
    EXPECT_EQ(el.attribute("tags"), "<x>");
    EXPECT_EQ(el.attribute("quotes"), "say \"hi\" 'there'");
    EXPECT_EQ(el.attribute("ctl"), std::string("a\tb\nc\x01"));
    EXPECT_EQ(el.attribute("n"), "1.5");
    EXPECT_FALSE(el.hasAttribute("list"));
    // Nine entries go in and six come out. "bad name" has a space and "1st" starts with a digit,
    // so neither is a valid attribute name, and the list is not a simple value.
    EXPECT_EQ(el.attributes().size(), 6u);
    // An unusable key is dropped quietly, but an unusable element name raises, since without it
    // there is no element to return.
    EXPECT_THROW(ObjectUtils::encode("bad name", r), ArgumentError);
}

TEST_F(ObjectUtilsTest, encodeOfAClassInstanceWritesItsDeclaredMembersInOrder) {
    declareStyled();
    auto s = std::make_shared<Styled>();
    s->label = "L";
    s->whole = 3;
    auto el = ObjectUtils::encode("s", s);
    std::vector<std::string> names;
    for (auto& a : el.attributes()) names.push_back(a.name);
    // The order is that of the registration. readOnly appears because reading is enough for
    // encoding, although a copy cannot write it; the methods are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"num", "whole", "natural", "flag", "label", "readOnly"}));
    EXPECT_EQ(el.attribute("label"), "L");
}

TEST_F(ObjectUtilsTest, copyPropertyByRectangleKeepsASideGivenAsZero) {
    auto s = std::make_shared<Shape>();
    s->graphics()->beginFill(0);
    s->graphics()->drawRect(0, 0, 10, 10);
    // A width of 0 means that the width is not given: the shape keeps its 10, while the position
    // and the height of 20 are applied.
    ObjectUtils::copyPropertyByRectangle(s, Rectangle{5, 6, 0, 20});
    EXPECT_EQ(s->x(), 5);
    EXPECT_EQ(s->y(), 6);
    EXPECT_EQ(s->width(), 10);
    EXPECT_EQ(s->height(), 20);
}

TEST_F(ObjectUtilsTest, theUtilitiesAreReachedByName) {
    auto def = ApplicationDomain::current()->getDefinition("com.quillsen.utils.ObjectUtils");
    auto box = std::make_shared<Sprite>();
    auto owned = std::make_shared<Owned>();
    box->addChild(owned);
    // Goes through the registered class by name, with the container wrapped in a Value, and must
    // have the same effect as the direct C++ call.
    def->callStatic("disposeAllChildren", {Value(box)});
    EXPECT_EQ(owned->disposes, 1);
    EXPECT_TRUE(ApplicationDomain::current()->hasDefinition("com.quillsen.utils.DisplayUtils"));
    EXPECT_TRUE(ApplicationDomain::current()->hasDefinition("com.quillsen.utils.PNGHitAreaFactory"));
}

} // namespace

namespace {

// A display stating its own rectangle, of this module and of another.
class Stated : public Shape, public com::quillsen::instance::IManualSize {
public:
    // Differs from the 5 x 5 drawn in the test, so the result tells which of the two sizes was
    // used.
    Rectangle viewRectangle() const override { return {0, 0, 33, 44}; }
};
class ForeignStated : public Shape {
public:
    // Returns a record and not a Rectangle, and its C++ name is not the one it is registered
    // under. The size helpers must find viewRectangle in the class description and read the fields
    // of the record.
    RecordRef view() const { return makeRecord({{"x", 0}, {"y", 0}, {"width", 12}, {"height", 13}}); }
};
// A tip target of this module that states its size, drawn at another.
class TipSized : public Shape, public com::quillsen::ui::tip::IManualTipTargetSize {
public:
    double manualWidth() const override { return 21; }
    double manualHeight() const override { return 22; }
};

TEST_F(ObjectUtilsTest, objectSizesTakeTheStatedRectangleBeforeTheMeasuredOne) {
    ClassBuilder<ForeignStated>("other.module.Stated")
        .base(Shape::kClassName)
        .property("viewRectangle", &ForeignStated::view)
        .registerIn(*ApplicationDomain::current());
    auto stated = std::make_shared<Stated>();
    stated->graphics()->beginFill(0);
    stated->graphics()->drawRect(0, 0, 5, 5);
    EXPECT_EQ(ObjectUtils::getObjectWidth(stated), 33);
    EXPECT_EQ(ObjectUtils::getObjectHeight(stated), 44);
    // Nothing is drawn on this object, so 12 and 13 can come only from the stated rectangle.
    auto foreign = std::make_shared<ForeignStated>();
    EXPECT_EQ(ObjectUtils::getObjectWidth(foreign), 12);
    EXPECT_EQ(ObjectUtils::getObjectHeight(foreign), 13);
    auto tipSized = std::make_shared<TipSized>();
    tipSized->graphics()->beginFill(0);
    tipSized->graphics()->drawRect(0, 0, 5, 5);
    EXPECT_EQ(ObjectUtils::getObjectWidth(tipSized), 21);
    EXPECT_EQ(ObjectUtils::getObjectHeight(tipSized), 22);
    auto plain = std::make_shared<Shape>();
    plain->graphics()->beginFill(0);
    plain->graphics()->drawRect(0, 0, 7, 8);
    EXPECT_EQ(ObjectUtils::getObjectWidth(plain), 7);
    // A null object has size 0 and raises nothing.
    EXPECT_EQ(ObjectUtils::getObjectHeight(nullptr), 0);
}

TEST_F(ObjectUtilsTest, cloneSimpleObjectCopiesBytesAndDates) {
    auto bytes = std::make_shared<ByteArray>(std::string("xyz"));
    // Ends in 567 milliseconds, and the clone must keep them. In this it differs from
    // copyProperties, which cuts a date to whole seconds.
    auto when = std::make_shared<Date>(1234567.0);
    auto r = makeRecord({{"b", Value(bytes)}, {"d", Value(when)}});
    auto c = ObjectUtils::cloneSimpleObject(Value(r)).as<Record>();
    auto cb = c->get("b").as<ByteArray>();
    auto cd = c->get("d").as<Date>();
    ASSERT_TRUE(cb && cd);
    EXPECT_NE(cb, bytes);
    // Equal content in a different object: the bytes themselves are copied, not just the reference
    // to the buffer.
    EXPECT_EQ(cb->toText(), "xyz");
    EXPECT_NE(cd, when);
    EXPECT_EQ(cd->time(), 1234567.0);
    // A value that is no container comes back as it is, so callers need not test for one first.
    EXPECT_EQ(ObjectUtils::cloneSimpleObject(Value(5)).toInt32(), 5);
}

} // namespace
