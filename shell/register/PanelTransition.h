#pragma once
// How the creation screen swaps its choice and name panels: the panel that
// goes blurs and fades, then flies small to the upper right and is hidden
// (0.3 + 0.3 seconds); the panel that comes is moved back to its place,
// unblurred and opaque while still hidden, and shows when that ends (0.8
// seconds), so the player sees the old panel leave and the new one appear
// in its place 0.8 seconds after the click. A new transition of a panel
// replaces the one it is in.
#include "platform/display/DisplayObject.h"

#include <functional>

namespace register_ {

class PanelTransition {
public:
    static constexpr double kHideStepSec = 0.3;
    static constexpr double kShowSec = 0.8;

    static void hide(const ambrel::DisplayObjectRef& panel);
    static void show(const ambrel::DisplayObjectRef& panel, double x, double y, std::function<void()> shown = {});

    // The panel's blur (0 x 0 without a blur filter).
    static double blurX(const ambrel::DisplayObject& panel);
    static double blurY(const ambrel::DisplayObject& panel);
};

} // namespace register_
