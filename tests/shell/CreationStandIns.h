#pragma once
// Small stand-ins for the classes the new-account path reaches by name that
// other areas of the shell and the UI module "mainloadingii" provide: the
// word filter and its agent list, the two analyzers, the creation sheet, the
// creation screen and the module's two classes the path needs. Each is
// registered only where nothing of its name is defined yet, so where the real
// class is there (registered by the shell's module, or loaded with the UI
// module) it is the one the path meets.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// What the stand-ins were given, for the tests to read.
struct StandInLog {
    std::vector<std::string> wordLists, languageTexts, agentLists, sheets;
    bool filterTrim = false, filterSetUp = false, agentSetUp = false;
    int screensMade = 0, screensDisposed = 0;
};
StandInLog& standInLog();

// The stand-in creation screen: a plain panel that calls its owner back when
// the test creates the character.
class StandInScreen : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "register.MainFigureView";
    StandInScreen(ambrel::RecordRef userInfo, ambrel::FunctionRef created);
    void build();
    void create(); // the character is created: the owner's call-back, once
    void dispose();
    const ambrel::RecordRef& userInfo() const { return userInfo_; }
    bool disposed() const { return disposed_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    ambrel::RecordRef userInfo_;
    ambrel::FunctionRef created_;
    bool called_ = false, disposed_ = false;
};

// Registers the stand-ins of the shell's own areas (word filter, analyzers,
// sheet, screen) for the names not defined in the domain; returns the names
// it stood in for.
std::vector<std::string> registerShellStandIns(ambrel::ApplicationDomain& domain);
// Registers the module's panel and background classes where they are not
// defined (a world without the module "mainloadingii").
std::vector<std::string> registerModuleStandIns(ambrel::ApplicationDomain& domain);
void resetStandIns();

} // namespace shelltest
