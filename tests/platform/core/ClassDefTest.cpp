/*
 * Describes native classes under dotted names, registers them in a domain, then builds and uses
 * objects through those descriptions. A ClassBuilder collects constructor, properties and methods,
 * registerIn() hands back a definition, and getMember, setMember and callMember then reach an
 * object by member name alone. Each test that registers a class makes its own ApplicationDomain to
 * hold it. Two shorter tests cover the key order of Record and the equality and lifetime of
 * Function.
 */
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {

// Its constructor takes one parameter of each kind that arguments are converted to: string, int,
// bool and double. count has no setter, yet add() still changes it, so read-only here means closed
// to assignment by name, not constant.
class Widget : public Object {
public:
    Widget(std::string label, int count, bool on, double ratio)
        : label_(std::move(label)), count_(count), on_(on), ratio_(ratio) {}
    std::string label() const { return label_; }
    void setLabel(std::string s) { label_ = std::move(s); }
    int count() const { return count_; }
    bool on() const { return on_; }
    double ratio() const { return ratio_; }
    int add(int n) { return count_ += n; }
    // A fixed number, not a tally of live widgets: the test only needs a result it can recognise
    // from a static call.
    static int instances() { return 7; }

private:
    std::string label_;
    int count_;
    bool on_;
    double ratio_;
};

// Stands in wherever only the name, the registration or the number of arguments matters.
class Many : public Object {
public:
    Many() = default;
};

// Returns the builder unregistered, so each test picks the domain. The order of the property calls
// matters: a test below expects label, count and on at indexes 0 to 2. ratio is left undescribed,
// so the tests read it through the C++ getter.
ClassBuilder<Widget> widgetClass() {
    ClassBuilder<Widget> b("com.test.Widget");
    b.constructor<std::string, int, bool, double>()
        .property("label", &Widget::label, &Widget::setLabel)
        .property("count", &Widget::count)
        .property("on", &Widget::on)
        .method("add", &Widget::add)
        .staticMethod("instances", &Widget::instances);
    return b;
}

} // namespace

TEST(ClassDef, ConstructionByNameCoercesTextArguments) {
    auto domain = std::make_shared<ApplicationDomain>();
    widgetClass().registerIn(*domain);
    auto def = domain->getDefinition("com.test.Widget");
    // Every argument arrives as text and is converted to its parameter's type. "0x10" is read as
    // hexadecimal, 1 * 16 + 0 = 16, and the word "false" gives false rather than counting as true
    // for being a non-empty string.
    auto obj = def->construct({Value("hello"), Value("0x10"), Value("false"), Value("2.5")});
    auto w = std::dynamic_pointer_cast<Widget>(obj);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->label(), "hello");
    EXPECT_EQ(w->count(), 16);
    EXPECT_FALSE(w->on());
    EXPECT_EQ(w->ratio(), 2.5);
    // Registered with a dot before the class name, reported with "::" between package and class.
    EXPECT_EQ(obj->qualifiedClassName(), "com.test::Widget");
    EXPECT_EQ(getMember(obj, "label").toString(), "hello");
    // The setter takes a string, so the number is converted on the way in.
    setMember(obj, "label", Value(42));
    EXPECT_EQ(w->label(), "42");
    // The count was 16 from "0x10", and add returns the new total: 16 + 4 = 20.
    EXPECT_EQ(callMember(obj, "add", {Value(4)}).toInt32(), 20);
    EXPECT_THROW(setMember(obj, "count", Value(1)), ReferenceError); // read-only
    EXPECT_EQ(def->callStatic("instances").toInt32(), 7);
}

TEST(ClassDef, MoreThanThirteenArgumentsAreTooLong) {
    auto domain = std::make_shared<ApplicationDomain>();
    ClassBuilder<Many>("com.test.Many").constructor<>().registerIn(*domain);
    Args fourteen(14, Value(1));
    try {
        domain->getDefinition("com.test.Many")->construct(fourteen);
        FAIL() << "expected ArgumentError";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "arguments too long");
    }
    Args thirteen(13, Value(1));
    // Thirteen is the last number accepted. It passes even though constructor<>() takes no
    // parameters, so surplus arguments within the limit are no error.
    EXPECT_TRUE(domain->getDefinition("com.test.Many")->construct(thirteen));
}

TEST(ClassDef, PropertiesKeepDeclarationOrderWithTypeNames) {
    auto domain = std::make_shared<ApplicationDomain>();
    auto def = widgetClass().registerIn(*domain);
    auto props = def->allProperties();
    // An ASSERT, because the lines below index props and must not run on a shorter list.
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0]->name, "label");
    // typeName is the script's name for the type, not the C++ one: std::string shows as String and
    // bool as Boolean, while int stays int. writable depends on whether a setter was given.
    EXPECT_EQ(props[0]->typeName, "String");
    EXPECT_TRUE(props[0]->writable);
    EXPECT_EQ(props[1]->typeName, "int");
    EXPECT_EQ(props[2]->typeName, "Boolean");
    EXPECT_FALSE(props[2]->writable);
}

TEST(ApplicationDomain, LookupWalksToTheParentAndTheFirstDefinitionWins) {
    auto parent = std::make_shared<ApplicationDomain>();
    auto child = std::make_shared<ApplicationDomain>(parent);
    auto sibling = std::make_shared<ApplicationDomain>(parent);
    // registerIn() returns the definition in force for that name, which need not be the one just
    // built. A caller that goes on with the result therefore gets the parent's definition here.
    auto first = ClassBuilder<Many>("pkg.Shared").constructor<>().registerIn(*parent);
    auto second = ClassBuilder<Many>("pkg.Shared").constructor<>().registerIn(*child);
    EXPECT_EQ(second, first); // the parent's definition stays
    ClassBuilder<Many>("pkg.OnlyChild").constructor<>().registerIn(*child);
    EXPECT_TRUE(child->hasDefinition("pkg.Shared"));
    // Lookup accepts "::" before the class name as well as the dot used at registration.
    EXPECT_TRUE(child->hasDefinition("pkg::OnlyChild"));
    EXPECT_FALSE(parent->hasDefinition("pkg.OnlyChild"));
    EXPECT_FALSE(sibling->hasDefinition("pkg.OnlyChild"));
    // An unknown name is a plain false from hasDefinition() but an exception from getDefinition().
    EXPECT_THROW(parent->getDefinition("pkg.OnlyChild"), ReferenceError);

    // The same rule within one domain: the second builder makes its objects by a factory instead
    // of a constructor, and the first definition still stays.
    auto a = ClassBuilder<Many>("pkg.Twice").constructor<>().registerIn(*sibling);
    auto b = ClassBuilder<Many>("pkg.Twice")
                 .factory([](const Args&) { return std::make_shared<Many>(); })
                 .registerIn(*sibling);
    EXPECT_EQ(a, b);
}

TEST(Record, KeysKeepInsertionOrder) {
    auto r = makeRecord({{"b", 1}, {"a", 2}});
    r->set("c", 3);
    // Writing an existing key replaces the value in place, so b keeps its position ahead of a and
    // c.
    r->set("b", 4);
    EXPECT_EQ(r->keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(r->get("b").toInt32(), 4);
    EXPECT_TRUE(r->remove("a"));
    EXPECT_TRUE(r->get("a").isUndefined());
}

TEST(Function, BindingsOfTheSameMethodAreEqualAndClosuresAreOnlyThemselves) {
    auto w = std::make_shared<Widget>("x", 0, true, 0);
    auto f1 = Function::bind(w, &Widget::add);
    auto f2 = Function::bind(w, &Widget::add);
    auto other = std::make_shared<Widget>("y", 0, true, 0);
    EXPECT_TRUE(f1->sameAs(*f2));
    EXPECT_FALSE(f1->sameAs(*Function::bind(other, &Widget::add)));
    auto c1 = Function::make([] {});
    auto c2 = Function::make([] {});
    EXPECT_TRUE(c1->sameAs(*c1));
    EXPECT_FALSE(c1->sameAs(*c2));
    EXPECT_EQ(f1->call({Value(5)}).toInt32(), 5);
    // The bindings don't keep their object alive, so dropping this last reference destroys the
    // widget. A later call does nothing and gives undefined instead of failing.
    w.reset();
    EXPECT_FALSE(f2->alive());
    EXPECT_TRUE(f2->call({Value(5)}).isUndefined());
}

namespace {
class Panel : public Object {};
class SubPanel : public Panel {};
// Has no C++ tie to any class registered below. Only the name it returns, written with "::", links
// it to the definition registered as "game.view.Slot".
class Named : public Object {
protected:
    std::string nativeClassName() const override { return "game.view::Slot"; }
};
} // namespace

TEST(ClassDef, AnInstanceIsOneOfItsRegisteredClassOrOfASuperclass) {
    auto domain = std::make_shared<ApplicationDomain>();
    ClassBuilder<Panel>("com.test.Panel").registerIn(*domain);
    ClassBuilder<SubPanel>("com.test.SubPanel").base("com.test.Panel").registerIn(*domain);
    ClassBuilder<Object>("game.view.Slot").registerIn(*domain);
    auto panel = domain->getDefinition("com.test.Panel");
    auto sub = domain->getDefinition("com.test.SubPanel");
    auto slot = domain->getDefinition("game.view.Slot");
    SubPanel s;
    Panel p;
    Named n;
    Many other;
    EXPECT_TRUE(panel->isInstance(s));
    EXPECT_TRUE(sub->isInstance(s));
    EXPECT_TRUE(panel->isInstance(p));
    EXPECT_FALSE(sub->isInstance(p));
    EXPECT_FALSE(panel->isInstance(other));
    // An object whose class names itself is one of the class of that name.
    EXPECT_TRUE(slot->isInstance(n));
    EXPECT_FALSE(panel->isInstance(n));
}

namespace {
// None of these methods is virtual, so Square hides name() and kind() rather than overriding them.
// Lookup by name must therefore pick the right one from the registered chain, as a call through a
// Shape pointer would not.
class Shape : public Object {
public:
    std::string name() const { return "shape"; }
    std::string kind() const { return "any shape"; }
    int sides() const { return sides_; }
    void setSides(int n) { sides_ = n; }
    int sides_ = 0;
};
class Square : public Shape {
public:
    std::string name() const { return "square"; }
    std::string kind() const { return "four equal sides"; }
};
} // namespace

TEST(ClassDef, AMemberByNameIsTheNearestClasssOwnAlongTheChain) {
    auto domain = std::make_shared<ApplicationDomain>();
    // Shape::kind goes in under two names: Square replaces "kind" but not "describe", so
    // "describe" on a Square still answers "any shape".
    auto shape = ClassBuilder<Shape>("test.Shape")
                     .constructor<>()
                     .property("name", &Shape::name)
                     .property("sides", &Shape::sides, &Shape::setSides)
                     .method("kind", &Shape::kind)
                     .method("describe", &Shape::kind)
                     .registerIn(*domain);
    auto square = ClassBuilder<Square>("test.Square")
                      .base("test.Shape")
                      .constructor<>()
                      .property("name", &Square::name)
                      .method("kind", &Square::kind)
                      .registerIn(*domain);
    auto s = std::make_shared<Square>();
    ObjectRef o = s;
    struct Case {
        const char* member;
        const char* read; // through getMember for a property, callMember for a method
        bool method;
    };
    const Case cases[] = {{"name", "square", false}, {"kind", "four equal sides", true},
                          {"describe", "any shape", true}};
    for (const auto& c : cases)
        EXPECT_EQ((c.method ? callMember(o, c.member, {}) : getMember(o, c.member)).toString(), c.read) << c.member;
    // sides is declared on Shape alone, so both the write and the read go through the base
    // definition.
    setMember(o, "sides", Value(4));
    EXPECT_EQ(s->sides_, 4);
    EXPECT_EQ(getMember(o, "sides").toInt32(), 4);
    EXPECT_EQ(square->findProperty("name"), square->allProperties().back());
    // Asking the Shape definition directly skips Square's replacement, even for a Square object.
    EXPECT_EQ(shape->findProperty("name")->get(*s).toString(), "shape");
    EXPECT_EQ(square->findProperty("nothing"), nullptr);
    // Properties and methods are looked up apart: "name" exists as a property only.
    EXPECT_EQ(square->findMethod("name"), nullptr);
    EXPECT_TRUE(getMember(o, "nothing").isUndefined());
    // Reading an unknown member gives undefined, but writing one without a setter throws.
    EXPECT_THROW(setMember(o, "name", Value("x")), ReferenceError);

    // A definition no domain registered finds its own members as well.
    auto loose = ClassBuilder<Shape>("test.Loose").property("sides", &Shape::sides, &Shape::setSides).definition();
    ASSERT_NE(loose->findProperty("sides"), nullptr);
    EXPECT_EQ(loose->findMethod("kind"), nullptr);
}
