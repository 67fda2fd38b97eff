/*
 * Runs two ember-lit stage screens: a loading screen whose bar eases toward a reported percentage,
 * and a picker that hands one chosen language code to a callback. The loading screen lives in a
 * static slot; show puts it on the stage, the added-to-stage event builds its parts, and each
 * frame then moves the embers and the bar. Once the parts exist, exit only raises a flag, and
 * frame ends the screen when enough frames have passed and the bar has caught up. The picker
 * starts in askLanguage and ends at the first choice. Both screens dispose themselves first and
 * call back last.
 */
#include "shell/loading/SmallLoading.h"

#include "shell/loading/MaxLoading.h"

#include "framework/core/StageReferance.h"

#include "platform/core/Event.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/util/Random.h"

#include <cmath>

namespace loading {

using namespace ambrel;
using com::quillsen::toplevel::StageReferance;

namespace {
std::shared_ptr<SmallLoading>& slot() {
    static std::shared_ptr<SmallLoading> one;
    return one;
}
// Weak, so this slot never keeps a closed picker alive; currentPicker gives null once the last
// owner lets go.
std::weak_ptr<LangPicker>& pickerSlot() {
    static std::weak_ptr<LangPicker> p;
    return p;
}
double rnd() { return util::Random::global().random(); }
// Without a stage the layout falls back to 1000 x 600, so positions can still be computed.
double logicalW() { return StageReferance::stage() ? StageReferance::stageWidth() : 1000; }
double logicalH() { return StageReferance::stage() ? StageReferance::stageHeight() : 600; }
std::shared_ptr<GlowFilter> logoGlow() { return std::make_shared<GlowFilter>(0xFF7A00, 0.8, 24, 24, 1.6, 2); }
} // namespace

std::shared_ptr<LangPicker> currentPicker() { return pickerSlot().lock(); }

// ---- embers

void Embers::build(Sprite& into, double w, double h) {
    // Added before the dots so that the embers are drawn over the backdrop. It must also exist
    // before drawBackdrop, which draws into it.
    backdrop = std::make_shared<Sprite>();
    dots = std::make_shared<Sprite>();
    into.addChild(backdrop);
    into.addChild(dots);
    drawBackdrop(w, h);
    for (int i = 0; i < EMBERS; ++i) {
        auto dot = std::make_shared<Sprite>();
        auto g = dot->graphics();
        // Every third dot is yellow, 12 of the 36; the others are orange.
        g->beginFill(i % 3 == 0 ? 0xFFD060 : 0xFF6A10, 1);
        g->drawCircle(0, 0, 1.2 + rnd() * 2.2);
        g->endFill();
        dot->setBlendMode(BlendMode::Add);
        dot->setAlpha(0.3 + rnd() * 0.7);
        dot->setX(rnd() * w);
        dot->setY(rnd() * h);
        dots->addChild(dot);
    }
}

void Embers::drawBackdrop(double w, double h) {
    auto g = backdrop->graphics();
    // Drawn again on each resize, so the old shape has to go first.
    g->clear();
    // The gradient box is larger than the stage: at 1000 x 600 it runs from -150 to 1150 across
    // and from -120 to 660 down. Its centre is (500, 270), close behind the logo.
    g->beginGradientFill("radial", {0x4A1204, 0x1A0603, 0x050202}, {1, 1, 1}, {0, 150, 255},
                         Matrix::gradientBox(w * 1.3, h * 1.3, 0, -w * 0.15, -h * 0.2));
    g->drawRect(0, 0, w, h);
    g->endFill();
}

void Embers::step(int tick, double w, double h) {
    for (int i = 0; i < dots->numChildren(); ++i) {
        auto d = dots->getChildAt(i);
        // The index sets the speed, from 0.8 to 2.2 pixels a frame in five steps, so neighbouring
        // dots drift apart.
        d->setY(d->y() - (0.8 + (i % 5) * 0.35));
        // The 13-tick shift per index keeps the dots from swaying in step.
        d->setX(d->x() + std::sin((tick + i * 13) / 22.0) * 0.6);
        // The largest radius is below 3.4, so at 8 pixels beyond the edge a dot is out of sight
        // when it jumps to the bottom and takes a new column.
        if (d->y() < -8) {
            d->setY(h + 8);
            d->setX(rnd() * w);
        }
    }
}

// ---- SmallLoading

const std::shared_ptr<SmallLoading>& SmallLoading::Instance() {
    // The result refers to the slot itself: after dispose it reads null, and the next call makes a
    // new screen. Copy the pointer to keep the object.
    auto& one = slot();
    if (!one) one = std::make_shared<SmallLoading>();
    return one;
}

// Tests the slot without creating a screen, which Instance would do.
bool SmallLoading::exists() { return slot() != nullptr; }

double SmallLoading::w() const { return logicalW(); }
double SmallLoading::h() const { return logicalH(); }

void SmallLoading::show(bool) {
    setMouseEnabled(false);
    setMouseChildren(false);
    auto stage = StageReferance::stage();
    if (!stage) return;
    // The listener must be in place before addChild, which sets off the event. The check keeps a
    // repeated show from adding a second one while the first still waits.
    if (!added_) {
        added_ = Function::bind(self<SmallLoading>(), &SmallLoading::onAdded);
        addEventListener(Event::ADDED_TO_STAGE, added_);
    }
    stage->addChild(self<DisplayObject>());
}

void SmallLoading::onAdded() {
    // One use per show: the listener goes away as soon as it has fired. The parts below are still
    // built only once, guarded by hasInit_.
    if (added_) removeEventListener(Event::ADDED_TO_STAGE, added_);
    added_.reset();
    if (!hasInit_) {
        // Has to be true before the layout call below, since layout returns at once while it is
        // false.
        hasInit_ = true;
        embers_.build(*this, w(), h());
        logo_ = MaxLoading::art("logo.png", "cc");
        logo_->setAlpha(0);
        logo_->setFilters({logoGlow()});
        addChild(logo_);
        barBack_ = std::make_shared<Shape>();
        barFill_ = std::make_shared<Shape>();
        addChild(barBack_);
        addChild(barFill_);
        text_ = shellLabel(14, 0xFFE3A8, "center", 360, 4);
        text_->setHeight(26);
        addChild(text_);
        layout();
        drawBar();
        enterFrame_ = Function::bind(self<SmallLoading>(), &SmallLoading::frame);
        addEventListener(Event::ENTER_FRAME, enterFrame_);
    }
    // Kept apart from hasInit_ because this listener sits on the stage, not on this object, and
    // dispose must take it off there.
    if (!listening_ && StageReferance::stage()) {
        listening_ = true;
        resize_ = Function::bind(self<SmallLoading>(), &SmallLoading::layout);
        StageReferance::stage()->addEventListener(Event::RESIZE, resize_);
    }
}

// The bar is not moved here: frame redraws it from the current stage size anyway.
void SmallLoading::layout() {
    if (!hasInit_) return;
    embers_.drawBackdrop(w(), h());
    logo_->setX(w() * 0.5);
    logo_->setY(h() * 0.44);
    text_->setX((w() - 360) / 2);
    text_->setY(h() * 0.44 + 250);
}

void SmallLoading::drawBar() {
    // On a 1000 x 600 stage the bar starts at (320, 494). The fill takes 3.6 pixels per percent,
    // so 25 gives 90, and the clamp keeps it inside the 360-pixel track.
    const double bx = (w() - 360) / 2, by = h() * 0.44 + 230;
    const double fw = 360 * std::min(100.0, std::max(0.0, shown_)) / 100;
    auto bg = barBack_->graphics();
    bg->clear();
    bg->lineStyle(2, 0x8A5A18, 1);
    bg->beginFill(0x120503, 0.9);
    bg->drawRoundRect(bx - 2, by - 2, 364, 12, 12, 12);
    bg->endFill();
    auto fg = barFill_->graphics();
    fg->clear();
    if (fw > 1) {
        // The quarter turn makes the colours run from top to bottom, so they look the same at any
        // fill width.
        fg->beginGradientFill("linear", {0xFFE27A, 0xFF8A00, 0xB02A00}, {1, 1, 1}, {0, 120, 255},
                              Matrix::gradientBox(360, 8, M_PI / 2, bx, by));
        fg->drawRoundRect(bx, by, fw, 8, 8, 8);
        fg->endFill();
    }
    // The cast cuts the fraction off: 99.9 still reads 99%.
    text_->setText(MaxLoading::t("load") + "  " + std::to_string(static_cast<int>(shown_)) + "%");
}

void SmallLoading::setProgress(int percent) {
    // A lower report is dropped, so late or unordered ones cannot pull the bar back.
    if (percent > target_) target_ = percent;
}

void SmallLoading::frame() {
    ++tick_;
    // Fades in over 30 frames; tick 15 gives 0.5.
    if (logo_->alpha() < 1) logo_->setAlpha(std::min(1.0, tick_ / 30.0));
    embers_.step(tick_, w(), h());
    if (shown_ < target_) {
        // Closes 12% of the gap per frame, from 1 toward 100 first by 11.88. Once the gap is under
        // about 2.1 the 0.25 minimum takes over, so the target is really reached and not just
        // approached.
        shown_ += std::max(0.25, (target_ - shown_) * 0.12);
        if (shown_ > target_) shown_ = target_;
    }
    drawBar();
    // MIN_FRAMES keeps a quick load from flashing the screen by, and the half percent lets it end
    // without waiting for the last small steps.
    if (exiting_ && tick_ >= MIN_FRAMES && shown_ >= target_ - 0.5) {
        // Callback and argument move to locals because dispose gives up the slot and the parent's
        // hold on this object. Running the callback last also lets it call Instance and get a new
        // screen.
        auto call = std::move(exitCall_);
        auto arg = exitArg_;
        exitCall_ = nullptr;
        exitArg_ = Value();
        exiting_ = false;
        dispose();
        if (call) call(arg);
    }
}

void SmallLoading::exit(std::function<void(const Value&)> call, Value arg) {
    exitCall_ = std::move(call);
    exitArg_ = std::move(arg);
    target_ = 100;
    // Before the parts are built no frame listener exists to finish the exit, so the callback runs
    // right here, inside this call.
    if (!hasInit_) {
        auto c = std::move(exitCall_);
        auto a = exitArg_;
        exitCall_ = nullptr;
        dispose();
        if (c) c(a);
        return;
    }
    exiting_ = true;
}

void SmallLoading::dispose() {
    // Holds the object to the end of the method, as clearing the slot and leaving the parent may
    // drop its other owners.
    auto keep = self<SmallLoading>();
    if (enterFrame_) removeEventListener(Event::ENTER_FRAME, enterFrame_);
    enterFrame_.reset();
    if (resize_ && StageReferance::stage()) StageReferance::stage()->removeEventListener(Event::RESIZE, resize_);
    resize_.reset();
    listening_ = false;
    if (logo_) MaxLoading::disposeArt(logo_);
    logo_.reset();
    hasInit_ = false;
    removeChildren();
    // Clears the slot only if it holds this very screen, so a newer one stays.
    if (slot() == keep) slot().reset();
    if (auto p = parent()) p->removeChild(keep);
}

std::vector<std::string> SmallLoading::pickerCodes(const std::vector<std::string>& offered) {
    std::vector<std::string> codes;
    // The order comes from this list, not from the offer: {"en", "xx", "es"} gives {"es", "en"}.
    // Repeated codes in the offer appear once.
    for (const char* c : {"zh_cn", "es", "tr", "en"})
        if (std::find(offered.begin(), offered.end(), c) != offered.end()) codes.emplace_back(c);
    return codes;
}

bool SmallLoading::askLanguage(const std::vector<std::string>& offered, std::function<void(const std::string&)> cb) {
    auto codes = pickerCodes(offered);
    // On false the callback is never called, so the caller has to go on by itself.
    if (codes.empty() || !StageReferance::stage()) return false;
    auto picker = std::make_shared<LangPicker>(std::move(codes), std::move(cb));
    // Separate from the constructor because build needs a shared pointer to the picker, which
    // exists only after make_shared returns.
    picker->build();
    pickerSlot() = picker;
    return true;
}

// ---- LangPicker

LangPicker::LangPicker(std::vector<std::string> codes, std::function<void(const std::string&)> cb)
    : codes_(std::move(codes)), cb_(std::move(cb)) {}

// Needs a stage, which askLanguage has checked. Each code gets one button, and layout then places
// them all before the picker is shown.
void LangPicker::build() {
    embers_.build(*this, logicalW(), logicalH());
    logo_ = MaxLoading::art("logo.png", "cc");
    logo_->setScaleX(0.62);
    logo_->setScaleY(0.62);
    logo_->setFilters({logoGlow()});
    addChild(logo_);
    std::string title;
    for (const auto& c : codes_) title += (title.empty() ? "" : "   ·   ") + MaxLoading::textIn(c, "pick");
    title_ = shellLabel(19, 0xFFE3A8, "center", 900, 4);
    title_->setHeight(34);
    title_->setText(title);
    addChild(title_);
    for (const auto& code : codes_) {
        auto b = std::make_shared<Sprite>();
        // The name carries the code to onButtonClick, which passes it to choose.
        b->setName(code);
        auto flag = MaxLoading::art("bandeira_" + code + ".png", "cc");
        flags_.push_back(flag);
        b->addChild(flag);
        auto label = shellLabel(18, 0xFFE3A8, "center", 200, 4);
        label->setHeight(28);
        label->setX(-100);
        label->setY(114);
        label->setText(MaxLoading::textIn(code, "name"));
        b->addChild(label);
        auto g = b->graphics();
        // An invisible fill that makes the whole area clickable. It ends at 145, just below the
        // label's bottom edge at 114 + 28 = 142.
        g->beginFill(0x000000, 0);
        g->drawRect(-110, -110, 220, 255);
        g->endFill();
        b->setButtonMode(true);
        b->setUseHandCursor(true);
        b->setMouseChildren(false);
        b->addEventListener(MouseEvent::ROLL_OVER, Function::bind(self<LangPicker>(), &LangPicker::onButtonOver));
        b->addEventListener(MouseEvent::ROLL_OUT, Function::bind(self<LangPicker>(), &LangPicker::onButtonOut));
        b->addEventListener(MouseEvent::CLICK, Function::bind(self<LangPicker>(), &LangPicker::onButtonClick));
        btns_.push_back(b);
        addChild(b);
    }
    layout();
    auto stage = StageReferance::stage();
    stage->addChild(self<DisplayObject>());
    resize_ = Function::bind(self<LangPicker>(), &LangPicker::layout);
    stage->addEventListener(Event::RESIZE, resize_);
    enterFrame_ = Function::bind(self<LangPicker>(), &LangPicker::frame);
    addEventListener(Event::ENTER_FRAME, enterFrame_);
}

void LangPicker::layout() {
    const double w = logicalW(), h = logicalH();
    embers_.drawBackdrop(w, h);
    logo_->setX(w * 0.5);
    logo_->setY(h * 0.27);
    title_->setX((w - 900) / 2);
    title_->setY(h * 0.27 + 150);
    // The row is centred for any count: on a 1000-wide stage four buttons stand at 140, 380, 620
    // and 860, and a single one at 500.
    const int n = static_cast<int>(btns_.size());
    const double row = h * 0.27 + 300;
    for (int k = 0; k < n; ++k) {
        btns_[k]->setX(SmallLoading::buttonX(k, n, w));
        btns_[k]->setY(row);
    }
}

void LangPicker::frame() {
    ++tick_;
    embers_.step(tick_, logicalW(), logicalH());
}

// A language button is the event's current target; its name is its code.
void LangPicker::onButtonOver(Event& e) {
    if (auto b = std::dynamic_pointer_cast<Sprite>(e.currentTarget())) {
        b->setScaleX(1.1);
        b->setScaleY(1.1);
        b->setFilters({std::make_shared<GlowFilter>(0xFF8A00, 0.95, 18, 18, 2.2, 2)});
    }
}

void LangPicker::onButtonOut(Event& e) {
    if (auto b = std::dynamic_pointer_cast<Sprite>(e.currentTarget())) {
        b->setScaleX(1);
        b->setScaleY(1);
        b->setFilters({});
    }
}

void LangPicker::onButtonClick(Event& e) {
    if (auto b = std::dynamic_pointer_cast<Sprite>(e.currentTarget())) choose(b->name());
}

void LangPicker::choose(const std::string& code) {
    // The first choice wins; a second click or a call from within the callback does nothing.
    if (done_) return;
    done_ = true;
    auto cb = std::move(cb_);
    cb_ = nullptr;
    dispose();
    if (cb) cb(code);
}

void LangPicker::dispose() {
    // Keeps the picker alive until the method ends, since leaving the parent may release its last
    // owner.
    auto keep = self<LangPicker>();
    if (enterFrame_) removeEventListener(Event::ENTER_FRAME, enterFrame_);
    if (resize_ && StageReferance::stage()) StageReferance::stage()->removeEventListener(Event::RESIZE, resize_);
    enterFrame_.reset();
    resize_.reset();
    MaxLoading::disposeArt(logo_);
    for (auto& f : flags_) MaxLoading::disposeArt(f);
    flags_.clear();
    for (auto& b : btns_) b->removeChildren();
    if (auto p = parent()) p->removeChild(keep);
}

} // namespace loading
