#pragma once
// Small stand-ins for the classes the new-account path reaches by name that
// other areas provide: the word filter and its agent list, the two
// analyzers, and the UI module "mainloadingii"'s two classes the path needs.
// Each is registered only where nothing of its name is defined yet, so where
// the real class is there (registered by the shell's module, or loaded with
// the UI module) it is the one the path meets.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"

#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// What the stand-ins were given, for the tests to read.
struct StandInLog {
    std::vector<std::string> wordLists, languageTexts, agentLists;
    bool filterTrim = false, filterSetUp = false, agentSetUp = false;
};
StandInLog& standInLog();

// Registers the stand-ins of the word filter and the analyzers for the names
// not defined in the domain; returns the names it stood in for.
std::vector<std::string> registerShellStandIns(ambrel::ApplicationDomain& domain);
// Registers the module's panel and background classes where they are not
// defined (a world without the module "mainloadingii").
std::vector<std::string> registerModuleStandIns(ambrel::ApplicationDomain& domain);
void resetStandIns();

} // namespace shelltest
