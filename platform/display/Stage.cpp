/*
 * Fits a stage of one size onto a screen of another and keeps the settings that affect the
 * picture. stageToScreen works the mapping out afresh from the sizes, scale mode and alignment,
 * and both point conversions go through it, so they always agree. Setters that alter the picture
 * mark the stage dirty, which is what lets the next render go ahead. Focus is held weakly, and a
 * change is told to the old object before the new one.
 */
#include "platform/display/Stage.h"

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/Stage3D.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace ambrel {

namespace {

std::string lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string upper(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace

// The screen starts at the rounded design size, so whole sizes begin with an unscaled mapping.
Stage::Stage(double width, double height)
    : designWidth_(width), designHeight_(height), screenWidth_(static_cast<int>(std::lround(width))),
      screenHeight_(static_cast<int>(std::lround(height))) {
    setName("");
}

Stage::~Stage() = default;

const std::vector<std::shared_ptr<Stage3D>>& Stage::stage3Ds() {
    // An unset optional means not built yet, which differs from a built list of zero layers.
    if (!stage3Ds_) {
        stage3Ds_.emplace();
        for (int i = 0; i < stage3DCount_; ++i) stage3Ds_->push_back(std::make_shared<Stage3D>());
    }
    return *stage3Ds_;
}

void Stage::setDesignSize(double width, double height) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(width > 0) || !(height > 0)) throw ArgumentError("Error #2004: The stage size must be positive.", 2004);
    designWidth_ = width;
    designHeight_ = height;
    markDirty();
}

void Stage::setScreenSize(int width, int height) {
    // At least one pixel each way keeps the fitted scale above zero, so screenToStage can invert
    // the mapping.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == screenWidth_ && height == screenHeight_) return;
    screenWidth_ = width;
    screenHeight_ = height;
    markDirty();
    // Sent once the new size is stored, so listeners already read it.
    dispatchEvent(std::make_shared<Event>(Event::RESIZE));
}

void Stage::setDeviceScreen(int width, int height) {
    deviceWidth_ = std::max(width, 1);
    deviceHeight_ = std::max(height, 1);
}

int Stage::fullScreenWidth() const { return deviceWidth_.value_or(screenWidth_); }
int Stage::fullScreenHeight() const { return deviceHeight_.value_or(screenHeight_); }

int Stage::stageWidth() const {
    return scaleMode_ == "noScale" ? screenWidth_ : static_cast<int>(std::lround(designWidth_));
}

int Stage::stageHeight() const {
    return scaleMode_ == "noScale" ? screenHeight_ : static_cast<int>(std::lround(designHeight_));
}

void Stage::setAlign(const std::string& a) {
    auto u = upper(a);
    // Letters count anywhere in the text, in either case, with T winning over B and L over R: "rb"
    // becomes "BR" and "TBL" becomes "TL".
    bool t = u.find('T') != std::string::npos, b = u.find('B') != std::string::npos;
    bool l = u.find('L') != std::string::npos, r = u.find('R') != std::string::npos;
    std::string canon = std::string(t ? "T" : b ? "B" : "") + (l ? "L" : r ? "R" : "");
    if (canon == align_) return;
    align_ = canon;
    markDirty();
}

void Stage::setScaleMode(const std::string& m) {
    static const std::array<const char*, 4> modes = {"showAll", "noScale", "exactFit", "noBorder"};
    for (auto* name : modes) {
        if (lower(m) == lower(name)) {
            if (scaleMode_ != name) {
                // The listed spelling is stored rather than the caller's, because stageToScreen
                // and stageWidth compare it exactly.
                scaleMode_ = name;
                markDirty();
            }
            return;
        }
    }
    throw ArgumentError("Error #2008: Parameter scaleMode must be one of the accepted values.", 2008);
}

void Stage::setQuality(const std::string& q) {
    static const std::array<const char*, 8> names = {"LOW", "MEDIUM",    "HIGH",  "BEST",
                                                     "8X8", "8X8LINEAR", "16X16", "16X16LINEAR"};
    auto u = upper(q);
    for (auto* name : names) {
        if (u == name) {
            if (quality_ != u) {
                quality_ = u;
                markDirty();
            }
            return;
        }
    }
    throw ArgumentError("Error #2008: Parameter quality must be one of the accepted values.", 2008);
}

double Stage::frameRate() const { return Runtime::instance().frameRate(); }
void Stage::setFrameRate(double fps) { Runtime::instance().setFrameRate(fps); }

void Stage::setColor(std::uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (rgb == color_) return;
    color_ = rgb;
    markDirty();
}

Matrix Stage::stageToScreen() const {
    double w = designWidth_, h = designHeight_;
    double sw = screenWidth_, sh = screenHeight_;
    double sx = 1, sy = 1;
    if (w > 0 && h > 0) {
        // For a 1600x720 design on an 800x600 screen the ratios are 0.5 and 0.833: "showAll" takes
        // 0.5 and leaves bars, "noBorder" takes 0.833 and overflows sideways. "noScale" keeps 1.
        if (scaleMode_ == "showAll") sx = sy = std::min(sw / w, sh / h);
        else if (scaleMode_ == "noBorder") sx = sy = std::max(sw / w, sh / h);
        else if (scaleMode_ == "exactFit") {
            sx = sw / w;
            sy = sh / h;
        }
    }
    double cw = w * sx, ch = h * sy;
    bool left = align_.find('L') != std::string::npos, right = align_.find('R') != std::string::npos;
    bool top = align_.find('T') != std::string::npos, bottom = align_.find('B') != std::string::npos;
    // The spare room is split evenly unless an edge is named; in the "showAll" example the picture
    // is 360 high, so oy is 120. An overflowing picture gives a negative offset.
    double ox = left ? 0 : right ? sw - cw : (sw - cw) / 2;
    double oy = top ? 0 : bottom ? sh - ch : (sh - ch) / 2;
    return {sx, 0, 0, sy, ox, oy};
}

Point Stage::screenToStage(Point screen) const { return stageToScreen().inverted().apply(screen); }
Point Stage::stageToScreenPoint(Point stagePt) const { return stageToScreen().apply(stagePt); }

// --- focus ---

std::shared_ptr<InteractiveObject> Stage::focus() const {
    auto f = focus_.lock();
    // The object may have left this stage since it took the focus, so that is checked on each
    // read.
    if (f && f->stage().get() == this) return f;
    return nullptr;
}

void Stage::setFocus(const std::shared_ptr<DisplayObject>& obj) {
    auto next = std::dynamic_pointer_cast<InteractiveObject>(obj);
    if (next && (next.get() == this || !next->acceptsFocus() || next->stage().get() != this)) next.reset();
    auto old = focus();
    // Stored before any event goes out, so handlers asking for the focus see the new one.
    focus_ = next;
    if (old == next) return;
    markDirty();
    if (old) {
        old->dispatchEvent(std::make_shared<FocusEvent>(FocusEvent::FOCUS_OUT, true, false, next));
        old->focusChanged(false);
    }
    // A FOCUS_OUT handler may have moved the focus again; then this object no longer holds it and
    // is told nothing.
    if (next && focus_.lock() == next) {
        next->dispatchEvent(std::make_shared<FocusEvent>(FocusEvent::FOCUS_IN, true, false, old));
        next->focusChanged(true);
    }
}

} // namespace ambrel
