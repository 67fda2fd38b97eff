#pragma once
// Device fonts: the runtime's font names mapped to installed, metric
// compatible fonts, with fallbacks for the scripts the game shows (Arabic,
// Chinese); fontconfig supplies anything still missing.
#include <string>

typedef struct _PangoContext PangoContext;

namespace ambrel {

// Pango family list (comma separated) for a font name of a text format.
std::string deviceFontFamilies(const std::string& fontName);

// The context every text layout is made in (one per thread): unhinted,
// unrounded metrics, so that a field measures the same at any scale.
PangoContext* textPangoContext();
// The same with a fixed base direction, for layouts that do not take it from
// their text. Contexts are never changed once made: a layout's lines stay
// valid.
PangoContext* leftToRightPangoContext();
PangoContext* rightToLeftPangoContext();

} // namespace ambrel
