#pragma once
// The one resource request queue of the shell and of the game client that
// runs in its code domain. Some requests are answered at once without data;
// the others wait, ordered by level and age (the newest of the highest level
// first), for one of three fetchers, or for the immediate fetcher of level 0.
// One download serves every waiting non-text request for the same file; the
// bytes are turned into content by loader type and handed to the records'
// callbacks. Every URL is kept lower-cased and without its query.
#include "framework/loader/BaseLoaderII.h"
#include "framework/loader/LoaderEventII.h"
#include "framework/loader/LoaderInfo.h"
#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Record.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace com::quillsen::loader {

// Caps a C++ caller may put on one answer (LoaderInfo::maxBytes and
// maxInflatedBytes), 0 for none.
struct LoadCaps {
    std::uint64_t bytes = 0;
    std::uint64_t inflatedBytes = 0;
};

class LoaderManagerII : public ambrel::EventDispatcher {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.LoaderManagerII";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // A type-5 text may not inflate to more than this.
    static constexpr std::size_t kMaxInflatedBytes = 64u << 20;
    static constexpr std::size_t kQueueFetchers = 3;

    // Made on first use; lives as long as this copy of the framework.
    static const std::shared_ptr<LoaderManagerII>& instance();
    // A fresh queue and a fresh disk-cache lookup, as a newly loaded shell
    // has (tests).
    static void resetForTests();

    void load(const std::string& url, int type, int priority, const ambrel::FunctionRef& complete,
              const ambrel::FunctionRef& progress = nullptr, const ambrel::FunctionRef& errorFun = nullptr,
              const ambrel::Value& args = ambrel::Value(), const ambrel::URLVariablesRef& urlArgs = nullptr,
              const std::string& method = "GET", bool removeLoaded = false, LoadCaps caps = {});

    bool isLoaded(const std::string& path) const;
    // Forgets that the file was answered or failed in this run, so the next
    // request for it fetches it again (a retried client start).
    void esquece(const std::string& url);
    bool hasPrority(int p) const;

    // Clears every waiting request but those of level 1.
    void removeCanClearList();
    void clearLoaderInfoBypriority(int p);
    void clearLoaderInfoByCompleteFunction(const ambrel::FunctionRef& fun);

    // Paths that failed for good in this run (a 404, or a package whose
    // movie would not load): answered at once with none. Never cleared.
    std::unordered_map<std::string, bool> notExist;
    // The table as code reaching the queue by name reads it: a copy.
    ambrel::RecordRef notExistRecord() const;

    // Waiting requests, head first (for tests and diagnostics).
    const std::vector<data::LoaderInfoRef>& waiting() const { return _loaderList; }
    const std::vector<data::LoaderInfoRef>& waitingImmediate() const { return _imdLoaderList; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    LoaderManagerII();
    void setUp();

    void loadNext();
    bool startOne();
    bool tryFileCache(const data::LoaderInfoRef& info);
    void fixUrlVariables(const data::LoaderInfoRef& info);

    void onLoaderComplete(loaderii::LoaderEventII& e);
    void onLoaderProgress(loaderii::LoaderEventII& e);
    void baseLoadedComplete(const data::LoaderInfoRef& info, const ambrel::ByteArrayRef& bytes);
    void loadFramBytes(const data::LoaderInfoRef& info, const ambrel::ByteArrayRef& bytes);
    void onContentComplete(ambrel::Event& e);
    void completeCall(const data::LoaderInfoRef& info, const ambrel::Value& content);

    // Takes the matching waiting records out (queue list then immediate
    // list, each back to front), disposes them and strips the running
    // requests of their URLs.
    template <class Pred> void clearWaiting(Pred pred);
    void stripRunning(const std::set<std::string>& urls);
    std::vector<loaderii::BaseLoaderIIRef> allFetchers() const;

    loaderii::BaseLoaderIIRef _imdLoader;
    std::array<loaderii::BaseLoaderIIRef, kQueueFetchers> _loaderQueue;
    std::vector<data::LoaderInfoRef> _imdLoaderList;
    std::vector<data::LoaderInfoRef> _loaderList;
    std::set<std::string> _moduleList;
    std::unordered_map<std::string, bool> _loadedInfo;
    // Records being decoded, with their content loader.
    std::map<data::LoaderInfo*, std::pair<data::LoaderInfoRef, ambrel::DispatcherRef>> _tempDic;
};

} // namespace com::quillsen::loader
