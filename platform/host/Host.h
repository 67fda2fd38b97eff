#pragma once
// What the window host and the headless host share: a stage sized to the
// screen, the frame loop at the application's frame rate, scripted input in
// stage coordinates, and the rendered screen as pixels or a PNG.
#include "platform/geom/Geom.h"
#include "platform/host/HostOptions.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace ambrel {

class Stage;
class Host;

// The window host's module and the function it exports: it opens a window
// host, or returns null with `error` saying why.
inline constexpr const char* kWindowModuleName = "libambrel_window.so";
inline constexpr const char* kWindowHostFactory = "ambrel_open_window_host";
using WindowHostFactory = Host* (*)(const HostOptions& options, std::string* error);

class Host {
public:
    explicit Host(const HostOptions& options);
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // A window when $DISPLAY or $WAYLAND_DISPLAY is set and SDL opens one
    // (and options.headless is off), else the headless host. The window host
    // is loaded from its module (kWindowModuleName) only then.
    static std::unique_ptr<Host> create(const HostOptions& options);
    // The host that was asked for and nothing else: the headless host when
    // options.headless is on, else a window, or null with `why` saying why
    // there is none (no display, or the window module or the display
    // refused), for a program that tells its user instead of running unseen.
    static std::unique_ptr<Host> open(const HostOptions& options, std::string* why);
    // $DISPLAY or $WAYLAND_DISPLAY is set.
    static bool displayNamed();

    virtual bool isWindow() const = 0;
    const std::shared_ptr<Stage>& stage() const { return stage_; }
    const HostOptions& options() const { return options_; }
    virtual void setTitle(const std::string& title) { title_ = title; }
    const std::string& title() const { return title_; }

    // --- the loop ---
    // Runs frames one frame period apart (on a virtual clock: instantly,
    // with the timers due on the way).
    void step(int frames = 1);
    bool runUntil(const std::function<bool()>& done, double maxVirtualMs = 600000, double maxRealMs = 60000);
    // Until the application exits, the window closes or options.frames have
    // run; then the screenshot, if asked for. Returns the exit code.
    virtual int run() = 0;
    bool closed() const { return closed_; }

    // --- scripted input (stage coordinates) ---
    void moveTo(double stageX, double stageY);
    void press(double stageX, double stageY);
    void release(double stageX, double stageY);
    void tap(double stageX, double stageY);
    // Key down and up (charCode 0: derived for printable keys).
    void key(int keyCode, int charCode = 0);
    void type(const std::string& utf8);

    // --- pixels (screen coordinates) ---
    // Brings the screen up to date; returns whether it drew.
    bool renderNow();
    // The screen as an ARGB32 surface (after renderNow()).
    cairo_surface_t* frame();
    // The screen rectangles drawn again since the last call (the whole
    // screen when they were many): what a window has yet to show.
    std::vector<Rectangle> takeUnshown();
    // Straight-alpha 0xAARRGGBB of a screen pixel (0 outside).
    std::uint32_t readPixel(int x, int y);
    std::uint32_t readStagePixel(double stageX, double stageY);
    // The screen as a PNG; throws on a write failure.
    virtual void renderPng(const std::string& path);

    // The drawing area changed size.
    void resizeScreen(int width, int height);

protected:
    void writeScreenshotIfAsked();
    void ensureSurface();
    double framePeriodMs() const;
    // The start-up bench's probe: when $AMBREL_STARTED_AT holds the time the
    // process was launched (seconds since the epoch, e.g. bash's
    // $EPOCHREALTIME), the first frame put on screen reports once on stderr
    // "first frame: <ms> ms after start, <n> KiB resident".
    static bool firstFrameProbed();
    void noteFrameShown();

    // Passes the time until the next frame is due (the window host handles
    // input meanwhile).
    virtual void waitUntil(std::chrono::steady_clock::time_point due);

    HostOptions options_;
    std::shared_ptr<Stage> stage_;
    std::string title_;
    cairo_surface_t* surface_ = nullptr;
    std::vector<Rectangle> unshown_;
    bool closed_ = false;
    std::chrono::steady_clock::time_point nextFrame_{};
    bool frameShown_ = false;
};

} // namespace ambrel
