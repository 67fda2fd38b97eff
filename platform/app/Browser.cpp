/*
 * Checks an address, then passes it either to an installed handler or to a spawned xdg-open. The
 * handler is process-wide state and is looked up at each open, so it must be set before the open
 * it should catch. navigateToURL takes the same path but turns a refusal into an exception.
 */
#include "platform/app/Browser.h"

#include "platform/core/Errors.h"
#include "platform/util/Trace.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace ambrel {

namespace {
Browser::Handler& handler() {
    static Browser::Handler h;
    return h;
}

// Only s is folded to lower case, so prefix must already be lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
} // namespace

bool Browser::allowed(const std::string& url) {
    std::size_t rest;
    if (startsWithNoCase(url, "https://")) rest = 8;
    else if (startsWithNoCase(url, "http://")) rest = 7;
    else return false;
    if (url.size() == rest) return false;
    // Unsigned, so bytes from 0x80 up, as in UTF-8 text, pass instead of comparing as negative.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Browser::open(const std::string& url) {
    if (!allowed(url)) {
        util::trace("browser: refused to open an address that is not http(s)");
        return false;
    }
    if (auto& h = handler()) h(url);
    else spawnXdgOpen(url);
    return true;
}

void Browser::setHandler(Handler h) { handler() = std::move(h); }

void Browser::spawnXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    // posix_spawnp takes non-const char pointers, hence the local copies.
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // The error number is the return value here; errno is not the place to look.
    if (rc != 0) {
        util::trace(std::string("browser: cannot start xdg-open: ") + std::strerror(rc));
        return;
    }
    // Reap the child whenever it ends, so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void navigateToURL(const URLRequest& request, const std::string&) {
    if (!Browser::open(request.url))
        throw SecurityError("navigateToURL refused the address: only http and https addresses can be opened", 2193);
}

} // namespace ambrel
