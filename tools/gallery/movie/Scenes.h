#pragma once
// The gallery's scenes. A scene is one small function that builds its
// exhibits on the shell's layers, drives them with scripted input through
// the driver the gallery program hands over by name, checks what the
// framework did, writes its picture and takes its exhibits down again. A
// check that fails throws SceneFailure with what was seen.
#include "framework/ui/core/ComponentFactory.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObjectContainer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gallery {

struct SceneFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program's side, reached through the functions of one record: frames,
// time, pointer and keys in stage coordinates, the screen size, pictures
// and the printed log.
class Driver {
public:
    explicit Driver(ambrel::RecordRef functions) : functions_(std::move(functions)) {}

    void step(int frames = 1) { call("step", {ambrel::Value(frames)}); }
    // Lets virtual time pass (timers due on the way fire).
    void wait(double ms) { call("wait", {ambrel::Value(ms)}); }
    void tap(double x, double y) { call("tap", {ambrel::Value(x), ambrel::Value(y)}); }
    void press(double x, double y) { call("press", {ambrel::Value(x), ambrel::Value(y)}); }
    void release(double x, double y) { call("release", {ambrel::Value(x), ambrel::Value(y)}); }
    void moveTo(double x, double y) { call("moveTo", {ambrel::Value(x), ambrel::Value(y)}); }
    void key(int keyCode) { call("key", {ambrel::Value(keyCode)}); }
    void type(const std::string& text) { call("type", {ambrel::Value(text)}); }
    void resize(int w, int h) { call("resize", {ambrel::Value(w), ambrel::Value(h)}); }
    // Holds the clock still while a scene times something (wait() then moves
    // it, timers firing exactly when due), or lets it go again.
    void holdClock(bool held) { call("holdClock", {ambrel::Value(held)}); }
    // The virtual clock's milliseconds.
    double now() { return call("now", {}).toNumber(); }
    void shot(const std::string& name) { call("shot", {ambrel::Value(name)}); }
    void say(const std::string& text) { call("say", {ambrel::Value(text)}); }
    // The paths the development server was asked for since the last call.
    std::vector<std::string> serverRequests();
    // Sets a fault of the development server (its JSON text); false when
    // the server refused it.
    bool fault(const std::string& json) { return call("fault", {ambrel::Value(json)}).toBoolean(); }

private:
    ambrel::Value call(const std::string& name, const ambrel::Args& args);
    ambrel::RecordRef functions_;
};

inline void check(bool ok, const std::string& what) {
    if (!ok) throw SceneFailure(what);
}

// What the factory builds from a style name, checked to be of class T.
template <class T> std::shared_ptr<T> build(const std::string& stylename) {
    auto made = std::dynamic_pointer_cast<T>(com::quillsen::ui::ComponentFactory::Instance()->creat(stylename));
    check(made != nullptr, "the factory did not build " + stylename + " as its class");
    return made;
}

// Where a scene puts what is not on a layer: the gallery's board, a child
// of the document under the layers, emptied after every scene.
struct SceneContext {
    Driver& driver;
    std::shared_ptr<ambrel::DisplayObjectContainer> board;
};

using SceneFn = std::function<void(SceneContext&)>;

struct Scene {
    std::string name;
    std::string title; // shown on the gallery's caption bar
    SceneFn run;
    // Runs only when asked for by name: it needs a process of its own (what
    // it leaves behind, such as a path remembered as missing, lasts the run).
    bool alone = false;
};

// Every scene, in the order the gallery runs them.
const std::vector<Scene>& scenes();

// The scenes of each area (one file each).
void addLayerScenes(std::vector<Scene>& out);
void addImageScenes(std::vector<Scene>& out);
void addButtonScenes(std::vector<Scene>& out);
void addFrameScenes(std::vector<Scene>& out);
void addTipScenes(std::vector<Scene>& out);
void addUtilsScenes(std::vector<Scene>& out);

// A caption on the scene's board.
void label(SceneContext& s, const std::string& text, double x, double y, double w, double size = 12,
           std::uint32_t color = 0xFFE186u);

// Text for the checks' messages.
std::string num(double v);

} // namespace gallery
