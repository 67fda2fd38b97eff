#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(PlatformClasses, DisplayClassesAreBuiltAndReachedByName) {
    auto d = std::make_shared<ApplicationDomain>();
    registerPlatformClasses(*d);
    registerPlatformClasses(*d); // twice changes nothing
    auto sprite = d->getDefinition("flash.display.Sprite")->construct();
    ASSERT_TRUE(std::dynamic_pointer_cast<Sprite>(sprite));
    EXPECT_EQ(sprite->qualifiedClassName(), "flash.display::Sprite");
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
    auto def = ClassBuilder<Doc>("Doc").base("flash.display.Sprite").constructor<>().registerIn(*movie);
    ASSERT_TRUE(def->superclass());
    auto doc = def->construct();
    setMember(doc, "alpha", Value(0.25)); // inherited property
    EXPECT_EQ(std::static_pointer_cast<Doc>(doc)->alpha(), 0.25);
}
