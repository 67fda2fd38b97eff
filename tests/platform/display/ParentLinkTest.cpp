// A child's link to its parent is a plain pointer; these pin down that the
// parent clears it in every way it lets the child go, so it never dangles
// (the sanitizer run would catch a read through a stale one).
#include "platform/core/Runtime.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ambrel;

namespace {

// A container that adds a child from its own constructor, before any shared
// pointer to it exists.
class Panel : public Sprite {
public:
    explicit Panel(std::shared_ptr<Sprite> child) { addChild(std::move(child)); }
};

} // namespace

TEST(ParentLink, AParentClearsItsChildrensLinkWhenItLetsThemGoOrDies) {
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
    auto other = std::make_shared<Sprite>();
    struct Case {
        const char* how;
        std::function<void(std::shared_ptr<Sprite>& parent, const std::shared_ptr<Sprite>& child)> letGo;
        Sprite* parentAfter; // the parent the child has then
    };
    const Case cases[] = {
        {"removeChild", [](auto& p, auto& c) { p->removeChild(c); }, nullptr},
        {"removeChildAt", [](auto& p, auto&) { p->removeChildAt(0); }, nullptr},
        {"the parent dies", [](auto& p, auto&) { p.reset(); }, nullptr},
        {"moved to another parent", [&](auto&, auto& c) { other->addChild(c); }, other.get()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto parent = std::make_shared<Sprite>();
        auto child = std::make_shared<Sprite>();
        parent->addChild(child);
        ASSERT_EQ(child->parentObject(), parent.get());
        c.letGo(parent, child);
        EXPECT_EQ(child->parentObject(), c.parentAfter);
        EXPECT_EQ(child->parent().get(), c.parentAfter);
        if (parent) {
            EXPECT_EQ(parent->numChildren(), 0);
        }
    }
    // The second parent dies holding the moved child.
    auto moved = other->getChildAt(0);
    other.reset();
    EXPECT_EQ(moved->parentObject(), nullptr);
}

TEST(ParentLink, AChildAddedInItsParentsConstructorOutlivesTheParent) {
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
    auto child = std::make_shared<Sprite>();
    auto panel = std::make_shared<Panel>(child);
    EXPECT_EQ(child->parent(), panel);
    panel.reset();
    EXPECT_EQ(child->parentObject(), nullptr);
    EXPECT_EQ(child->localToGlobal({2, 3}).x, 2);
}
