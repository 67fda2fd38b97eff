// What every source of the stand-in game client shares: the code domain it
// was loaded into, guarded reaches into the shell by qualified name, and the
// scene's small drawing helpers.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Value.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/util/Trace.h"

namespace brevan {

// The code domain this module was loaded into (the game code domain); set
// once by the module's registration.
void setDomain(const std::shared_ptr<ambrel::ApplicationDomain>& domain);
std::shared_ptr<ambrel::ApplicationDomain> domain();

// A class of that domain by qualified name, else null.
ambrel::ClassRef lookup(const std::string& name);

// Every reach into the shell is guarded: a missing name or member disables
// only what needed it.
template <class F> bool guarded(const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ambrel::util::trace(std::string("[brevan] ") + what + ": " + e.what());
        return false;
    }
}

std::string textOf(const ambrel::Value& v);

// A text field that takes no pointer and no selection.
ambrel::TextFieldRef label(const std::string& s, const ambrel::TextFormat& format, double width, double height);

// A text format of the style archive, else the fallback.
ambrel::TextFormat styledFormat(const std::string& stylename, ambrel::TextFormat fallback);

// The game area's size as the shell's windows see it (its stage reference),
// else the stage's, else the design size.
std::pair<double, double> gameArea(const ambrel::DisplayObject& anyOnStage);

// The game area `game` joined with the part of the screen that shows (the
// bands a screen of another shape leaves above, below or beside the stage),
// both in the coordinates of `in`.
ambrel::Rectangle shownArea(const ambrel::DisplayObject& in, const ambrel::Rectangle& game);

// A dark box in a bronze frame `border` wide, the outer corners rounded by
// `radius` and the inner ones by `innerRadius`.
void framedBox(ambrel::Graphics& g, double x, double y, double w, double h, double border, double radius,
               double innerRadius);

// A button of the scene's bar, 150 x 40, found by its name.
std::shared_ptr<ambrel::Sprite> sceneButton(const std::string& name, const std::string& text);

// The layer manager's instance of the shell, else null.
ambrel::ObjectRef layerManager();

// Adds `object` to layer `layer` through the shell's layer manager.
bool addToLayer(const ambrel::DisplayObjectRef& object, int layer);

// The framework's row and column boxes as the game's modules bring them
// (`com.quillsen.ui.controls.container::HBox`, `VBox`): children laid out one
// after the other, `spacing` apart, again whenever the spacing changes.
class Box : public ambrel::Sprite {
public:
    void add(const ambrel::DisplayObjectRef& child);
    double spacing() const { return spacing_; }
    void setSpacing(double v);
    void arrange();

protected:
    explicit Box(bool horizontal) : horizontal_(horizontal) {}

private:
    bool horizontal_;
    double spacing_ = 0;
};

class HBox : public Box {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.controls.container.HBox";
    HBox() : Box(true) {}
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

class VBox : public Box {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.controls.container.VBox";
    VBox() : Box(false) {}
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// Registers both boxes (once per domain).
void declareBoxClasses(ambrel::ApplicationDomain& domain);

} // namespace brevan
