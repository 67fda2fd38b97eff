#pragma once
// A four-frame button (1 normal, 2 over, 3 pressed, 4 disabled) over a
// background display: per-frame filters, a one-pixel shift while pressed,
// an optional press-and-hold repeat ("change" at once, then after the start
// delay every step), an optional click debounce and an optional hit area
// traced from the background's transparency. Its width and height read as
// drawn; the declared size is what it lays its parts out in.
#include "framework/ui/core/Component.h"
#include "framework/ui/core/StyledParts.h"
#include "platform/core/Function.h"
#include "platform/core/Timer.h"
#include "platform/display/DisplayEvents.h"

#include <optional>
#include <string>

namespace com::quillsen::ui::controls {

class BaseButton : public core::Component {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.controls.BaseButton";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* P_backStyle = "backStyle";
    static constexpr const char* P_backgoundRotation = "backgoundRotation";
    static constexpr const char* P_pressEnable = "pressEnable";
    static constexpr const char* P_transparentEnable = "transparentEnable";
    static constexpr const char* P_autoSizeAble = "autoSizeAble";

    ~BaseButton() override;

    // Every operation below a subclass may override; the registered members
    // call them, so an override is what code reaching the button by name
    // gets too.
    virtual const FrameFilters& frameFilter() const { return frameFilter_; }
    virtual void setFrameFilter(const FrameFilters& v) { frameFilter_ = v; }
    ambrel::Value frameFilterValue() const { return frameFiltersValue(frameFilter()); }
    void setFrameFilterValue(const ambrel::Value& v) { setFrameFilter(frameFiltersFromValue(v)); }
    virtual void setAutoSizeAble(bool v);
    virtual bool autoSizeAble() const { return autoSizeAble_; }
    virtual const std::string& backStyle() const { return backStyle_; }
    // Builds the background with the factory; a style that cannot be built
    // (or builds no display object) raises and the current one stays.
    virtual void setBackStyle(const std::string& v);
    virtual const ambrel::DisplayObjectRef& backgound() const { return back_; }
    // The background it replaces is disposed.
    virtual void setBackgound(const ambrel::DisplayObjectRef& v);
    int backgoundRotation() const { return rotation_; }
    virtual void setBackgoundRotation(int v);
    virtual bool displacement() const { return displacement_; }
    virtual void setDisplacement(bool v) { displacement_ = v; }
    void dispose() override;
    virtual bool enable() const { return enable_; }
    virtual void setEnable(bool v);
    virtual void setFilterString(const std::string& v);
    virtual const std::string& filterString() const { return filterString_; }
    virtual void setPressEnable(bool v);
    virtual bool pressEnable() const { return pressEnable_; }
    virtual bool transparentEnable() const { return transparentEnable_; }
    virtual void setTransparentEnable(bool v);
    virtual void setDelayClick(bool v) { delayClick_ = v; }
    virtual void setDelayClickTime(int ms) { delayClickTime_ = ms; }
    virtual void setFrame(int frameIndex);

    int currentFrame() const { return frame_; }
    int shiftCount() const { return shift_; }
    // True while the press timers exist (press-and-hold switched on).
    bool hasPressTimers() const { return pressStart_ != nullptr; }
    const ambrel::SpriteRef& tracedHitArea() const { return hitShape_; }

    double width() const override { return displayWidth(); }
    double height() const override { return displayHeight(); }
    double declaredWidth() const { return Component::width(); }
    double declaredHeight() const { return Component::height(); }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    virtual void onMouseClick(ambrel::MouseEvent& e);
    virtual void adaptHitArea();
    void addChildren() override;
    virtual void addEvent();
    virtual void drawHitArea();
    // The background as pixels: itself when it is a bitmap; null past the
    // platform's bitmap limits or without a drawn size.
    virtual ambrel::BitmapDataRef getBitmap();
    void init() override;
    void onProppertiesUpdate() override;
    virtual void removeEvent();
    virtual void onMouseRollout(ambrel::MouseEvent& e);
    virtual void onMouseRollover(ambrel::MouseEvent& e);
    virtual void onMousedown(ambrel::MouseEvent& e);
    virtual void onMouseup(ambrel::MouseEvent& e);

    ambrel::DisplayObjectRef back_;

private:
    void shiftBy(int direction);
    void undoShift();
    void stopPress();
    void dropPressTimers();
    void createPressTimers();
    // The hold's timers: the start delay ends, then each step is a "change".
    void onPressStart();
    void onPressStep();
    void listenToStageRelease(bool on);

    std::string backStyle_;
    int rotation_ = 0;
    bool displacement_ = true;
    bool enable_ = true;
    std::string filterString_;
    FrameFilters frameFilter_;
    bool pressEnable_ = false;
    bool transparentEnable_ = false;
    bool autoSizeAble_ = true;
    bool delayClick_ = false;
    int delayClickTime_ = 200;

    int frame_ = 1;
    int shift_ = 0;
    ambrel::TimerRef pressStart_, pressStep_;
    // None until the first click: the first one always passes.
    std::optional<double> lastClickMs_;
    ambrel::SpriteRef hitShape_;

    ambrel::FunctionRef clickFn_, overFn_, outFn_, downFn_, stageUpFn_, startFn_, stepFn_;
    bool stageListening_ = false;
};

using BaseButtonRef = std::shared_ptr<BaseButton>;

} // namespace com::quillsen::ui::controls
