#pragma once
// The launcher's process-wide state (the chosen language and its table, the
// settings) on top of the platform's: a fresh process for each launcher test.
#include "launcher/Aparelho.h"
#include "launcher/Armazem.h"
#include "launcher/Configuracao.h"
#include "launcher/CtrlToque.h"
#include "launcher/Idiomas.h"
#include "launcher/MotorAndroid.h"
#include "launcher/QteToque.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TelemetriaApp.h"
#include "launcher/ToqueSkill.h"

#include "support/PlatformTest.h"

namespace ambrel::testsupport {

inline void resetLauncherState() {
    launcher::Idiomas::redefine();
    launcher::Configuracao::atual() = launcher::Configuracao{};
    launcher::TavCacheDisco::redefine();
    launcher::TelemetriaApp::reinicia();
    launcher::MotorAndroid::reinicia();
    launcher::Aparelho::reinicia();
    launcher::Armazem::redefine();
    launcher::CtrlToque::reinicia();
    launcher::QteToque::reinicia();
    launcher::ToqueSkill::reinicia();
}

// As FreshPlatform, with the launcher's state.
class FreshLauncher {
public:
    explicit FreshLauncher(std::shared_ptr<Clock> clock = std::make_shared<VirtualClock>())
        : platform_(std::move(clock)) {
        resetLauncherState();
    }
    ~FreshLauncher() { resetLauncherState(); }
    FreshLauncher(const FreshLauncher&) = delete;
    FreshLauncher& operator=(const FreshLauncher&) = delete;

private:
    FreshPlatform platform_;
};

class LauncherTest : public PlatformTest {
protected:
    explicit LauncherTest(std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>())
        : PlatformTest(std::move(clock)) {
        resetLauncherState();
    }
    ~LauncherTest() override { resetLauncherState(); }
};

} // namespace ambrel::testsupport
