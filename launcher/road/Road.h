#pragma once
// The scripted road of `./ambrel run --headless`: what a person does on the
// login screen, with a picture of every screen passed.
#include <string>

namespace ambrel {
class Host;
}

namespace launcher {
class LauncherAndroid;
}

struct RoadOptions {
    bool enabled = false;
    std::string login = "demo";
    std::string senha = "ambrel123";
    std::string shots = "out/shots";
    // The new-account run: the account has no character yet and creates one.
    bool newAccount = false;
};

// Whether this build runs the new-account road (AMBREL_NEW_ACCOUNT_ROAD).
bool newAccountRoadBuilt();

// 0 once the shell has initialised; otherwise non-zero after naming the step
// that failed.
int runRoad(ambrel::Host& host, launcher::LauncherAndroid& app, const RoadOptions& options);
