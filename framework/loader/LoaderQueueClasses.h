#pragma once
// Registers the request queue's classes (records, levels, events, fetcher,
// queue) by qualified name in the domain the framework is loaded into, and
// makes that domain the framework's own (utils::frameworkDomain).
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen::loader {

void registerLoaderQueueClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::loader
