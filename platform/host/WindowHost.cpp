#include "platform/host/WindowHost.h"

#include "platform/app/Capabilities.h"
#include "platform/app/NativeApplication.h"
#include "platform/core/Runtime.h"
#include "platform/core/ScopeGuard.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/Mouse.h"
#include "platform/display/Stage.h"
#include "platform/host/KeyMap.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>
#include <vector>

namespace ambrel {

WindowHost::WindowHost(const HostOptions& options) : Host(options) {}

std::unique_ptr<WindowHost> WindowHost::open(const HostOptions& options, std::string* error) {
    std::unique_ptr<WindowHost> host(new WindowHost(options));
    // When init fails partway, the host is destroyed here and its destructor undoes the steps that
    // were completed.
    if (!host->init(error)) return nullptr;
    return host;
}

bool WindowHost::init(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    // Touch is handled as touch; a mouse must not pretend to be a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Only a desktop's drivers give a window a person sees: when the display
    // does not open, SDL would fall back to its offscreen driver and the run
    // would go on unseen. ($SDL_VIDEODRIVER, a user's own choice, still wins.)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    sdlStarted_ = true;

    // The chosen phone screen, shrunk to fit the monitor when it is larger.
    int w = options_.effectiveWidth(), h = options_.effectiveHeight();
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double fit = std::min({1.0, 0.95 * usable.w / w, 0.95 * usable.h / h});
        w = std::max(1, static_cast<int>(std::lround(w * fit)));
        h = std::max(1, static_cast<int>(std::lround(h * fit)));
    }
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return fail("window");
    // Cairo draws every pixel; the renderer only copies the frame to the
    // window. SDL's software renderer does that without starting a GL
    // context (which under a software GL costs far more than the copy);
    // without the hint SDL would back the window's own surface with an
    // accelerated texture all the same.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return fail("renderer");
    syncSize();
    SDL_StartTextInput();

    // The device facts code reads, and keep-awake as "no screensaver".
    SDL_DisplayMode mode;
    float dpi = 0;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        Capabilities::setScreen(mode.w, mode.h, SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 ? dpi : 96.0);
    NativeApplication::nativeApplication()->setIdleModeHandler([](bool keepAwake) {
        if (keepAwake) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    });

    auto& rt = Runtime::instance();
    inputHook_ = rt.addHook(Runtime::Hook::Input, [this] { pollEvents(); });
    renderHook_ = rt.addHook(Runtime::Hook::Render, [this] { present(); });
    return true;
}

// Also runs after a failed init, hence the test before each release. Hooks go first so that no
// frame reaches a half-dismantled host; then the texture goes before its renderer, the renderer
// before its window, and video last.
WindowHost::~WindowHost() {
    if (window_) NativeApplication::nativeApplication()->setIdleModeHandler(nullptr);
    auto& rt = Runtime::instance();
    if (inputHook_) rt.removeHook(inputHook_);
    if (renderHook_) rt.removeHook(renderHook_);
    if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::setTitle(const std::string& title) {
    Host::setTitle(title);
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void WindowHost::syncSize() {
    int w = 0, h = 0;
    // The window size is the fallback when the renderer gives no usable size.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    resizeScreen(w, h);
}

double WindowHost::toPixelsX(double windowX) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // In a window 800 units wide with a screen of 1600 pixels, position 100 becomes 200. A zero
    // width leaves the value unscaled instead of dividing by zero.
    return ww > 0 ? windowX * stage_->screenWidth() / ww : windowX;
}

double WindowHost::toPixelsY(double windowY) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return wh > 0 ? windowY * stage_->screenHeight() / wh : windowY;
}

void WindowHost::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

// Overrides the plain sleep of the base class, which would leave the window unresponsive until the
// next frame. Closing the window ends the wait early.
void WindowHost::waitUntil(std::chrono::steady_clock::time_point due) {
    // Input is handled as it arrives; the frame runs when it is due.
    while (!closed_) {
        auto left = std::chrono::duration<double, std::milli>(due - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        SDL_Event e;
        // The timeout is rounded up to whole milliseconds, at least 1, so the loop does not spin
        // on a remainder below one: 3.2 ms left waits up to 4. After an event the time left is
        // computed afresh.
        if (SDL_WaitEventTimeout(&e, std::max(1, static_cast<int>(std::ceil(left))))) handle(e);
    }
}

void WindowHost::handle(const SDL_Event& e) {
    auto mods = [&](std::uint16_t m) {
        stage_->setModifiers({(m & KMOD_CTRL) != 0, (m & KMOD_SHIFT) != 0, (m & KMOD_ALT) != 0});
    };
    switch (e.type) {
    case SDL_QUIT:
        // closed_ ends the wait and the loop in run; the exit request tells the runtime, so code
        // that watches only the runtime stops too.
        closed_ = true;
        Runtime::instance().requestExit(0);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The surface takes the new size first, and the window is then redrawn without waiting
            // for the next frame.
            syncSize();
            present(true);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            // The stage may not have changed, so the redraw has to be forced.
            present(true);
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
            stage_->pointerLeave();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            NativeApplication::nativeApplication()->notifyActivated();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            NativeApplication::nativeApplication()->notifyDeactivated();
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // the finger events carry it
        // Mouse events carry no modifier keys, so the current state is asked for; key events below
        // bring their own.
        mods(SDL_GetModState());
        stage_->pointerMove(toPixelsX(e.motion.x), toPixelsY(e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mods(SDL_GetModState());
        if (e.type == SDL_MOUSEBUTTONDOWN) stage_->pointerDown(toPixelsX(e.button.x), toPixelsY(e.button.y));
        else stage_->pointerUp(toPixelsX(e.button.x), toPixelsY(e.button.y));
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int x = 0, y = 0;
        // The pointer's place comes from the mouse state, in window units like the motion events.
        // One wheel step is passed on as 3, so -2 becomes -6.
        SDL_GetMouseState(&x, &y);
        stage_->pointerWheel(toPixelsX(x), toPixelsY(y), e.wheel.y * 3);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // The first finger down is the pointer until it lifts.
        if (e.type == SDL_FINGERDOWN && finger_ < 0) finger_ = e.tfinger.fingerId;
        // Other fingers are ignored while one is down, and a negative finger_ means none is.
        if (e.tfinger.fingerId != finger_) break;
        // Finger positions run from 0 to 1 across the window, so 0.5 on a screen 1560 pixels wide
        // is 780.
        double x = e.tfinger.x * stage_->screenWidth(), y = e.tfinger.y * stage_->screenHeight();
        if (e.type == SDL_FINGERDOWN) {
            // A finger has no hover before it lands, so the pointer is first brought to the spot
            // and then pressed.
            stage_->pointerMove(x, y);
            stage_->pointerDown(x, y);
        } else if (e.type == SDL_FINGERMOTION) {
            stage_->pointerMove(x, y);
        } else {
            stage_->pointerUp(x, y);
            finger_ = -1;
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        mods(e.key.keysym.mod);
        unsigned code = runtimeKeyCode(e.key.keysym.sym);
        // Keys without a runtime code are dropped here; text they produce still arrives through
        // SDL_TEXTINPUT.
        if (!code) break;
        unsigned ch = runtimeCharCode(e.key.keysym.sym, (e.key.keysym.mod & KMOD_SHIFT) != 0);
        if (e.type == SDL_KEYDOWN) stage_->keyDown(static_cast<int>(code), static_cast<int>(ch));
        else stage_->keyUp(static_cast<int>(code), static_cast<int>(ch));
        break;
    }
    case SDL_TEXTINPUT: stage_->textInput(e.text.text); break;
    default: break;
    }
}

void WindowHost::applyCursor() {
    // The version tells whether the Mouse settings changed since the last frame, which saves a
    // call to SDL on every present.
    if (Mouse::version() != cursorVersion_) {
        cursorVersion_ = Mouse::version();
        SDL_ShowCursor(Mouse::visible() ? SDL_ENABLE : SDL_DISABLE);
    }
    auto kind = stage_->effectiveCursor();
    if (kind == cursorKind_) return;
    // Stored before the cursor is made, so one that SDL cannot create is not tried again until the
    // kind changes.
    cursorKind_ = kind;
    auto id = kind == "button" || kind == "hand" ? SDL_SYSTEM_CURSOR_HAND
              : kind == "ibeam"                  ? SDL_SYSTEM_CURSOR_IBEAM
                                                 : SDL_SYSTEM_CURSOR_ARROW;
    auto* c = SDL_CreateSystemCursor(id);
    if (!c) return;
    // The new cursor is in use before the old one is freed. On failure above, the old one simply
    // stays.
    SDL_SetCursor(c);
    if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
    cursor_ = c;
}

bool WindowHost::drawToWindow(bool force) {
    renderNow();
    // Everything drawn since the last upload (also by a read of pixels).
    const std::vector<Rectangle> unshown = takeUnshown();
    bool drew = !unshown.empty();
    bool fresh = false; // a new texture holds nothing yet
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    if (!texture_ || textureW_ != w || textureH_ != h) {
        if (texture_) SDL_DestroyTexture(texture_);
        // Cairo's ARGB32 is SDL's ARGB8888 (native-endian 32-bit words).
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) return false;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureW_ = w;
        textureH_ = h;
        drew = fresh = true;
    }
    if (!drew && !force) return false;
    if (drew) {
        // Only the rectangles drawn again go up; SDL's renderers present
        // the whole window, so the copy below stays whole.
        cairo_surface_flush(surface_);
        unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        bool whole = fresh;
        for (std::size_t i = 0; !whole && i < unshown.size(); ++i) {
            const Rectangle r = unshown[i].intersection({0, 0, double(w), double(h)});
            if (r.isEmpty()) continue;
            SDL_Rect rect{int(r.x), int(r.y), int(r.width), int(r.height)};
            whole = SDL_UpdateTexture(texture_, &rect, data + std::ptrdiff_t(rect.y) * stride + rect.x * 4, stride) != 0;
        }
        if (whole) SDL_UpdateTexture(texture_, nullptr, data, stride);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    return true;
}

void WindowHost::present(bool force) {
    applyCursor();
    if (drawToWindow(force)) {
        SDL_RenderPresent(renderer_);
        // Noted after the present, so the reported time includes bringing the picture to the
        // window.
        noteFrameShown();
    }
}

void WindowHost::renderPng(const std::string& path) {
    // Read back before presenting: after a present the back buffer is undefined.
    drawToWindow(true);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    SDL_RenderPresent(renderer_);
    if (rc != 0) throw ImageCodecError(std::string("cannot read the window's pixels: ") + SDL_GetError());
    for (auto& p : pixels) p |= 0xFF000000u; // the window is opaque
    auto* img = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                    CAIRO_FORMAT_ARGB32, w, h, w * 4);
    ScopeGuard destroy([&] { cairo_surface_destroy(img); });
    imagecodec::writePngFile(img, path);
}

int WindowHost::run() {
    auto& rt = Runtime::instance();
    // The limit counts frames of this run only: starting at frame 10 with a limit of 5, the loop
    // ends at 15. A limit of 0 sets no end.
    auto start = rt.frameCount();
    int limit = options_.frames;
    while (!closed_ && !rt.exitRequested() &&
           !(limit > 0 && rt.frameCount() - start >= static_cast<std::uint64_t>(limit)))
        step(1);
    writeScreenshotIfAsked();
    return rt.exitCode();
}

} // namespace ambrel

// The module's entry, looked up by name by Host::create.
extern "C" __attribute__((visibility("default"))) ambrel::Host*
ambrel_open_window_host(const ambrel::HostOptions& options, std::string* error) {
    // The loader casts an untyped symbol to this type, so a changed signature has to fail when the
    // module is compiled.
    static_assert(std::is_same_v<decltype(&ambrel_open_window_host), ambrel::WindowHostFactory>);
    try {
        // release hands the host over as a raw pointer, which the loading side must own. A null
        // result, like an exception caught below, makes create fall back to a headless run.
        return ambrel::WindowHost::open(options, error).release();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}
