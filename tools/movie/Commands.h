#pragma once
// The commands of ambrel-movie. Each returns the process exit code and
// throws std::exception with a message for the user on failure.
#include <string>
#include <vector>

namespace ambrel::tool {

int runCommand(const std::vector<std::string>& args);
std::string usage();

} // namespace ambrel::tool
