#pragma once
// The launcher's screen before the game: saved accounts, the forms to sign
// in, add and edit an account, the language buttons, the version line and
// the help and cache links. It holds one notice slot (a panel shown over
// everything). It knows nothing of the portal: it reports to its owner by
// events ("complete", "verificar", "ajuda", "limparcache", "idioma") and is
// driven through the operations below.
#include "launcher/ContasSalvas.h"

#include "platform/core/Function.h"
#include "platform/display/DeviceFonts.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {
class Bitmap;
class BitmapData;
class Event;
class KeyboardEvent;
class MouseEvent;
class Shape;
class Stage;
class TextField;
} // namespace ambrel

namespace launcher {

class Botao;
class ListaContas;

class TelaLogin : public ambrel::Sprite {
public:
    static constexpr double BASE_L = 1360;
    static constexpr double BASE_A = 800;
    // Up to this many rows at the top of the background may be cut off.
    static constexpr double FAIXA_LOGO_FUNDO = 100;
    static constexpr std::uint32_t CREME = 0xECDAA8;
    static constexpr std::uint32_t OURO = 0xE8C277;
    static constexpr const char* FUNDO = "app:/assets/fundo.jpg";
    static constexpr const char* LOGO = "app:/assets/logo.png";

    explicit TelaLogin(std::string urlCadastro);
    ~TelaLogin() override;

    // The fonts that the screen's texts are laid out in on a first start
    // (no saved account), each with a sample of its texts: the start loads
    // them while it gets ready.
    static std::vector<ambrel::DeviceFontUse> fontesDoInicio();

    // Builds the screen (separate from the constructor: children need the
    // screen's own shared pointer).
    void constroi();
    void descarta();

    void versao(const std::string& v);
    void mensagem(const std::string& texto, bool erro = false);
    void setOcupado(bool v);
    bool ocupado() const { return _ocupado; }
    void setBloqueada(bool v);
    bool bloqueada() const { return _bloqueada; }
    std::string login() const;
    std::string senha() const;
    bool lembrar() const { return _lembrar; }
    // Saves with the credentials that were sent, not what the fields hold now.
    // True when the account is now saved; false when the player did not ask
    // for it or it could not be written (the sign-in goes on either way).
    bool guardaLogin(const std::string& login, const std::string& senha, bool lembrar);
    void senhaRecusada(const std::string& msg);
    void reconecta(const std::string& login, const std::string& senha);
    void mostraAviso(std::shared_ptr<ambrel::DisplayObject> painel);
    void fechaAviso();

    // --- what the headless road and tests look at ---
    std::shared_ptr<ambrel::TextField> campoLogin() const { return _campoLogin; }
    std::shared_ptr<ambrel::TextField> campoSenha() const { return _campoSenha; }
    std::shared_ptr<ambrel::DisplayObject> botaoEnviar() const;
    std::shared_ptr<Botao> botaoMostrar() const { return _mostrar; }
    std::shared_ptr<ambrel::Sprite> caixaLembrar() const { return _caixaLembrar; }
    std::string modo() const { return _modo; }
    std::string textoMensagem() const;
    std::shared_ptr<ambrel::TextField> campoMensagem() const { return _status; }
    std::shared_ptr<ambrel::TextField> titulo() const { return _titulo; }
    std::shared_ptr<ambrel::DisplayObject> aviso() const { return _aviso; }
    std::shared_ptr<ListaContas> listaContas() const { return _lista; }
    const std::vector<std::shared_ptr<Botao>>& botoesIdioma() const { return _idiomas; }
    std::shared_ptr<ambrel::TextField> linkVoltar() const { return _voltar; }
    std::shared_ptr<ambrel::TextField> linkCriar() const { return _criar; }
    std::shared_ptr<ambrel::TextField> linkRemover() const { return _remover; }
    std::shared_ptr<ambrel::TextField> linhaVersao() const { return _versao; }
    std::shared_ptr<ambrel::TextField> linkAjuda() const { return _ajuda; }
    std::shared_ptr<ambrel::TextField> linkCache() const { return _cache; }
    std::shared_ptr<ambrel::Bitmap> fundo() const { return _fundo; }
    std::shared_ptr<ambrel::Bitmap> logo() const { return _logo; }
    std::shared_ptr<ambrel::Sprite> escurecimento() const { return _escuro; }
    std::shared_ptr<ambrel::Sprite> canvas() const { return _canvas; }

protected:
    std::string nativeClassName() const override { return "TelaLogin"; }

private:
    void montaPainel();
    void montaFormulario();
    void montaRodape();
    void montaIdiomas();
    void desenhaMarca();
    void layout();
    void posicionaRodape();

    void mostraLista(const std::string& aviso = "");
    void mostraFormulario(const std::string& modo, const std::optional<Conta>& conta, const std::string& aviso = "");
    // The same with the saved accounts already read, so a caller that has
    // just read them (to choose the mode) does not open the store again.
    void mostraLista(const std::vector<Conta>& contas, const std::string& aviso);
    void mostraFormulario(const std::string& modo, const std::optional<Conta>& conta, const std::string& aviso,
                          bool haContas);
    // The list when there are saved accounts, else the form for a new one.
    void mostraInicio(const std::string& aviso);
    void enviar();
    void escolheConta();
    void editaConta();
    void adicionaConta();
    void voltar();
    void removerConta();
    void abreCadastro();
    void alternaSenha();
    void alternaLembrar();
    void digitou();
    void limpaCache();
    void tocaIdioma(ambrel::MouseEvent& e);
    void escolheIdioma(const std::string& codigo);
    void aoEntrarNoPalco(ambrel::Event& e);
    void teclaNoLogin(ambrel::KeyboardEvent& e);
    void teclaNaSenha(ambrel::KeyboardEvent& e);
    void pedeVerificacao();
    void pedeAjuda();
    void mascara(bool oculta);
    void focaSenha(bool selecionaTudo);
    void semFoco();
    void avisa(const char* tipo);
    void statusEm(double y, double altura);
    void poeLink(const std::shared_ptr<ambrel::TextField>& campo, const std::string& html);
    // Runs fn on a tap of obj, with this screen still alive.
    void aoTocar(const std::shared_ptr<ambrel::DisplayObject>& obj, void (TelaLogin::*fn)());

    std::string _urlCadastro;
    std::string _modo = "novo";
    bool _lembrar = true;
    bool _ocupado = false;
    bool _bloqueada = false;
    std::shared_ptr<ambrel::DisplayObject> _aviso;
    std::string _editando;
    std::optional<Conta> _contaCartao;
    bool _viaCartao = false;
    bool _entrarAoSalvar = false;
    bool _removerArmado = false;
    bool _limpaArmado = false;
    bool _mascarada = true;
    // The notice that asks for the login and password is on screen.
    bool _pedePreencher = false;

    std::shared_ptr<ambrel::Bitmap> _fundo;
    std::shared_ptr<ambrel::Sprite> _escuro;
    std::shared_ptr<ambrel::Sprite> _canvas;
    std::shared_ptr<ambrel::Bitmap> _logo;
    std::shared_ptr<ambrel::Sprite> _painel;
    std::shared_ptr<ambrel::TextField> _titulo;
    std::shared_ptr<ListaContas> _lista;
    std::shared_ptr<ambrel::Sprite> _formulario;
    std::shared_ptr<ambrel::TextField> _rotuloLogin;
    std::shared_ptr<ambrel::TextField> _campoLogin;
    std::shared_ptr<ambrel::TextField> _rotuloSenha;
    std::shared_ptr<ambrel::TextField> _campoSenha;
    std::shared_ptr<Botao> _mostrar;
    std::shared_ptr<ambrel::Sprite> _caixaLembrar;
    std::shared_ptr<ambrel::Shape> _tique;
    std::shared_ptr<Botao> _enviar;
    std::shared_ptr<ambrel::TextField> _voltar;
    std::shared_ptr<ambrel::TextField> _status;
    std::shared_ptr<ambrel::TextField> _criar;
    std::shared_ptr<ambrel::TextField> _remover;
    std::shared_ptr<ambrel::TextField> _versao;
    std::shared_ptr<ambrel::TextField> _ajuda;
    std::shared_ptr<ambrel::TextField> _cache;
    std::vector<std::shared_ptr<Botao>> _idiomas;

    std::weak_ptr<ambrel::Stage> _palco;
};

} // namespace launcher
