/*
 * Reaches the loading framework's classes by name through the application domain and calls them by
 * reflection instead of linking to them. Each helper looks its class up anew, checks that the
 * member exists where it can, and runs the call inside guarded(). A missing domain, class or
 * member, or a call that throws, thus ends in a neutral result such as null, false or the unlisted
 * md5. setFrameworkDomain() has to come first, as without a domain every lookup fails.
 */
#include "framework/loader/LoaderPeers.h"

#include "platform/core/ClassDef.h"
#include "platform/loader/LoaderContext.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"

#include <exception>

namespace com::quillsen::loader {

namespace {
// Weak, so this pointer does not keep the domain alive. Once the domain is gone, frameworkDomain()
// returns null and the helpers fall back to their defaults.
std::weak_ptr<ambrel::ApplicationDomain> gDomain;

constexpr const char* kComponentSetting = "com.quillsen.ui.ComponentSetting";
constexpr const char* kLoaderSavingManager = "com.quillsen.loader.LoaderSavingManager";
constexpr const char* kDisplayLoader = "com.quillsen.loader.DisplayLoader";
constexpr const char* kModuleLoader = "com.quillsen.loader.ModuleLoader";
constexpr const char* kDomainResourceLoad = "com.quillsen.loader.DomainResourceLoad";

ambrel::ClassRef find(const char* name) {
    auto domain = frameworkDomain();
    return domain ? domain->findDefinition(name) : nullptr;
}

// One visible place where a peer's failure becomes "nothing there".
template <class F> auto guarded(const char* what, F&& f, decltype(f()) fallback) -> decltype(f()) {
    // The fallback must have the type that the callable returns, which is why callables with
    // nothing to report return true. It is built before the call, so it has to be cheap and must
    // not throw itself.
    try {
        return f();
    } catch (const std::exception& e) {
        ambrel::util::trace(std::string("LoaderManagerII: ") + what + ": " + e.what());
    } catch (...) {
        ambrel::util::trace(std::string("LoaderManagerII: ") + what + " failed");
    }
    return fallback;
}

std::string cutQueryLowered(std::string_view url) {
    // Without a question mark find() gives npos and substr() keeps the whole string.
    // "Assets/Map.swf?v=2" becomes "assets/map.swf".
    auto q = url.find('?');
    return ambrel::util::toLower(url.substr(0, q));
}
} // namespace

void setFrameworkDomain(const ambrel::DomainRef& domain) { gDomain = domain; }
ambrel::DomainRef frameworkDomain() { return gDomain.lock(); }

namespace peers {

std::string storedUrl(std::string_view url) {
    auto def = find(kComponentSetting);
    if (!def || !def->hasStatic("getMD5FilePathByUrl")) return cutQueryLowered(url);
    return guarded(
        "getMD5FilePathByUrl", [&] { return def->callStatic("getMD5FilePathByUrl", {std::string(url)}).toString(); },
        cutQueryLowered(url));
}

std::string urlMd5(std::string_view url) {
    auto def = find(kComponentSetting);
    if (!def || !def->hasStatic("getUrlMd5")) return kUnlistedMd5;
    auto md5 = guarded(
        "getUrlMd5", [&] { return def->callStatic("getUrlMd5", {std::string(url)}).toString(); },
        std::string(kUnlistedMd5));
    // An empty answer means the same as no answer, so callers never receive an empty md5.
    return md5.empty() ? std::string(kUnlistedMd5) : md5;
}

ambrel::ByteArrayRef loadCachedFile(const std::string& url, const std::string& md5) {
    auto def = find(kLoaderSavingManager);
    if (!def || !def->hasStatic("loadCachedFile")) return nullptr;
    auto bytes = guarded(
        "loadCachedFile",
        [&] {
        return def->callStatic("loadCachedFile", {url, false, md5}).as<ambrel::ByteArray>();
        },
        ambrel::ByteArrayRef());
    // An empty array is turned into null, so a caller needs only one test for a cache miss.
    return bytes && bytes->length() > 0 ? bytes : nullptr;
}

void cacheFile(const std::string& url, const ambrel::ByteArrayRef& bytes, const std::string& md5) {
    auto def = find(kLoaderSavingManager);
    if (!def || !def->hasStatic("cacheFile")) return;
    // A failed write is traced and otherwise ignored; the caller is not told.
    guarded(
        "cacheFile",
        [&] {
        def->callStatic("cacheFile", {url, bytes, false, md5});
        return true;
        },
        false);
}

bool hasDomainResource(const std::string& url) {
    auto def = find(kDomainResourceLoad);
    if (!def || !def->hasStatic("hasDomainResource")) return false;
    return guarded(
        "hasDomainResource", [&] { return def->callStatic("hasDomainResource", {url}).toBoolean(); }, false);
}

ambrel::DispatcherRef makeContentLoader(int type) {
    // Other types end with null before any lookup is made.
    const char* name = type == data::LoaderInfo::DISPLAY_LOADER           ? kDisplayLoader
                       : type == data::LoaderInfo::MODULE_LOADER          ? kModuleLoader
                       : type == data::LoaderInfo::DOMAIN_RESOURCE_LOADER ? kDomainResourceLoad
                                                                          : nullptr;
    if (!name) return nullptr;
    auto def = find(name);
    if (!def || !def->constructible()) return nullptr;
    return guarded(
        "new content loader", [&] { return std::dynamic_pointer_cast<ambrel::EventDispatcher>(def->construct()); },
        ambrel::DispatcherRef());
}

bool loadFromBytes(const ambrel::DispatcherRef& loader, const ambrel::ByteArrayRef& bytes,
                   const data::LoaderInfoRef& info) {
    // The loader must not be null. Its definition is found by the object's dynamic type rather
    // than by name.
    const ambrel::Object& target = *loader; // named, so typeid evaluates no call
    auto def = ambrel::ClassDef::forType(typeid(target));
    if (!def) return false;
    return guarded(
        "loadFromBytes",
        [&] {
        def->call(*loader, "loadFromBytes", {bytes, info});
        // True only says that the call returned without throwing, not that the content is ready.
        return true;
        },
        false);
}

void disposeContentLoader(const ambrel::DispatcherRef& loader) {
    const ambrel::Object& target = *loader; // named, so typeid evaluates no call
    auto def = ambrel::ClassDef::forType(typeid(target));
    if (!def || !def->findMethod("dispose")) return;
    guarded(
        "dispose content loader",
        [&] {
        def->call(*loader, "dispose");
        return true;
        },
        false);
}

ambrel::DomainRef launcherLookupDomain() {
    // The domain in the display loader's Context takes precedence. The framework's own domain,
    // possibly null, is used when the class, the context or its domain is absent.
    if (auto def = find(kDisplayLoader); def && def->hasStatic("Context")) {
        auto context = guarded(
            "DisplayLoader.Context", [&] { return def->getStatic("Context").as<ambrel::LoaderContext>(); },
            ambrel::LoaderContextRef());
        if (context && context->applicationDomain) return context->applicationDomain;
    }
    return frameworkDomain();
}

} // namespace peers
} // namespace com::quillsen::loader
