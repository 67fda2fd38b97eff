// The code module of the shell movie "Loading_android": registers the
// frameworks and the shell's classes in the domain the launcher loads it
// into, and keeps the start parameters for the document class.
#include "shell/Loading.h"

#include "platform/movie/ModuleHost.h"

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    shell::Loading::setParameters(host.parameters());
    shell::registerShellClasses(host.domain());
}
