#pragma once
// The drawing steps the effects share: the gradient glow by palette name,
// the brightening colour transform, the snapshot of a display object and
// degrees to radians.
#include "platform/core/ClassDef.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"

#include <cstdint>
#include <string>

namespace com::quillsen::effect {

class EffectUtils final {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.EffectUtils";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    EffectUtils() = delete;

    // Replaces the target's filters by one outer gradient glow of the
    // colour's palette ("blue" for a name outside the table).
    static void imageGlower(const ambrel::DisplayObjectRef& target, double intensity, double blur, int quality,
                            const std::string& color);
    // Red, green and blue times 1 + intensity / 100, plus intensity.
    static void imageShiner(const ambrel::DisplayObjectRef& target, double intensity);
    // A bitmap covering the object exactly in its own coordinates, of the
    // size of its own bounds rounded up to whole pixels (whatever its scale
    // in its parent); a component that draws nothing yet is taken at its
    // drawn size. Raises ArgumentError for a null or empty object and for a
    // size past the runtime's bitmap limits.
    static std::shared_ptr<ambrel::Bitmap> creatMcToBitmap(const ambrel::DisplayObjectRef& object,
                                                           std::uint32_t fillColor);
    static double toRadian(double degrees);
};

} // namespace com::quillsen::effect
