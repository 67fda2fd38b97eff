/*
 * Holds the agent word list for native callers and for code that reaches it by class name. setup
 * fills the list from the first line of a text, and the setter can replace it later. The singleton
 * and the setup flag sit in one static State, so reset clears both together.
 */
#include "shell/manager/AgentFilterManager.h"

#include "framework/loader/DataAnalyzer.h"
#include "platform/core/ClassDef.h"
#include "platform/util/Text.h"

#include <string_view>

namespace manager {

using namespace ambrel;

namespace {
struct State {
    std::shared_ptr<AgentFilterManager> instance;
    bool hasSetup = false;
};
State& state() {
    static State s;
    return s;
}
} // namespace

std::shared_ptr<AgentFilterManager> AgentFilterManager::Instance() {
    auto& s = state();
    if (!s.instance) s.instance = std::make_shared<AgentFilterManager>();
    return s.instance;
}

bool AgentFilterManager::hasSetup() { return state().hasSetup; }

void AgentFilterManager::setup(const Value& data) {
    const std::string text = com::quillsen::loader::textOf(data, kFormat, kMaxTextBytes);
    // Without a line break, find gives npos and substr takes the whole text.
    const std::string_view firstLine = std::string_view(text).substr(0, text.find('\n'));
    agentFilter_ = com::quillsen::loader::splitWords(util::toLower(firstLine), '|', "proxy_dirty.txt line 1");
    state().hasSetup = true;
}

ArrayRef AgentFilterManager::agentFilterList() const {
    return com::quillsen::loader::wordsToValue(agentFilter_).as<Array>();
}

void AgentFilterManager::setAgentFilterList(ArrayRef list) {
    agentFilter_ = com::quillsen::loader::wordsFromValue(Value(list));
    // Words from outside may hold broken UTF-8, so each is repaired before it is stored; they are
    // not lower-cased here as in setup.
    for (auto& w : agentFilter_) w = util::sanitizeUtf8(w);
}

// A pointer taken earlier keeps its old object and list.
void AgentFilterManager::reset() { state() = State{}; }

ClassRef AgentFilterManager::declareClass(ApplicationDomain& domain) {
    using A = AgentFilterManager;
    return ClassBuilder<A>(kClassName)
        .staticProperty("Instance", &A::Instance)
        .staticProperty("hasSetup", &A::hasSetup)
        .property("agentFilter", &A::agentFilterList, &A::setAgentFilterList)
        .method("setup", &A::setup)
        .registerIn(domain);
}

} // namespace manager
