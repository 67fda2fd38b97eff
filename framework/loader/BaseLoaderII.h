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
#include "platform/net/LimitedRequest.h"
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

    // Events of the send in flight (dropRequest ends it: nothing of an
    // earlier send arrives).
    void onResponseStatus(ambrel::HTTPStatusEvent& e);
    void onProgress(ambrel::ProgressEvent& e);
    void onBodyComplete();
    void onNetworkError();
    void onIdle();

    void discoAnswer(const ambrel::Value& bytes, std::int32_t serial, const char* kind);
    ambrel::FunctionRef discoCallback(const char* kind);

    void onLoadError();
    void falhaFinal();
    void entrega(const ambrel::Value& data);

    // The send in flight: its silence limit, body cap and one outcome.
    ambrel::LimitedRequestRef request_;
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

    // A 304 with no copy was already sent again without conditional headers
    // in this attempt.
    bool resentWithout304_ = false;
    // An answer that is given without the network, in a later frame (a
    // remembered 404, a send that was refused at once).
    ambrel::TimerRef later_;
};

using BaseLoaderIIRef = std::shared_ptr<BaseLoaderII>;

} // namespace com::quillsen::loaderii
