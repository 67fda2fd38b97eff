#include "launcher/LauncherAndroid.h"

#include "launcher/AjudaSegundoPlano.h"
#include "launcher/BotaoConexao.h"
#include "launcher/Configuracao.h"
#include "launcher/Armazem.h"
#include "launcher/Idiomas.h"
#include "launcher/PedidoLimitado.h"
#include "launcher/Regras.h"
#include "launcher/TelaLogin.h"

#include "platform/app/ApplicationDescriptor.h"
#include "platform/app/NativeApplication.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/loader/Loader.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Json.h"
#include "platform/util/Random.h"
#include "platform/util/Text.h"

namespace launcher {

using namespace ambrel;

namespace {
std::weak_ptr<LauncherAndroid>& unica() {
    static std::weak_ptr<LauncherAndroid> w;
    return w;
}

// Runs a step of the start order so that its failure never stops the next.
template <class F> void passo(F&& f) {
    try {
        f();
    } catch (...) {
    }
}
} // namespace

LauncherAndroid::LauncherAndroid() = default;
LauncherAndroid::~LauncherAndroid() = default;

std::shared_ptr<LauncherAndroid> LauncherAndroid::instancia() { return unica().lock(); }

std::shared_ptr<LauncherAndroid> LauncherAndroid::cria(const std::shared_ptr<Stage>& stage) {
    auto l = std::make_shared<LauncherAndroid>();
    unica() = l;
    stage->addChild(l);
    l->inicia();
    return l;
}

std::string LauncherAndroid::PORTAL() const { return Configuracao::atual().portal; }

std::string LauncherAndroid::versaoInstalada() const {
    try {
        return ApplicationDescriptor::read().versionNumber();
    } catch (...) {
        return "";
    }
}

std::string LauncherAndroid::idiomaDoJogo() const {
    std::optional<std::string> guardado;
    try {
        guardado = Armazem::lePreferencia("idiomaAtual");
        if (!guardado) guardado = Armazem::lePreferencia("idioma");
    } catch (...) {
        guardado.reset();
    }
    return launcher::idiomaDoJogo(guardado, Idiomas::codigo());
}

void LauncherAndroid::inicia() {
    auto st = stage();
    // 1. Stage: "T" on screens narrower than 16:9, else "B"; the whole
    //    design area visible.
    passo([&] {
        st->setAlign(st->fullScreenWidth() * 9 < st->fullScreenHeight() * 16 ? "T" : "B");
        st->setScaleMode("showAll");
        st->setQuality("medium");
        st->setColor(0x000000);
    });
    // 2. Performance switch: later.
    // 3. Keep the device awake while the application runs.
    passo([] { NativeApplication::nativeApplication()->setSystemIdleMode("keepAwake"); });
    // 4. Interface languages.
    passo([] { Idiomas::inicia(); });
    // 5-7. Disk cache, download hook, module patch table: later.
    // 8. Login screen.
    passo([&] { montaLogin(); });
    // 9. Silent update check.
    passo([&] { verificaAtualizacao(false); });
    // 10. Pending auto-login after a restart: later.
}

void LauncherAndroid::descartaTela() {
    if (!_tela) return;
    _tela->descarta();
    if (auto p = _tela->parent()) p->removeChild(_tela);
    _tela.reset();
}

void LauncherAndroid::montaLogin() {
    // A screen still standing is disposed before the new one is built.
    descartaTela();
    auto tela = std::make_shared<TelaLogin>(PORTAL() + "/criar-conta?lang=" + Idiomas::codigo());
    tela->constroi();
    _tela = tela;
    std::weak_ptr<LauncherAndroid> self = std::static_pointer_cast<LauncherAndroid>(shared_from_this());
    auto on = [&](const char* tipo, std::function<void(LauncherAndroid&)> fn) {
        tela->addEventListener(tipo, Function::make([self, fn] {
            if (auto s = self.lock()) fn(*s);
        }));
    };
    on("complete", [](LauncherAndroid& l) { l.entrar(); });
    on("verificar", [](LauncherAndroid& l) { l.verificaAtualizacao(true); });
    on("ajuda", [](LauncherAndroid& l) { l.mostraAjuda(); });
    on("limparcache", [](LauncherAndroid&) { /* cache clearing comes with the disk cache */ });
    on("idioma", [](LauncherAndroid& l) { l.montaLogin(); });
    addChildAt(tela, 0);
    tela->versao(versaoInstalada());
}

void LauncherAndroid::mostraAjuda() {
    if (!_tela) return;
    auto ajuda = std::make_shared<AjudaSegundoPlano>();
    std::weak_ptr<TelaLogin> tela = _tela;
    ajuda->addEventListener(Event::CLOSE, Function::make([tela] {
        if (auto t = tela.lock()) t->fechaAviso();
    }));
    _tela->mostraAviso(ajuda);
}

void LauncherAndroid::verificaAtualizacao(bool manual) {
    std::weak_ptr<LauncherAndroid> self = std::static_pointer_cast<LauncherAndroid>(shared_from_this());
    auto req = std::make_shared<URLRequest>(PORTAL() + "/android/versao.json?rnd=" +
                                            numberToString(util::Random::global().random()));
    _pedidoVersao = PedidoLimitado::envia(req, LIMITE_VERIFICACAO_MS, [self, manual](const Desfecho& d) {
        auto s = self.lock();
        if (!s || !s->_tela) return;
        if (d.tipo != Desfecho::Tipo::Resposta) {
            // A silent check fails without a word.
            if (manual) s->_tela->mensagem("Não foi possível verificar agora. Tente de novo em instantes.", true);
            return;
        }
        auto instalada = s->versaoInstalada();
        auto doc = util::Json::parse(d.corpo.value_or(""));
        bool novo = false;
        if (doc && doc->is_object()) {
            auto v = doc->find("versao");
            auto a = doc->find("arquivo");
            if (v != doc->end() && v->is_string() && a != doc->end() && !a->is_null())
                novo = compara(v->get<std::string>(), instalada) > 0;
        }
        if (novo) s->mostraAviso(util::Json::dump(*doc), instalada);
        else if (manual) s->_tela->mensagem(Idiomas::f("Você já está na versão mais nova ({0}).", {instalada}));
    });
}

void LauncherAndroid::mostraAviso(const std::string& /*manifesto*/, const std::string& /*versao*/) {
    // The update flow that shows the notice comes with the application
    // update; until then a newer package is simply not announced.
}

void LauncherAndroid::entrar() {
    if (!_tela) return;
    _tela->setOcupado(true);
    _tela->mensagem("Conectando...");
    // What is sent is fixed now: edits made while the request runs change
    // neither what is saved nor what a reconnect reuses.
    _envio = Envio{_tela->login(), _tela->senha(), _tela->lembrar()};

    std::weak_ptr<LauncherAndroid> self = std::static_pointer_cast<LauncherAndroid>(shared_from_this());
    auto fim = [self](const Desfecho& d) {
        auto s = self.lock();
        if (!s) return;
        switch (d.tipo) {
        case Desfecho::Tipo::Resposta:
        case Desfecho::Tipo::Erro: s->respostaLogin(d.corpo, d.status); return;
        case Desfecho::Tipo::Seguranca: s->falha("Sem conexão com o servidor."); return;
        case Desfecho::Tipo::Tempo:
            s->falha("O servidor não respondeu. Pode estar em manutenção; tente de novo em alguns minutos.");
            return;
        }
    };
    auto url = PORTAL() + "/api/launcher";
    if (!enderecoPermitido(url)) {
        // Credentials go only to an HTTPS portal (or the loopback
        // development server): anything else is refused like a TLS failure.
        _pedidoLogin = PedidoLimitado::recusa(fim);
        return;
    }
    auto req = std::make_shared<URLRequest>(url);
    req->method = URLRequestMethod::POST;
    req->contentType = "application/json";
    req->requestHeaders.push_back({"Accept", "application/json"});
    req->data = Value(util::Json::dump(nlohmann::json{{"login", _envio.login}, {"senha", _envio.senha}}));
    _pedidoLogin = PedidoLimitado::envia(req, LIMITE_LOGIN_MS, fim);
}

void LauncherAndroid::respostaLogin(const std::optional<std::string>& corpo, int status) {
    auto r = classificaResposta(corpo, status, _envio.login);
    switch (r.tipo) {
    case RespostaLogin::Tipo::Sucesso:
        _login = r.login;
        _ficha = r.ficha;
        _credLogin = _envio.login;
        _credSenha = _envio.senha;
        if (_tela) {
            _tela->guardaLogin(_envio.login, _envio.senha, _envio.lembrar);
            _tela->mensagem("Entrando no jogo...");
        }
        decidePrecarga();
        return;
    case RespostaLogin::Tipo::Recusa:
        if (_tela) {
            _reconectando = false;
            _tela->senhaRecusada(r.erro);
            return;
        }
        falha(r.erro);
        return;
    case RespostaLogin::Tipo::Falha:
        falha(r.mensagem, r.numero);
        return;
    }
}

void LauncherAndroid::falha(const std::string& mensagem, std::optional<int> numero) {
    // Templates are translated before they are filled, so a filled message
    // still finds its translation.
    auto texto = [&] { return numero ? Idiomas::f(mensagem, {std::to_string(*numero)}) : mensagem; };
    if (_reconectando && _tela) {
        if (_tentativas < MAX_TENTATIVAS) {
            ++_tentativas;
            _tela->mensagem(Idiomas::f("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo {0}/{1}...",
                                       {std::to_string(_tentativas), std::to_string(MAX_TENTATIVAS)}));
            if (_pausa) _pausa->stop();
            std::weak_ptr<LauncherAndroid> self = std::static_pointer_cast<LauncherAndroid>(shared_from_this());
            _pausa = Timer::once(PAUSA_TENTATIVA_MS, [self] {
                auto s = self.lock();
                if (s && s->_tela && s->_reconectando) s->_tela->reconecta(s->_credLogin, s->_credSenha);
            });
            return;
        }
        _reconectando = false;
    }
    if (_tela) {
        _tela->setOcupado(false);
        _tela->mensagem(texto(), true);
    }
}

void LauncherAndroid::retomaLogin(const std::string& login, const std::string& senha) {
    _credLogin = login;
    _credSenha = senha;
    _reconectando = true;
    _tentativas = 0;
    if (_tela) _tela->reconecta(login, senha);
}

void LauncherAndroid::decidePrecarga() {
    // Without the disk cache there is nothing to preload: straight to the game.
    baixaJogo();
}

void LauncherAndroid::baixaJogo() {
    std::weak_ptr<LauncherAndroid> self = std::static_pointer_cast<LauncherAndroid>(shared_from_this());
    // The package read completes on a later frame, as a loader's would.
    Runtime::instance().post([self] {
        auto s = self.lock();
        if (!s) return;
        std::optional<util::Bytes> bytes;
        try {
            bytes = readFile(*File::fromUrl(LOADING));
        } catch (...) {
            bytes.reset();
        }
        if (!bytes) {
            s->_erroJogo = std::string("cannot read ") + LOADING;
            s->falha("Não foi possível abrir o jogo. Tente de novo.");
            return;
        }
        s->rodaJogo(std::make_shared<ByteArray>(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
    });
}

void LauncherAndroid::rodaJogo(std::shared_ptr<ByteArray> bytes) {
    // 1. A new code domain below the launcher's, code allowed, the start
    //    parameters of the shell.
    auto params = makeRecord({
        {"user", Value(_login)},
        {"key", Value(_ficha)},
        {"site", Value("local")},
        {"config", Value(PORTAL() + "/config.xml")},
        {"playfb", Value("0")},
        {"http", Value(PORTAL().rfind("https:", 0) == 0 ? "https:" : "http:")},
    });
    auto contexto = std::make_shared<LoaderContext>();
    contexto->applicationDomain = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    contexto->allowCodeImport = true;
    contexto->parameters = params;
    // 2. The loader.
    auto jogo = std::make_shared<Loader>();
    _jogo = jogo;
    _jogoIniciado = false;
    // 3. Telemetry: later.
    // 4. Errors thrown by the shell's or the game's code are not the
    //    launcher's to show.
    jogo->contentLoaderInfo()->uncaughtErrorEvents()->addEventListener(UncaughtErrorEvent::UNCAUGHT_ERROR,
                                                  listener<UncaughtErrorEvent>([](UncaughtErrorEvent& e) { e.preventDefault(); }));
    std::weak_ptr<LauncherAndroid> self = std::static_pointer_cast<LauncherAndroid>(shared_from_this());
    std::weak_ptr<Loader> weakJogo = jogo;
    // 5. Initialisation.
    jogo->contentLoaderInfo()->addEventListener(Event::INIT, Function::make([self, weakJogo] {
        auto s = self.lock();
        if (s && s->_jogo == weakJogo.lock()) s->aoIniciarJogo();
    }));
    // 6. Load error.
    jogo->contentLoaderInfo()->addEventListener(IOErrorEvent::IO_ERROR, listener<IOErrorEvent>([self, weakJogo](IOErrorEvent& e) {
        auto s = self.lock();
        if (s && s->_jogo == weakJogo.lock()) s->falhaJogo(e.text);
    }));
    // 7. Above the login screen, which stays until the shell has initialised.
    addChild(jogo);
    // 8-11. Filter proxies and touch adapters: later.
    // 12. The hardware-3D decision answers "off" at once with the software
    //     renderer, so the bytes are loaded now.
    jogo->loadBytes(bytes, contexto);
}

void LauncherAndroid::falhaJogo(const std::string& motivo) {
    _erroJogo = motivo;
    // The failed loader is removed and forgotten before the failure shows,
    // so a retry starts from a clean display.
    if (_jogo) {
        if (auto p = _jogo->parent()) p->removeChild(_jogo);
        _jogo.reset();
    }
    falha("Não foi possível abrir o jogo. Tente de novo.");
}

void LauncherAndroid::aoIniciarJogo() {
    _jogoIniciado = true;
    // 1. Hardware-3D decision into the shell's settings: later.
    // 2. The login screen goes.
    descartaTela();
    // 3. The reconnect is over.
    _reconectando = false;
    _tentativas = 0;
    // 4. Drop watchdog: later.
    // 5. The connection button.
    montaBotao();
}

void LauncherAndroid::montaBotao() {
    tiraBotao();
    auto b = std::make_shared<BotaoConexao>();
    b->constroi();
    _botao = b;
    stage()->addChild(b);
}

void LauncherAndroid::tiraBotao() {
    if (!_botao) return;
    _botao->descarta();
    _botao.reset();
}

void LauncherAndroid::descarregaJogo() {
    tiraBotao();
    if (_jogo) {
        try {
            _jogo->unloadAndStop(true);
        } catch (...) {
        }
        if (auto p = _jogo->parent()) p->removeChild(_jogo);
        _jogo.reset();
    }
    _jogoIniciado = false;
}

} // namespace launcher
