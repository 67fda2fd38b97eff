#pragma once
// The disk cache's classes that the shell's code reaches by name, registered
// in the launcher's domain by the start-up.
namespace ambrel {
class ApplicationDomain;
}

namespace launcher {

void registraClassesCache(ambrel::ApplicationDomain& domain);

} // namespace launcher
