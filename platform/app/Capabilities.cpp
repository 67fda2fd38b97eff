/*
 * Answers from two sources: a process-wide screen record that the host may overwrite, and uname,
 * asked again at each call.
 */
#include "platform/app/Capabilities.h"

#include <sys/utsname.h>

namespace ambrel {

namespace {
struct Screen {
    int width = 2400, height = 1080;
    double dpi = 400;
};
Screen& screen() {
    static Screen s;
    return s;
}
} // namespace

int Capabilities::screenResolutionX() { return screen().width; }
int Capabilities::screenResolutionY() { return screen().height; }
double Capabilities::screenDPI() { return screen().dpi; }

// Values of zero or below leave that figure as it was, so setScreen(0, 0, 320) changes the density
// alone.
void Capabilities::setScreen(int width, int height, double dpi) {
    if (width > 0) screen().width = width;
    if (height > 0) screen().height = height;
    if (dpi > 0) screen().dpi = dpi;
}

std::string Capabilities::os() {
    struct utsname u {};
    if (::uname(&u) != 0) return "Linux";
    return std::string("Linux ") + u.release;
}

std::string Capabilities::cpuArchitecture() {
    struct utsname u {};
    if (::uname(&u) != 0) return "";
    std::string m = u.machine;
    if (m == "x86_64" || m == "amd64") return "x64";
    // Matches i386 to i686: for "i686", substr(2) is "86".
    if (m.size() == 4 && m[0] == 'i' && m.substr(2) == "86") return "x86";
    if (m == "aarch64" || m == "arm64") return "ARM64";
    // Must follow the arm64 test, since that name also starts with "arm"; "armv7l" ends up here.
    if (m.rfind("arm", 0) == 0) return "ARM";
    return m;
}

} // namespace ambrel
