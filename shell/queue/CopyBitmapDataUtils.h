#pragma once
// Draws a whole number from a strip of digit glyphs.
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"

#include <string>

namespace queue {

class CopyBitmapDataUtils {
public:
    // The digits of `value` (with digit 2, a value below 10 gets a leading
    // "0"), glyph i of the alphabet cut from the strip at i * equalWidth,
    // each w x h, drawn bitX apart into a new holder in `container`. A
    // negative value leaves the container empty.
    static void getNumberView(long long value, ambrel::DisplayObjectContainer& container,
                              const ambrel::BitmapData& strip, int w = 30, int h = 36, double bitX = 25,
                              int equalWidth = 30, const std::string& numStr = "0123456789.", int digit = 2);
    static std::string digitsOf(long long value, int digit);
};

} // namespace queue
