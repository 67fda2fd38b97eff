#pragma once
// A host on an SDL2 window: mouse and touch as the pointer, keys and text
// input, resizing, the application's frame rate and title; the stage is
// rendered into a texture whenever it changed. It is built as its own module
// (libambrel_window.so) so that only a run with a window loads SDL.
#include "platform/host/Host.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace ambrel {

class WindowHost : public Host {
public:
    // Null when no window can be opened (no display, SDL failure); `error`
    // then says why.
    static std::unique_ptr<WindowHost> open(const HostOptions& options, std::string* error = nullptr);
    ~WindowHost() override;

    bool isWindow() const override { return true; }
    int run() override;
    void setTitle(const std::string& title) override;
    // The window's own pixels (read back from SDL), so the PNG shows what
    // the window shows.
    void renderPng(const std::string& path) override;

    // Handles pending window events (the input hook of each frame does it).
    void pollEvents();
    // Uploads the frame to the window when it changed.
    void present(bool force = false);

protected:
    void waitUntil(std::chrono::steady_clock::time_point due) override;

private:
    explicit WindowHost(const HostOptions& options);
    bool init(std::string* error);
    void handle(const SDL_Event& e);
    void syncSize();
    void applyCursor();
    // Renders when needed and copies the frame to the window's back buffer;
    // false when nothing had to be drawn.
    bool drawToWindow(bool force);
    double toPixelsX(double windowX) const;
    double toPixelsY(double windowY) const;

    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    std::uint64_t inputHook_ = 0, renderHook_ = 0;
    std::int64_t finger_ = -1; // the touch that acts as the pointer
    std::uint64_t cursorVersion_ = ~0ull;
    std::string cursorKind_;
    void* cursor_ = nullptr;
};

} // namespace ambrel
