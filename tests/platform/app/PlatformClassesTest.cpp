/*
 * Checks that registerPlatformClasses fills an ApplicationDomain with ClassDefs that are found by
 * dotted name, construct objects and give access to their members. Domains chain: a movie's own
 * domain finds the platform bases through its parent, which has to be filled before the movie's
 * classes are registered. The table test also goes the other way, from a C++ instance back to its
 * ClassDef.
 */
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ambrel;

TEST(PlatformClasses, DisplayClassesAreBuiltAndReachedByName) {
    auto d = std::make_shared<ApplicationDomain>();
    registerPlatformClasses(*d);
    registerPlatformClasses(*d); // twice changes nothing
    auto sprite = d->getDefinition("flash.display.Sprite")->construct();
    ASSERT_TRUE(std::dynamic_pointer_cast<Sprite>(sprite));
    // Lookup uses dots throughout, but the reported name has "::" before the class:
    // flash.display::Sprite.
    EXPECT_EQ(sprite->qualifiedClassName(), "flash.display::Sprite");
    // The text is converted on its way in, so "12.5" arrives as the number 12.5.
    setMember(sprite, "x", Value("12.5"));
    setMember(sprite, "buttonMode", Value(true));
    EXPECT_EQ(std::static_pointer_cast<Sprite>(sprite)->x(), 12.5);
    EXPECT_TRUE(getMember(sprite, "buttonMode").toBoolean());
    EXPECT_TRUE(d->getDefinition("flash.display.Sprite")->isSubclassOf("flash.display.DisplayObject"));

    auto field = d->getDefinition("flash.text.TextField")->construct();
    ASSERT_TRUE(std::dynamic_pointer_cast<TextField>(field));
    EXPECT_TRUE(d->getDefinition("flash.text.TextField")->isSubclassOf("flash.display.InteractiveObject"));
}

TEST(PlatformClasses, AMovieClassDerivesFromThePlatformsSprite) {
    auto app = std::make_shared<ApplicationDomain>();
    registerPlatformClasses(*app);
    auto movie = std::make_shared<ApplicationDomain>(app);
    class Doc : public Sprite {};
    // The base is given by name and is not in movie itself, so a superclass here means the lookup
    // went on to the parent domain.
    auto def = ClassBuilder<Doc>("Doc").base("flash.display.Sprite").constructor<>().registerIn(*movie);
    ASSERT_TRUE(def->superclass());
    auto doc = def->construct();
    setMember(doc, "alpha", Value(0.25)); // inherited property
    EXPECT_EQ(std::static_pointer_cast<Doc>(doc)->alpha(), 0.25);
}

// Each platform class is registered under the name its instances report, on
// top of the base it names (so a base registered after its subclass shows).
TEST(PlatformClasses, EachClassReportsTheNameItIsRegisteredUnderAndKnowsItsBase) {
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
    auto d = std::make_shared<ApplicationDomain>();
    registerPlatformClasses(*d);
    struct Case {
        const char* name;
        const char* base; // "" for a root
        // Builds the object directly in C++, past the ClassDef, so the name it reports can't come
        // from construct().
        std::function<ObjectRef()> make;
    };
    const std::vector<Case> cases = {
        {"flash.events.EventDispatcher", "", [] { return std::make_shared<EventDispatcher>(); }},
        {"flash.utils.Timer", "flash.events.EventDispatcher", [] { return std::make_shared<Timer>(10); }},
        {"flash.display.DisplayObject", "flash.events.EventDispatcher",
         [] { return std::make_shared<DisplayObject>(); }},
        {"flash.display.InteractiveObject", "flash.display.DisplayObject",
         [] { return std::make_shared<InteractiveObject>(); }},
        {"flash.display.DisplayObjectContainer", "flash.display.InteractiveObject",
         [] { return std::make_shared<DisplayObjectContainer>(); }},
        {"flash.display.Sprite", "flash.display.DisplayObjectContainer", [] { return std::make_shared<Sprite>(); }},
        {"flash.display.Shape", "flash.display.DisplayObject", [] { return std::make_shared<Shape>(); }},
        {"flash.display.Bitmap", "flash.display.DisplayObject", [] { return std::make_shared<Bitmap>(); }},
        {"flash.display.MovieClip", "flash.display.Sprite", [] { return MovieClip::create(nullptr); }},
        {"flash.text.TextFormat", "", [] { return std::make_shared<TextFormat>(); }},
        {"flash.text.TextField", "flash.display.InteractiveObject", [] { return std::make_shared<TextField>(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = d->findDefinition(c.name);
        ASSERT_TRUE(def);
        auto obj = c.make();
        // typeid needs a reference to the object to give its dynamic type; applied to obj it would
        // give the type of the pointer.
        const Object& made = *obj;
        // Compares pointers: the lookup by C++ type and the one by name must end at the same
        // ClassDef.
        EXPECT_EQ(ClassDef::forType(typeid(made)), def);
        EXPECT_EQ(obj->qualifiedClassName(), toReportedName(c.name));
        // Tests the first character, so "" takes the branch for a root class.
        if (*c.base) {
            ASSERT_TRUE(def->superclass());
            EXPECT_EQ(def->superclass()->qualifiedName(), c.base);
        } else {
            EXPECT_FALSE(def->superclass());
        }
        // Classes that can't be constructed by name skip this step. The others all get the one
        // argument 10, which serves as the delay for Timer, so each of them has to accept a single
        // number.
        if (def->constructible()) {
            EXPECT_EQ(def->construct({Value(10)})->qualifiedClassName(), toReportedName(c.name));
        }
    }
}
