/*
 * Serves files from the disk cache first and the network second, and fills the cache from what it
 * downloads. obter tries a remembered 404, then a disk copy, then baixa; carregaLoader goes
 * through obter, while urlMusica has to answer at once and so only picks a URL. baixa and revalida
 * both fetch through Busca, which reports one Desfecho, and both avoid repeated work with
 * process-wide tables keyed by caminhoDeDownload. Those tables have no lock, so calls and events
 * must stay on one thread.
 */
#include "launcher/TavBaixa.h"

#include "launcher/PassoGuardado.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/loader/Loader.h"
#include "platform/net/LimitedRequest.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Text.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace launcher {

using namespace ambrel;

namespace {

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

// --- the disk cache, reached by name; every call guarded --------------------
// A cache that is absent or throws answers as an inactive one: nothing cached,
// nothing stored (its 404 memory then is absent too).
namespace cache {

ClassRef classe() {
    // Looked up afresh on each call, so no reference to the class is kept here. It stays null when
    // the lookup throws, and callers must test it.
    ClassRef c;
    tentaPasso("looking up the disk cache", [&] { c = ApplicationDomain::current()->findDefinition("TavCacheDisco"); });
    return c;
}

// Undefined stands for a missing class as well as for a call that threw, so callers that need the
// result check its type first.
Value chama(const char* operacao, const Args& args) {
    Value v;
    auto c = classe();
    if (!c) return v;
    std::string oQue = std::string("the disk cache's ") + operacao;
    if (!tentaPasso(oQue, [&] { v = c->callStatic(operacao, args); })) v = Value();
    return v;
}

// Only a real boolean true counts; the undefined that chama gives on failure reads as false.
bool verdade(const char* operacao, const Args& args) {
    auto v = chama(operacao, args);
    return v.isBoolean() && v.toBoolean();
}

// The cache exposes this as a static property, not a method, hence getStatic instead of chama.
bool ativo() {
    auto c = classe();
    if (!c) return false;
    bool a = false;
    tentaPasso("the disk cache's ativo", [&] {
        auto v = c->getStatic("ativo");
        a = v.isBoolean() && v.toBoolean();
    });
    return a;
}

bool naoExiste(const std::string& url) { return verdade("naoExiste", {Value(url)}); }
void marcaNaoExiste(const std::string& url) { chama("marcaNaoExiste", {Value(url)}); }
bool validado(const std::string& url) { return verdade("validado", {Value(url)}); }
void marcaValidado(const std::string& url) { chama("marcaValidado", {Value(url)}); }
// True means f will be called later, with the bytes or with null. False means f will not be
// called, so the caller must get the file another way.
bool leCopia(const std::string& url, const FunctionRef& f) { return verdade("leCopia", {Value(url), Value(f)}); }

std::optional<std::string> arquivoLocal(const std::string& url) {
    auto v = chama("arquivoLocal", {Value(url)});
    if (!v.isString() || v.stringRef().empty()) return std::nullopt;
    return v.toString();
}

std::string urlInexistente() {
    auto v = chama("urlInexistente", {});
    return v.isString() ? v.toString() : std::string();
}

// A header line the request may send: a name, no line breaks.
bool podeEnviar(const std::string& nome, const std::string& valor) {
    auto quebra = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    return !nome.empty() && !quebra(nome) && !quebra(valor);
}

// The revalidating headers: a list of {name, value} records (or pairs).
std::vector<URLRequestHeader> cabecalhos(const std::string& url) {
    std::vector<URLRequestHeader> lista;
    // With null for the request's variables, the version comes from the URL alone. The cache
    // answers null when it has no usable entry; the list is then empty and the GET unconditional.
    auto v = chama("cabecalhos", {Value(url), Value::null()});
    auto arr = v.as<Array>();
    if (!arr) return lista;
    tentaPasso("reading the disk cache's headers", [&] {
        for (const auto& item : arr->items()) {
            std::string nome, valor;
            if (auto par = item.as<Array>()) {
                nome = par->at(0).toString();
                valor = par->at(1).toString();
            } else if (auto obj = item.toObject()) {
                nome = getMember(obj, "name").toString();
                valor = getMember(obj, "value").toString();
            } else {
                continue;
            }
            if (podeEnviar(nome, valor)) lista.push_back({nome, valor});
        }
    });
    return lista;
}

// The status is fixed at 200 because both callers store nothing else. The cache takes its own copy
// of the bytes, so corpo may be handed on afterwards.
void guarda(const std::string& url, const Cabecalhos& resposta, const ByteArrayRef& corpo) {
    auto lista = std::make_shared<Array>();
    for (const auto& [nome, valor] : resposta)
        lista->push(makeRecord({{"name", Value(nome)}, {"value", Value(valor)}}));
    chama("guarda", {Value(url), Value::null(), Value(200), Value(lista), Value(corpo)});
    // The cache leaves the read position at the start; so does the hook.
    corpo->position = 0;
}

} // namespace cache

// --- one fetch: a GET read as raw bytes, only its first ending counts ------

struct Desfecho {
    // Stays 0 when no status line ever came, and is set back to 0 when a success status arrived
    // without its body.
    int status = 0;
    Cabecalhos cabecalhos;
    ByteArrayRef corpo; // only when the answer completed
};

// The set in emCurso is what keeps a running fetch alive, since its listeners are bound weakly. A
// fetch must therefore enter the set when it starts and leave it when it ends.
class Busca : public Object {
public:
    using Fim = std::function<void(Desfecho)>;

    static void inicia(const std::string& url, std::vector<URLRequestHeader> cabecalhos, Fim fim);
    static std::set<std::shared_ptr<Busca>>& emCurso() {
        static std::set<std::shared_ptr<Busca>> s;
        return s;
    }
    void termina(bool comCorpo);
    // Ends the fetch without an outcome (a new process has none in flight).
    void abandona();

private:
    void aoStatus(HTTPStatusEvent& e);
    void aoCompletar() { termina(true); }
    void aoFalhar() { termina(false); }

    // Its silence limit, body cap and one outcome.
    LimitedRequestRef pedido_;
    Fim fim_;
    Desfecho d_;
    // Tells an answer that completed without any status event, which counts as 200, from one that
    // reported its own status.
    bool temStatus_ = false;
    bool acabou_ = false;
};

void Busca::inicia(const std::string& url, std::vector<URLRequestHeader> cabecalhos, Fim fim) {
    // The fetch belongs to the launcher: unloading the movie that asked for
    // it does not cut it (or the store that follows) short.
    ExecutionContext::Scope escopo(ExecutionContext::root());
    auto b = std::make_shared<Busca>();
    b->fim_ = std::move(fim);
    emCurso().insert(b);
    b->pedido_ = std::make_shared<LimitedRequest>();
    auto& l = *b->pedido_;
    l.dataFormat = URLLoaderDataFormat::BINARY;
    l.maxBodyBytes = TavBaixa::LIMITE_CORPO;
    l.idleTimeoutMs = TavBaixa::LIMITE_SILENCIO_MS;
    l.addEventListener(HTTPStatusEvent::HTTP_RESPONSE_STATUS, Function::bind(b, &Busca::aoStatus));
    l.addEventListener(Event::COMPLETE, Function::bind(b, &Busca::aoCompletar));
    for (auto* falha :
         {IOErrorEvent::IO_ERROR, SecurityErrorEvent::SECURITY_ERROR, RequestTimeoutEvent::REQUEST_TIMEOUT})
        l.addEventListener(falha, Function::bind(b, &Busca::aoFalhar));

    auto pedido = std::make_shared<URLRequest>(url);
    pedido->requestHeaders = std::move(cabecalhos);
    if (!tentaPasso("starting a download", [&] { l.load(pedido); })) {
        // A fetch that cannot start ends like a network failure, in a later
        // frame like every other ending.
        Runtime::instance().post([w = b->weakSelf<Busca>()] {
            // A fetch dropped by redefine before this frame no longer locks, and nothing happens.
            if (auto s = w.lock()) s->termina(false);
        });
    }
}

void Busca::aoStatus(HTTPStatusEvent& e) {
    // Once ended, d_ has been handed on, so a late status must not touch it.
    if (acabou_) return;
    d_.status = e.status;
    d_.cabecalhos = e.responseHeaders;
    temStatus_ = true;
    // Neither answer has a body worth reading.
    if (e.status == 304 || e.status == 404) termina(false);
}

void Busca::termina(bool comCorpo) {
    if (acabou_) return;
    // Set before cancel, so that an event raised by the cancelling finds the fetch already ended.
    acabou_ = true;
    // Erasing from emCurso may drop the last other reference; this one keeps the object alive
    // while the lines below still use its members.
    auto eu = self<Busca>();
    if (comCorpo) {
        d_.corpo = pedido_->data().as<ByteArray>();
        if (!temStatus_) d_.status = 200;
    } else {
        tentaPasso("closing a download", [&] { pedido_->cancel(); });
    }
    // No body: a status line that promised one (a 2xx whose body was cut,
    // went quiet or ran past the cap) is a network failure, not a success;
    // 304, 404 and the failed answers keep their status.
    if (!d_.corpo && d_.status < 300) d_.status = 0;
    // Leaves the set before the callback runs, so buscasEmCurso no longer counts this fetch and
    // the callback may start another.
    emCurso().erase(eu);
    auto fim = std::move(fim_);
    fim_ = nullptr;
    if (fim) fim(std::move(d_));
}

// Does not erase itself from emCurso: redefine has already emptied the set and is walking its own
// copy. The callback is dropped without being called.
void Busca::abandona() {
    acabou_ = true;
    fim_ = nullptr;
    tentaPasso("closing a download", [&] { pedido_->cancel(); });
}

// --- the hook's own state: it lives as long as the process -------------------

std::map<std::string, std::vector<FunctionRef>>& downloads() {
    // Callbacks waiting for each path, in the order they asked. An entry exists only while its
    // download runs, and its presence is what makes a second request join instead of fetching.
    static std::map<std::string, std::vector<FunctionRef>> m;
    return m;
}

std::set<std::string>& revalidacoes() {
    // Paths are added when a check starts and leave only through redefine, so a failed check is
    // not repeated in the same run.
    static std::set<std::string> s;
    return s;
}

void entrega(const FunctionRef& cb, const ByteArrayRef& bytes, int status) {
    if (!cb) return;
    cb->callGuarded({bytes ? Value(bytes) : Value::null(), Value(status)});
}

// Runs beside the delivery of the old copy: a newer version found here is stored for later
// requests, not sent to the one that triggered it. On 304 the copy is marked as checked; outcomes
// other than 304, 404 and a non-empty 200 change nothing in the cache.
void revalida(const std::string& url) {
    auto caminho = TavBaixa::caminhoDeDownload(url);
    if (revalidacoes().count(caminho) || cache::validado(url)) return;
    // Once per path and run, whatever the outcome.
    revalidacoes().insert(caminho);
    Busca::inicia(url, cache::cabecalhos(url), [url](Desfecho d) {
        if (d.status == 304) cache::marcaValidado(url);
        else if (d.status == 200 && d.corpo && d.corpo->length() > 0) cache::guarda(url, d.cabecalhos, d.corpo);
        else if (d.status == 404) cache::marcaNaoExiste(url);
    });
}

// The first caller's URL is the one fetched, query included. If "/A.swf?v=1" is under way, a
// request for "/a.swf?v=2" waits under the same path "/a.swf" and gets the same answer.
void baixa(const std::string& url, const FunctionRef& cb) {
    auto caminho = TavBaixa::caminhoDeDownload(url);
    auto& m = downloads();
    if (auto em = m.find(caminho); em != m.end()) {
        em->second.push_back(cb);
        return;
    }
    m[caminho] = {cb};
    Busca::inicia(url, {}, [url, caminho](Desfecho d) {
        // The list is taken out and its entry erased before any callback runs. A callback asking
        // for the same path again then starts a new download, instead of joining a list that
        // nobody would answer.
        auto esperando = std::move(downloads()[caminho]);
        downloads().erase(caminho);
        // An empty 200 answer is still delivered to the waiters, but not stored.
        bool sucesso = d.status == 200 && d.corpo && d.corpo->length() > 0;
        if (sucesso) cache::guarda(url, d.cabecalhos, d.corpo);
        else if (d.status == 404) cache::marcaNaoExiste(url);
        for (std::size_t i = 0; i < esperando.size(); ++i) {
            ByteArrayRef bytes = d.corpo;
            if (bytes && i > 0) {
                // The first waiter gets the downloaded array itself; each later one gets its own,
                // so that they do not share a read position.
                bytes = std::make_shared<ByteArray>(d.corpo->bytes);
                bytes->position = 0;
            }
            entrega(esperando[i], bytes, d.status);
        }
    });
}

// The loader fetches the address itself: its own request, in the calling
// code's context; the outcome is the loader's complete or I/O error.
void carregaDaRede(const std::weak_ptr<Loader>& alvo, const std::string& url) {
    auto busca = std::make_shared<URLLoader>();
    busca->dataFormat = URLLoaderDataFormat::BINARY;
    busca->maxBodyBytes = TavBaixa::LIMITE_CORPO;
    // Weak, because the listener is held by the very loader it refers to; a strong reference would
    // form a cycle and keep it alive forever.
    std::weak_ptr<URLLoader> wb = busca;
    busca->addEventListener(Event::COMPLETE, Function::make([alvo, wb] {
                                auto l = alvo.lock();
                                auto b = wb.lock();
                                if (!l || !b) return;
                                l->loadBytes(b->data.as<ByteArray>());
                            }));
    // Security errors are passed on as I/O errors too, so whoever listens to the display loader
    // hears one kind of failure.
    auto erro = listener<ErrorEvent>([alvo](ErrorEvent& e) {
        if (auto l = alvo.lock()) l->contentLoaderInfo()->dispatchEvent(std::make_shared<IOErrorEvent>(e.text));
    });
    busca->addEventListener(IOErrorEvent::IO_ERROR, erro);
    busca->addEventListener(SecurityErrorEvent::SECURITY_ERROR, erro);
    busca->load(std::make_shared<URLRequest>(url));
}

} // namespace

// Without a "?" find gives npos and the whole URL is kept. "/Img/A.png?rnd=5" becomes
// "/img/a.png".
std::string TavBaixa::caminhoDeDownload(std::string_view url) { return util::toLower(url.substr(0, url.find('?'))); }

void TavBaixa::inicia() {}

void TavBaixa::obter(const std::string& url, const FunctionRef& cb) {
    if (cache::naoExiste(url)) {
        entrega(cb, nullptr, 404);
        return;
    }
    if (cache::ativo()) {
        // The wrapper made below belongs to the launcher, so it can still revalidate or download
        // after the asking movie is unloaded; cb keeps its own context.
        ExecutionContext::Scope escopo(ExecutionContext::root());
        auto copia = Function::make(
            [url, cb](const Args& args) -> Value {
                auto bytes = argAt(args, 0).as<ByteArray>();
                if (bytes) {
                    revalida(url);
                    entrega(cb, bytes, 200);
                } else {
                    // The copy could not be read or failed its check, so the request goes on to
                    // the network as if there had been none.
                    baixa(url, cb);
                }
                return Value();
            },
            "TavBaixa.obter copy");
        // On true the wrapper will answer; returning here keeps cb from being answered a second
        // time by baixa.
        if (cache::leCopia(url, copia)) return;
    }
    baixa(url, cb);
}

void TavBaixa::obter(const std::string& url, std::function<void(ByteArrayRef, int)> cb) {
    obter(url, Function::make([cb = std::move(cb)](const Args& args) -> Value {
              cb(argAt(args, 0).as<ByteArray>(), argAt(args, 1).toInt32());
              return Value();
          }));
}

void TavBaixa::carregaLoader(const std::shared_ptr<Loader>& loader, const std::string& url) {
    if (!loader) throw TypeError("carregaLoader needs a display loader.");
    // Held weakly, so a pending download does not keep a discarded loader alive.
    std::weak_ptr<Loader> alvo = loader;
    obter(url, [alvo, url](ByteArrayRef bytes, int status) {
        auto l = alvo.lock();
        if (!l) return;
        if (bytes && tentaPasso("loading a picture from its bytes", [&] { l->loadBytes(bytes); })) return;
        if (!bytes && status == 404 && tentaPasso("reporting a missing picture", [&] {
                l->contentLoaderInfo()->dispatchEvent(std::make_shared<IOErrorEvent>("404 " + url));
            }))
            return;
        // Reached with no bytes and a status other than 404, and also when loadBytes or the
        // dispatch above threw.
        carregaDaRede(alvo, url);
    });
}

std::string TavBaixa::urlMusica(const std::string& url) {
    if (!cache::ativo()) return url;
    // The player gets the address of a file that is not there, so it fails locally without asking
    // the server again.
    if (cache::naoExiste(url)) return cache::urlInexistente();
    if (auto local = cache::arquivoLocal(url)) {
        ++musicasDoDisco;
        revalida(url);
        return *local;
    }
    ++musicasDaRede;
    // Only fills the cache for a later call.
    baixa(url, Function::make([] {}));
    return url;
}

void TavBaixa::redefine() {
    auto buscas = std::move(Busca::emCurso());
    // A moved-from set has no guaranteed content, so it is cleared explicitly.
    Busca::emCurso().clear();
    for (const auto& b : buscas) b->abandona();
    // Callbacks still waiting are dropped without an answer.
    downloads().clear();
    revalidacoes().clear();
    musicasDoDisco = 0;
    musicasDaRede = 0;
}

std::size_t TavBaixa::buscasEmCurso() { return Busca::emCurso().size(); }

ClassRef TavBaixa::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Object>(kClassName)
        .staticMethod("inicia", &TavBaixa::inicia)
        .staticMethodRaw("obter",
                         [](const Args& args) -> Value {
                             obter(fromValue<std::string>(argAt(args, 0)), argAt(args, 1).toFunction());
                             return Value();
                         })
        .staticMethodRaw("carregaLoader",
                         [](const Args& args) -> Value {
                             // A value that is not a Loader arrives as null and makes
                             // carregaLoader throw its TypeError.
                             carregaLoader(argAt(args, 0).as<Loader>(), fromValue<std::string>(argAt(args, 1)));
                             return Value();
                         })
        .staticMethod("urlMusica", &TavBaixa::urlMusica)
        .staticVariable("musicasDoDisco", &musicasDoDisco)
        .staticVariable("musicasDaRede", &musicasDaRede)
        .registerIn(domain);
}

} // namespace launcher
