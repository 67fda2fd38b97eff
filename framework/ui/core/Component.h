#pragma once
// The base of every configurable UI element. Setters only mark a change key;
// one draw applies the marked keys, re-adds the parts in z-order and sends
// "propertiesChanged". Batches (beginChanges / commitChanges) nest, so an
// element given many properties at once draws once. The declared size is the
// size the element lays itself out in; what it draws is its display size.
#include "framework/core/Disposeable.h"
#include "framework/core/IDrawnSize.h"
#include "framework/core/ITipedDisplay.h"
#include "platform/core/Record.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace com::quillsen::ui::core {

class Component : public ambrel::Sprite, public Disposeable, public ITipedDisplay, public IDrawnSize {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.core.Component";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* P_width = "width";
    static constexpr const char* P_height = "height";
    static constexpr const char* P_tipData = "tipData";
    static constexpr const char* P_tipDirction = "tipDirction";
    static constexpr const char* P_tipGap = "tipGap";
    static constexpr const char* P_tipStyle = "tipStyle";
    static constexpr const char* DISPOSE = "dispose";

    // Elements are built through create: init (a virtual step that builds
    // the parts and runs the first addChildren) needs the finished object.
    template <class T = Component, class... A> static std::shared_ptr<T> create(A&&... args) {
        auto c = std::make_shared<T>(std::forward<A>(args)...);
        static_cast<Component*>(c.get())->init();
        return c;
    }

    Component();
    ~Component() override;

    bool isDie = false;
    bool isAddToPool = false;

    const std::string& stylename() const { return stylename_; }
    void setStylename(const std::string& v) { stylename_ = v; }
    // The exclusive groups the element belongs to; none for the base.
    virtual ambrel::ArrayRef groups() const;
    ambrel::DisplayObjectRef asDisplayObject() override { return self<ambrel::DisplayObject>(); }

    void beginChanges();
    void commitChanges();
    ambrel::Point getMousePosition() const;
    void dispose() override;
    virtual void draw();
    // The element drawn into an image of its declared size (made again when
    // asked to or when none was made yet); the size must be at least 1 x 1.
    ambrel::BitmapDataRef getBitmapdata(bool reflesh = false);

    double width() const override { return width_; }
    void setWidth(double w) override;
    double height() const override { return height_; }
    void setHeight(double h) override;
    int id() const { return id_; }
    void setId(int v) { id_ = v; }
    void move(double x, double y);
    // Whole pixels: halves go up. Hides the platform's setters.
    void setX(double v);
    void setY(double v);

    std::string tipStyle() const override { return tipStyle_; }
    ambrel::Value tipData() const override { return tipData_; }
    std::string tipDirctions() const override { return tipDirctions_; }
    int tipGapV() const override { return tipGapV_; }
    int tipGapH() const override { return tipGapH_; }
    void setTipStyle(const std::string& v) override;
    void setTipData(const ambrel::Value& v) override;
    void setTipDirctions(const std::string& v) override;
    void setTipGapV(int v) override;
    void setTipGapH(int v) override;
    void setIsFollowMouse(bool v) override { isFollowMouse_ = v; }
    bool isFollowMouse() const override { return isFollowMouse_; }
    ambrel::Point startPoint() const override { return startPoint_; }
    void setStartPoint(const ambrel::Point& p) override { startPoint_ = p; }

    double displayWidth() const override;
    double displayHeight() const override;

    // Reflection's view of the position and the start point.
    double positionX() const { return Sprite::x(); }
    double positionY() const { return Sprite::y(); }
    ambrel::Value startPointValue() const;
    void setStartPointValue(const ambrel::Value& v);

    // The keys marked since the last draw; null once disposed.
    const ambrel::RecordRef& changedKeys() const { return changed_; }
    int changeCount() const { return changeCount_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    virtual void addChildren() {}
    virtual void init();
    void invalidate();
    void onPropertiesChanged(std::string_view key = {});
    virtual void onProppertiesUpdate();
    virtual void onPosChanged() {}
    bool isMarked(std::string_view key) const {
        if (!changed_) return false;
        // Most keys asked for are not marked: their bit says so at once. A
        // map whose size another hand changed (a listener keeps it) is searched.
        if (changed_->size() == markedSize_ && (markBits_ & markBit(key)) == 0) return false;
        return changed_->has(key);
    }
    // The declared size changed by the element's own update step: no draw of
    // its own; with `mark` the keys join the change set being applied.
    void setDeclaredSize(double w, double h, bool mark = false);

    double initialX_ = std::numeric_limits<double>::quiet_NaN();
    double initialY_ = std::numeric_limits<double>::quiet_NaN();
    ambrel::BitmapDataRef snapshot_;

private:
    std::string stylename_;
    int id_ = -1;
    double width_ = 0, height_ = 0;
    int changeCount_ = 0;
    ambrel::RecordRef changed_ = std::make_shared<ambrel::Record>();
    // One bit for each key marked here since the map was last emptied (a
    // key's bit comes from its length and its two ends), and the size the
    // map had after the last of those marks.
    static std::uint64_t markBit(std::string_view key) {
        if (key.empty()) return 1;
        const auto first = static_cast<unsigned char>(key.front()), last = static_cast<unsigned char>(key.back());
        return std::uint64_t{1} << ((key.size() * 7 + first * 3 + last) & 63);
    }
    void noteMark(std::string_view key) {
        markBits_ |= markBit(key);
        markedSize_ = changed_->size();
    }
    void forgetMarks() {
        markBits_ = 0;
        markedSize_ = 0;
    }
    std::uint64_t markBits_ = 0;
    std::size_t markedSize_ = 0;
    std::string tipStyle_;
    ambrel::Value tipData_;
    std::string tipDirctions_;
    int tipGapV_ = 0, tipGapH_ = 0;
    bool isFollowMouse_ = true;
    ambrel::Point startPoint_;
};

using ComponentRef = std::shared_ptr<Component>;

// Whole-pixel rounding of positions: halves upward (-10.5 gives -10).
inline double roundHalfUp(double v) { return std::floor(v + 0.5); }

} // namespace com::quillsen::ui::core
