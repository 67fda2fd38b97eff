#pragma once
// Static helpers for display objects and text fields: what an object really
// shows, fitting into a rectangle, stage and containment tests, frame
// switching, pointer switches, caret and line measures, and coarse hit areas.
#include "platform/core/ClassDef.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/geom/Geom.h"

#include <optional>

namespace com::quillsen::utils {

class DisplayUtils final {
public:
    static constexpr const char* kClassName = "com.quillsen.utils.DisplayUtils";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    // The side of the bitmap getVisibleSize renders into.
    static constexpr int kVisibleProbeSize = 2000;

    DisplayUtils() = delete;

    static ambrel::ShapeRef drawRectShape(double width, double height, ambrel::ShapeRef target = nullptr);
    // A vector silhouette of the field's rendered text: one disc per pixel,
    // at the pixel's alpha. Null for a field past the bitmap limits.
    static ambrel::ShapeRef drawTextShape(const ambrel::TextField& field);
    // Applies an inner-rectangle rule (any object with getInnerRect, reached
    // by name) to the object's x, y, width and height in one change batch
    // when the object has one (its class's setters, else the platform's);
    // no rule: nothing.
    static void layoutDisplayWithInnerRect(const ambrel::DisplayObjectRef& object, const ambrel::ObjectRef& rule,
                                           int width, int height);
    // The second half of it: the object takes the rectangle's position and
    // size, through its own class and in one batch where it has one.
    static void layoutDisplayInRect(const ambrel::DisplayObjectRef& object, const ambrel::Rectangle& rect);
    // The widest line plus 2; HTML line-break tags in any letter case split lines.
    static double getTextFieldMaxLineWidth(const std::string& text, const ambrel::TextFormat* format, bool isHtmlText);
    // Within 0..stageWidth and 0..stageHeight of the stage reference, edges
    // included; the point is in the container's space when one is given.
    static bool isInTheStage(const ambrel::Point& point, const ambrel::DisplayObjectRef& container = nullptr);
    // Makes the object cover the rectangle from its top-left corner; a
    // rectangle or object with a zero side changes nothing.
    static ambrel::Rectangle fullInRect(const ambrel::DisplayObjectRef& object, const ambrel::Rectangle& rect,
                                        bool zoomOut = true);
    // An image or a framed text field: its own setFrame; a clip: that frame,
    // stopped; anything else: nothing.
    static void setFrame(const ambrel::ObjectRef& object, int frame);
    static void setDisplayObjectNotEnable(const ambrel::DisplayObjectRef& object);
    static int getTextFieldLineHeight(const ambrel::TextField& field);
    // With the caret at 0 there is no character before it: both give 0.
    static double getTextFieldCareLinePosY(const ambrel::TextField& field);
    static double getTextFieldCareLinePosX(const ambrel::TextField& field);
    // (left, top, right, bottom) of the visible pixels from the object's own
    // origin; nothing visible gives (0, 0, 0, 0).
    static ambrel::Rectangle getVisibleSize(const ambrel::DisplayObject& object);
    static bool isTargetOrContain(const ambrel::DisplayObjectRef& target, const ambrel::DisplayObjectRef& container);
    static ambrel::Point getPointFromObject(const ambrel::Point& point, const ambrel::DisplayObject& source,
                                            const ambrel::DisplayObject& destination);
    // Squares of `step` wherever a sampled pixel is not 0, in one fill at
    // alpha 0 (invisible, yet hit).
    static ambrel::SpriteRef getHitArea(const ambrel::BitmapData& pixels, int step = 2);

    // The stage reference's logical size; none before its stage was set up.
    static std::optional<ambrel::Point> stageSize();
};

} // namespace com::quillsen::utils
