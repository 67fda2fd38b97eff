#pragma once
// The runtime's cross-domain permissions. On this platform no socket or
// movie asks a policy server: the calls record what was asked (the shell's
// login asks for its game socket's policy) and contact nothing.
#include <string>
#include <vector>

namespace ambrel {

class Security {
public:
    static void allowDomain(const std::string& domain);
    static void loadPolicyFile(const std::string& url);
    // The runtime's own settings panel: there is none on this platform, so
    // the call leaves a trace line and counts.
    static void showSettings(const std::string& panel = "default");
    static int settingsShown();

    static const std::vector<std::string>& allowedDomains();
    static const std::vector<std::string>& policyFiles();
    static void reset(); // tests
};

} // namespace ambrel
