#pragma once
// Opening an address in the system browser. Only http and https addresses
// leave the process, handed to xdg-open as one argument (never through a
// shell); every other scheme ("javascript:", "file:", ...) is refused.
#include "platform/net/URLRequest.h"

#include <functional>
#include <string>

namespace ambrel {

class Browser {
public:
    using Handler = std::function<void(const std::string& url)>;

    // True for an http(s) address without blanks or control characters.
    static bool allowed(const std::string& url);
    // Hands the address to the handler; false (and nothing opened) when refused.
    static bool open(const std::string& url);

    // Tests and the headless host record instead of spawning; an empty
    // handler restores the default (xdg-open).
    static void setHandler(Handler handler);
    static void spawnXdgOpen(const std::string& url);
};

// Opens an http(s) address in the system browser; false when refused.
inline bool openInBrowser(const std::string& url) { return Browser::open(url); }

// The runtime's call: a refused address raises SecurityError.
void navigateToURL(const URLRequest& request, const std::string& window = "_blank");

} // namespace ambrel
