#pragma once
// Fetches the bytes of one request at a time for the request queue. GET
// requests go through the launcher's disk cache, found by name: a recent 404
// fails at once, a copy whose version allows it is served without the
// network, others go out with conditional headers and a 304 is served from
// the disk copy. Failed attempts are repeated at once, up to three times; a
// 404 never. A request serial and an answered flag keep late network events
// and stale disk answers from answering a request twice or the wrong one.
#include "framework/loader/LoaderInfo.h"
#include "platform/core/ClassDef.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Events.h"
#include "platform/core/Timer.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLVariables.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace com::quillsen::loaderii {

class BaseLoaderII : public ambrel::EventDispatcher {
public:
    static constexpr const char* kClassName = "com.quillsen.loaderii.BaseLoaderII";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // An attempt fails after this long without a byte of the answer.
    static constexpr double kIdleTimeoutMs = 30000;
    // An answer's body may not be longer.
    static constexpr std::uint64_t kMaxBodyBytes = 256ull << 20;
    // Name of the launcher's disk cache class.
    static constexpr const char* kCacheClassName = "TavCacheDisco";

    BaseLoaderII();
    ~BaseLoaderII() override;

    // Starts an attempt. The queue calls it with fresh = true and the record's
    // URL, URL variables and method; `info` is set before.
    void startLoad(const std::string& path, ambrel::URLVariablesRef vars = nullptr, bool fresh = true,
                   const std::string& method = "GET");
    bool isLoading() const { return _isLoading; }
    // Idle again, the request dropped without an answer.
    void reset();

    // The record being fetched.
    loader::data::LoaderInfoRef info;

    // Shared by all fetchers of this copy of the framework: the lookup of the
    // disk cache is done once per loaded shell. Tests start afresh with this.
    static void forgetCacheLookup();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    static ambrel::ClassRef cache();
    bool usesCache() const;

    void vaiRede(bool conditional);
    void dropRequest();
    void restartIdleTimer();

    void onResponseStatus(std::uint64_t net, ambrel::HTTPStatusEvent& e);
    void onStatus(std::uint64_t net, ambrel::HTTPStatusEvent& e);
    void onProgress(std::uint64_t net, ambrel::ProgressEvent& e);
    void onBodyComplete(std::uint64_t net);
    void onNetworkError(std::uint64_t net);
    void onIdle(std::uint64_t net);

    void discoAnswer(const ambrel::Value& bytes, std::int32_t serial, const char* kind);
    ambrel::FunctionRef discoCallback(const char* kind);

    void onLoadError();
    void falhaFinal();
    void entrega(const ambrel::Value& data);

    ambrel::URLLoaderRef _urlLoader;
    bool _isLoading = false;
    std::string _currentLoadPath;
    std::int32_t _currentTryTime = 0;
    ambrel::URLVariablesRef _args;
    std::string _metodo = "GET";
    std::int32_t _status = 0;
    std::vector<std::pair<std::string, std::string>> _cabecalhos;
    std::int32_t _pedido = 0;
    bool _entregue = true;
    bool _aguardaDisco = false;

    // Network sends of this fetcher: events of an earlier send are not seen.
    std::uint64_t net_ = 0;
    // A 304 with no copy was already sent again without conditional headers
    // in this attempt.
    bool resentWithout304_ = false;
    ambrel::TimerRef idle_;
};

using BaseLoaderIIRef = std::shared_ptr<BaseLoaderII>;

} // namespace com::quillsen::loaderii
