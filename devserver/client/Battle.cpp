// The battle scene ("BATTLE_SCENE"): what a fight of the game shows that
// the launcher's adapters care about. Layer 2 holds the "estado" field (its
// last reaction); layer 4 the skill bar; layer 6 the battle itself (ground,
// glowing title, tinted boss, portraits in layout rows, the two orbs, the
// masked minimap, the clips, damage numbers, the chat notice, a very wide
// banner) and an NPC marker; layer 5 small buff icons over the marker.
// Every picture is drawn here, in code.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/core/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Filters.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

namespace brevan {
namespace {

using ambrel::Args;
using ambrel::Value;

// One blur value serves both axes; alpha and quality stay at 1. Each call makes a new filter, so
// no two objects share one.
std::shared_ptr<ambrel::GlowFilter> glow(std::uint32_t colour, double blur = 8, double strength = 2) {
    return std::make_shared<ambrel::GlowFilter>(colour, 1, blur, blur, strength, 1);
}

// Centred by default. Callers that want left-aligned text, the "estado" field and the chat lines,
// change `align` on their own copy before making the label.
ambrel::TextFormat format(double size, std::uint32_t colour, bool bold = true) {
    ambrel::TextFormat f;
    f.font = "_sans";
    f.size = size;
    f.bold = bold;
    f.color = colour;
    f.align = std::string("center");
    return f;
}

// A 48 x 48 or 50 x 50 picture drawn in code: a coloured gem in a frame.
std::shared_ptr<ambrel::BitmapData> iconPicture(int side, std::uint32_t colour) {
    auto shape = std::make_shared<ambrel::Shape>();
    auto g = shape->graphics();
    g->beginFill(0x2a1c0c);
    g->drawRoundRect(0, 0, side, side, 10, 10);
    g->endFill();
    g->beginFill(colour);
    g->drawCircle(side / 2.0, side / 2.0, side * 0.32);
    g->endFill();
    g->beginFill(0xffffff, 0.5);
    g->drawCircle(side * 0.42, side * 0.38, side * 0.1);
    g->endFill();
    // Transparent with a zero fill, so the corners outside the rounded frame stay clear. The shape
    // is only needed until draw() has copied its picture into the bitmap data.
    auto data = ambrel::BitmapData::create(side, side, true, 0);
    data->draw(*shape);
    return data;
}

} // namespace

// --- the classes the game's names reach ---

// One skill button of the battle bar; `isCding` while it cools down.
class BattleSkillItemII : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "battle.view.ui.BattleSkillItemII";
    static constexpr double SIZE = 64;
    // Derived from `coolLeft` by drawPie() on each redraw; code that changes the count has to
    // redraw for this flag to follow.
    bool isCding = false;
    int index = 0;
    // Counted in calls of tick(), which the battle's timer makes once a second.
    int coolLeft = 0, coolTotal = 0;
    // Null for a skill built without a cool-down; drawPie() and tick() then do nothing, so such a
    // skill stays ready for good.
    std::shared_ptr<ambrel::Shape> pie;

    // `n` counts from 1: it is the name, the label and, less one, the index into the colours, so 0
    // would read before the table. A seventh skill would take the first colour again. The pie is
    // added last and so covers the icon.
    void build(int n, bool cooling) {
        index = n;
        setName("skill" + std::to_string(n));
        framedBox(*graphics(), 0, 0, SIZE, SIZE, 3, 12, 9);
        // The label sits three levels inside: item > icon > face > label.
        auto icon = std::make_shared<ambrel::Sprite>();
        auto face = std::make_shared<ambrel::Sprite>();
        static const std::uint32_t kColours[] = {0xd04030, 0x40a0e0, 0x60c040, 0xe0b030, 0xa060e0, 0x30c0b0};
        face->graphics()->beginFill(kColours[(n - 1) % 6]);
        face->graphics()->drawCircle(SIZE / 2, SIZE / 2, 22);
        face->graphics()->endFill();
        auto l = label(std::to_string(n), format(20, 0xffffff), SIZE, 28);
        l->setY(18);
        face->addChild(l);
        icon->addChild(face);
        addChild(icon);
        if (cooling) {
            isCding = true;
            coolTotal = 12;
            coolLeft = 8 + n;
            pie = std::make_shared<ambrel::Shape>();
            addChild(pie);
            drawPie();
        }
    }

    // A grey pie over the part of the cool-down still to run.
    void drawPie() {
        if (!pie) return;
        auto g = pie->graphics();
        // Cleared before the test below, so the last slice disappears when the count reaches 0.
        g->clear();
        isCding = coolLeft > 0;
        if (!isCding) return;
        const double part = static_cast<double>(coolLeft) / coolTotal;
        const double c = SIZE / 2, r = SIZE / 2 - 3;
        g->beginFill(0x202020, 0.6);
        g->moveTo(c, c);
        // At least two steps: a tiny `part` would otherwise round down to 0 steps and the angle
        // would divide by zero.
        const int steps = std::max(2, static_cast<int>(36 * part));
        for (int i = 0; i <= steps; ++i) {
            // Starts at the top (-90 degrees) and runs clockwise, as y grows downwards. With 6 of
            // 12 left, `part` is 0.5, the arc takes 18 steps and ends at the bottom, so the right
            // half is grey.
            const double a = -M_PI / 2 + 2 * M_PI * part * i / steps;
            g->lineTo(c + r * std::cos(a), c + r * std::sin(a));
        }
        g->lineTo(c, c);
        g->endFill();
    }

    // A second of the cool-down; a finished one starts again.
    void tick() {
        if (!pie) return;
        // The count rests at 0 for one tick, during which `isCding` is false and the skill shows
        // as ready; the next tick sets it back to `coolTotal`.
        coolLeft = coolLeft > 0 ? coolLeft - 1 : coolTotal;
        drawPie();
    }

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        // `isCding` is bound to the member itself, so a reader of the class gets what drawPie()
        // last stored.
        return ambrel::ClassBuilder<BattleSkillItemII>(kClassName)
            .base(ambrel::Sprite::kClassName)
            .variable("isCding", &BattleSkillItemII::isCding)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// The glow the game lays over a skill that is ready.
class SkillGlowAsset : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "asset.battle.SkillGlowAsset";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<SkillGlowAsset>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// The chat notice: a few lines, the newest at the bottom, one of them glowing.
class ChatNotic : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "chat.view.ChatNotic";
    static constexpr std::size_t LINES = 4;
    // The glow is set once both lines are in, since back() has to be the second one. It belongs to
    // that line and not to a position: it moves up as lines are added and leaves with its line on
    // the fourth add() after this.
    void build() {
        graphics()->beginFill(0x000000, 0.45);
        graphics()->drawRoundRect(0, 0, 300, 96, 8, 8);
        graphics()->endFill();
        add("[Sistema] A batalha começou.");
        add("[Guilda] Boa sorte!");
        lines_.back()->setFilters({glow(0x40ff80, 6, 2)});
    }
    void add(const std::string& text) {
        auto f = format(14, 0xf0e6d0, false);
        f.align = std::string("left");
        auto l = label(text, f, 290, 22);
        l->setX(6);
        addChild(l);
        lines_.push_back(l);
        // The line leaves the display list first, while front() still refers to it, and the vector
        // second. The other way round the wrong line would be taken off the screen.
        while (lines_.size() > LINES) {
            removeChild(lines_.front());
            lines_.erase(lines_.begin());
        }
        // All lines are placed anew, as a dropped line moves the rest up. Four lines sit at 4, 26,
        // 48 and 70, so the last ends at 92, inside the 96 high box.
        for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i]->setY(4 + 22.0 * static_cast<double>(i));
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<ChatNotic>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    // Oldest first; the same labels are children of this sprite, and add() keeps both in step.
    std::vector<ambrel::TextFieldRef> lines_;
};

// A figure of the map a tap can reach.
class NpcMarker : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "npc.view.NpcMarker";
    // Adds nothing to Sprite but a class name of its own; the battle draws the picture and
    // attaches the click.
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<NpcMarker>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// The game's own holder of an icon (a subclass of the plain container).
class BuffIconBox : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "battle.view.ui.BuffIconBox";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<BuffIconBox>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

namespace {

// A clip of `frames` frames turning its one child a step each frame.
std::shared_ptr<ambrel::MovieClip> turningClip(int frames, std::function<std::shared_ptr<ambrel::DisplayObject>()> make) {
    auto timeline = std::make_shared<ambrel::Timeline>();
    for (int i = 0; i < frames; ++i) {
        ambrel::FramePlacement p;
        p.depth = 1;
        p.characterId = 1;
        p.name = "part";
        // The frames differ only in this matrix. Twelve frames give 30 degrees a step and end at
        // 330, so the jump back to frame 0 is one more equal step. The turn is about the child's
        // origin, so `make` has to draw its shape centred on 0, 0.
        p.matrix = ambrel::Matrix::rotation(2 * M_PI * i / frames);
        p.create = make;
        timeline->frames.push_back({p});
    }
    return ambrel::MovieClip::create(timeline);
}

// One fight from open() to close(), each meant to run once per object: the build methods append to
// `skills_` and `icons_` without emptying them. The battle owns its sprites, and their listeners
// hold it weakly, so dropping the last outside reference frees the whole.
class Battle : public ambrel::Object {
public:
    // Kept to the end of the process (it holds display objects, which must
    // not outlive the runtime at exit).
    static std::shared_ptr<Battle>& current() {
        // Null while no battle is open, which is what openBattle() tests.
        static auto* one = new std::shared_ptr<Battle>();
        return *one;
    }

    // The order matters: place() and the layers need the built sprites, the number timer uses
    // `damage_` without a null test, and the first text needs the "estado" field. From `base`,
    // `setEstado` and `appendChat` are replaced by hooks that lead back to this battle; the rest
    // is kept.
    void open(const BattleHooks& base, const std::function<void()>& onClose) {
        hooks_ = base;
        onClose_ = onClose;
        std::weak_ptr<Battle> me = self<Battle>();
        // A weak reference, as the hook is stored in the battle itself and may be copied to a
        // dialog; once the battle is gone, a call does nothing.
        hooks_.setEstado = [me](const std::string& s) {
            if (auto b = me.lock()) b->setEstado(s);
        };
        hooks_.appendChat = [me](const std::string& s) {
            if (auto b = me.lock(); b && b->chat_) b->chat_->add(s);
        };
        buildEstado();
        buildField();
        buildSkills();
        buildIcons();
        addToLayer(estadoLayer_, 2);
        addToLayer(bar_, 4);
        addToLayer(field_, 6);
        addToLayer(marker_, 6);
        for (auto& icon : icons_) addToLayer(icon, 5);
        place();
        startTimers();
        setEstado("Batalha");
    }

    // Takes down the open parts, then the timers, then the sprites on the layers. The caller has
    // to hold its own reference to the battle: `onClose_` drops the one in current(), which may be
    // the last other one.
    void close() {
        closeBattleParts();
        // The timers have no end of their own, so they are stopped here before being let go.
        for (auto& t : timers_) t->stop();
        timers_.clear();
        for (const ambrel::DisplayObjectRef& o :
             std::vector<ambrel::DisplayObjectRef>{estadoLayer_, bar_, field_, marker_}) {
            // Passes over a sprite that was never built or is no longer on a layer.
            if (o && o->parent()) o->parent()->removeChild(o);
        }
        for (auto& icon : icons_)
            if (icon->parent()) icon->parent()->removeChild(icon);
        icons_.clear();
        // Last, because from here on current() may be empty and a new battle may already be open.
        if (onClose_) onClose_();
    }

    const BattleHooks& hooks() const { return hooks_; }

private:
    void setEstado(const std::string& s) {
        if (estado_) estado_->setText(s);
    }

    void buildEstado() {
        estadoLayer_ = std::make_shared<ambrel::Sprite>();
        auto f = format(16, 0xffffff);
        f.align = std::string("left");
        // Starts empty; open() gives it its first text once everything stands.
        estado_ = label("", f, 420, 24);
        estado_->setName("estado");
        estado_->setX(8);
        estado_->setY(8);
        estadoLayer_->addChild(estado_);
    }

    // Layer 6: the fight.
    void buildField() {
        // Two children with different rules: `ground_` is redrawn by place() to fill the screen,
        // while `content_` is moved as a whole. Positions set below are therefore in the 1000 x
        // 600 design area, whatever the real size.
        field_ = std::make_shared<ambrel::Sprite>();
        ground_ = std::make_shared<ambrel::Sprite>();
        field_->addChild(ground_);
        content_ = std::make_shared<ambrel::Sprite>();
        field_->addChild(content_);
        auto& c = *content_;

        auto title = label("Batalha do Vale", format(32, 0xffe3a8), 500, 46);
        title->setName("title");
        // 500 wide from 250, so the centred text has its middle at 500, half the design width.
        title->setX(250);
        title->setY(30);
        title->setFilters({glow(0xff8020, 10, 2)});
        c.addChild(title);

        // The boss, tinted red by a colour matrix.
        auto boss = std::make_shared<ambrel::Sprite>();
        boss->setName("boss");
        auto g = boss->graphics();
        g->beginFill(0x8090a0);
        g->drawEllipse(0, 20, 160, 150);
        g->endFill();
        g->beginFill(0x303840);
        g->drawCircle(55, 80, 14);
        g->drawCircle(105, 80, 14);
        g->endFill();
        boss->setX(420);
        boss->setY(110);
        // Rows are red, green, blue and alpha, the fifth number of each an offset. The body's
        // 0x8090a0 (128, 144, 160) becomes about (209, 86, 96): 128 * 1.4 + 30 for red, the others
        // times 0.6. Alpha is unchanged.
        boss->setFilters({std::make_shared<ambrel::ColorMatrixFilter>(
            std::vector<double>{1.4, 0, 0, 0, 30, 0, 0.6, 0, 0, 0, 0, 0, 0.6, 0, 0, 0, 0, 0, 1, 0})});
        c.addChild(boss);

        // A banner whose matrix is the identity within 0.004: no proxy.
        auto banner = std::make_shared<ambrel::Sprite>();
        banner->setName("banner");
        banner->graphics()->beginFill(0x5a3a1a);
        banner->graphics()->drawRect(0, 0, 200, 30);
        banner->graphics()->endFill();
        banner->addChild(label("Chefe do Vale", format(15, 0xffe3a8), 200, 24));
        banner->setX(400);
        banner->setY(84);
        // Too small a change to see: the brown 0x5a3a1a (90, 58, 26) comes out as 90.27, 57.83 and
        // 26.12, which round back to the same colour.
        banner->setFilters({std::make_shared<ambrel::ColorMatrixFilter>(
            std::vector<double>{1.003, 0, 0, 0, 0, 0, 0.997, 0, 0, 0, 0, 0.002, 1, 0, 0, 0, 0, 0, 1, 0})});
        c.addChild(banner);

        // Portraits with drop shadows in two rows of a column, in a plain sprite.
        auto holder = std::make_shared<ambrel::Sprite>();
        holder->setName("party");
        auto column = std::make_shared<VBox>();
        for (int row = 0; row < 2; ++row) {
            auto r = std::make_shared<HBox>();
            for (int i = 0; i < 3; ++i) {
                // Portraits and rows get no position here; HBox and VBox lay them out with the
                // spacings set below.
                auto p = std::make_shared<ambrel::Sprite>();
                auto pg = p->graphics();
                pg->beginFill(0x3a2a12);
                pg->drawRoundRect(0, 0, 44, 44, 8, 8);
                pg->endFill();
                pg->beginFill(row ? 0x6080c0 : 0xc08060);
                pg->drawCircle(22, 18, 10);
                pg->drawEllipse(8, 28, 28, 16);
                pg->endFill();
                p->setFilters({std::make_shared<ambrel::DropShadowFilter>(4, 45, 0x000000, 0.8, 4, 4, 1, 1)});
                r->addChild(p);
            }
            r->setSpacing(6);
            column->addChild(r);
        }
        column->setSpacing(8);
        holder->addChild(column);
        holder->setX(30);
        holder->setY(110);
        c.addChild(holder);

        // The HP orb: a layer whose top is cut away (an "erase" child).
        auto hp = std::make_shared<ambrel::Sprite>();
        hp->setName("hpOrb");
        // Erase cuts from the group its parent forms, so the parent has to be a layer; without one
        // the orb would have no picture of its own to cut.
        hp->setBlendMode(ambrel::BlendMode::Layer);
        auto red = std::make_shared<ambrel::Shape>();
        red->graphics()->beginFill(0xd02020);
        red->graphics()->drawCircle(40, 40, 38);
        red->graphics()->endFill();
        auto cut = std::make_shared<ambrel::Shape>();
        cut->graphics()->beginFill(0xffffff);
        // The disc spans y 2 to 78, and this takes away everything above 30: 28 of its 76 pixels,
        // leaving the orb about 63 % full.
        cut->graphics()->drawRect(0, 0, 80, 30);
        cut->graphics()->endFill();
        cut->setBlendMode(ambrel::BlendMode::Erase);
        hp->addChild(red);
        // After the disc, since erasing affects what was drawn before it.
        hp->addChild(cut);
        hp->setX(30);
        hp->setY(260);
        c.addChild(hp);
        // The mana orb beside it: a layer of normal children only.
        auto mana = std::make_shared<ambrel::Sprite>();
        mana->setName("manaOrb");
        mana->setBlendMode(ambrel::BlendMode::Layer);
        auto blue = std::make_shared<ambrel::Shape>();
        blue->graphics()->beginFill(0x2040d0);
        blue->graphics()->drawCircle(40, 40, 38);
        blue->graphics()->endFill();
        auto shine = std::make_shared<ambrel::Shape>();
        shine->graphics()->beginFill(0xffffff, 0.3);
        shine->graphics()->drawCircle(28, 26, 10);
        shine->graphics()->endFill();
        mana->addChild(blue);
        mana->addChild(shine);
        mana->setX(120);
        mana->setY(260);
        c.addChild(mana);

        // The minimap, masked, with glowing markers.
        auto map = std::make_shared<ambrel::Sprite>();
        map->setName("minimap");
        map->graphics()->beginFill(0x203020);
        map->graphics()->drawRect(0, 0, 140, 140);
        map->graphics()->endFill();
        for (int i = 0; i < 3; ++i) {
            auto m = std::make_shared<ambrel::Shape>();
            m->graphics()->beginFill(i == 0 ? 0xffe040 : 0xff4040);
            m->graphics()->drawCircle(0, 0, 5);
            m->graphics()->endFill();
            // The markers stand at (30, 40), (70, 65) and (110, 90), all inside the round mask;
            // the first is yellow, the others red.
            m->setX(30 + 40 * i);
            m->setY(40 + 25 * i);
            m->setFilters({glow(i == 0 ? 0xffe040 : 0xff4040, 6, 2)});
            map->addChild(m);
        }
        auto mask = std::make_shared<ambrel::Shape>();
        mask->graphics()->beginFill(0xffffff);
        mask->graphics()->drawCircle(70, 70, 68);
        mask->graphics()->endFill();
        // The mask is also a child of the map, so its circle is in the map's coordinates and moves
        // along with it. Radius 68 around (70, 70) cuts off the corners of the square.
        map->addChild(mask);
        map->setMask(mask);
        map->setX(840);
        map->setY(20);
        c.addChild(map);

        // A playing aura of 12 frames whose child is blurred.
        auto aura = turningClip(12, [] {
            auto s = std::make_shared<ambrel::Shape>();
            s->graphics()->beginFill(0xa0e0ff, 0.5);
            s->graphics()->drawEllipse(-50, -20, 100, 40);
            s->graphics()->endFill();
            // The filter is on the turning child here, whereas the portal below has its glow on
            // the clip itself, around whatever the current frame shows.
            s->setFilters({std::make_shared<ambrel::BlurFilter>(6, 6, 1)});
            return s;
        });
        aura->setName("aura");
        aura->setX(650);
        aura->setY(230);
        c.addChild(aura);
        // A playing portal of 8 frames that glows.
        auto portal = turningClip(8, [] {
            auto s = std::make_shared<ambrel::Shape>();
            s->graphics()->beginFill(0x8040ff);
            s->graphics()->drawRect(-20, -20, 40, 40);
            s->graphics()->endFill();
            return s;
        });
        portal->setName("portal");
        portal->setFilters({glow(0xc080ff, 10, 2)});
        portal->setX(790);
        portal->setY(290);
        c.addChild(portal);

        // Damage numbers that glow and change every 700 ms.
        damage_ = label("-128", format(26, 0xffd040), 120, 36);
        damage_->setName("damage");
        damage_->setX(560);
        damage_->setY(120);
        damage_->setFilters({glow(0xc02000, 6, 3)});
        c.addChild(damage_);

        // The chat notice, its glowing line left as it is.
        chat_ = std::make_shared<ChatNotic>();
        chat_->build();
        chat_->setX(20);
        chat_->setY(370);
        c.addChild(chat_);

        // A glowing banner wider than any proxy may be.
        auto wide = std::make_shared<ambrel::Sprite>();
        wide->setName("wideBanner");
        wide->graphics()->beginFill(0x402810);
        wide->graphics()->drawRect(0, 0, 2100, 18);
        wide->graphics()->endFill();
        wide->setFilters({glow(0xffc040, 6, 2)});
        // Runs from -550 to 1550, so it sticks out by 550 on either side of the design area.
        wide->setX(-550);
        wide->setY(0);
        c.addChild(wide);

        auto challenge = sceneButton("challenge", "Desafio");
        challenge->setX(680);
        challenge->setY(370);
        auto bag = sceneButton("bag", "Mochila");
        bag->setX(840);
        bag->setY(370);
        auto leave = sceneButton("leave", "Sair");
        leave->setX(840);
        leave->setY(420);
        // The buttons belong to `content_` and so to the battle; a strong capture in their
        // listeners would keep the battle alive for ever.
        std::weak_ptr<Battle> me = self<Battle>();
        challenge->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([me](const Args&) -> Value {
                                        // The dialog gets this battle's hooks, so what it reports
                                        // reaches the "estado" field and the chat here.
                                        if (auto b = me.lock()) openChallenge(b->hooks());
                                        return Value();
                                    }));
        bag->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([me](const Args&) -> Value {
                                  if (auto b = me.lock()) openBag(b->hooks());
                                  return Value();
                              }));
        leave->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([me](const Args&) -> Value {
                                    // `b` keeps the battle alive until close() has returned,
                                    // although the callback inside it empties current().
                                    if (auto b = me.lock()) b->close();
                                    return Value();
                                }));
        c.addChild(challenge);
        c.addChild(bag);
        c.addChild(leave);
    }

    // Layer 4: six skills in a plain bar; 3, 4 and 5 cool down, 2 holds the
    // ready glow, 4 glows itself.
    void buildSkills() {
        bar_ = std::make_shared<ambrel::Sprite>();
        bar_->setName("skillBar");
        std::weak_ptr<Battle> me = self<Battle>();
        for (int n = 1; n <= 6; ++n) {
            auto item = std::make_shared<BattleSkillItemII>();
            item->build(n, n == 3 || n == 4 || n == 5);
            // A step of 74: the six skills start at 0 to 370 and the bar is 434 wide. place()
            // repeats this sum to centre it, so a change of the gap or the number of skills has to
            // be made there too.
            item->setX((n - 1) * (BattleSkillItemII::SIZE + 10));
            if (n == 2) {
                auto glowAsset = std::make_shared<SkillGlowAsset>();
                glowAsset->graphics()->lineStyle(3, 0xffe080);
                // Centred at 32, half of the button's 64; a new SIZE would need new numbers here
                // and for the sparks.
                glowAsset->graphics()->drawCircle(32, 32, 28);
                for (int i = 0; i < 2; ++i) {
                    auto spark = std::make_shared<ambrel::Shape>();
                    spark->graphics()->beginFill(0xfff0a0);
                    spark->graphics()->drawCircle(0, 0, 3);
                    spark->graphics()->endFill();
                    spark->setX(i ? 54 : 10);
                    spark->setY(i ? 12 : 52);
                    spark->setFilters({glow(0xffffff, 4, 2)});
                    glowAsset->addChild(spark);
                }
                glowAsset->setFilters({glow(0xffd040, 8, 2)});
                // Added after build(), so it lies over the icon.
                item->addChild(glowAsset);
            }
            // The filter is on the whole button, whose picture changes with the pie each second;
            // the glow has to follow that.
            if (n == 4) item->setFilters({glow(0x40c0ff, 8, 2)});
            item->setButtonMode(true);
            // `n` is captured by value: the loop goes on, and a click comes long after it has
            // ended.
            item->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([me, n](const Args&) -> Value {
                                       if (auto b = me.lock()) b->setEstado("Habilidade " + std::to_string(n));
                                       return Value();
                                   }));
            // Listed here for the timer's ticks and in the bar for display; skills without a pie
            // are listed too and ignore the tick.
            skills_.push_back(item);
            bar_->addChild(item);
        }
    }

    // Layer 5: three 50 x 50 buffs, each in a plain sprite, over the marker
    // of layer 6; a 48 x 48 icon; a 50 x 50 one in the game's own holder.
    void buildIcons() {
        marker_ = std::make_shared<NpcMarker>();
        marker_->setName("marker");
        auto mg = marker_->graphics();
        mg->beginFill(0x806040);
        mg->drawRoundRect(0, 0, 180, 84, 10, 10);
        mg->endFill();
        marker_->addChild(label("NPC", format(14, 0xffffff), 180, 22));
        marker_->setButtonMode(true);
        std::weak_ptr<Battle> me = self<Battle>();
        marker_->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([me](const Args&) -> Value {
                                      if (auto b = me.lock()) b->setEstado("Marcador");
                                      return Value();
                                  }));
        static const std::uint32_t kBuffs[] = {0x40e060, 0xe0e040, 0xe06040};
        for (int i = 0; i < 3; ++i) {
            auto box = std::make_shared<ambrel::Sprite>();
            box->setName("buff" + std::to_string(i + 1));
            box->addChild(std::make_shared<ambrel::Bitmap>(iconPicture(50, kBuffs[i])));
            // The order in `icons_` counts: place() puts the first three over the marker and the
            // rest in a second row.
            icons_.push_back(box);
        }
        auto small = std::make_shared<ambrel::Sprite>();
        small->setName("icon48");
        small->addChild(std::make_shared<ambrel::Bitmap>(iconPicture(48, 0x40a0e0)));
        icons_.push_back(small);
        auto held = std::make_shared<BuffIconBox>();
        held->setName("iconBox");
        held->addChild(std::make_shared<ambrel::Bitmap>(iconPicture(50, 0xc060e0)));
        icons_.push_back(held);
    }

    // Everything in the 1000 x 600 design area centred in the game area;
    // the ground fills what shows.
    void place() {
        const auto [w, h] = gameArea(*field_);
        // Truncated to whole pixels. A game area of 1280 x 720 gives (140, 60); one narrower than
        // 1000 gives a negative x, and the design area is then cut equally on both sides.
        const double x = std::trunc((w - 1000) / 2), y = std::trunc((h - 600) / 2);
        content_->setX(x);
        content_->setY(y);
        // The ground's gradient spans the game area and carries its end
        // colours on over the bands a screen of another shape shows.
        const ambrel::Rectangle area =
            shownArea(*ground_, ambrel::Rectangle{std::min(0.0, x), std::min(0.0, y), std::max(w, 1000.0),
                                                  std::max(h, 600.0)});
        auto g = ground_->graphics();
        g->clear();
        // The quarter turn makes the gradient run from top to bottom.
        g->beginGradientFill("linear", {0x201418, 0x382028}, {1, 1}, {0, 255},
                             ambrel::Matrix::gradientBox(std::max(w, 1000.0), std::max(h, 600.0), M_PI / 2, 0, 0));
        g->drawRect(area.x, area.y, area.width, area.height);
        g->endFill();
        // Half of 434 back from the middle, which is x + 283; the 50 is the five gaps of 10
        // between six skills.
        bar_->setX(x + 500 - (6 * BattleSkillItemII::SIZE + 50) / 2);
        bar_->setY(y + 600 - BattleSkillItemII::SIZE - 16);
        marker_->setX(x + 240);
        marker_->setY(y + 250);
        for (std::size_t i = 0; i < icons_.size(); ++i) {
            // The buffs start at 246, 304 and 362, so with their 50 pixels they stay within the
            // marker, which spans 240 to 420. The other two stand at 560 and 618, further down and
            // clear of it.
            icons_[i]->setX(x + (i < 3 ? 246 + 58 * static_cast<double>(i) : 560 + 58 * static_cast<double>(i - 3)));
            icons_[i]->setY(y + (i < 3 ? 272 : 440));
        }
    }

    void startTimers() {
        std::weak_ptr<Battle> me = self<Battle>();
        // A repeat count of 0 means without end, so both timers run until close() stops them.
        auto pies = std::make_shared<ambrel::Timer>(1000, 0);
        pies->addEventListener(ambrel::TimerEvent::TIMER, ambrel::Function::make([me](const Args&) -> Value {
                                   if (auto b = me.lock())
                                       for (auto& s : b->skills_) s->tick();
                                   return Value();
                               }));
        auto numbers = std::make_shared<ambrel::Timer>(700, 0);
        numbers->addEventListener(ambrel::TimerEvent::TIMER, ambrel::Function::make([me](const Args&) -> Value {
                                      if (auto b = me.lock()) {
                                          // A fixed sequence, the same in each battle: 28 gives
                                          // 1047 % 400 = 247 and the text "-347", then 350 and
                                          // "-450". The text stays between -100 and -499.
                                          b->hits_ = (b->hits_ * 37 + 11) % 400;
                                          b->damage_->setText("-" + std::to_string(100 + b->hits_));
                                      }
                                      return Value();
                                  }));
        pies->start();
        numbers->start();
        // Kept so that close() can reach them.
        timers_ = {pies, numbers};
    }

    BattleHooks hooks_;
    std::function<void()> onClose_;
    std::shared_ptr<ambrel::Sprite> estadoLayer_, bar_, field_, ground_, content_;
    ambrel::TextFieldRef estado_, damage_;
    std::shared_ptr<ChatNotic> chat_;
    std::shared_ptr<NpcMarker> marker_;
    std::vector<std::shared_ptr<ambrel::Sprite>> icons_;
    std::vector<std::shared_ptr<BattleSkillItemII>> skills_;
    std::vector<std::shared_ptr<ambrel::Timer>> timers_;
    // Must agree with the "-128" that buildField() writes, as the first tick is 700 ms away.
    int hits_ = 28;
};

} // namespace

// With a battle already open, the call does nothing and its `onClose` is dropped without being
// called. Otherwise `onClose`, which may be empty, is called once the battle has been taken down.
void openBattle(const std::string& language, const std::function<void()>& onClose) {
    if (Battle::current()) return;
    auto battle = std::make_shared<Battle>();
    // Set before open(), so another openBattle() during the building returns at once.
    Battle::current() = battle;
    BattleHooks hooks;
    hooks.language = language;
    battle->open(hooks, [onClose] {
        // Emptied before `onClose` is called, so that callback may open the next battle.
        Battle::current().reset();
        if (onClose) onClose();
    });
}

// Registers the display classes that make up the scene, with the layout boxes through their own
// function; Battle itself is not registered.
void declareBattleClasses(ambrel::ApplicationDomain& domain) {
    BattleSkillItemII::declareClass(domain);
    SkillGlowAsset::declareClass(domain);
    declareBoxClasses(domain);
    ChatNotic::declareClass(domain);
    NpcMarker::declareClass(domain);
    BuffIconBox::declareClass(domain);
}

} // namespace brevan
