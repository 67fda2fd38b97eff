/*
 * Decides for each resource request whether it is answered at once, from the file cache or by a
 * download, then decodes the bytes by type and calls the record's callback. load() puts a record
 * into one of two sorted lists, and loadNext() hands it to an idle fetcher, whose COMPLETE event
 * returns through onLoaderComplete(). Fetched and cached bytes then take one path:
 * baseLoadedComplete(), loadFramBytes(), for some types a content loader and onContentComplete(),
 * and last completeCall(). Callbacks may call back into the queue, so a record leaves its list
 * before it is answered. A cleared request is dropped without a call.
 */
#include "framework/loader/LoaderManagerII.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderPriority.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/loader/ModuleLoader.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/util/Random.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"
#include "platform/util/Zlib.h"

#include <algorithm>
#include <exception>

namespace com::quillsen::loader {

using ambrel::Value;
using data::LoaderInfo;
using data::LoaderInfoRef;
using data::LoaderPriority;
using loaderii::BaseLoaderII;
using loaderii::LoaderEventII;
using ui::ComponentSetting;

namespace {
// The static is made on the first call. It is returned by reference so that instance() and
// resetForTests() replace the same pointer.
std::shared_ptr<LoaderManagerII>& slot() {
    static std::shared_ptr<LoaderManagerII> queue;
    return queue;
}

// Level descending, then id descending: the newest of the highest level first.
void sortList(std::vector<LoaderInfoRef>& list) {
    // Waiting (level 2, id 5), (level 3, id 4) and (level 3, id 7) become ids 7, 4, 5.
    std::stable_sort(list.begin(), list.end(), [](const LoaderInfoRef& a, const LoaderInfoRef& b) {
        if (a->priority != b->priority) return a->priority > b->priority;
        return a->id() > b->id();
    });
}

// Does nothing for a record that is not listed, so load() can call it on both lists without
// knowing which one holds the record.
void eraseRecord(std::vector<LoaderInfoRef>& list, const LoaderInfoRef& info) {
    auto it = std::find(list.begin(), list.end(), info);
    if (it != list.end()) list.erase(it);
}

// Null and empty arrays both count as no data, so an empty file is answered with null content, as
// a failed download is.
bool hasBytes(const ambrel::ByteArrayRef& b) { return b && b->length() > 0; }

// The listed md5 of a URL, the unlisted mark when the list does not name it.
std::string urlMd5(std::string_view url) {
    auto md5 = ComponentSetting::getUrlMd5(url);
    return md5.empty() ? std::string(ComponentSetting::UNLISTED_MD5) : md5;
}

// The shared-object file cache's copy of the URL, null when it has none.
ambrel::ByteArrayRef cachedCopy(const std::string& url) {
    auto bytes = LoaderSavingManager::loadCachedFile(url, false, urlMd5(url));
    return hasBytes(bytes) ? bytes : nullptr;
}

// The content loader of a loader type: display objects, code modules, asset
// packages.
ambrel::DispatcherRef makeContentLoader(int type) {
    // Byte and text types have no content loader: loadFramBytes() answers them itself. An unknown
    // type gets null too.
    switch (type) {
    case LoaderInfo::DISPLAY_LOADER: return std::make_shared<DisplayLoader>();
    case LoaderInfo::MODULE_LOADER: return std::make_shared<ModuleLoader>();
    case LoaderInfo::DOMAIN_RESOURCE_LOADER: return std::make_shared<DomainResourceLoad>();
    default: return nullptr;
    }
}

// Starts a content loader; false when it refused (then it will not answer).
bool startContentLoader(const ambrel::DispatcherRef& loader, const ambrel::ByteArrayRef& bytes,
                        const LoaderInfoRef& info) {
    try {
        // The else branch casts without a check, here and in disposeContentLoader(). A class added
        // to makeContentLoader() must therefore derive from DisplayLoader or DomainResourceLoad.
        if (auto display = std::dynamic_pointer_cast<DisplayLoader>(loader)) display->loadFromBytes(bytes, info);
        else std::static_pointer_cast<DomainResourceLoad>(loader)->loadFromBytes(bytes, info);
        return true;
    } catch (const std::exception& e) {
        ambrel::util::trace("LoaderManagerII: loadFromBytes " + info->url + ": " + e.what());
        return false;
    }
}

void disposeContentLoader(const ambrel::DispatcherRef& loader) {
    if (auto display = std::dynamic_pointer_cast<DisplayLoader>(loader)) display->dispose();
    else std::static_pointer_cast<DomainResourceLoad>(loader)->dispose();
}
} // namespace

LoaderManagerII::LoaderManagerII() = default;

const std::shared_ptr<LoaderManagerII>& LoaderManagerII::instance() {
    auto& queue = slot();
    if (!queue) {
        // The private constructor rules out make_shared. setUp() is a step of its own because it
        // binds self(), which needs the queue to be owned by a shared pointer first.
        queue.reset(new LoaderManagerII());
        queue->setUp();
    }
    return queue;
}

void LoaderManagerII::resetForTests() {
    // The fetchers are reset while the queue still holds them. The cache lookup below is forgotten
    // even when no queue was ever made.
    if (auto& queue = slot()) {
        for (auto& f : queue->allFetchers()) f->reset();
        queue.reset();
    }
    BaseLoaderII::forgetCacheLookup();
}

void LoaderManagerII::setUp() {
    // One pair of handlers serves all four fetchers, so a handler learns from the event's info()
    // which request is meant. The immediate fetcher is of the same class as the others; only
    // startOne() treats it differently.
    auto me = self<LoaderManagerII>();
    auto complete = ambrel::Function::bind(me, &LoaderManagerII::onLoaderComplete);
    auto progress = ambrel::Function::bind(me, &LoaderManagerII::onLoaderProgress);
    auto listen = [&](const loaderii::BaseLoaderIIRef& f) {
        f->addEventListener(LoaderEventII::COMPLETE, complete);
        f->addEventListener(LoaderEventII::PROGRESS, progress);
    };
    for (auto& f : _loaderQueue) {
        f = std::make_shared<BaseLoaderII>();
        listen(f);
    }
    _imdLoader = std::make_shared<BaseLoaderII>();
    listen(_imdLoader);
}

std::vector<loaderii::BaseLoaderIIRef> LoaderManagerII::allFetchers() const {
    std::vector<loaderii::BaseLoaderIIRef> all{_imdLoader};
    all.insert(all.end(), _loaderQueue.begin(), _loaderQueue.end());
    return all;
}

void LoaderManagerII::load(const std::string& url, int type, int priority, const ambrel::FunctionRef& complete,
                           const ambrel::FunctionRef& progress, const ambrel::FunctionRef& errorFun, const Value& args,
                           const ambrel::URLVariablesRef& urlArgs, const std::string& method, bool removeLoaded,
                           LoadCaps caps) {
    // Waiting requests whose file got a loaded mark meanwhile may be served
    // by the file cache now.
    std::vector<LoaderInfoRef> marked;
    // The records are collected first and answered in a second loop, because an answer runs
    // callbacks that may change both lists during the walk.
    for (auto* list : {&_loaderList, &_imdLoaderList})
        for (auto& info : *list)
            if (_loadedInfo.count(info->url)) marked.push_back(info);
    auto waitingNow = [this](const LoaderInfoRef& info) {
        return std::find(_loaderList.begin(), _loaderList.end(), info) != _loaderList.end() ||
               std::find(_imdLoaderList.begin(), _imdLoaderList.end(), info) != _imdLoaderList.end();
    };
    for (auto& info : marked) {
        // An earlier copy may have answered it with the others of its URL.
        if (!waitingNow(info)) continue;
        auto copy = cachedCopy(info->url);
        if (!hasBytes(copy)) {
            // A mark without a cached copy is of no use. Dropping it saves the next load() the
            // same vain lookup, and the request keeps waiting for a fetcher.
            _loadedInfo.erase(info->url);
            continue;
        }
        ambrel::util::trace("从缓存中加载 ：" + info->url);
        // Must come before the answer: baseLoadedComplete() collects waiting records of the same
        // URL and would otherwise take this one twice, and a text record would stay listed and be
        // fetched again.
        eraseRecord(_loaderList, info);
        eraseRecord(_imdLoaderList, info);
        baseLoadedComplete(info, copy);
    }

    const std::string lowered = ambrel::util::toLower(url);
    if (removeLoaded) _loadedInfo.erase(lowered);

    auto info = std::make_shared<LoaderInfo>();
    // From here on the record is known by its stored URL. Requests are matched, looked up in the
    // file cache and marked as loaded by this form, not by the string the caller passed.
    info->url = ComponentSetting::getMD5FilePathByUrl(lowered);
    info->type = type;
    info->priority = priority;
    info->args = args;
    info->callBack = complete;
    info->progress = progress;
    info->errorFun = errorFun;
    info->urlArgs = urlArgs;
    info->method = method.empty() ? std::string("GET") : method;
    info->maxBytes = caps.bytes;
    info->maxInflatedBytes = caps.inflatedBytes;

    // A path known to be missing, a module answered before, or a package already present gets null
    // content. The callback runs before load() returns, so a caller must have its own state ready
    // before it calls. Null content therefore does not always mean that a download failed.
    if (notExist.count(lowered) || (type == LoaderInfo::MODULE_LOADER && _moduleList.count(lowered)) ||
        (type == LoaderInfo::DOMAIN_RESOURCE_LOADER && DomainResourceLoad::hasDomainResource(lowered))) {
        baseLoadedComplete(info, nullptr);
        return;
    }
    if (urlArgs && urlArgs->get("rnd")) _loadedInfo.erase(lowered);
    // The mark only says that a lookup is worthwhile; the copy decides. Without one the mark goes
    // and the request is queued like a new one.
    if (_loadedInfo.count(info->url)) {
        auto copy = cachedCopy(info->url);
        if (hasBytes(copy)) {
            ambrel::util::trace("从缓存中加载 ：" + info->url);
            baseLoadedComplete(info, copy);
            return;
        }
        _loadedInfo.erase(info->url);
    }

    // The same test picks the fetcher in startOne(), so a record from the immediate list goes to
    // the immediate fetcher and the others share the remaining three.
    auto& list = LoaderPriority::isImidiatyLoader(*info) ? _imdLoaderList : _loaderList;
    list.insert(list.begin(), info);
    sortList(list);
    loadNext();
}

void LoaderManagerII::loadNext() {
    // Each round reads the lists afresh, since a callback run by startOne() may have called load()
    // and changed them.
    while (startOne()) {
    }
}

// Starts at most one request; true when the candidate was answered from the
// file cache, so another may start at once.
bool LoaderManagerII::startOne() {
    // The queue list gets its turn only when no immediate request waits. Only the head is
    // considered; if it has to wait, so do all behind it.
    const bool immediate = !_imdLoaderList.empty();
    if (!immediate && _loaderList.empty()) return false;
    LoaderInfoRef candidate = immediate ? _imdLoaderList.front() : _loaderList.front();

    // A running immediate request holds back every other start, even when queue fetchers are idle.
    if (_imdLoader->isLoading()) return false;
    // The comparison is strict. If a running request that isMonopolizeLoader() accepts has level
    // 5, a level 4 candidate waits, but another of level 5 may start on an idle fetcher.
    for (auto& f : _loaderQueue) {
        if (f->isLoading() && f->info && LoaderPriority::isMonopolizeLoader(*f->info) &&
            f->info->priority > candidate->priority)
            return false;
    }
    loaderii::BaseLoaderIIRef fetcher;
    if (LoaderPriority::isImidiatyLoader(*candidate)) {
        fetcher = _imdLoader;
    } else {
        for (auto& f : _loaderQueue)
            if (!f->isLoading()) {
                fetcher = f;
                break;
            }
    }
    // All suitable fetchers are busy. The candidate stays at the head of its list until
    // onLoaderComplete() or another load() calls loadNext() again.
    if (!fetcher) return false;

    (immediate ? _imdLoaderList : _loaderList).erase((immediate ? _imdLoaderList : _loaderList).begin());
    // The candidate is off its list by now, because an answer from the cache runs callbacks that
    // may insert new records at the front.
    if (tryFileCache(candidate)) return true;

    fixUrlVariables(candidate);
    fetcher->info = candidate;
    fetcher->startLoad(candidate->url, candidate->urlArgs, true, candidate->method);
    ambrel::util::trace("从web加载 ：" + candidate->url);
    // Ends the loop in loadNext(), so one call starts at most one download. Every queued load()
    // and every finished fetch calls it again.
    return false;
}

bool LoaderManagerII::tryFileCache(const LoaderInfoRef& info) {
    auto copy = cachedCopy(info->url);
    if (!hasBytes(copy)) return false;
    ambrel::util::trace("从缓存中加载 ：" + info->url);
    // Marked before the answer, so that a callback asking for the same file again is served from
    // the cache at once.
    _loadedInfo[info->url] = true;
    baseLoadedComplete(info, copy);
    return true;
}

void LoaderManagerII::fixUrlVariables(const LoaderInfoRef& info) {
    // Arguments given by the caller are left as they are, even without an rnd. Otherwise a text
    // gets a new random rnd for each request, so its query differs each time, while other files
    // keep the same rnd until their listed md5 changes.
    if (info->urlArgs) return;
    auto vars = std::make_shared<ambrel::URLVariables>();
    if (LoaderInfo::isTextType(info->type))
        vars->set("rnd", ambrel::numberToString(ambrel::util::Random::global().random()));
    else vars->set("rnd", urlMd5(info->url));
    info->urlArgs = vars;
}

void LoaderManagerII::onLoaderComplete(LoaderEventII& e) {
    auto info = e.info();
    if (!info || info->url.empty()) {
        // Disposed by its owner while it ran: nobody to answer.
        loadNext();
        return;
    }
    auto bytes = e.data().as<ambrel::ByteArray>();
    // The shared-object file cache takes no new files, so only the loaded
    // mark is kept.
    if (!notExist.count(info->url) && hasBytes(bytes)) _loadedInfo[info->url] = true;
    // The answer comes before loadNext() because it also takes the other waiting non-text requests
    // for this file off the lists. In the other order a fetcher could start on one of them and
    // download the file again.
    baseLoadedComplete(info, bytes);
    loadNext();
}

void LoaderManagerII::onLoaderProgress(LoaderEventII& e) {
    auto info = e.info();
    // Only the record being fetched hears of progress; others waiting for the same file hear
    // nothing until the answer. A disposed record has no progress callback left.
    if (info && info->progress) info->progress->callGuarded({info});
}

void LoaderManagerII::baseLoadedComplete(const LoaderInfoRef& info, const ambrel::ByteArrayRef& bytes) {
    // Texts are answered one by one: a second waiting request for the same text keeps its place
    // and gets a download of its own.
    if (LoaderInfo::isTextType(info->type)) {
        loadFramBytes(info, bytes);
        return;
    }
    // Every waiting request for the file, taken out before any is decoded so
    // that a callback may ask again.
    std::vector<LoaderInfoRef> targets;
    const std::string url = info->url;
    auto takeSameUrl = [&](std::vector<LoaderInfoRef>& list) {
        // Walking from the back keeps the remaining indexes valid after an erase. With A, B
        // waiting in the immediate list, C, D in the queue list, all for this URL, and X just
        // fetched, the order of answers is B, A, X, D, C.
        for (auto i = list.size(); i-- > 0;) {
            if (list[i]->url != url) continue;
            targets.push_back(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    };
    takeSameUrl(_imdLoaderList);
    targets.push_back(info);
    takeSameUrl(_loaderList);

    bool first = true;
    for (auto& target : targets) {
        // Decoders may move or keep the bytes: each record after the first
        // gets its own copy.
        ambrel::ByteArrayRef own = bytes;
        if (hasBytes(bytes) && !first) own = std::make_shared<ambrel::ByteArray>(bytes->bytes);
        first = false;
        loadFramBytes(target, own);
    }
}

void LoaderManagerII::loadFramBytes(const LoaderInfoRef& info, const ambrel::ByteArrayRef& bytes) {
    // Failed downloads and the immediate answers of load() end here for every type, so the
    // decoders below can count on at least one byte.
    if (!hasBytes(bytes)) {
        completeCall(info, Value::null());
        return;
    }
    // A copy from a cache may be larger than the caller allows.
    if (info->maxBytes > 0 && bytes->length() > info->maxBytes) {
        ambrel::util::trace("LoaderManagerII: " + info->url + " is larger than its request allows");
        completeCall(info, Value::null());
        return;
    }
    switch (info->type) {
    case LoaderInfo::BYTE_LOADER:
    case LoaderInfo::TEXT_LOADER: completeCall(info, bytes); return;
    case LoaderInfo::COMPRESS_TEXT_LOADER: {
        ambrel::util::trace(std::string("LoaderInfo.COMPRESS_TEXT_LOADER ") + info->url);
        // The request's own cap counts only when it is set and below the general one of 67108864
        // bytes: 1000 gives 1000, while 0 or 100000000 gives 67108864.
        std::string text;
        try {
            // Into a new buffer: the fetched bytes stay as they came.
            const std::size_t cap = info->maxInflatedBytes > 0 && info->maxInflatedBytes < kMaxInflatedBytes
                                        ? static_cast<std::size_t>(info->maxInflatedBytes)
                                        : kMaxInflatedBytes;
            auto inflated = ambrel::util::inflate(bytes->bytes, cap);
            text = ambrel::util::sanitizeUtf8(ambrel::util::toString(inflated));
        } catch (const std::exception& e) {
            ambrel::util::trace("LoaderInfo.COMPRESS_TEXT_LOADER " + info->url + ": " + e.what());
            completeCall(info, Value::null());
            return;
        }
        // Outside the try block, so that only a failure of inflating or converting leads to the
        // null answer above, and each path answers once.
        completeCall(info, text);
        return;
    }
    case LoaderInfo::UN_COMPRESS_TEXT_LOADER: completeCall(info, ambrel::util::sanitizeUtf8(bytes->toText())); return;
    case LoaderInfo::DISPLAY_LOADER:
    case LoaderInfo::MODULE_LOADER:
    case LoaderInfo::DOMAIN_RESOURCE_LOADER: {
        auto loader = makeContentLoader(info->type);
        if (!loader) {
            completeCall(info, Value::null());
            return;
        }
        bytes->position = 0;
        auto done = ambrel::Function::bind(self<LoaderManagerII>(), &LoaderManagerII::onContentComplete);
        loader->addEventListener(LoaderEventII::COMPLETE, done);
        // Entered before the start, because a loader may report completion while loadFromBytes()
        // still runs, and onContentComplete() ignores loaders it does not find here. The entry
        // also keeps the record and its loader alive while decoding goes on.
        _tempDic[info.get()] = {info, loader};
        if (!startContentLoader(loader, bytes, info)) {
            // No event will follow a refusal, so the entry, the listener and the loader are
            // cleared away here and the request is answered with null.
            _tempDic.erase(info.get());
            loader->removeEventListener(LoaderEventII::COMPLETE, done);
            disposeContentLoader(loader);
            completeCall(info, Value::null());
        }
        return;
    }
    default: completeCall(info, Value::null()); return;
    }
}

void LoaderManagerII::onContentComplete(ambrel::Event& event) {
    // The loader is the one listened to; an event of another kind is no answer.
    auto* e = dynamic_cast<LoaderEventII*>(&event);
    auto loader = std::dynamic_pointer_cast<ambrel::EventDispatcher>(event.currentTarget());
    if (!e || !loader) return;
    // The table is keyed by record, but the event only identifies the loader, hence the search by
    // value. Erasing the entry before the callback makes a repeated event find nothing.
    auto it = std::find_if(_tempDic.begin(), _tempDic.end(),
                           [&](const auto& entry) { return entry.second.second == loader; });
    if (it == _tempDic.end()) return; // answered already
    auto info = it->second.first;
    _tempDic.erase(it);
    loader->removeAllListeners();
    disposeContentLoader(loader);
    completeCall(info, e->data());
}

void LoaderManagerII::completeCall(const LoaderInfoRef& info, const Value& content) {
    // Type and URL are copied first, because the callback may dispose the record, which clears
    // both.
    const auto type = info->type;
    const auto url = info->url;
    if (auto cb = info->callBack) cb->callGuarded({info, content});
    // Entered whatever the content was, null included. Later requests for the module are then
    // answered at once until esquece() removes it.
    if (type == LoaderInfo::MODULE_LOADER && !url.empty()) _moduleList.insert(url);
    info->callBack.reset();
    info->args = Value();
}

void LoaderManagerII::esquece(const std::string& url) {
    const std::string lowered = ambrel::util::toLower(url);
    // load() looks some tables up by the lower-cased URL and others by the stored form, so both
    // keys are removed from all three.
    for (const auto& key : {lowered, ComponentSetting::getMD5FilePathByUrl(lowered)}) {
        _moduleList.erase(key);
        notExist.erase(key);
        _loadedInfo.erase(key);
    }
}

// The path is compared as given, without lower-casing or conversion, so it must already be in the
// stored form.
bool LoaderManagerII::isLoaded(const std::string& path) const { return _loadedInfo.count(path) > 0; }

bool LoaderManagerII::hasPrority(int p) const {
    // Counts waiting requests only; one that is being fetched or decoded does not show up here.
    auto has = [p](const std::vector<LoaderInfoRef>& list) {
        return std::any_of(list.begin(), list.end(), [p](const LoaderInfoRef& i) { return i->priority == p; });
    };
    return has(_loaderList) || has(_imdLoaderList);
}

template <class Pred> void LoaderManagerII::clearWaiting(Pred pred) {
    // The URLs are noted before disposing, which clears them.
    std::set<std::string> urls;
    for (auto* list : {&_loaderList, &_imdLoaderList}) {
        // Goes from the back so that erasing does not shift the records still to be tested.
        // dispose() empties the record without calling its callbacks, so the requester gets no
        // answer.
        for (auto i = list->size(); i-- > 0;) {
            auto info = (*list)[i];
            if (!pred(*info)) continue;
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
            urls.insert(info->url);
            info->dispose();
        }
    }
    stripRunning(urls);
}

void LoaderManagerII::stripRunning(const std::set<std::string>& urls) {
    if (urls.empty()) return;
    // The match is by URL alone, not by the caller's predicate: clearing a waiting level 2 request
    // also silences a running level 3 one for the same file. The download goes on, and the record
    // keeps its URL, so onLoaderComplete() still handles the bytes.
    for (auto& f : allFetchers()) {
        auto& info = f->info;
        if (!f->isLoading() || !info || !urls.count(info->url)) continue;
        // A level-1 request survives every bulk clear, also while it runs.
        if (info->priority == LoaderPriority::Priority_1) continue;
        info->callBack.reset();
        info->errorFun.reset();
    }
}

void LoaderManagerII::removeCanClearList() {
    clearWaiting([](const LoaderInfo& i) { return LoaderPriority::isCanClearLoader(i); });
}

void LoaderManagerII::clearLoaderInfoBypriority(int p) {
    clearWaiting([p](const LoaderInfo& i) { return i.priority == p; });
}

void LoaderManagerII::clearLoaderInfoByCompleteFunction(const ambrel::FunctionRef& fun) {
    if (!fun) return;
    auto same = [&](const ambrel::FunctionRef& cb) { return cb && cb->sameAs(*fun); };
    // Records being decoded lose only their callbacks. The entry stays, so that
    // onContentComplete() still finds and disposes the loader when it finishes.
    for (auto& [key, entry] : _tempDic) {
        if (!same(entry.first->callBack)) continue;
        entry.first->callBack.reset();
        entry.first->errorFun.reset();
    }
    for (auto* list : {&_loaderList, &_imdLoaderList}) {
        for (auto i = list->size(); i-- > 0;) {
            auto info = (*list)[i];
            if (!same(info->callBack)) continue;
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
            info->dispose();
        }
    }
    // Running records are not disposed: without a URL onLoaderComplete() would ignore the bytes,
    // and other requests waiting for the same file would not be served by this download.
    for (auto& f : allFetchers()) {
        auto& info = f->info;
        if (!f->isLoading() || !info || !same(info->callBack)) continue;
        info->callBack.reset();
        info->errorFun.reset();
    }
}

ambrel::RecordRef LoaderManagerII::notExistRecord() const {
    auto rec = ambrel::makeRecord();
    // load() tests only whether a path is present, so an entry holding false counts as missing
    // too.
    for (const auto& [url, missing] : notExist) rec->set(url, missing);
    return rec;
}

ambrel::ClassRef LoaderManagerII::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<LoaderManagerII>(kClassName)
        .base(ambrel::EventDispatcher::kClassName)
        .methodRaw(
            "load",
            [](LoaderManagerII& self, const ambrel::Args& a) {
        // Covers calls with fewer arguments as well as an explicit null: with four arguments,
        // text(8, "GET") yields "GET".
        auto text = [&](std::size_t i, const char* fallback) {
            return a.size() > i && !a[i].isNullish() ? a[i].toString() : std::string(fallback);
        };
        // The caps are not passed on, so requests made by name have none of their own and only the
        // general inflate limit applies to them.
        self.load(ambrel::argAt(a, 0).toString(), ambrel::argAt(a, 1).toInt32(), ambrel::argAt(a, 2).toInt32(),
                  ambrel::argAt(a, 3).toFunction(), ambrel::argAt(a, 4).toFunction(), ambrel::argAt(a, 5).toFunction(),
                  ambrel::argAt(a, 6), ambrel::argAt(a, 7).as<ambrel::URLVariables>(), text(8, "GET"),
                  ambrel::argAt(a, 9).toBoolean());
        return Value();
            })
        .method("isLoaded", &LoaderManagerII::isLoaded)
        .method("hasPrority", &LoaderManagerII::hasPrority)
        .method("removeCanClearList", &LoaderManagerII::removeCanClearList)
        .method("clearLoaderInfoBypriority", &LoaderManagerII::clearLoaderInfoBypriority)
        .method("clearLoaderInfoByCompleteFunction", &LoaderManagerII::clearLoaderInfoByCompleteFunction)
        .property("notExist", &LoaderManagerII::notExistRecord)
        .staticProperty(
            "instance", +[]() -> std::shared_ptr<LoaderManagerII> { return instance(); })
        .registerIn(domain);
}

} // namespace com::quillsen::loader
