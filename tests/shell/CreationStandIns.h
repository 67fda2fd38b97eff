#pragma once
// A small stand-in for the two classes of the UI module "mainloadingii" the
// new-account path itself needs (the creation panel's clip and the screen's
// background), for tests that define them at a moment of their choosing.
// Each is registered only where nothing of its name is defined yet.
#include "platform/core/ApplicationDomain.h"

#include <string>
#include <vector>

namespace shelltest {

// Registers the panel and background classes where they are not defined;
// returns the names it stood in for.
std::vector<std::string> registerModuleStandIns(ambrel::ApplicationDomain& domain);

} // namespace shelltest
