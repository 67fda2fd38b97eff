/*
 * Answers a startLoad with at most one COMPLETE event, which carries the bytes, or null on
 * failure. An attempt asks the disk cache first and otherwise sends through vaiRede; the network
 * handlers and the disk callback then lead to entrega with a result, or to onLoadError, which
 * starts another attempt or ends in falhaFinal. _pedido numbers the attempts, so a disk answer or
 * timer with an older number is dropped. _entregue is true while no answer is owed, and
 * _aguardaDisco mutes late network outcomes while a disk answer is due.
 */
#include "framework/loader/BaseLoaderII.h"

#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderEventII.h"
#include "framework/loader/LoaderManagerII.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/loader/ByName.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"

#include <algorithm>
#include <exception>

namespace com::quillsen::loaderii {

using ambrel::Value;
using loader::data::LoaderInfo;

namespace {
ambrel::ClassRef gCache;
// Kept apart from gCache so that a lookup that found nothing is remembered too and not repeated on
// every request.
bool gCacheProcurado = false;

// A disk-cache operation: the launcher's class, so by name; a failure gives
// `fallback` (the request goes on as if the cache had nothing).
Value cacheCall(const ambrel::ClassRef& cache, const char* op, const ambrel::Args& args, Value fallback) {
    return ambrel::byname::callStatic(cache, op, args, std::move(fallback));
}

ambrel::ArrayRef headersValue(const std::vector<std::pair<std::string, std::string>>& headers) {
    auto list = std::make_shared<ambrel::Array>();
    for (const auto& [name, value] : headers) list->push(ambrel::makeRecord({{"name", name}, {"value", value}}));
    return list;
}

// A CR or LF would end the header line early and turn the rest into a line of its own.
bool sendable(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

// The request headers `cabecalhos` gave: a list of objects with `name` and
// `value`; anything else, and any header that could not be sent, is left out.
std::vector<ambrel::URLRequestHeader> requestHeaders(const Value& v) {
    std::vector<ambrel::URLRequestHeader> out;
    auto list = v.as<ambrel::Array>();
    if (!list) return out;
    for (const auto& item : list->items()) {
        auto obj = item.toObject();
        if (!obj) continue;
        auto name = ambrel::getMember(obj, "name").toString();
        auto value = ambrel::getMember(obj, "value").toString();
        // An empty value may be sent, an empty name may not.
        if (!name.empty() && sendable(name) && sendable(value)) out.push_back({name, value});
    }
    return out;
}

// The answer's declared length, when it has one.
std::optional<std::uint64_t> contentLength(const std::vector<std::pair<std::string, std::string>>& headers) {
    for (const auto& [name, value] : headers) {
        // Header names are compared without regard to case, as HTTP defines them. The first
        // content-length found decides, even when its value is no number.
        if (ambrel::util::toLower(name) != "content-length") continue;
        try {
            std::size_t used = 0;
            auto n = std::stoull(value, &used);
            // stoull stops at the first character that is no digit, so the whole value must have
            // been used: "12, 12" uses 2 of 6 characters and counts as no length.
            if (used == value.size()) return n;
        } catch (...) {
            // Not a number: the length cannot be checked.
        }
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

BaseLoaderII::BaseLoaderII() = default;

BaseLoaderII::~BaseLoaderII() { dropRequest(); }

void BaseLoaderII::forgetCacheLookup() {
    gCache.reset();
    gCacheProcurado = false;
}

ambrel::ClassRef BaseLoaderII::cache() {
    if (!gCacheProcurado) {
        gCacheProcurado = true;
        gCache = ambrel::byname::find(loader::DisplayLoader::codeDomain(), kCacheClassName);
    }
    return gCache;
}

// Depends on _metodo, so startLoad must set the method before it asks; anything but GET bypasses
// the cache both for reading and for storing.
bool BaseLoaderII::usesCache() const { return _metodo == ambrel::URLRequestMethod::GET && cache(); }

void BaseLoaderII::startLoad(const std::string& path, ambrel::URLVariablesRef vars, bool fresh,
                             const std::string& method) {
    _isLoading = true;
    _entregue = false;
    _aguardaDisco = false;
    // From here on, disk answers and timers of the earlier attempt no longer match and are
    // ignored.
    ++_pedido;
    resentWithout304_ = false;
    // A repeat comes with fresh = false and keeps the path, the variables and the count of tries;
    // resetting the count here would let a failing file be repeated without end.
    if (fresh) {
        _currentTryTime = 0;
        _currentLoadPath = path;
        _args = std::move(vars);
    }
    _metodo = method.empty() ? std::string(ambrel::URLRequestMethod::GET) : method;
    _status = 0;
    _cabecalhos.clear();
    dropRequest();

    if (usesCache()) {
        const auto serial = _pedido;
        if (cacheCall(cache(), "naoExiste", {_currentLoadPath}, false).toBoolean()) {
            // The failure is given from a timer, so the caller never gets its answer while still
            // inside startLoad. The timer checks the serial and the flag again, as a new load or a
            // reset may have come in between. It goes straight to falhaFinal, without repeats.
            later_ = ambrel::Timer::once(1, [weak = weakSelf<BaseLoaderII>(), serial] {
                auto me = weak.lock();
                if (!me || serial != me->_pedido || me->_entregue) return;
                me->_status = 404;
                me->falhaFinal();
            });
            return;
        }
        // True means the cache will answer through the callback, so nothing is sent now;
        // discoAnswer goes to the network if that copy turns out empty.
        if (cacheCall(cache(), "prontoAssinc", {_currentLoadPath, _args, discoCallback("copia")}, false).toBoolean()) {
            _aguardaDisco = true;
            return;
        }
    }
    vaiRede(true);
}

void BaseLoaderII::reset() {
    dropRequest();
    _isLoading = false;
    // The serial is not raised here, so this flag is what makes discoAnswer drop a disk answer
    // still under way.
    _entregue = true;
    _aguardaDisco = false;
    _cabecalhos.clear();
    info.reset();
}

void BaseLoaderII::dropRequest() {
    if (later_) {
        later_->stop();
        later_.reset();
    }
    if (request_) {
        request_->cancel();
        request_.reset();
    }
}

void BaseLoaderII::vaiRede(bool conditional) {
    dropRequest();
    auto request = std::make_shared<ambrel::URLRequest>(_currentLoadPath);
    request->method = _metodo;
    if (_args) request->data = _args;
    // Without the conditional headers the server has no reason to answer 304, which is what the
    // sends after a missing or unreadable copy rely on.
    if (conditional && usesCache())
        request->requestHeaders = requestHeaders(cacheCall(cache(), "cabecalhos", {_currentLoadPath, _args}, Value()));

    // A fresh platform request per send: nothing of an earlier send reaches
    // this one's handlers.
    request_ = std::make_shared<ambrel::LimitedRequest>();
    request_->dataFormat = ambrel::URLLoaderDataFormat::BINARY;
    // A record can lower the cap but not raise it: maxBytes of 1 MiB gives 1 MiB, while 0 or 1 GiB
    // gives the 256 MiB of kMaxBodyBytes.
    request_->maxBodyBytes = info && info->maxBytes > 0 ? std::min(info->maxBytes, kMaxBodyBytes) : kMaxBodyBytes;
    request_->idleTimeoutMs = kIdleTimeoutMs;
    auto me = self<BaseLoaderII>();
    request_->addEventListener(ambrel::HTTPStatusEvent::HTTP_RESPONSE_STATUS,
                               ambrel::Function::bind(me, &BaseLoaderII::onResponseStatus));
    request_->addEventListener(ambrel::ProgressEvent::PROGRESS, ambrel::Function::bind(me, &BaseLoaderII::onProgress));
    request_->addEventListener(ambrel::Event::COMPLETE, ambrel::Function::bind(me, &BaseLoaderII::onBodyComplete));
    for (auto* failed : {ambrel::IOErrorEvent::IO_ERROR, ambrel::SecurityErrorEvent::SECURITY_ERROR})
        request_->addEventListener(failed, ambrel::Function::bind(me, &BaseLoaderII::onNetworkError));
    request_->addEventListener(ambrel::RequestTimeoutEvent::REQUEST_TIMEOUT,
                               ambrel::Function::bind(me, &BaseLoaderII::onIdle));
    try {
        request_->load(request);
    } catch (const std::exception& e) {
        // A request that cannot be sent fails like one that got no answer,
        // in a later frame as every outcome does.
        ambrel::util::trace("[TAVC] pedido recusado " + _currentLoadPath + ": " + e.what());
        later_ = ambrel::Timer::once(0, [weak = weakSelf<BaseLoaderII>()] {
            if (auto fetcher = weak.lock()) fetcher->onNetworkError();
        });
    }
}

void BaseLoaderII::onResponseStatus(ambrel::HTTPStatusEvent& e) {
    if (_entregue) return;
    _status = e.status;
    _cabecalhos = e.responseHeaders;
    if (_status == 304) {
        if (usesCache()) {
            const bool copia =
                cacheCall(cache(), "leCopia", {_currentLoadPath, discoCallback("304"), true}, false).toBoolean();
            if (copia) {
                // The disk now owes the answer, so the request is dropped and any outcome it still
                // reports is ignored.
                _aguardaDisco = true;
                dropRequest();
                return;
            }
        }
        ambrel::util::trace("[TAVC] 304 " + _currentLoadPath + " -> SEM copia");
        // No copy to serve: ask once more for the whole file.
        if (!resentWithout304_) {
            // Allows one unconditional send per attempt. A second 304 counts as a failed attempt
            // instead of looping here; startLoad clears the flag for the next one.
            resentWithout304_ = true;
            vaiRede(false);
        } else {
            onLoadError();
        }
        return;
    }
    if (_status == 404 && usesCache()) cacheCall(cache(), "marcaNaoExiste", {_currentLoadPath}, Value());
    // An error status ends the attempt before its body is read.
    if (_status > 399 && !_aguardaDisco) onLoadError();
}

void BaseLoaderII::onProgress(ambrel::ProgressEvent& e) {
    if (_entregue) return;
    if (info) {
        info->bytesLoaded = e.bytesLoaded;
        info->bytesTotal = e.bytesTotal;
    }
    dispatchEvent(std::make_shared<LoaderEventII>(LoaderEventII::PROGRESS, info));
}

void BaseLoaderII::onBodyComplete() {
    if (_entregue || _aguardaDisco) {
        ambrel::util::trace("[TAVC] complete atrasado ignorado " + _currentLoadPath + " status " +
                            std::to_string(_status));
        return;
    }
    // The body must be taken before dropRequest, which releases the request that holds it.
    auto body = request_ ? request_->data().as<ambrel::ByteArray>() : nullptr;
    dropRequest();
    const auto declared = contentLength(_cabecalhos);
    // With 1000 bytes declared and 600 received the attempt fails and may be repeated. Without a
    // usable content-length the body is taken as it came.
    if (declared && (!body || body->length() != *declared)) {
        // Cut short: never stored, never delivered as if whole.
        ambrel::util::trace("[TAVC] corpo incompleto " + _currentLoadPath);
        onLoadError();
        return;
    }
    // An empty body is answered with null like a failure, but it is not repeated and errorFun is
    // not called.
    if (!body || body->length() == 0) {
        entrega(Value::null());
        return;
    }
    Value data = body;
    // Only a 200 is offered to the cache. What the cache returns is delivered if it is a byte
    // array; otherwise, and when the call fails, the received body is.
    if (_status == 200 && usesCache()) {
        auto kept = cacheCall(cache(), "guarda", {_currentLoadPath, _args, _status, headersValue(_cabecalhos), body},
                              Value(body));
        if (kept.as<ambrel::ByteArray>()) data = kept;
    }
    entrega(data);
}

void BaseLoaderII::onNetworkError() {
    if (_entregue || _aguardaDisco) {
        ambrel::util::trace("[TAVC] ioError atrasado ignorado " + _currentLoadPath + " status " +
                            std::to_string(_status));
        return;
    }
    onLoadError();
}

void BaseLoaderII::onIdle() {
    if (_entregue || _aguardaDisco) return;
    ambrel::util::trace("[TAVC] sem resposta " + _currentLoadPath);
    onLoadError();
}

ambrel::FunctionRef BaseLoaderII::discoCallback(const char* kind) {
    // The serial is taken now, when the disk is asked, so the answer can later be matched to this
    // attempt. The weak reference keeps a pending callback from holding the fetcher alive.
    const auto serial = _pedido;
    return ambrel::Function::make(
        ambrel::Function::Impl([weak = weakSelf<BaseLoaderII>(), serial, kind](const ambrel::Args& a) -> Value {
            if (auto me = weak.lock()) me->discoAnswer(ambrel::argAt(a, 0), serial, kind);
            return Value();
        }));
}

void BaseLoaderII::discoAnswer(const Value& bytes, std::int32_t serial, const char* kind) {
    if (serial != _pedido || _entregue) {
        ambrel::util::trace("[TAVC] entrega do disco de pedido antigo ignorada " + _currentLoadPath);
        return;
    }
    // Must be cleared before vaiRede below, or the handlers would ignore the outcome of the new
    // send.
    _aguardaDisco = false;
    auto copy = bytes.as<ambrel::ByteArray>();
    if (copy && copy->length() > 0) {
        if (std::string(kind) == "304")
            ambrel::util::trace("[TAVC] 304 " + _currentLoadPath + " -> " + std::to_string(copy->length()) +
                                " bytes do disco");
        // Readers start at the first byte, wherever the cache left the position.
        copy->position = 0;
        entrega(copy);
        return;
    }
    ambrel::util::trace(std::string("[TAVC] copia do disco falhou (") + kind + ") " + _currentLoadPath + ": baixando");
    // Sent without conditional headers, since a 304 would only point back to the copy that just
    // failed.
    vaiRede(false);
}

void BaseLoaderII::onLoadError() {
    dropRequest();
    // The count starts at 0 and is raised before each repeat, so there is one attempt more than
    // TRY_LOAD_TIMES: three repeats make four attempts. The method is passed along because
    // startLoad would otherwise fall back to GET.
    if (_status != 404 && _currentTryTime < LoaderInfo::TRY_LOAD_TIMES) {
        ++_currentTryTime;
        startLoad(_currentLoadPath, _args, false, _metodo);
        return;
    }
    falhaFinal();
}

void BaseLoaderII::falhaFinal() {
    // After a reset or a delivered answer nothing is loading, and neither errorFun nor the event
    // may follow.
    if (!_isLoading) return;
    dropRequest();
    // Only a missing file is remembered; any other failure may pass, and a
    // later request tries again.
    if (_status == 404) loader::LoaderManagerII::instance()->notExist[_currentLoadPath] = true;
    // errorFun is called first, then listeners get COMPLETE with null data; there is no separate
    // error event.
    if (info && info->errorFun) info->errorFun->callGuarded({info, Value::null()});
    entrega(Value::null());
}

void BaseLoaderII::entrega(const Value& data) {
    if (_entregue) {
        ambrel::util::trace("[TAVC] entrega repetida ignorada " + _currentLoadPath);
        return;
    }
    // The state is settled before the event goes out, so a listener may call startLoad on this
    // fetcher from its handler; nothing here touches the state afterwards.
    _entregue = true;
    _isLoading = false;
    dropRequest();
    dispatchEvent(std::make_shared<LoaderEventII>(LoaderEventII::COMPLETE, info, data));
}

ambrel::ClassRef BaseLoaderII::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<BaseLoaderII>(kClassName)
        .base(ambrel::EventDispatcher::kClassName)
        .constructor<>()
        .variable("info", &BaseLoaderII::info)
        .property("isLoading", &BaseLoaderII::isLoading)
        .methodRaw(
            "startLoad",
            [](BaseLoaderII& self, const ambrel::Args& a) {
        // Arguments left out by the calling script get the same defaults as in C++: fresh is true
        // and the method is GET.
        self.startLoad(ambrel::argAt(a, 0).toString(), ambrel::argAt(a, 1).as<ambrel::URLVariables>(),
                       a.size() > 2 ? ambrel::argAt(a, 2).toBoolean() : true,
                       a.size() > 3 ? ambrel::argAt(a, 3).toString() : std::string("GET"));
        return Value();
            })
        .method("reset", &BaseLoaderII::reset)
        .registerIn(domain);
}

} // namespace com::quillsen::loaderii
