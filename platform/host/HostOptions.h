#pragma once
// How a host is set up: the screen it pretends to be, the application's
// stage size, the title, and the headless extras (frame limit, screenshot).
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

struct HostOptions {
    // The device screen; 0 x 0: a 20:9 phone in landscape.
    int screenWidth = 0, screenHeight = 0;
    double stageWidth = 1600, stageHeight = 720;
    std::string title = "Ambrel";
    bool headless = false; // never open a window
    // Stop after this many frames (0: until exit).
    int frames = 0;
    // Written when the run ends.
    std::optional<std::string> screenshot;

    static constexpr int kDefaultScreenWidth = 1560;
    static constexpr int kDefaultScreenHeight = 702;
    int effectiveWidth() const { return screenWidth > 0 ? screenWidth : kDefaultScreenWidth; }
    int effectiveHeight() const { return screenHeight > 0 ? screenHeight : kDefaultScreenHeight; }

    // Reads --screen WxH, --headless, --frames N, --screenshot PATH, --title T
    // and leaves the other arguments in `rest`. Bad or missing values (the
    // next argument is another option) raise std::invalid_argument with a
    // message naming the option.
    static HostOptions fromArgs(const std::vector<std::string>& args, std::vector<std::string>* rest = nullptr);
    static HostOptions fromArgs(int argc, char** argv, std::vector<std::string>* rest = nullptr);
};

} // namespace ambrel
