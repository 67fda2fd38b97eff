#pragma once
// Software rendering of the display tree on Cairo into ARGB32 surfaces.
// Plain objects draw straight onto the target; an object with filters, a
// blend mode or a mask renders its subtree off screen first (clipped to what
// can show) and is composited from there.
#include "platform/geom/Geom.h"

#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ambrel {

class DisplayObject;
class Stage;

struct RenderParams {
    // Stage quality allows smoothing of bitmaps and text.
    bool smoothing = true;
    // Filter sizes (blur, distance) are in stage pixels; this turns them into target pixels.
    double filterScale = 1.0;
    // The target is an isolated layer, so "alpha" and "erase" children have a backdrop to act on.
    bool targetIsLayer = false;
};

class Renderer {
public:
    // Draws the stage (its colour, then its children through the stage's
    // screen mapping) when something changed since the last render; returns
    // false without touching the surface when nothing did. Into the target
    // of the last frame, drawn with the same mapping, only the rectangles
    // that changed are drawn again (a few, merged; the whole target past a
    // share of it); `drawn` receives them.
    static bool renderStage(Stage& stage, cairo_surface_t* target);
    static bool renderStage(Stage& stage, cairo_surface_t* target, const Matrix& stageToScreen);
    static bool renderStage(Stage& stage, cairo_surface_t* target, const Matrix& stageToScreen,
                            std::vector<Rectangle>* drawn);
    // Draws the whole stage now, whether anything changed or not, leaving
    // what the stage knows of its frames as it is.
    static void drawStage(const Stage& stage, cairo_surface_t* target, const Matrix& stageToScreen);

    // Draws obj (its own transform, alpha, blend mode, filters and mask
    // included) with parentToTarget mapping its parent's space to the target.
    static void renderObject(const DisplayObject& obj, cairo_t* cr, const Matrix& parentToTarget,
                             const ColorTransform& parentColor = {}, const RenderParams& params = {});

    // Draws obj's content and children with localToTarget mapping obj's own
    // space, leaving out obj's own transform, colour, alpha, blend mode,
    // filters, mask and scroll rectangle (its children keep theirs): what
    // BitmapData.draw of a display object shows.
    static void renderContents(const DisplayObject& obj, cairo_t* cr, const Matrix& localToTarget,
                               const RenderParams& params = {});

    // Bounds in target pixels of what renderContents would draw.
    static Rectangle contentsBounds(const DisplayObject& obj, const Matrix& localToTarget, double filterScale = 1.0);
};

} // namespace ambrel
