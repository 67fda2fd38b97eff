#pragma once
// The base of everything on the display list. The parent owns its children;
// a child's link to its parent is a plain pointer that the parent sets when
// it adopts the child and clears when it lets the child go or dies (a weak
// reference would need the parent's shared pointer, which a parent still in
// its constructor does not have). Its transform is kept both as a matrix and
// as the scale / rotation values code set, so they read back as set. Subclasses supply their own content through three hooks (bounds, hit
// test, drawing); the renderer walks the tree and calls drawContent.
#include "platform/core/EventDispatcher.h"
#include "platform/geom/Geom.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace ambrel {

struct RenderState;
struct RenderRecord;
class BitmapFilter;
class DisplayObjectContainer;
class Stage;

class DisplayObject : public EventDispatcher {
public:
    // The name code reaches this class by; declareClass (in DisplayObject.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.display.DisplayObject";
    static ClassRef declareClass(ApplicationDomain& domain);

    DisplayObject();
    ~DisplayObject() override;

    // --- content hooks (this object alone, no children, own coordinates) ---
    virtual Rectangle contentBounds() const;
    // The same without strokes (getRect); defaults to contentBounds().
    virtual Rectangle contentRect() const;
    virtual bool hitTestContent(double localX, double localY, bool shapeFlag) const;
    virtual void drawContent(cairo_t* cr, const RenderState& rs) const;
    // Drawn with `toTarget` under a pixel-aligned clip, the content's pixels
    // inside the clip are the ones it draws without one (so a frame that
    // draws part of the target may clip it rather than draw all of it).
    virtual bool drawsAlikeClipped(const Matrix& toTarget) const;

    // Something visible changed: the stage must redraw.
    void invalidate();
    // Grows whenever this object or anything below it changed (for caches
    // of subtrees: cacheAsBitmap, filters).
    std::uint64_t subtreeVersion() const { return subtreeVersion_; }
    // Grows whenever this object's own look or place changed (not when only
    // something below it did, nor when only its list of children did).
    std::uint64_t ownVersion() const { return ownVersion_; }
    // What the stage's renderer saw of this object at its last frame, for
    // finding what a frame must draw again.
    RenderRecord& renderRecord() const;

    // --- transform ---
    double x() const { return matrix_.tx; }
    void setX(double v);
    double y() const { return matrix_.ty; }
    void setY(double v);
    double scaleX() const { return scaleX_; }
    void setScaleX(double v);
    double scaleY() const { return scaleY_; }
    void setScaleY(double v);
    // Degrees, read back in (-180, 180].
    double rotation() const;
    void setRotation(double degrees);
    const Matrix& matrix() const { return matrix_; }
    void setMatrix(const Matrix& m);
    // Local space to the space of the top of this object's tree (the stage
    // when on it). Includes the scroll rectangles of the ancestors.
    Matrix concatenatedMatrix() const;
    // This object's local space to its parent's (matrix plus scrollRect offset).
    Matrix localToParent() const;

    // --- appearance ---
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    // alphaMultiplier is the alpha above.
    ColorTransform colorTransform() const;
    void setColorTransform(const ColorTransform& ct);
    ColorTransform concatenatedColorTransform() const;
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m);
    // The getter hands out copies, as the setter keeps copies; null entries are skipped.
    std::vector<std::shared_ptr<BitmapFilter>> filters() const;
    void setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& filters);
    // The live list for the renderer.
    const std::vector<std::shared_ptr<BitmapFilter>>& filterList() const { return filters_; }
    // True when set, and always while filters are present.
    bool cacheAsBitmap() const { return cacheAsBitmap_ || !filters_.empty(); }
    void setCacheAsBitmap(bool v);
    std::shared_ptr<DisplayObject> mask() const { return mask_; }
    void setMask(const std::shared_ptr<DisplayObject>& m);
    // The object this one masks, if any (masks are not drawn nor hit themselves).
    std::shared_ptr<DisplayObject> maskOwner() const { return maskOwner_.lock(); }
    const std::optional<Rectangle>& scrollRect() const { return scrollRect_; }
    void setScrollRect(const std::optional<Rectangle>& r);
    // The 9-slice grid, in the object's own space. A sprite's or shape's
    // drawing shown at another scale keeps its corners at their size,
    // stretches its edges along their length and its centre both ways;
    // other content (a plain bitmap, text, children) scales as a whole.
    virtual std::optional<Rectangle> scale9Grid() const { return scale9Grid_; }
    virtual void setScale9Grid(const std::optional<Rectangle>& grid);
    // Reflection's view: a rectangle object, null without a grid.
    Value scale9GridValue() const;
    void setScale9GridValue(const Value& v);

    // --- identity and place ---
    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    std::shared_ptr<DisplayObjectContainer> parent() const;
    // The parent without taking a reference (valid while this object is its child).
    DisplayObjectContainer* parentObject() const { return parent_; }
    std::shared_ptr<Stage> stage() const;
    // The top of this object's movie: a loaded movie's content, the
    // application's main object (the stage's child), or null off the list.
    std::shared_ptr<DisplayObject> root() const;
    // Loaded movie content is the root of its own objects.
    void setMovieRoot(bool v) { movieRoot_ = v; }
    bool isMovieRoot() const { return movieRoot_; }
    std::shared_ptr<EventDispatcher> eventParent() const override;

    // --- size and geometry ---
    // Virtual so that objects with a box of their own (text fields) size it.
    virtual double width() const;
    virtual void setWidth(double w);
    virtual double height() const;
    virtual void setHeight(double h);
    // Bounds of the subtree in targetSpace's coordinates (works off the stage:
    // both sides are taken relative to the top of their trees).
    Rectangle getBounds(const DisplayObject& targetSpace) const;
    Rectangle getBounds() const { return getBounds(*this); }
    // As getBounds, without strokes.
    Rectangle getRect(const DisplayObject& targetSpace) const;
    Rectangle getRect() const { return getRect(*this); }
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    double mouseX() const;
    double mouseY() const;
    // Global (stage) point. shapeFlag false: against the bounds.
    bool hitTestPoint(double x, double y, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;

    // --- used by the tree and the input code ---
    // Shape hit of the subtree at a point in this object's parent space
    // (visibility honoured when respectVisible; masks and scrollRect clip).
    bool hitSubtree(Point inParent, bool respectVisible) const;
    // Bounds of the subtree mapped by m (subtree local space -> target).
    virtual Rectangle subtreeBounds(const Matrix& m, bool withStrokes) const;
    void setParentInternal(DisplayObjectContainer* p) { parent_ = p; }
    virtual Stage* asStage() { return nullptr; }
    virtual const Stage* asStage() const { return nullptr; }
    virtual DisplayObjectContainer* asContainer() { return nullptr; }
    virtual const DisplayObjectContainer* asContainer() const { return nullptr; }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
    void markSubtreeChanged();
    // Only the list of children changed: the renderer finds what that
    // uncovered or covered child by child.
    void markChildrenChanged();

private:
    void rebuildMatrix();

    Matrix matrix_;
    double scaleX_ = 1, scaleY_ = 1;
    double skewX_ = 0, skewY_ = 0; // radians; rotation is skewY
    double alpha_ = 1;
    bool visible_ = true;
    ColorTransform colorTransform_;
    BlendMode blendMode_ = BlendMode::Normal;
    std::vector<std::shared_ptr<BitmapFilter>> filters_;
    bool cacheAsBitmap_ = false;
    std::shared_ptr<DisplayObject> mask_;
    std::weak_ptr<DisplayObject> maskOwner_;
    std::optional<Rectangle> scrollRect_;
    std::optional<Rectangle> scale9Grid_;
    std::string name_;
    // Not owning: the parent owns its children and clears this when it lets
    // one go or dies, so the pointer is valid whenever it is set (also while
    // either object is still being constructed).
    DisplayObjectContainer* parent_ = nullptr;
    bool movieRoot_ = false;
    // The execution context whose code made this object (none for the
    // application's own); when it stops, the object leaves a parent that
    // the movie does not own.
    ExecutionContext* ownerContext_ = nullptr;
    std::uint64_t subtreeVersion_ = 0;
    std::uint64_t ownVersion_ = 0;
    mutable std::unique_ptr<RenderRecord> renderRecord_;
};

using DisplayObjectRef = std::shared_ptr<DisplayObject>;

} // namespace ambrel
