#pragma once
// What a native code module sees when it is loaded. A module exports one
// function,
//
//   AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host)
//
// which registers the module's classes in host.domain(). Everything the
// module's code starts from then on (timers, listeners, requests) belongs to
// host.context(): unloading the movie stops that context.
//
// Modules are built with hidden visibility and without GNU unique symbols
// (ambrel_add_module in Module.cmake), so each load has its own statics.
// Keep process-wide platform state out of inline functions in headers for
// the same reason: a module would get its own copy of it.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Record.h"

#include <memory>
#include <string>

#define AMBREL_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace ambrel {

class ModuleHost {
public:
    ModuleHost(DomainRef domain, ContextRef context, RecordRef parameters, ObjectRef loaderInfo, std::string blockName)
        : domain_(std::move(domain)), context_(std::move(context)), parameters_(std::move(parameters)),
          loaderInfo_(std::move(loaderInfo)), blockName_(std::move(blockName)) {}

    // The code domain the movie is loaded into.
    const DomainRef& domain() const { return domain_; }
    // The movie's execution context.
    const ContextRef& context() const { return context_; }
    // The start parameters of the load (never null).
    const RecordRef& parameters() const { return parameters_; }
    // The movie's LoaderInfo (an EventDispatcher).
    const ObjectRef& loaderInfo() const { return loaderInfo_; }
    // The name of the code block this module came from.
    const std::string& blockName() const { return blockName_; }

private:
    DomainRef domain_;
    ContextRef context_;
    RecordRef parameters_;
    ObjectRef loaderInfo_;
    std::string blockName_;
};

using ModuleRegisterFn = void (*)(ModuleHost&);
constexpr const char* kModuleRegisterSymbol = "ambrel_module_register";

} // namespace ambrel
