#include "launcher/LauncherAndroid.h"

#include "launcher/AjudaSegundoPlano.h"
#include "launcher/Armazem.h"
#include "launcher/AtualizadorApp.h"
#include "launcher/BotaoConexao.h"
#include "launcher/CompatGpu.h"
#include "launcher/Configuracao.h"
#include "launcher/CtrlToque.h"
#include "launcher/GanchosJogo.h"
#include "launcher/Idiomas.h"
#include "launcher/ModuloMapaAndroid.h"
#include "launcher/MotorAndroid.h"
#include "launcher/PassoGuardado.h"
#include "launcher/PedidoLimitado.h"
#include "launcher/QteToque.h"
#include "launcher/RegistroCache.h"
#include "launcher/Regras.h"
#include "launcher/Reinicio.h"
#include "launcher/TavBaixa.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TelaLogin.h"
#include "launcher/TelemetriaApp.h"
#include "launcher/ToqueSkill.h"

#include "platform/app/ApplicationDescriptor.h"
#include "platform/app/NativeApplication.h"
#include "platform/core/ApplicationDomain.h"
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
} // namespace

LauncherAndroid::LauncherAndroid() : _atualizador(std::make_shared<AtualizadorApp>()) {}
LauncherAndroid::~LauncherAndroid() {
    // Running timers are kept by the frame loop: none outlives its launcher.
    if (_vigia) _vigia->stop();
    if (_saida) _saida->stop();
}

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
    std::string versao;
    tentaPasso("reading the installed version", [&] { versao = ApplicationDescriptor::read().versionNumber(); });
    return versao;
}

std::string LauncherAndroid::idiomaDoJogo() const {
    std::optional<std::string> atual, idioma;
    bool lido = tentaPasso("reading the game language", [&] {
        atual = Armazem::lePreferencia("idiomaAtual");
        idioma = Armazem::lePreferencia("idioma");
    });
    if (!lido) atual = idioma = std::nullopt;
    return launcher::idiomaDoJogo(atual, idioma, Idiomas::codigo());
}

void LauncherAndroid::inicia() {
    auto st = stage();
    // 1. Stage: "T" on screens narrower than 16:9, else "B"; the whole
    //    design area visible.
    tentaPasso("start: the stage", [&] {
        st->setAlign(st->fullScreenWidth() * 9 < st->fullScreenHeight() * 16 ? "T" : "B");
        st->setScaleMode("showAll");
        st->setQuality("medium");
        st->setColor(0x000000);
    });
    // 2. Performance switch: whether glows and outlines call for a filter proxy.
    tentaPasso("start: the performance switch", [&] { ModoDesempenho::le(st); });
    // 3. Keep the device awake while the application runs.
    tentaPasso("start: keeping the device awake",
               [] { NativeApplication::nativeApplication()->setSystemIdleMode("keepAwake"); });
    // Whether the storage takes writes: when it does not, the run goes on
    // with what needs none and the login screen says once that nothing
    // can be saved.
    tentaPasso("start: the storage check", [] { Armazem::verificaGravacao(); });
    // 4. Interface languages.
    tentaPasso("start: the interface languages", [] { Idiomas::inicia(); });
    // 5. Disk cache of game files, reachable by name from the shell's
    //    domain (inactive when its folder is unusable).
    tentaPasso("start: the disk cache", [] {
        registraClassesCache(*ApplicationDomain::current());
        TavCacheDisco::inicia();
    });
    // 6. Download hook: the shell and the game find it by name.
    tentaPasso("start: the download hook", [] {
        registraGanchosDeJogo(*ApplicationDomain::current());
        TavBaixa::inicia();
    });
    // 7. Module patch table; without a readable one no module is patched.
    tentaPasso("start: the module patch table", [] { ModuloMapaAndroid::inicia(); });
    // 8. Login screen.
    tentaPasso("start: the login screen", [&] {
        montaLogin();
        if (!Armazem::gravavel() && _tela) _tela->mensagem(AVISO_SEM_GRAVACAO, true);
    });
    // 9. Silent update check.
    tentaPasso("start: the update check", [&] { verificaAtualizacao(false); });
    // 10. Pending auto-login after a restart: signs in by itself.
    tentaPasso("start: the pending auto-login", [&] {
        if (auto r = Reinicio::pendente()) retomaLogin(r->login, r->senha);
    });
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
    auto eu = self<LauncherAndroid>();
    tela->addEventListener("complete", Function::bind(eu, &LauncherAndroid::entrar));
    tela->addEventListener("verificar", Function::bind(eu, &LauncherAndroid::verificaAgora));
    tela->addEventListener("ajuda", Function::bind(eu, &LauncherAndroid::mostraAjuda));
    tela->addEventListener("limparcache", Function::bind(eu, &LauncherAndroid::limparCache));
    tela->addEventListener("idioma", Function::bind(eu, &LauncherAndroid::montaLogin));
    addChildAt(tela, 0);
    tela->versao(versaoInstalada());
    // An update notice still open (displaced, or on the screen this one
    // replaces) comes back, with its block when mandatory.
    _atualizador->telaNova(tela);
}

void LauncherAndroid::mostraAjuda() {
    if (!_tela) return;
    auto ajuda = std::make_shared<AjudaSegundoPlano>();
    ajuda->addEventListener(Event::CLOSE, Function::bind(_tela, &TelaLogin::fechaAviso));
    _tela->mostraAviso(ajuda);
}

void LauncherAndroid::verificaAgora() { verificaAtualizacao(true); }

bool LauncherAndroid::verificandoAtualizacao() const { return _pedidoVersao && !_pedidoVersao->acabou(); }

void LauncherAndroid::verificaAtualizacao(bool manual) {
    auto self = weakSelf<LauncherAndroid>();
    auto fim = [self, manual](const Desfecho& d) {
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
            if (v != doc->end() && v->is_string() && a != doc->end() && a->is_string())
                novo = compara(v->get<std::string>(), instalada) > 0;
        }
        if (novo) s->mostraAviso(util::Json::dump(*doc), instalada);
        else if (manual) s->_tela->mensagem(Idiomas::f("Você já está na versão mais nova ({0}).", {instalada}));
    };
    auto url = PORTAL() + "/android/versao.json?rnd=" + numberToString(util::Random::global().random());
    if (!enderecoPermitido(url)) {
        // The answer names the package to install: it is taken only from
        // where the sign-in would send credentials (https, or http to this
        // machine). Anything else is refused before it is sent.
        _pedidoVersao = PedidoLimitado::recusa(fim);
        return;
    }
    _pedidoVersao = PedidoLimitado::envia(std::make_shared<URLRequest>(url), LIMITE_VERIFICACAO_MS, fim);
}

void LauncherAndroid::mostraAviso(const std::string& manifesto, const std::string& versao) {
    auto m = util::Json::parse(manifesto);
    if (m && _tela) _atualizador->mostrar(_tela, PORTAL(), *m, versao);
}

void LauncherAndroid::entrar() {
    if (!_tela) return;
    _tela->setOcupado(true);
    _tela->mensagem("Conectando...");
    // What is sent is fixed now: edits made while the request runs change
    // neither what is saved nor what a reconnect reuses.
    _envio = Envio{_tela->login(), _tela->senha(), _tela->lembrar()};

    auto self = weakSelf<LauncherAndroid>();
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
        precarga();
        return;
    case RespostaLogin::Tipo::Recusa:
        if (_tela) {
            _reconectando = false;
            _tela->senhaRecusada(r.erro);
            return;
        }
        falha(r.erro);
        return;
    case RespostaLogin::Tipo::Falha: falha(r.mensagem, r.numero); return;
    }
}

void LauncherAndroid::falha(const std::string& mensagem, std::optional<int> numero) {
    // Templates are translated before they are filled, so a filled message
    // still finds its translation.
    auto texto = [&] { return numero ? Idiomas::f(mensagem, {std::to_string(*numero)}) : mensagem; };
    if (_reconectando && _tela) {
        if (_tentativas < MAX_TENTATIVAS) {
            ++_tentativas;
            _tela->mensagem(
                Idiomas::f("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo {0}/{1}...",
                           {std::to_string(_tentativas), std::to_string(MAX_TENTATIVAS)}));
            if (_pausa) _pausa->stop();
            auto self = weakSelf<LauncherAndroid>();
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

void LauncherAndroid::baixaJogo() {
    // The package read completes on a later frame, as a loader's would.
    Runtime::instance().post([self = weakSelf<LauncherAndroid>()] {
        auto s = self.lock();
        if (!s) return;
        std::optional<util::Bytes> bytes;
        if (!tentaPasso("reading the shell package", [&] { bytes = readFile(*File::fromUrl(LOADING)); })) bytes.reset();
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
        {"http", Value(protocoloDoPortal(PORTAL()))},
    });
    // The test bridge stands in for a test page, which would set dbg.
    if (Configuracao::atual().ponteTeste) params->set("dbg", Value("1"));
    auto contexto = std::make_shared<LoaderContext>();
    contexto->applicationDomain = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    contexto->allowCodeImport = true;
    contexto->parameters = params;
    // 2. The loader.
    auto jogo = std::make_shared<Loader>();
    _jogo = jogo;
    _jogoIniciado = false;
    // 3. Telemetry for this game start.
    auto base = makeRecord({
        {"login", Value(_login)},
        {"ficha", Value(_ficha)},
        {"app", Value(versaoInstalada())},
        {"idioma", Value(idiomaDoJogo())},
        {"modo", Value(ModoDesempenho::nome())},
    });
    TelemetriaApp::inicia(stage(), jogo, PORTAL(), base);
    // 4. Errors thrown by the shell's or the game's code are not the
    //    launcher's to show.
    auto eu = self<LauncherAndroid>();
    jogo->contentLoaderInfo()->uncaughtErrorEvents()->addEventListener(
        UncaughtErrorEvent::UNCAUGHT_ERROR, Function::bind(eu, &LauncherAndroid::calaErroDoJogo));
    // 5. Initialisation.
    jogo->contentLoaderInfo()->addEventListener(Event::INIT, Function::bind(eu, &LauncherAndroid::quandoJogoInicia));
    // 6. Load error.
    jogo->contentLoaderInfo()->addEventListener(IOErrorEvent::IO_ERROR,
                                                Function::bind(eu, &LauncherAndroid::quandoJogoFalha));
    // 7. Above the login screen, which stays until the shell has initialised.
    addChild(jogo);
    // 8. The software filter proxies, in every render mode but "direct"
    //    (an unreadable descriptor gives "", which starts them too).
    if (MotorAndroid::renderMode() != "direct")
        tentaPasso("game start: the filter proxies", [&] { CompatGpu::inicia(self<LauncherAndroid>()); });
    // 9-11. The touch adapters (long-press Ctrl, quick-time swipes, skill ripple).
    //       Ahead of the shell's and the game's own listeners; only their
    //       first start installs anything, later ones hand the quick-time
    //       adapter the new game's loader.
    CtrlToque::inicia(stage());
    QteToque::inicia(stage(), jogo);
    ToqueSkill::inicia(stage());
    // 12. The hardware-3D decision; only its answer (at once, or after a
    //     probe of at most 5000 ms) loads the shell. A game start replaced
    //     meanwhile loads nothing.
    auto self = weakSelf<LauncherAndroid>();
    std::weak_ptr<Loader> cedo = jogo;
    MotorAndroid::decide(stage(), [self, cedo, bytes, contexto] {
        auto s = self.lock();
        auto j = cedo.lock();
        if (!s || !j || s->_jogo != j) return;
        j->loadBytes(bytes, contexto);
    });
}

void LauncherAndroid::calaErroDoJogo(UncaughtErrorEvent& e) { e.preventDefault(); }

bool LauncherAndroid::doJogoAtual(const Event& e) const {
    // A notice of a loader that was replaced or dropped in the meantime is
    // not about the current game.
    return _jogo && e.target() == _jogo->contentLoaderInfo();
}

void LauncherAndroid::quandoJogoInicia(Event& e) {
    if (doJogoAtual(e)) aoIniciarJogo();
}

void LauncherAndroid::quandoJogoFalha(IOErrorEvent& e) {
    if (doJogoAtual(e)) falhaJogo(e.text);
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
    // 1. The hardware-3D decision into the shell's settings.
    if (_jogo) MotorAndroid::aplica(_jogo->contentLoaderInfo()->applicationDomain());
    // 2. The login screen goes.
    descartaTela();
    // 3. The reconnect is over.
    _reconectando = false;
    _tentativas = 0;
    // 4. The drop watchdog.
    iniciaVigia();
    // 5. The connection button.
    montaBotao();
}

void LauncherAndroid::montaBotao() {
    tiraBotao();
    auto b = std::make_shared<BotaoConexao>();
    b->constroi();
    _botao = b;
    auto eu = self<LauncherAndroid>();
    b->addEventListener(BotaoConexao::RECONECTAR, Function::bind(eu, &LauncherAndroid::reconectar));
    b->addEventListener(BotaoConexao::SAIR, Function::bind(eu, &LauncherAndroid::sair));
    b->addEventListener(BotaoConexao::LIMPAR, Function::bind(eu, &LauncherAndroid::limparCache));
    stage()->addChild(b);
}

void LauncherAndroid::tiraBotao() {
    if (!_botao) return;
    _botao->descarta();
    _botao.reset();
}

void LauncherAndroid::descarregaJogo() {
    tiraBotao();
    // No tick may test a shell that is going away.
    if (_vigia) _vigia->stop();
    if (_jogo) {
        tentaPasso("unloading the shell", [&] { _jogo->unloadAndStop(true); });
        if (auto p = _jogo->parent()) p->removeChild(_jogo);
        _jogo.reset();
    }
    _jogoIniciado = false;
}

} // namespace launcher
