#include "platform/host/Host.h"

#include "platform/app/PlatformClasses.h"

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/WindowHost.h"
#include "platform/display/ImageCodec.h"
#include "platform/render/Pixel.h"
#include "platform/display/Renderer.h"
#include "platform/util/Trace.h"

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace ambrel {

Host::Host(const HostOptions& options)
    : options_(options), stage_(std::make_shared<Stage>(options.stageWidth, options.stageHeight)),
      title_(options.title) {
    stage_->setScreenSize(options_.effectiveWidth(), options_.effectiveHeight());
    stage_->setDeviceScreen(options_.effectiveWidth(), options_.effectiveHeight());
    // Movies loaded on this stage find the platform's classes by name.
    registerPlatformClasses();
}

Host::~Host() {
    if (surface_) cairo_surface_destroy(surface_);
}

std::unique_ptr<Host> Host::create(const HostOptions& options) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool display = (x11 && *x11) || (wayland && *wayland);
    if (!options.headless && display) {
        std::string error;
        if (auto w = WindowHost::open(options, &error)) return w;
        util::trace("No window (" + error + "): running headless.");
    }
    return std::make_unique<HeadlessHost>(options);
}

double Host::framePeriodMs() const { return 1000.0 / Runtime::instance().frameRate(); }

void Host::step(int frames) {
    auto& rt = Runtime::instance();
    for (int i = 0; i < frames; ++i) {
        if (rt.clock().virtualTime()) {
            rt.advance(framePeriodMs());
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        rt.runFrame();
        auto spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (spent < framePeriodMs())
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(framePeriodMs() - spent));
    }
}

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

void Host::tap(double stageX, double stageY) {
    moveTo(stageX, stageY);
    press(stageX, stageY);
    release(stageX, stageY);
}

void Host::key(int keyCode, int charCode) {
    if (charCode == 0) {
        bool shift = stage_->modifiers().shift;
        if (keyCode == 8 || keyCode == 9 || keyCode == 13 || keyCode == 27 || keyCode == 32 ||
            (keyCode >= 48 && keyCode <= 57))
            charCode = keyCode;
        else if (keyCode >= 65 && keyCode <= 90)
            charCode = shift ? keyCode : keyCode + 32;
    }
    stage_->keyDown(keyCode, charCode);
    stage_->keyUp(keyCode, charCode);
}

void Host::type(const std::string& utf8) { stage_->textInput(utf8); }

// --- pixels ---

void Host::ensureSurface() {
    int w = stage_->screenWidth(), h = stage_->screenHeight();
    if (surface_ && cairo_image_surface_get_width(surface_) == w && cairo_image_surface_get_height(surface_) == h) return;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    stage_->markDirty();
}

void Host::resizeScreen(int width, int height) {
    stage_->setScreenSize(width, height);
    ensureSurface();
}

bool Host::renderNow() {
    ensureSurface();
    return Renderer::renderStage(*stage_, surface_, stage_->stageToScreen());
}

cairo_surface_t* Host::frame() {
    ensureSurface();
    return surface_;
}

std::uint32_t Host::readPixel(int x, int y) {
    renderNow();
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    cairo_surface_flush(surface_);
    auto* row = cairo_image_surface_get_data(surface_) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
    return pixel::unpremultiply(reinterpret_cast<const std::uint32_t*>(row)[x]);
}

std::uint32_t Host::readStagePixel(double stageX, double stageY) {
    auto p = stage_->stageToScreenPoint({stageX, stageY});
    return readPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

void Host::renderPng(const std::string& path) {
    renderNow();
    imagecodec::writePngFile(surface_, path);
}

void Host::writeScreenshotIfAsked() {
    if (options_.screenshot) renderPng(*options_.screenshot);
}

} // namespace ambrel
