#pragma once
// Device fonts: the runtime's font names mapped to installed, metric
// compatible fonts, with fallbacks for the scripts the game shows (Arabic,
// Chinese); fontconfig supplies anything still missing.
#include <string>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace ambrel {

// Pango family list (comma separated) for a font name of a text format.
std::string deviceFontFamilies(const std::string& fontName);

// The Pango description of a text format's font (size in pixels); the
// caller frees it.
PangoFontDescription* describeDeviceFont(const std::string& fontName, double size, bool bold, bool italic);

// The context every text layout is made in (one per thread): unhinted,
// unrounded metrics, so that a field measures the same at any scale.
PangoContext* textPangoContext();
// The same with a fixed base direction, for layouts that do not take it from
// their text. Contexts are never changed once made: a layout's lines stay
// valid.
PangoContext* leftToRightPangoContext();
PangoContext* rightToLeftPangoContext();

// A font that a screen's text is laid out in, and a sample of that text:
// the scripts it holds decide which fallback faces load; an empty sample
// stands for a field shown empty (its line takes the font's metrics).
struct DeviceFontUse {
    std::string font; // a text format's font name, as "_sans"
    double size = 12; // pixels
    bool bold = false;
    std::string sample; // UTF-8
};

// Loads the fonts of `uses` on a thread of its own, in a font map that
// becomes the calling thread's own when it makes its first text context (it
// waits there for the loading to end): the first screen's text then finds
// them ready. Does nothing on a thread that has laid text out already or
// has asked before; other threads are not concerned.
void prepareDeviceFontsInBackground(std::vector<DeviceFontUse> uses);
// Waits for every loading still under way and lets its font map go. A
// program that may end before its first text calls it on the way out of
// main: the text libraries' own data is freed as the process exits, and a
// loading thread must not be using it then.
void finishDeviceFontPreparations();

} // namespace ambrel
