#pragma once
// The top of the display list. It maps the screen (the host's pixels) to
// stage coordinates by scale mode and alignment, keeps the keyboard focus,
// turns the host's raw pointer and key input into display events, and
// records whether anything visible changed since the last render.
#include "platform/display/DisplayObjectContainer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

class InteractiveObject;
class Sprite;
class Stage3D;

struct KeyModifiers {
    bool ctrl = false, shift = false, alt = false;
};

class Stage : public DisplayObjectContainer {
public:
    // The design size of the application movie (its stage rectangle).
    explicit Stage(double width = 1600, double height = 720);
    ~Stage() override;

    // --- geometry ---
    double designWidth() const { return designWidth_; }
    double designHeight() const { return designHeight_; }
    void setDesignSize(double width, double height);
    // The host's drawing area in pixels; a change sends "resize".
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // The device screen (defaults to the screen size).
    void setDeviceScreen(int width, int height);
    int fullScreenWidth() const;
    int fullScreenHeight() const;
    // The stage's size in stage units: the design size, or under "noScale"
    // the screen's.
    int stageWidth() const;
    int stageHeight() const;
    // "T", "B", "L", "R", "TL", "TR", "BL", "BR" or "" (centred).
    const std::string& align() const { return align_; }
    void setAlign(const std::string& a);
    // "showAll", "noScale", "exactFit", "noBorder"; other values raise ArgumentError.
    const std::string& scaleMode() const { return scaleMode_; }
    void setScaleMode(const std::string& m);
    // Read back in capitals ("MEDIUM"); unknown values raise ArgumentError.
    const std::string& quality() const { return quality_; }
    void setQuality(const std::string& q);
    bool smoothingAllowed() const { return quality_ != "LOW"; }
    double frameRate() const;
    void setFrameRate(double fps);
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb);
    // Stage coordinates to screen pixels and back.
    Matrix stageToScreen() const;
    Point screenToStage(Point screen) const;
    Point stageToScreenPoint(Point stagePt) const;

    // --- focus ---
    std::shared_ptr<InteractiveObject> focus() const;
    // An object that cannot take the focus (not interactive, refusing it,
    // or not on this stage) clears it.
    void setFocus(const std::shared_ptr<DisplayObject>& obj);
    bool stageFocusRect() const { return stageFocusRect_; }
    void setStageFocusRect(bool v) { stageFocusRect_ = v; }

    // --- pointer ---
    double stageMouseX() const { return mouse_.x; }
    double stageMouseY() const { return mouse_.y; }
    bool buttonDown() const { return buttonDown_; }
    // The cursor the host should show: Mouse::cursor(), with "auto" resolved
    // to "button" over a sprite in button mode.
    std::string effectiveCursor() const;

    // --- input entry points (screen pixels) for hosts and tests ---
    void pointerMove(double screenX, double screenY);
    void pointerDown(double screenX, double screenY);
    void pointerUp(double screenX, double screenY);
    void pointerWheel(double screenX, double screenY, int delta);
    void pointerLeave();
    void keyDown(int keyCode, int charCode = 0);
    void keyUp(int keyCode, int charCode = 0);
    void textInput(const std::string& utf8);
    void setModifiers(KeyModifiers m) { modifiers_ = m; }
    KeyModifiers modifiers() const { return modifiers_; }

    // The interactive object the pointer events go to at a stage point (the
    // stage when nothing interactive is there).
    std::shared_ptr<InteractiveObject> pointerTarget(Point stagePt);

    // --- dragging (Sprite::startDrag) ---
    void beginDrag(const std::shared_ptr<Sprite>& s, bool lockCenter, const std::optional<Rectangle>& bounds);
    void endDrag(const Sprite* s);

    // --- 3D layers (made on first use) ---
    const std::vector<std::shared_ptr<Stage3D>>& stage3Ds();
    // How many 3D layers the device offers (1 unless a host or test says
    // otherwise; 0 = none). Takes effect before the first stage3Ds().
    void setStage3DCount(int n) { stage3DCount_ = n < 0 ? 0 : n; }

    // --- rendering ---
    // Something visible changed since the last frame.
    bool needsRender() const { return dirty_ || changed_; }
    // The next frame draws the whole stage (the screen mapping, the colour
    // or the target changed), not only what its objects say they changed.
    bool needsFullRender() const { return dirty_; }
    void markRendered() { dirty_ = changed_ = false; }
    void markDirty() { dirty_ = true; }
    // An object on the stage changed; the renderer finds where.
    void markChanged() { changed_ = true; }
    // The target the last frame was drawn into (a serial the renderer tags
    // it with) and the mapping it was drawn with: a frame into another
    // target, or with another mapping, is drawn whole.
    struct LastFrame {
        std::uint64_t target = 0;
        Matrix stageToScreen;
        std::uint64_t serial = 0; // the renderer's mark of this stage's records
        // Objects drawn through a mask: the mask may move with its own
        // parents, which the walk down the changed subtrees does not meet.
        std::vector<std::weak_ptr<DisplayObject>> masked;
    };
    LastFrame& lastFrame() { return lastFrame_; }

    Stage* asStage() override { return this; }
    const Stage* asStage() const override { return this; }

protected:
    std::string nativeClassName() const override { return "flash.display::Stage"; }

private:
    void updateOver(const std::shared_ptr<InteractiveObject>& target);
    void moveDragged();
    void dispatchMouse(const std::string& type, const std::shared_ptr<InteractiveObject>& target, bool bubbles,
                       const std::shared_ptr<InteractiveObject>& related = nullptr, int delta = 0);

    double designWidth_, designHeight_;
    int screenWidth_, screenHeight_;
    std::optional<int> deviceWidth_, deviceHeight_;
    std::string align_;
    std::string scaleMode_ = "showAll";
    std::string quality_ = "HIGH";
    std::uint32_t color_ = 0xFFFFFF;
    bool stageFocusRect_ = true;
    std::weak_ptr<InteractiveObject> focus_;
    Point mouse_;
    bool buttonDown_ = false;
    KeyModifiers modifiers_;
    std::weak_ptr<InteractiveObject> over_;
    std::weak_ptr<InteractiveObject> pressed_;
    std::weak_ptr<InteractiveObject> lastClick_;
    double lastClickMs_ = -1e9;
    struct Drag {
        std::weak_ptr<Sprite> sprite;
        bool lockCenter = false;
        std::optional<Rectangle> bounds;
        Point offset; // pointer minus position, in the parent's space
    };
    std::optional<Drag> drag_;
    bool dirty_ = true;
    bool changed_ = false;
    LastFrame lastFrame_;
    int stage3DCount_ = 1;
    std::optional<std::vector<std::shared_ptr<Stage3D>>> stage3Ds_;
};

using StageRef = std::shared_ptr<Stage>;

} // namespace ambrel
