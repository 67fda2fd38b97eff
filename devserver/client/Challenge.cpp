// The quick-time challenge of the battle ("Desafio"): a `battle.qte::QteView`
// in layer 2 holding its time bar (`battle.qte::QteTimeView`) and the panel
// (`simplegame.qte.QTEComponent`): a row box (`HBox`, spacing 2) of four
// arrows (`simplegame.qte.QteItem`: up, right, down, left), the effect clip
// `asset.qte::QTEShowEf` and the success clip `asset.qte::QTESuccess`. A
// key-down on the stage matching the next arrow marks it right before the
// dispatch returns; all four right, the panel glows green and goes 1500 ms
// later; unfinished after 10 s it turns grey and goes as well.
// `brevan.datas.PathInfo.LANGUAGE` is the configured game language.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/core/Timer.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace brevan {
namespace {

using ambrel::Args;
using ambrel::Value;

constexpr int CHALLENGE_LAYER = 2;
// With spacing 2 the row is 4 * 44 + 3 * 2 = 182 wide, so from x 10 it ends at 192 inside the 250
// wide panel.
constexpr double ARROW = 44;
// The row starts near the panel's left edge, leaving room on the right for
// the wider spacing a touch screen lays it out with.
constexpr double PANEL_W = 250, PANEL_H = 60, ROW_X = 10;
// Doubles on purpose: `n * 1000 / TIME_MS` in QteView::build must give a fraction, where whole
// numbers would give 0 until the last tick.
constexpr double TIME_MS = 10000, GONE_MS = 1500;

struct PathInfo {
    static constexpr const char* kClassName = "brevan.datas.PathInfo";
    // Registered by address, so code reading the class by name sees what openChallenge last wrote.
    // closeChallenge leaves it as it is.
    static inline std::string LANGUAGE = "zh_cn";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<ambrel::Object>(kClassName).staticVariable("LANGUAGE", &LANGUAGE).registerIn(domain);
    }
};

// The battle's hooks while it is open (none for a panel built by name).
BattleHooks& currentHooks() {
    static BattleHooks hooks;
    return hooks;
}

// Does nothing while no hook is set, as before the first openChallenge or after closeChallenge.
void report(const std::string& text) {
    if (currentHooks().setEstado) currentHooks().setEstado(text);
}

class QTEShowEf : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "asset.qte.QTEShowEf";
    QTEShowEf() {
        auto g = graphics();
        g->lineStyle(3, 0xffd36a, 0.6);
        // A ring 4 units outside the row on each side: 182 + 8 = 190 wide and 44 + 8 = 52 high. It
        // assumes four arrows and the row's spacing of 2, so it must change with them.
        g->drawRoundRect(-4, -4, 4 * ARROW + 3 * 2 + 8, ARROW + 8, 14, 14);
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<QTEShowEf>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// A green seal drawn around its origin, shown once every arrow is right.
class QTESuccess : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "asset.qte.QTESuccess";
    QTESuccess() {
        auto g = graphics();
        g->lineStyle(3, 0xc8ffd0);
        g->beginFill(0x1f8a3a, 0.9);
        g->drawCircle(0, 0, 16);
        g->endFill();
        g->lineStyle(4, 0xffffff);
        g->moveTo(-7, 0);
        g->lineTo(-2, 6);
        g->lineTo(8, -6);
        // Stays hidden until QTEComponent::onKey finds every arrow right.
        setVisible(false);
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<QTESuccess>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// One arrow slot: its key, and whether it was pressed right.
class QteItem : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "simplegame.qte.QteItem";
    // A keyboard key code: 37 left, 38 up, 39 right, 40 down. draw() turns the arrow by the same
    // codes, and a code outside these four would point right.
    unsigned key = 38;
    bool isRight = false;

    void build(unsigned k) {
        key = k;
        draw();
    }
    // The flag is set before drawing because draw() picks its colours from it.
    void mark() {
        isRight = true;
        draw();
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<QteItem>(kClassName)
            .base(ambrel::Sprite::kClassName)
            .variable("isRight", &QteItem::isRight)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void draw() {
        auto g = graphics();
        g->clear();
        g->lineStyle(2, isRight ? 0x3cff66 : 0xb08a3e);
        g->beginFill(isRight ? 0x1f6a32 : 0x2a1c10);
        g->drawRoundRect(0, 0, ARROW, ARROW, 10, 10);
        g->endFill();
        // An arrow pointing right, turned to its key's direction.
        const double angle = key == 38 ? -M_PI / 2 : key == 40 ? M_PI / 2 : key == 37 ? M_PI : 0;
        // Seven corners around (0, 0), rotated and then moved by ARROW / 2 to the slot's centre.
        // For up, the angle is -90 degrees and the tip (14, 0) lands at (22, 22 - 14) = (22, 8),
        // near the top edge, as y grows downwards.
        const std::array<std::array<double, 2>, 7> shape{{{-12, -5}, {2, -5}, {2, -12}, {14, 0}, {2, 12}, {2, 5},
                                                          {-12, 5}}};
        g->lineStyle();
        g->beginFill(isRight ? 0xc8ffd0 : 0xffe3a8);
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const double x = shape[i][0] * std::cos(angle) - shape[i][1] * std::sin(angle) + ARROW / 2;
            const double y = shape[i][0] * std::sin(angle) + shape[i][1] * std::cos(angle) + ARROW / 2;
            if (i == 0) g->moveTo(x, y);
            else g->lineTo(x, y);
        }
        g->endFill();
    }
};

// The time left, as a bar that empties over the challenge's 10 s.
class QteTimeView : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "battle.qte.QteTimeView";
    static constexpr double W = 60;
    // Takes the share of time left, 1 for full and 0 for empty. The fill sits 1 unit inside the 60
    // wide trough, so 0.5 gives 58 * 0.5 = 29. Only the width is clamped; the colour test uses the
    // ratio as given.
    void show(double ratio) {
        auto g = graphics();
        g->clear();
        g->beginFill(0x140e08, 0.9);
        g->drawRoundRect(0, 0, W, 8, 6, 6);
        g->endFill();
        g->beginFill(ratio > 0.3 ? 0xffb840 : 0xff2a3d);
        g->drawRoundRect(1, 1, (W - 2) * std::clamp(ratio, 0.0, 1.0), 6, 5, 5);
        g->endFill();
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<QteTimeView>(kClassName).base(ambrel::Sprite::kClassName).registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// The panel: answers the arrow keys pressed on the stage while it is there.
class QTEComponent : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "simplegame.qte.QTEComponent";
    // The order in which the arrows stand and must be pressed: up, right, down, left.
    static constexpr unsigned KEYS[4] = {38, 39, 40, 37};

    // Called at most once, with true from onKey or false from expire; `done_` shuts out the other.
    // It may be left empty.
    std::function<void(bool success)> finished;

    // Call it once, on a panel already held by a shared_ptr, since the listeners bind self(). A
    // second call would append four more arrows to `items_`.
    void build() {
        framedBox(*graphics(), 0, -8, PANEL_W, PANEL_H, 3, 14, 11);
        row_ = std::make_shared<HBox>();
        row_->setSpacing(2);
        for (unsigned k : KEYS) {
            auto item = std::make_shared<QteItem>();
            item->build(k);
            items_.push_back(item);
            row_->add(item);
        }
        row_->setX(ROW_X);
        addChild(row_);
        auto effect = std::make_shared<QTEShowEf>();
        // The same x as the row, so that the ring frames the arrows.
        effect->setX(row_->x());
        addChild(effect);
        success_ = std::make_shared<QTESuccess>();
        success_->setX(PANEL_W / 2);
        success_->setY(ARROW + 6);
        addChild(success_);
        setMouseChildren(false);
        // The panel has no stage while it is being built, so the key listener is attached only
        // when this event arrives.
        addEventListener(ambrel::Event::ADDED_TO_STAGE, ambrel::Function::bind(self<QTEComponent>(), &QTEComponent::onStage));
        addEventListener(ambrel::Event::REMOVED_FROM_STAGE,
                         ambrel::Function::bind(self<QTEComponent>(), &QTEComponent::offStage));
    }

    // Taken from the constant, 125, and not measured from what is drawn.
    double getCenterPosX() const { return PANEL_W / 2; }
    bool done() const { return done_; }

    // Only the first arrow not yet right is compared with the key. With up done, pressing down
    // (40) changes nothing, while right (39) marks the second arrow. A wrong key costs nothing and
    // resets nothing.
    void onKey(ambrel::KeyboardEvent& e) {
        if (done_) return;
        for (auto& item : items_) {
            if (item->isRight) continue;
            if (e.keyCode == item->key) item->mark();
            // Stops at the first open arrow whether or not it matched, so one key press cannot
            // mark two arrows.
            break;
        }
        for (auto& item : items_)
            if (!item->isRight) return;
        // Set before the callback, so a further key or a late expire() returns at once.
        done_ = true;
        success_->setVisible(true);
        setFilters({std::make_shared<ambrel::GlowFilter>(0x3cff66, 1, 14, 14, 3)});
        if (finished) finished(true);
    }

    // Time is up: grey, and no more keys.
    void expire() {
        // A challenge already won keeps its green glow and does not report a second result.
        if (done_) return;
        done_ = true;
        // Luminance weights in each colour row: a grey picture.
        std::vector<double> grey;
        // The weights add up to 1 (0.3 + 0.59 + 0.11), so white stays white and overall brightness
        // is kept. The same row serves red, green and blue.
        for (int row = 0; row < 3; ++row) grey.insert(grey.end(), {0.3, 0.59, 0.11, 0, 0});
        // The alpha row passes transparency through unchanged, completing the 4 x 5 matrix of 20
        // numbers.
        grey.insert(grey.end(), {0, 0, 0, 1, 0});
        setFilters({std::make_shared<ambrel::ColorMatrixFilter>(grey)});
        if (finished) finished(false);
    }

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<QTEComponent>(kClassName)
            .base(ambrel::Sprite::kClassName)
            .method("getCenterPosX", &QTEComponent::getCenterPosX)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void onStage(ambrel::Event& e) {
        if (e.target().get() != this) return;
        auto st = stage();
        if (!st) return;
        // Remembered so that offStage turns to the very stage that received the listener, without
        // relying on stage() during removal.
        stage_ = st;
        st->addEventListener(ambrel::KeyboardEvent::KEY_DOWN, ambrel::Function::bind(self<QTEComponent>(), &QTEComponent::onKey));
    }
    void offStage(ambrel::Event& e) {
        if (e.target().get() != this) return;
        if (auto st = stage_.lock())
            st->removeEventListener(ambrel::KeyboardEvent::KEY_DOWN,
                                    ambrel::Function::bind(self<QTEComponent>(), &QTEComponent::onKey));
        stage_.reset();
    }

    std::shared_ptr<HBox> row_;
    // In KEYS order; onKey relies on it to find the next arrow.
    std::vector<std::shared_ptr<QteItem>> items_;
    std::shared_ptr<QTESuccess> success_;
    std::weak_ptr<ambrel::Stage> stage_;
    // Never set back to false, so each new challenge needs a new panel.
    bool done_ = false;
};

// The view the battle shows: the time bar over the panel. It goes by itself
// when the challenge ends.
class QteView : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "battle.qte.QteView";

    void build() {
        time_ = std::make_shared<QteTimeView>();
        // Centres the bar over the panel: 125 - 30 = 95.
        time_->setX(PANEL_W / 2 - QteTimeView::W / 2);
        time_->setY(-22);
        // Drawn full here because the clock's first tick comes only after a second.
        time_->show(1);
        addChild(time_);
        panel_ = std::make_shared<QTEComponent>();
        panel_->build();
        // Weak because the view owns both the panel and the clock that keep these callbacks; a
        // shared pointer would form a cycle and the view would never be freed.
        std::weak_ptr<QteView> me = self<QteView>();
        panel_->finished = [me](bool success) {
            if (auto view = me.lock()) view->end(success);
        };
        addChild(panel_);
        // The time bar is redrawn every second; the challenge lasts 10 s.
        clock_ = std::make_shared<ambrel::Timer>(1000, static_cast<int>(TIME_MS / 1000));
        clock_->addEventListener(ambrel::TimerEvent::TIMER, ambrel::Function::make([me](const Args&) -> Value {
                                     auto view = me.lock();
                                     if (!view) return Value();
                                     // The number of ticks so far. At 3 the bar shows 1 - 3000 /
                                     // 10000 = 0.7; at 10 it shows 0 and the panel expires, which
                                     // leads back to end(false).
                                     const int n = view->clock_->currentCount();
                                     view->time_->show(1 - n * 1000 / TIME_MS);
                                     if (n * 1000 >= TIME_MS) view->panel_->expire();
                                     return Value();
                                 }));
        // The ten seconds run from build(), not from the moment the view is put in a layer.
        clock_->start();
    }

    const std::shared_ptr<QTEComponent>& panel() const { return panel_; }

    // Reached from the timer set in end() or from closeChallenge, at whatever stage the challenge
    // is. `gone_` is null until the challenge has ended, and the parent is null once the view is
    // out, hence the checks.
    void close() {
        if (clock_) clock_->stop();
        if (gone_) gone_->stop();
        if (auto p = parent()) p->removeChild(self<QteView>());
    }

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<QteView>(kClassName)
            .base(ambrel::Sprite::kClassName)
            .factory([](const Args&) {
                // Made first and built second, because build() needs self().
                auto view = std::make_shared<QteView>();
                view->build();
                return view;
            })
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void end(bool success) {
        // Without this, a challenge won early would go on emptying its bar behind the green glow.
        clock_->stop();
        report(success ? "Desafio vencido" : "Desafio perdido");
        std::weak_ptr<QteView> me = self<QteView>();
        // Held in a field so that close() can stop the wait when the battle closes within the 1500
        // ms. Until it fires the view keeps its parent, so openChallenge opens no second one.
        gone_ = ambrel::Timer::once(GONE_MS, [me] {
            if (auto view = me.lock()) view->close();
        });
    }

    std::shared_ptr<QteTimeView> time_;
    std::shared_ptr<QTEComponent> panel_;
    std::shared_ptr<ambrel::Timer> clock_, gone_;
};

// Weak, so a view that has removed itself after its challenge is not kept alive from here.
std::weak_ptr<QteView>& openView() {
    static std::weak_ptr<QteView> view;
    return view;
}

} // namespace

void openChallenge(const BattleHooks& hooks) {
    // Replaced even when a panel is already open, so that its result is reported through the
    // newest hooks.
    currentHooks() = hooks;
    PathInfo::LANGUAGE = hooks.language.empty() ? std::string("zh_cn") : hooks.language;
    if (auto view = openView().lock(); view && view->parent()) return;
    auto view = std::make_shared<QteView>();
    view->build();
    const auto [w, h] = gameArea(*view);
    // Centres by the panel's nominal width, cut to a whole number: in an area 1001 wide, 751 / 2 =
    // 375.5 becomes 375.
    view->setX(std::trunc((w - PANEL_W) / 2));
    view->setY(std::trunc(h * 0.58));
    // Returning before `openView()` is set lets the next press try again, and nothing is reported.
    if (!addToLayer(view, CHALLENGE_LAYER)) return;
    openView() = view;
    report("Desafio");
}

// Does nothing harmful when no panel is open. No result is reported for a challenge cut short,
// since close() does not go through end(). Clearing the hooks releases the battle's callbacks.
void closeChallenge() {
    if (auto view = openView().lock()) view->close();
    openView().reset();
    currentHooks() = BattleHooks();
}

// Only registers the classes; a panel appears when openChallenge runs, or is built when code makes
// a QteView by name through its factory.
void declareChallengeClasses(ambrel::ApplicationDomain& domain) {
    declareBoxClasses(domain);
    PathInfo::declareClass(domain);
    QTEShowEf::declareClass(domain);
    QTESuccess::declareClass(domain);
    QteItem::declareClass(domain);
    QteTimeView::declareClass(domain);
    QTEComponent::declareClass(domain);
    QteView::declareClass(domain);
}

} // namespace brevan
