#pragma once
// What the queue and its fetchers need of the framework's other classes
// (settings and md5 list, the shared-object file cache, the content loaders
// of display objects, code modules and asset packages), reached by name in
// the framework's own domain. Each is looked up when needed and every call
// is guarded: a class that is absent or throws counts as "nothing there"
// (no md5, no cached copy, no content), so the queue always answers.
#include "framework/loader/LoaderInfo.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"

#include <string>
#include <string_view>

namespace com::quillsen::loader {

// The domain the queue's classes were registered in (registerFrameworkClasses).
void setFrameworkDomain(const ambrel::DomainRef& domain);
ambrel::DomainRef frameworkDomain();

namespace peers {

// The queue's stored form of a URL: lower-cased, without its query.
std::string storedUrl(std::string_view url);
// The listed md5 of a URL, "9wave" when unlisted.
std::string urlMd5(std::string_view url);
inline constexpr const char* kUnlistedMd5 = "9wave";

// The shared-object file cache: a copy of one byte or more, else null.
ambrel::ByteArrayRef loadCachedFile(const std::string& url, const std::string& md5);
void cacheFile(const std::string& url, const ambrel::ByteArrayRef& bytes, const std::string& md5);

// The asset package of the URL is in the asset domain.
bool hasDomainResource(const std::string& url);

// A new content loader for type 2, 3 or 4, or null when its class is absent.
ambrel::DispatcherRef makeContentLoader(int type);
// Starts it; false when it refused (then it will not answer).
bool loadFromBytes(const ambrel::DispatcherRef& loader, const ambrel::ByteArrayRef& bytes,
                   const data::LoaderInfoRef& info);
void disposeContentLoader(const ambrel::DispatcherRef& loader);

// Where the launcher's classes are looked up: the domain of the code-module
// load context when the shell has set one, else the framework's own.
ambrel::DomainRef launcherLookupDomain();

} // namespace peers
} // namespace com::quillsen::loader
