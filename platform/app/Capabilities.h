#pragma once
// What the device offers, as code asks for it. The screen figures come from
// the host (the window host sets the size it emulates); the rest from the
// running system.
#include <string>

namespace ambrel {

class Capabilities {
public:
    // The runtime version code reports: platform and version numbers.
    static constexpr const char* VERSION = "AND 50,0,0,0";
    static constexpr const char* MANUFACTURER = "Ambrel Linux";

    static int screenResolutionX();
    static int screenResolutionY();
    static double screenDPI();
    // "Linux <kernel release>".
    static std::string os();
    // "x86", "x64", "ARM" or "ARM64" (else the machine name as the kernel gives it).
    static std::string cpuArchitecture();
    static std::string version() { return VERSION; }
    static std::string manufacturer() { return MANUFACTURER; }

    // --- for the hosts ---
    // Default: a 20:9 phone in landscape, 2400 x 1080 at 400 dpi.
    static void setScreen(int width, int height, double dpi);
};

} // namespace ambrel
