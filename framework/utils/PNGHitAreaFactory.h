#pragma once
// Traces a bitmap's opaque outline as one polygon (top points left to right,
// bottom points right to left), for buttons whose transparent corners must
// not take presses.
#include "platform/core/ClassDef.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"

#include <vector>

namespace com::quillsen::utils {

class PNGHitAreaFactory final {
public:
    static constexpr const char* kClassName = "com.quillsen.utils.PNGHitAreaFactory";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    struct Path {
        std::vector<int> commands;  // 1 move to, 2 line to
        std::vector<double> coords; // x, y of each point in turn
    };

    PNGHitAreaFactory() = delete;

    // Null when the bitmap is past the platform's bitmap limits (no traced
    // area then: the caller keeps its own).
    static ambrel::SpriteRef drawHitArea(const ambrel::Bitmap& bitmap);
    static Path getPointAroundImage(const ambrel::Bitmap& bitmap, double offsetX = 0, double offsetY = 0);
};

} // namespace com::quillsen::utils
