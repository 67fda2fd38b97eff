#pragma once
// The application's main class: constructing it starts the application, and
// one instance lives for the whole run. It sets up the stage and the
// application-wide services, shows the login screen, checks silently for a
// newer package, signs the player in against the portal and hosts the
// loading shell.
#include "platform/core/Timer.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {
class ApplicationDomain;
class DisplayObjectContainer;
class Event;
class IOErrorEvent;
class Loader;
class LoaderContext;
class UncaughtErrorEvent;
class ByteArray;
} // namespace ambrel

namespace launcher {

class TelaLogin;
class AtualizadorApp;
class BotaoConexao;
class PedidoLimitado;
class PainelPrecarga;
class TavPrecarga;
struct ListaPrecarga;

class LauncherAndroid : public ambrel::Sprite {
public:
    static constexpr int LIMITE_LOGIN_MS = 20000;
    static constexpr int MAX_TENTATIVAS = 60;
    static constexpr int LIMITE_VERIFICACAO_MS = 8000;
    static constexpr int PAUSA_TENTATIVA_MS = 5000;
    // The preload list's time-out, and the pause on "Tudo pronto!".
    static constexpr int LIMITE_PRECARGA_MS = 8000;
    static constexpr int PAUSA_PRECARGA_MS = 900;
    // Shown once on the first login screen of a start whose storage takes no writes.
    static constexpr const char* AVISO_SEM_GRAVACAO = "Não foi possível gravar os dados neste aparelho.";
    // The shell movie in the application package.
    static constexpr const char* LOADING = "app:/Loading_android";

    // Builds the launcher on the stage's root and runs the start order.
    static std::shared_ptr<LauncherAndroid> cria(const std::shared_ptr<ambrel::Stage>& stage);
    static std::shared_ptr<LauncherAndroid> instancia();

    std::string PORTAL() const;
    std::string versaoInstalada() const;
    std::string idiomaDoJogo() const;

    // --- what the run looks like from outside (the headless road, tests) ---
    std::shared_ptr<TelaLogin> tela() const { return _tela; }
    std::shared_ptr<BotaoConexao> botao() const { return _botao; }
    std::shared_ptr<AtualizadorApp> atualizador() const { return _atualizador; }
    // An update check is on its way.
    bool verificandoAtualizacao() const;
    std::shared_ptr<ambrel::Loader> jogo() const { return _jogo; }
    bool jogoIniciado() const { return _jogoIniciado; }
    bool reconectando() const { return _reconectando; }
    int tentativas() const { return _tentativas; }
    // Why the last load of the shell failed (for the headless road's report).
    const std::string& ultimoErroJogo() const { return _erroJogo; }
    // The pending auto-login step of the start order: signs in with these
    // credentials at once, retrying failures.
    void retomaLogin(const std::string& login, const std::string& senha);
    // Unloads the shell and stops what belongs to the running game.
    void descarregaJogo();
    // The preload of the current decision (none before or without one).
    std::shared_ptr<TavPrecarga> precargaAtual() const { return _precarga; }
    std::shared_ptr<PainelPrecarga> painelPrecarga() const { return _painelPrecarga; }
    // When the last preload list was asked for (the clock's ms; -1: never).
    double listaPrecargaPedidaEm() const { return _listaPedidaEm; }

    // --- the connection-drop watchdog and recovery ---
    static constexpr int VIGIA_MS = 2000;
    static constexpr int SAIDA_MS = 5000;
    // The translation id of the game's connection-lost text.
    static constexpr const char* ID_QUEDA = "brevan.manager.BaseManager.content01";
    // Containers down to this level below the searched layer are searched.
    static constexpr int NIVEL_MAX = 9;
    // The drop test: the game's connection-lost text in a text field under
    // layer 0 of the shell. Any error means no drop.
    bool quedaNoJogo();
    // The same test in a shell's domain, with the drop text kept in
    // `msgQueda` once the shell's table knows it.
    static bool quedaNoDominio(ambrel::ApplicationDomain& dominio, std::string& msgQueda);
    // A text field holding `texto` among the children of `container` or of
    // its containers, `nivel` being the container's own level.
    static bool contemTexto(const ambrel::DisplayObjectContainer* container, const std::string& texto, int nivel);
    bool vigiando() const { return _vigia && _vigia->running(); }
    const std::string& msgQueda() const { return _msgQueda; }
    int reconexoes() const { return _reconexoes; }
    bool fechando() const { return static_cast<bool>(_saida); }

    LauncherAndroid();
    ~LauncherAndroid() override;

protected:
    std::string nativeClassName() const override { return "LauncherAndroid"; }

private:
    void inicia();
    void montaLogin();
    void verificaAtualizacao(bool manual);
    void mostraAviso(const std::string& manifesto, const std::string& versao);
    void mostraAjuda();
    void verificaAgora();
    void limparCache();
    void entrar();
    void respostaLogin(const std::optional<std::string>& corpo, int status);
    void falha(const std::string& mensagem, std::optional<int> numero = std::nullopt);
    void precarga();
    void comecaPrecarga(const ListaPrecarga& lista);
    void baixaJogo();
    void rodaJogo(std::shared_ptr<ambrel::ByteArray> bytes);
    bool doJogoAtual(const ambrel::Event& e) const;
    void quandoJogoInicia(ambrel::Event& e);
    void quandoJogoFalha(ambrel::IOErrorEvent& e);
    void calaErroDoJogo(ambrel::UncaughtErrorEvent& e);
    void aoIniciarJogo();
    void falhaJogo(const std::string& motivo);
    void montaBotao();
    void tiraBotao();
    void descartaTela();
    void iniciaVigia();
    void vigia();
    void reconectar();
    void sair();

    std::shared_ptr<TelaLogin> _tela;
    std::shared_ptr<ambrel::Loader> _jogo;
    std::string _login;
    std::string _ficha;
    std::string _credLogin;
    std::string _credSenha;
    bool _reconectando = false;
    int _tentativas = 0;
    int _reconexoes = 0;
    bool _jogoIniciado = false;
    std::string _erroJogo;
    std::shared_ptr<BotaoConexao> _botao;
    std::shared_ptr<AtualizadorApp> _atualizador;

    // What the sign-in in flight sent: the answer is handled with these, not
    // with what the fields hold by then.
    struct Envio {
        std::string login;
        std::string senha;
        bool lembrar = false;
    };
    Envio _envio;
    // A new request replaces (and so ends) the one before.
    std::shared_ptr<PedidoLimitado> _pedidoLogin;
    std::shared_ptr<PedidoLimitado> _pedidoVersao;
    std::shared_ptr<ambrel::Timer> _pausa;
    std::shared_ptr<ambrel::Timer> _vigia;
    std::string _msgQueda;
    // The exit after a second drop in one run.
    std::shared_ptr<ambrel::Timer> _saida;

    // The preload decision under way: whatever ends it (list, skip, end,
    // time-out) goes on to the game once.
    struct DecisaoPrecarga {
        bool seguiu = false;
        bool terminando = false;
        std::string assinatura;
    };
    void segue(const std::shared_ptr<DecisaoPrecarga>& decisao);
    void terminaPrecarga(const std::shared_ptr<DecisaoPrecarga>& decisao, bool pulou);
    // The downloader's and the panel's notices.
    void progressoPrecarga(ambrel::Event& e);
    void fimPrecarga(ambrel::Event& e);
    void pulaPrecarga(ambrel::Event& e);
    std::shared_ptr<DecisaoPrecarga> _decisao;
    std::shared_ptr<PedidoLimitado> _pedidoPrecarga;
    double _listaPedidaEm = -1;
    std::shared_ptr<TavPrecarga> _precarga;
    std::shared_ptr<PainelPrecarga> _painelPrecarga;
    std::shared_ptr<ambrel::Timer> _pausaPrecarga;
};

} // namespace launcher
