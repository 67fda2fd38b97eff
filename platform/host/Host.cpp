/*
 * Chooses between a window and a headless host and supplies the behaviour they share. Opening a
 * window goes through a module loaded at run time; a failure there becomes either a headless
 * fallback or a reason for the caller. Once a host exists, step() drives the runtime by virtual
 * time or paced on the steady clock, and scripted input is mapped from stage to screen
 * coordinates. Pixels live in one Cairo surface matched to the stage's screen size, and each
 * render adds its redrawn rectangles to a list that takeUnshown() empties.
 */
#include "platform/host/Host.h"

#include "platform/app/PlatformClasses.h"

#include "platform/core/Runtime.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/render/CairoUtil.h"
#include "platform/render/Pixel.h"
#include "platform/util/Module.h"
#include "platform/util/Trace.h"

#include <cairo.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace ambrel {

Host::Host(const HostOptions& options)
    : options_(options), stage_(std::make_shared<Stage>(options.stageWidth, options.stageHeight)),
      title_(options.title) {
    // Both sizes start from the options; resizeScreen() later changes only the first.
    stage_->setScreenSize(options_.effectiveWidth(), options_.effectiveHeight());
    stage_->setDeviceScreen(options_.effectiveWidth(), options_.effectiveHeight());
    // Movies loaded on this stage find the platform's classes by name.
    registerPlatformClasses();
}

Host::~Host() {
    if (surface_) cairo_surface_destroy(surface_);
}

namespace {

// The window host lives in its own module so that a headless run never
// loads SDL and the desktop, audio and GPU libraries it pulls in. The module
// sits beside this library.
//
// Opened once and kept: the host's code must outlive every host it made.
Host* openWindowHost(const HostOptions& options, std::string* error) {
    // A failed load is remembered too: once loadError is filled, later calls return the same text
    // without trying dlopen again.
    static void* module = nullptr;
    static std::string loadError;
    if (!module && loadError.empty()) {
        // RTLD_NOW makes unresolved functions fail here, with a message, instead of at their first
        // call. RTLD_LOCAL keeps the module's symbols out of global lookup, so the factory is
        // fetched through this handle.
        module = ::dlopen(util::besidePlatformLibrary(kWindowModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* e = ::dlerror();
            loadError = std::string("cannot load the window module: ") + (e ? e : kWindowModuleName);
        }
    }
    if (!module) {
        *error = loadError;
        return nullptr;
    }
    auto open = reinterpret_cast<WindowHostFactory>(::dlsym(module, kWindowHostFactory));
    if (!open) {
        *error = std::string("the window module has no ") + kWindowHostFactory;
        return nullptr;
    }
    return open(options, error);
}

} // namespace

bool Host::displayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset.
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<Host> Host::open(const HostOptions& options, std::string* why) {
    if (options.headless) return std::make_unique<HeadlessHost>(options);
    if (!displayNamed()) {
        *why = "no display ($DISPLAY and $WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    std::string error;
    // The factory returns a raw pointer across the C entry point; the unique_ptr takes ownership
    // here.
    if (auto* w = openWindowHost(options, &error)) return std::unique_ptr<Host>(w);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // displayNamed() held above, so when DISPLAY is unset or empty, wayland is not null here. With
    // both set, only DISPLAY is named.
    std::string where = x11 && *x11 ? std::string("DISPLAY=") + x11 : std::string("WAYLAND_DISPLAY=") + wayland;
    *why = "no window on " + where + " (" + error + ")";
    return nullptr;
}

std::unique_ptr<Host> Host::create(const HostOptions& options) {
    if (!options.headless && displayNamed()) {
        std::string why;
        if (auto host = open(options, &why)) return host;
        util::trace(why + ": running headless.");
    }
    return std::make_unique<HeadlessHost>(options);
}

// Asked of the runtime on each call, so a changed frame rate counts from the next calculation. At
// 25 frames a second the period is 40 ms.
double Host::framePeriodMs() const { return 1000.0 / Runtime::instance().frameRate(); }

void Host::step(int frames) {
    auto& rt = Runtime::instance();
    for (int i = 0; i < frames; ++i) {
        if (rt.clock().virtualTime()) {
            rt.advance(framePeriodMs());
            continue;
        }
        // The wait comes before a frame, never after one: a run that ends
        // with this frame goes on (screenshot, exit) at once.
        if (std::chrono::steady_clock::now() < nextFrame_) waitUntil(nextFrame_);
        auto start = std::chrono::steady_clock::now();
        rt.runFrame();
        // The next due time counts from this frame's real start, not from when it was due, so a
        // late frame causes no burst of catching up. With a 40 ms period, a frame due at 100 that
        // starts at 130 puts the next at 170, not 140.
        nextFrame_ = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double, std::milli>(framePeriodMs()));
    }
}

void Host::waitUntil(std::chrono::steady_clock::time_point due) { std::this_thread::sleep_until(due); }

bool Host::runUntil(const std::function<bool()>& done, double maxVirtualMs, double maxRealMs) {
    return Runtime::instance().runUntil(done, maxVirtualMs, maxRealMs);
}

// --- scripted input ---

void Host::moveTo(double stageX, double stageY) {
    auto p = stage_->stageToScreenPoint({stageX, stageY});
    stage_->pointerMove(p.x, p.y);
}

void Host::press(double stageX, double stageY) {
    auto p = stage_->stageToScreenPoint({stageX, stageY});
    stage_->pointerDown(p.x, p.y);
}

void Host::release(double stageX, double stageY) {
    auto p = stage_->stageToScreenPoint({stageX, stageY});
    stage_->pointerUp(p.x, p.y);
}

// The move comes first so the stage has the pointer at the target before the press. No frame runs
// between the three steps.
void Host::tap(double stageX, double stageY) {
    moveTo(stageX, stageY);
    press(stageX, stageY);
    release(stageX, stageY);
}

void Host::key(int keyCode, int charCode) {
    // Shift comes from the stage's current modifiers. Key 65 gives 97 ('a') without shift and 65
    // ('A') with it; digits ignore shift, and a key outside these ranges, such as 37, keeps 0.
    if (charCode == 0) {
        bool shift = stage_->modifiers().shift;
        if (keyCode == 8 || keyCode == 9 || keyCode == 13 || keyCode == 27 || keyCode == 32 ||
            (keyCode >= 48 && keyCode <= 57))
            charCode = keyCode;
        else if (keyCode >= 65 && keyCode <= 90) charCode = shift ? keyCode : keyCode + 32;
    }
    stage_->keyDown(keyCode, charCode);
    stage_->keyUp(keyCode, charCode);
}

void Host::type(const std::string& utf8) { stage_->textInput(utf8); }

// --- pixels ---

void Host::ensureSurface() {
    int w = stage_->screenWidth(), h = stage_->screenHeight();
    // A surface of the right size is kept with its pixels, because a render may redraw only what
    // changed.
    if (surface_ && cairo_image_surface_get_width(surface_) == w && cairo_image_surface_get_height(surface_) == h)
        return;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Its memory is touched now (it stays clear), not by the first frame
    // that draws into it: a whole screen is a thousand pages to map.
    cairo_surface_flush(surface_);
    if (unsigned char* pixels = cairo_image_surface_get_data(surface_)) {
        std::memset(pixels, 0,
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * static_cast<std::size_t>(h));
        // Cairo needs a flush before its memory is written directly and this call afterwards, or
        // it may go on using stale contents.
        cairo_surface_mark_dirty(surface_);
    }
    // The new surface is blank, so the stage must count as changed for the next render to fill it.
    stage_->markDirty();
}

void Host::resizeScreen(int width, int height) {
    // The size must reach the stage first: ensureSurface() reads it back from there.
    stage_->setScreenSize(width, height);
    ensureSurface();
}

bool Host::renderNow() {
    ensureSurface();
    std::vector<Rectangle> drawn;
    if (!Renderer::renderStage(*stage_, surface_, stage_->stageToScreen(), &drawn)) return false;
    constexpr std::size_t kMaxUnshown = 16;
    unshown_.insert(unshown_.end(), drawn.begin(), drawn.end());
    // Bounds the list when nobody collects it. With 10 rectangles waiting, 7 more make 17 and
    // collapse into one covering the surface; exactly 16 are kept.
    if (unshown_.size() > kMaxUnshown)
        unshown_ = {Rectangle{0, 0, double(cairo_image_surface_get_width(surface_)),
                              double(cairo_image_surface_get_height(surface_))}};
    return true;
}

std::vector<Rectangle> Host::takeUnshown() {
    std::vector<Rectangle> out;
    out.swap(unshown_);
    return out;
}

// Does not render. The host keeps ownership, and a later size change destroys this surface, so
// don't hold the pointer across one.
cairo_surface_t* Host::frame() {
    ensureSurface();
    return surface_;
}

std::uint32_t Host::readPixel(int x, int y) {
    // Rendering may replace the surface, so its size is read only afterwards. What is drawn here
    // stays in unshown_ for a window to pick up.
    renderNow();
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    cairo_surface_flush(surface_);
    // Rows lie stride bytes apart, so y is scaled in bytes while x indexes 32-bit words.
    auto* row =
        cairo_image_surface_get_data(surface_) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
    return pixel::unpremultiply(reinterpret_cast<const std::uint32_t*>(row)[x]);
}

std::uint32_t Host::readStagePixel(double stageX, double stageY) {
    auto p = stage_->stageToScreenPoint({stageX, stageY});
    // Rounds down rather than towards zero: -0.4 becomes -1, outside the screen, instead of
    // hitting pixel 0.
    return readPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

void Host::renderPng(const std::string& path) {
    renderNow();
    imagecodec::writePngFile(surface_, path);
    // A check of the frames that draw only what changed: with
    // $AMBREL_WHOLE_FRAME_SHOTS set, each picture has a twin, the whole
    // stage drawn afresh ("name.whole.png"; scripts/compare-shots --twins).
    if (std::getenv("AMBREL_WHOLE_FRAME_SHOTS")) {
        SurfacePtr whole(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface_),
                                                    cairo_image_surface_get_height(surface_)));
        // Drawn into its own surface, so surface_ and the list of unshown rectangles stay as they
        // were.
        Renderer::drawStage(*stage_, whole.get(), stage_->stageToScreen());
        std::string twin = path;
        // "shot.png" becomes "shot.whole.png"; a path without that ending just gets the suffix
        // added.
        if (twin.size() > 4 && twin.compare(twin.size() - 4, 4, ".png") == 0) twin.resize(twin.size() - 4);
        imagecodec::writePngFile(whole.get(), twin + ".whole.png");
    }
}

namespace {

// Seconds since the epoch, with a '.' or ',' before the fraction (bash
// writes the locale's decimal mark); nullopt when unset or malformed.
std::optional<double> launchTime() {
    const char* v = std::getenv("AMBREL_STARTED_AT");
    if (!v || !*v) return std::nullopt;
    double whole = 0, fraction = 0, scale = 0.1;
    const char* p = v;
    // Parsed by hand so that either decimal mark works in any locale. "12,25" gives 12 plus 2 *
    // 0.1 plus 5 * 0.01, so 12.25.
    for (; *p >= '0' && *p <= '9'; ++p) whole = whole * 10 + (*p - '0');
    if (p == v) return std::nullopt;
    if (*p == '.' || *p == ',')
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) fraction += (*p - '0') * scale;
    // Anything left after the digits makes the whole value malformed.
    if (*p) return std::nullopt;
    return whole + fraction;
}

// The resident set now, from /proc (0 when unknown).
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

} // namespace

bool Host::firstFrameProbed() { return launchTime().has_value(); }

void Host::noteFrameShown() {
    if (frameShown_) return;
    // Set before the variable is read, so later frames return at once even when no probe was asked
    // for.
    frameShown_ = true;
    auto launched = launchTime();
    if (!launched) return;
    // The launch time counts from the epoch, so this needs the system clock; the steady clock has
    // an unrelated origin.
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "first frame: %.1f ms after start, %ld KiB resident\n", (now - *launched) * 1000.0,
                 residentKiB());
}

void Host::writeScreenshotIfAsked() {
    // renderPng() is virtual, so a derived host can write its own idea of the screen.
    if (options_.screenshot) renderPng(*options_.screenshot);
}

} // namespace ambrel
