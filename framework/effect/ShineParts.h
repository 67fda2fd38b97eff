#pragma once
// What both shine effects build at init: a glowing, brightened snapshot of
// the target inside the shine container, masked by a shape whose alpha
// shades it (both drawn as cached bitmaps, which makes the mask an alpha
// mask). The effects differ only in how they paint and move the mask.
#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include <string>
#include <vector>

namespace com::quillsen::effect {

// The options record (the first element of the data list) with the
// defaults of one effect: a value replaces its default only when present
// and not 0, NaN or the empty text; "isLoop" takes its truth value.
struct ShineOptions {
    double speed;
    double intensity = 30;
    double width = 100;
    std::string color = "blue";
    double blurWidth = 3;
    bool isLoop = true;

    void read(const std::vector<ambrel::Value>& data);
};

struct ShineParts {
    static constexpr double kMaskMargin = 60;

    ambrel::SpriteRef shine;
    ambrel::SpriteRef glow;
    std::shared_ptr<ambrel::Bitmap> snapshot;
    ambrel::ShapeRef mask;
    double maskWidth = 0, maskHeight = 0;

    // Raises (from the snapshot) for an empty target; nothing is kept then.
    void build(const ambrel::DisplayObjectRef& target, const ShineOptions& options);
    bool shown() const { return shine && shine->parent(); }
    // Adds the shine container on top of the target, which must be a container.
    void showOn(const ambrel::DisplayObjectRef& target);
    void hide();
};

} // namespace com::quillsen::effect
