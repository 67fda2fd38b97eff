/*
 * Turns a number into text and builds a row of bitmaps, one per character, each copied out of a
 * glyph strip. The container's old children are removed first, so repeated calls replace the
 * number instead of stacking.
 */
#include "shell/queue/CopyBitmapDataUtils.h"

#include "platform/display/Bitmap.h"

namespace queue {

using namespace ambrel;

std::string CopyBitmapDataUtils::digitsOf(long long value, int digit) {
    std::string s = std::to_string(value);
    if (digit == 2 && value >= 0 && value < 10) s = "0" + s;
    return s;
}

void CopyBitmapDataUtils::getNumberView(long long value, DisplayObjectContainer& container, const BitmapData& strip,
                                        int w, int h, double bitX, int equalWidth, const std::string& numStr,
                                        int digit) {
    container.removeChildren();
    if (value < 0 || w <= 0 || h <= 0) return;
    const std::string digits = digitsOf(value, digit);
    auto holder = std::make_shared<Sprite>();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The character's index in numStr is its cell in the strip: with the defaults, '7' is cut
        // at 7 * 30 = 210.
        const auto at = numStr.find(digits[i]);
        auto glyph = std::make_shared<BitmapData>(w, h, true, 0x00000000);
        // A character missing from numStr leaves a transparent cell, so later digits keep their
        // places.
        if (at != std::string::npos)
            glyph->copyPixels(strip, Rectangle{double(at) * equalWidth, 0, double(w), double(h)}, Point{0, 0});
        auto b = std::make_shared<Bitmap>(glyph);
        b->setX(static_cast<double>(i) * bitX);
        holder->addChild(b);
    }
    container.addChild(holder);
}

} // namespace queue
