/*
 * Turns command-line arguments into HostOptions in one pass from left to right, throwing at the
 * first bad value. The argc/argv form only copies its arguments and hands them to the vector form.
 * A repeated option keeps its last value.
 */
#include "platform/host/HostOptions.h"

#include <charconv>
#include <stdexcept>

namespace ambrel {

namespace {

int parsePositive(const std::string& s, const std::string& what) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number from 1 to 16384, so "12px", "+5" and an empty string all
    // throw.
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0 || v > 16384)
        throw std::invalid_argument(what + ": not a usable number: \"" + s + "\"");
    return v;
}

} // namespace

HostOptions HostOptions::fromArgs(const std::vector<std::string>& args, std::vector<std::string>* rest) {
    HostOptions o;
    auto value = [&](std::size_t& i, const std::string& name) -> const std::string& {
        // The next option is no value: "--screenshot --headless" names no file.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
            throw std::invalid_argument(name + " needs a value");
        // Moves the caller's index, so the loop does not read the value again as an option.
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a == "--screen") {
            const auto& v = value(i, a);
            auto x = v.find_first_of("xX");
            if (x == std::string::npos) throw std::invalid_argument("--screen expects WxH, got \"" + v + "\"");
            // "1560x702" splits at index 4; in "1x2x3" the rest, "2x3", fails as a number.
            o.screenWidth = parsePositive(v.substr(0, x), "--screen");
            o.screenHeight = parsePositive(v.substr(x + 1), "--screen");
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            o.frames = parsePositive(value(i, a), "--frames");
        } else if (a == "--screenshot") {
            o.screenshot = value(i, a);
        } else if (a == "--title") {
            o.title = value(i, a);
        } else if (rest) {
            // Without a rest list, unknown arguments are dropped silently.
            rest->push_back(a);
        }
    }
    return o;
}

HostOptions HostOptions::fromArgs(int argc, char** argv, std::vector<std::string>* rest) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fromArgs(args, rest);
}

} // namespace ambrel
