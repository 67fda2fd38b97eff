#pragma once
// The agent word list ("manager.AgentFilterManager", a singleton reached
// through `Instance`): line 1 of "proxy_dirty.txt", lower-cased and split at
// "|" (empty words stay; the word filter skips them). The word filter masks
// these words in chat text beside its own.
#include "platform/core/Object.h"
#include "platform/core/Record.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {
class ApplicationDomain;
}

namespace manager {

class AgentFilterManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "manager.AgentFilterManager";
    static constexpr const char* kFormat = "proxy_dirty.txt";
    static constexpr std::size_t kMaxTextBytes = 1u << 20;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static std::shared_ptr<AgentFilterManager> Instance();
    static bool hasSetup();

    // A text that is no text or is over kMaxTextBytes throws the analyzers'
    // AnalyzeError and changes nothing.
    void setup(const ambrel::Value& text);

    const std::vector<std::string>& agentFilter() const { return agentFilter_; }
    // The list as code reads and writes it by name (a copy each way).
    ambrel::ArrayRef agentFilterList() const;
    void setAgentFilterList(ambrel::ArrayRef list);

    static void reset(); // a fresh code domain in tests

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    std::vector<std::string> agentFilter_;
};

} // namespace manager
