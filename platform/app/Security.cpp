/*
 * Records permission requests in process-wide lists and counts settings calls; nothing here acts
 * on the entries.
 */
#include "platform/app/Security.h"

#include "platform/util/Trace.h"

namespace ambrel {

namespace {
std::vector<std::string>& domains() {
    static std::vector<std::string> d;
    return d;
}
int& shownCount() {
    static int n = 0;
    return n;
}
std::vector<std::string>& policies() {
    static std::vector<std::string> p;
    return p;
}
// A shell asks once per game start; the record stays small even over a long run.
constexpr std::size_t kKept = 64;
// Drops the oldest entry when full: with 64 held, the next one pushes out the first, and the order
// stays oldest to newest. Repeated texts are kept as separate entries.
void keep(std::vector<std::string>& list, const std::string& s) {
    if (list.size() >= kKept) list.erase(list.begin());
    list.push_back(s);
}
} // namespace

void Security::allowDomain(const std::string& domain) { keep(domains(), domain); }
void Security::loadPolicyFile(const std::string& url) { keep(policies(), url); }
// A reference to the live list, not a snapshot: later calls change it and can invalidate
// iterators.
const std::vector<std::string>& Security::allowedDomains() { return domains(); }
const std::vector<std::string>& Security::policyFiles() { return policies(); }
void Security::showSettings(const std::string& panel) {
    ++shownCount();
    util::trace("Security.showSettings(" + panel + "): this platform has no settings panel");
}
int Security::settingsShown() { return shownCount(); }
void Security::reset() {
    shownCount() = 0;
    domains().clear();
    policies().clear();
}

} // namespace ambrel
