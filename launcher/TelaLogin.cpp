/*
 * Builds and runs the launcher's sign-in screen, drawn on a canvas of BASE_L by BASE_A units that
 * layout() scales to the stage. constroi() must run first, as it creates the objects that the
 * operations, the modes and the layout use without a null check. The panel then switches between a
 * list of saved accounts and one form that serves both for a new account and for editing. A tap on
 * a card fills the hidden form fields and goes through enviar(), the same road as the button, and
 * "complete" tells the owner to read login() and senha(). The flags _viaCartao and _entrarAoSalvar
 * carry the way back from a refused password to the edit form and on to another sign-in.
 */
#include "launcher/TelaLogin.h"

#include "launcher/Armazem.h"
#include "launcher/Botao.h"
#include "launcher/Desenho.h"
#include "launcher/Idiomas.h"
#include "launcher/ListaContas.h"
#include "launcher/PassoGuardado.h"
#include "launcher/TextoExterno.h"

#include "platform/app/Browser.h"
#include "platform/core/Errors.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/util/Text.h"

#include <algorithm>
#include <cmath>

namespace launcher {

using namespace ambrel;

namespace {
// The panel that holds the controls, in canvas units.
constexpr double PAINEL_X = 760, PAINEL_Y = 120, PAINEL_L = 500, PAINEL_A = 560;
// Inside the panel: the column of the controls.
constexpr double COLUNA_X = 20, COLUNA_L = 460;
constexpr double ALFA_INATIVO = 0.55;
constexpr const char* FALHA_GRAVAR = "Não foi possível gravar as contas no aparelho.";

// Keeps a one-line text inside a column: centred, and shrunk when wider.
void centra(TextField& t, double x0, double largura) {
    // The scale goes back to 1 first, so a call after a text change measures the text at full size
    // and not as the previous call left it. In a column of 460, a text 300 wide keeps its size and
    // starts at x0 + 80; one 575 wide gets the scale 0.8 and starts at x0.
    t.setScaleX(1);
    t.setScaleY(1);
    double w = t.width();
    double s = w > largura && w > 0 ? largura / w : 1;
    t.setScaleX(s);
    t.setScaleY(s);
    t.setX(x0 + (largura - w * s) / 2);
}

// Draws on the graphics of the form itself, so the box lies behind the text field that is added
// there as a child.
void caixaDeCampo(Graphics& g, double x, double y, double largura, double altura) {
    g.lineStyle(1.5, cor::IDIOMA_ATUAL, 1);
    g.beginFill(0x0B0603, 0.9);
    g.drawRoundRect(x, y, largura, altura, 14);
    g.endFill();
}

// The height of 36 belongs to the box of 52 that the form draws: with the field 8 below the top of
// the box, 8 are left under it. Change them together.
std::shared_ptr<TextField> campoDeEntrada(double largura) {
    auto t = std::make_shared<TextField>();
    TextFormat f;
    f.font = "_sans";
    f.size = 24;
    f.color = cor::BRANCO;
    t->setDefaultTextFormat(f);
    t->setType("input");
    t->setMaxChars(64);
    t->setMultiline(false);
    t->setWordWrap(false);
    t->setWidth(largura);
    t->setHeight(36);
    return t;
}
} // namespace

TelaLogin::TelaLogin(std::string urlCadastro) : _urlCadastro(std::move(urlCadastro)) {}

// The sizes repeat those used where the screen is built: 30 for the title, 24 for the sign-in
// button and the fields, 17 for labels and status, 16 for the links, 15 for the footer, 19 for the
// languages. A size changed there has to change here too, or the start prepares a font that the
// screen does not use.
std::vector<DeviceFontUse> TelaLogin::fontesDoInicio() {
    // The language buttons name each language in its own script.
    std::string idiomas;
    for (auto& o : Idiomas::OPCOES()) {
        idiomas += o.nome;
        idiomas += ' ';
    }
    const std::string latino = "Entrar na sua conta: ação, versão · verificar atualização";
    return {
        {"_sans", 30, true, latino},     // the title
        {"_sans", 24, true, "ENTRAR"},   // the sign-in button
        {"_sans", 24, false, ""},        // the two input fields, empty
        {"_sans", 17, false, latino},    // the field labels
        {"_sans", 17, false, ""},        // the status line, empty
        {"_sans", 16, false, latino},    // the links and the show button
        {"_sans", 15, false, latino},    // the three lines under the panel
        {"_sans", 19, false, idiomas},   // the language buttons
    };
}

TelaLogin::~TelaLogin() = default;

void TelaLogin::avisa(const char* tipo) { dispatchEvent(std::make_shared<Event>(tipo)); }

// Binds through the screen's own shared pointer, so it cannot run in the constructor, where no
// shared pointer owns the screen yet.
void TelaLogin::aoTocar(const std::shared_ptr<DisplayObject>& obj, void (TelaLogin::*fn)()) {
    obj->addEventListener(MouseEvent::CLICK, Function::bind(self<TelaLogin>(), fn));
}

void TelaLogin::constroi() {
    auto eu = weakSelf<TelaLogin>();

    // Background: shown once its picture has arrived.
    _fundo = std::make_shared<Bitmap>();
    addChild(_fundo);
    // The callback holds a weak pointer: a picture that arrives after the screen is gone is
    // dropped, and a pending load does not keep the screen alive. The picture's size is needed for
    // its scale, hence the layout() once it is here.
    Desenho::carregaImagem(FUNDO, [eu](std::shared_ptr<BitmapData> dados) {
        auto s = eu.lock();
        if (!s || !s->_fundo) return;
        s->_fundo->setBitmapData(dados);
        s->_fundo->setSmoothing(true);
        s->layout();
    });

    // Darkening layer; a tap on it (the background) drops the keyboard focus.
    _escuro = std::make_shared<Sprite>();
    addChild(_escuro);
    aoTocar(_escuro, &TelaLogin::semFoco);

    // Added after the picture and the darkening layer, so the controls lie above both. Everything
    // placed on it uses fixed canvas units; layout() fits the whole to the stage.
    _canvas = std::make_shared<Sprite>();
    addChild(_canvas);

    _logo = std::make_shared<Bitmap>();
    _logo->setX(130);
    _logo->setY(157);
    _logo->setScaleX(1.35);
    _logo->setScaleY(1.35);
    _canvas->addChild(_logo);
    Desenho::carregaImagem(LOGO, [eu](std::shared_ptr<BitmapData> dados) {
        auto s = eu.lock();
        if (!s || !s->_logo) return;
        s->_logo->setBitmapData(dados);
        s->_logo->setSmoothing(true);
    });

    montaPainel();
    montaIdiomas();
    desenhaMarca();

    // Comes after the builders because it sets texts and visibility on the title, the list, the
    // form, the links and the status line, which must exist by then.
    mostraInicio("");

    addEventListener(Event::ADDED_TO_STAGE, Function::bind(self<TelaLogin>(), &TelaLogin::aoEntrarNoPalco));
}

void TelaLogin::aoEntrarNoPalco(Event& e) {
    // Goes on just for the screen's own arrival on a stage, not for an event that targets another
    // object.
    if (e.target().get() != this) return;
    auto st = stage();
    if (!st) return;
    // A fresh binding of the same method removes the listener added before.
    auto aoRedimensionar = Function::bind(self<TelaLogin>(), &TelaLogin::layout);
    // _palco remembers where the listener was put. Without this removal, a screen taken off and
    // added again could keep a listener on a former stage.
    if (auto antigo = _palco.lock()) antigo->removeEventListener(Event::RESIZE, aoRedimensionar);
    _palco = st;
    st->addEventListener(Event::RESIZE, aoRedimensionar);
    // No resize has to happen on arrival, so the first fit to the stage is made here.
    layout();
}

void TelaLogin::montaPainel() {
    _painel = std::make_shared<Sprite>();
    _painel->setX(PAINEL_X);
    _painel->setY(PAINEL_Y);
    Desenho::caixa(*_painel->graphics(), 0, 0, PAINEL_L, PAINEL_A, 22, 0.88);
    _canvas->addChild(_painel);

    _titulo = Desenho::texto(30, OURO, true, COLUNA_L, "center");
    _titulo->setX(COLUNA_X);
    _titulo->setY(26);
    _painel->addChild(_titulo);

    _lista = std::make_shared<ListaContas>();
    _painel->addChild(_lista);
    auto eu = self<TelaLogin>();
    _lista->addEventListener(ListaContas::ESCOLHER, Function::bind(eu, &TelaLogin::escolheConta));
    _lista->addEventListener(ListaContas::EDITAR, Function::bind(eu, &TelaLogin::editaConta));
    _lista->addEventListener(ListaContas::ADICIONAR, Function::bind(eu, &TelaLogin::adicionaConta));

    // The form shares the panel with the list; mostraLista() and mostraFormulario() show one and
    // hide the other.
    montaFormulario();

    _voltar = Desenho::texto(17, OURO);
    _voltar->setY(398);
    poeLink(_voltar, Idiomas::t("<u>&lt; Voltar</u>"));
    centra(*_voltar, COLUNA_X, COLUNA_L);
    _painel->addChild(_voltar);
    aoTocar(_voltar, &TelaLogin::voltar);

    _status = Desenho::texto(17, CREME, false, COLUNA_L, "center");
    // Fixed size: statusEm() gives the line its place and height for each mode, and automatic
    // sizing would work against that height.
    _status->setAutoSize("none");
    _status->setX(COLUNA_X);
    _painel->addChild(_status);

    _criar = Desenho::texto(16, OURO);
    _criar->setY(516);
    poeLink(_criar, Idiomas::t("<u>Ainda não tem conta? Criar no site</u>"));
    centra(*_criar, COLUNA_X, COLUNA_L);
    _painel->addChild(_criar);
    aoTocar(_criar, &TelaLogin::abreCadastro);

    _remover = Desenho::texto(16, cor::REMOVER);
    // Same height as the "create account" link above. The two never show together: the form shows
    // this one in mode "edita" and the other one otherwise, and the list shows just the other.
    _remover->setY(516);
    _painel->addChild(_remover);
    aoTocar(_remover, &TelaLogin::removerConta);

    montaRodape();
}

void TelaLogin::montaFormulario() {
    _formulario = std::make_shared<Sprite>();
    _painel->addChild(_formulario);
    auto& g = *_formulario->graphics();

    _rotuloLogin = Desenho::texto(17, CREME);
    _rotuloLogin->setText(Idiomas::t("Login ou e-mail"));
    _rotuloLogin->setY(89);
    _formulario->addChild(_rotuloLogin);
    caixaDeCampo(g, COLUNA_X, 118, COLUNA_L, 52);
    // 12 units of margin on each side inside the box: 460 - 24 gives 436.
    _campoLogin = campoDeEntrada(COLUNA_L - 24);
    _campoLogin->setX(COLUNA_X + 12);
    _campoLogin->setY(126);
    _formulario->addChild(_campoLogin);

    _rotuloSenha = Desenho::texto(17, CREME);
    _rotuloSenha->setText(Idiomas::t("Senha"));
    _rotuloSenha->setY(179);
    _formulario->addChild(_rotuloSenha);
    caixaDeCampo(g, COLUNA_X, 208, COLUNA_L, 52);
    // In Arabic the row reads from the right: the show button goes left.
    const bool daDireita = Desenho::alinhamentoCorpo() == "right";
    // 118 units are set aside for the show button. Reading from the left, the field runs from 32
    // to 350 and the button from 370 to 474, 6 short of the box's edge at 480. Reading from the
    // right, the button takes 26 to 130 and the field starts at 150.
    _campoSenha = campoDeEntrada(COLUNA_L - 24 - 118);
    _campoSenha->setX(daDireita ? COLUNA_X + 12 + 118 : COLUNA_X + 12);
    _campoSenha->setY(216);
    _campoSenha->setDisplayAsPassword(true);
    _formulario->addChild(_campoSenha);

    // Labels start where the reading starts: on the right in Arabic.
    for (auto* r : {&_rotuloLogin, &_rotuloSenha}) {
        // Fitted before it is placed, since the position on the right is worked out from the final
        // width.
        Desenho::encaixa(**r, COLUNA_L - 4);
        (*r)->setX(Desenho::alinhamentoCorpo() == "right" ? COLUNA_X + COLUNA_L - 2 - (*r)->width() : COLUNA_X + 2);
    }

    _mostrar = Botao::cria(Idiomas::t("Mostrar"), 104, 40, Botao::Estilo::Escuro, 16);
    _mostrar->setX(daDireita ? COLUNA_X + 6 : COLUNA_X + COLUNA_L - 104 - 6);
    _mostrar->setY(214);
    _formulario->addChild(_mostrar);
    aoTocar(_mostrar, &TelaLogin::alternaSenha);

    auto eu = self<TelaLogin>();
    // Typing answers "fill in the login and the password".
    _campoLogin->addEventListener(Event::CHANGE, Function::bind(eu, &TelaLogin::digitou));
    _campoSenha->addEventListener(Event::CHANGE, Function::bind(eu, &TelaLogin::digitou));
    _campoLogin->addEventListener(KeyboardEvent::KEY_DOWN, Function::bind(eu, &TelaLogin::teclaNoLogin));
    _campoSenha->addEventListener(KeyboardEvent::KEY_DOWN, Function::bind(eu, &TelaLogin::teclaNaSenha));

    _caixaLembrar = std::make_shared<Sprite>();
    _caixaLembrar->setX(COLUNA_X);
    _caixaLembrar->setY(276);
    _caixaLembrar->setButtonMode(true);
    // The row acts as one target: taps on the label belong to the row, which holds the click
    // listener.
    _caixaLembrar->setMouseChildren(false);
    // The box leads the row: on the left, or on the right in Arabic.
    const double xCaixa = daDireita ? COLUNA_L - 28 : 0;
    auto& gc = *_caixaLembrar->graphics();
    gc.lineStyle(2, cor::BORDA, 1);
    gc.beginFill(0x0B0603, 0.9);
    gc.drawRoundRect(xCaixa, 0, 28, 28, 8);
    gc.endFill();
    auto rotulo = Desenho::texto(17, CREME);
    rotulo->setText(Idiomas::t("Salvar esta conta no aparelho"));
    // 14 is the middle of the 28-unit box. The same sum is made again after shrinking, because the
    // height changes with the scale.
    rotulo->setY(14 - rotulo->height() / 2);
    // 40 units are kept for the box and its gap, so the label may take 420. One 525 wide gets the
    // scale 0.8.
    if (rotulo->width() > COLUNA_L - 40) {
        double s = (COLUNA_L - 40) / rotulo->width();
        rotulo->setScaleX(s);
        rotulo->setScaleY(s);
        rotulo->setY(14 - rotulo->height() / 2);
    }
    rotulo->setX(daDireita ? COLUNA_L - 40 - rotulo->width() : 40);
    _caixaLembrar->addChild(rotulo);
    // The label takes taps too: the whole row is the checkbox.
    gc.lineStyle();
    // A fill with alpha 0 is not seen but gives the gap and the label an area to tap. With a label
    // 250 wide it covers 28 to 290 when the box is on the left, and 170 to 432 when it is on the
    // right.
    gc.beginFill(0, 0);
    if (daDireita) gc.drawRect(rotulo->x(), 0, xCaixa - rotulo->x(), 28);
    else gc.drawRect(28, 0, rotulo->x() + rotulo->width() - 28, 28);
    gc.endFill();
    _formulario->addChild(_caixaLembrar);
    aoTocar(_caixaLembrar, &TelaLogin::alternaLembrar);

    _enviar = Botao::cria(Idiomas::t("ENTRAR"), COLUNA_L, 62, Botao::Estilo::Ouro, 24);
    _enviar->setX(COLUNA_X);
    _enviar->setY(324);
    _formulario->addChild(_enviar);
    aoTocar(_enviar, &TelaLogin::enviar);
}

void TelaLogin::montaRodape() {
    _versao = Desenho::texto(15, cor::VERSAO);
    _canvas->addChild(_versao);
    aoTocar(_versao, &TelaLogin::pedeVerificacao);

    _ajuda = Desenho::texto(15, OURO);
    poeLink(_ajuda, Idiomas::t("<u>O jogo cai quando você minimiza? Toque aqui</u>"));
    _canvas->addChild(_ajuda);
    aoTocar(_ajuda, &TelaLogin::pedeAjuda);

    _cache = Desenho::texto(15, OURO);
    poeLink(_cache, Idiomas::t("<u>Janela não abre ou jogo travando? Limpar cache do jogo</u>"));
    _canvas->addChild(_cache);
    aoTocar(_cache, &TelaLogin::limpaCache);
    // The version line has no text yet at this point; versao() places the three lines again when
    // it sets one.
    posicionaRodape();
}

// The panel ends at 120 + 560 = 680, so the lines stand at 690, 717 and 744. Call this again after
// changing any of the three texts, since centring depends on the width.
void TelaLogin::posicionaRodape() {
    // Three lines under the panel, each centred on it.
    double y = PAINEL_Y + PAINEL_A + 10;
    for (auto* t : {&_versao, &_ajuda, &_cache}) {
        (*t)->setY(y);
        centra(**t, PAINEL_X, PAINEL_L);
        y += 27;
    }
}

void TelaLogin::montaIdiomas() {
    const auto& opcoes = Idiomas::OPCOES();
    const int n = static_cast<int>(opcoes.size());
    // The row is 662 units wide with gaps of 10, and a button is at most 158. Four languages give
    // (662 - 30) / 4 = 158, filling 40 to 702; five give 124 after rounding down; three stay at
    // 158 and leave the row shorter. The row so ends before the panel, which starts at 760.
    const double largura = std::min(158.0, std::floor((662.0 - (n - 1) * 10.0) / n));
    for (int i = 0; i < n; ++i) {
        std::string codigo = opcoes[static_cast<std::size_t>(i)].codigo;
        auto b = Botao::cria(opcoes[static_cast<std::size_t>(i)].nome, largura, 62, Botao::Estilo::Escuro, 19);
        b->setX(40 + i * (largura + 10));
        b->setY(660);
        // tocaIdioma() reads the code back from this name, so the name must stay the plain code.
        b->setName(codigo);
        if (codigo == Idiomas::codigo()) b->pinta(cor::IDIOMA_ATUAL);
        b->addEventListener(MouseEvent::CLICK, Function::bind(self<TelaLogin>(), &TelaLogin::tocaIdioma));
        _canvas->addChild(b);
        _idiomas.push_back(b);
    }
}

// The mark is its own shape over the box, created on the first call, so it can be cleared and
// redrawn without touching the box. Needs _caixaLembrar, and so runs after montaFormulario(). Call
// it after every change of _lembrar, or the box shows the old choice.
void TelaLogin::desenhaMarca() {
    if (!_tique) {
        _tique = std::make_shared<Shape>();
        // The same offset as the box has in its row, 460 - 28 = 432.
        if (Desenho::alinhamentoCorpo() == "right") _tique->setX(COLUNA_L - 28);
        _caixaLembrar->addChild(_tique);
    }
    auto& g = *_tique->graphics();
    g.clear();
    if (!_lembrar) return;
    g.lineStyle(4, OURO, 1, false, "normal", "round", "round");
    g.moveTo(6, 14);
    g.lineTo(12, 21);
    g.lineTo(23, 7);
}

void TelaLogin::poeLink(const std::shared_ptr<TextField>& campo, const std::string& html) { campo->setHtmlText(html); }

void TelaLogin::layout() {
    auto st = stage();
    // A picture can arrive before the screen is on a stage; aoEntrarNoPalco() calls this again
    // when there is one.
    if (!st) return;
    const double W = st->stageWidth(), H = st->stageHeight();
    // What the screen shows: the stage, and the bands beside it where the
    // screen's shape differs from the stage's.
    const Rectangle tudo = Desenho::areaVisivel(*this);

    if (auto dados = _fundo->bitmapData()) {
        const double w = dados->width(), h = dados->height();
        // Covers the stage, bottom on the stage's bottom; the top band of the
        // picture may be cut. A picture no taller than that band takes the
        // plain cover scale. The bands are covered too: the picture grows
        // when they need more than it holds, its bottom on the screen's.
        double s = h > FAIXA_LOGO_FUNDO ? std::max(W / w, H / (h - FAIXA_LOGO_FUNDO)) : std::max(W / w, H / h);
        // With a stage of 1360 by 800, no bands and a picture of 1600 by 1000, the scales are 0.85
        // for the width and 800 / 900 = 0.889 for the height. The larger wins: the picture is
        // about 1422 by 889, so some 31 units hang over at each side and 89 at the top, which is
        // the 100-row band after scaling.
        s = std::max({s, tudo.width / w, tudo.height / h});
        _fundo->setScaleX(s);
        _fundo->setScaleY(s);
        _fundo->setX(tudo.x + (tudo.width - w * s) / 2);
        _fundo->setY(tudo.y + tudo.height - h * s);
    }

    auto& g = *_escuro->graphics();
    // Cleared first, as each resize draws the rectangle again and half-transparent layers would
    // add up to a darker screen.
    g.clear();
    g.beginFill(0x000000, 0.45);
    g.drawRect(tudo.x, tudo.y, tudo.width, tudo.height);
    g.endFill();

    // The smaller ratio keeps the whole canvas on the stage. At 1920 by 1080 the ratios are 1.41
    // and 1.35; 1.35 makes the canvas 1836 wide, with 42 left on each side and none above or
    // below.
    const double c = std::min(W / BASE_L, H / BASE_A);
    _canvas->setScaleX(c);
    _canvas->setScaleY(c);
    _canvas->setX((W - BASE_L * c) / 2);
    _canvas->setY((H - BASE_A * c) / 2);
}

// Undoes what outlasts a removal from the display: the stage's listener, the pixels of the
// background and the typed password. The tests for null let it run on a screen that was not built.
void TelaLogin::descarta() {
    if (auto st = _palco.lock())
        st->removeEventListener(Event::RESIZE, Function::bind(self<TelaLogin>(), &TelaLogin::layout));
    _palco.reset();
    if (_fundo) {
        // The data is taken off the display object before it is disposed of, so the object is not
        // left pointing at a disposed picture.
        auto dados = _fundo->bitmapData();
        _fundo->setBitmapData(nullptr);
        if (dados) dados->dispose();
    }
    if (_campoSenha) _campoSenha->setText("");
}

// --- operations of the owner ---

void TelaLogin::versao(const std::string& v) {
    _versao->setText("v" + v + "  \u00B7  " + Idiomas::t("verificar atualização"));
    // The text has a new width, so the line must be centred again.
    posicionaRodape();
}

void TelaLogin::mensagem(const std::string& texto, bool erro) {
    // Any new message ends the "fill in" state, so digitou() does not wipe a message that says
    // something else. That is why enviar() sets the flag after its call and not before.
    _pedePreencher = false;
    TextFormat f;
    f.color = erro ? cor::ERRO : CREME;
    _status->setDefaultTextFormat(f);
    // Plain text: a message may come from the portal and is never markup,
    // and cut, as the portal may send any length.
    Idiomas::poe(*_status, cortaTexto(Idiomas::t(texto)));
}

std::string TelaLogin::textoMensagem() const { return _status->text(); }

void TelaLogin::setOcupado(bool v) {
    _ocupado = v;
    // Computed from both flags here and in setBloqueada(), so clearing one does not light the
    // button while the other still holds. The alpha is just the look: the refusal itself is in
    // enviar().
    _enviar->setAlpha(_ocupado || _bloqueada ? ALFA_INATIVO : 1);
}

void TelaLogin::setBloqueada(bool v) {
    _bloqueada = v;
    _enviar->setAlpha(_ocupado || _bloqueada ? ALFA_INATIVO : 1);
}

// Spaces around the login are cut, so "  ana " counts as "ana" and a login of spaces counts as
// empty.
std::string TelaLogin::login() const { return util::trim(_campoLogin->text()); }

// Returned as typed: spaces may be part of a password.
std::string TelaLogin::senha() const { return _campoSenha->text(); }

std::shared_ptr<DisplayObject> TelaLogin::botaoEnviar() const { return _enviar; }

bool TelaLogin::guardaLogin(const std::string& login, const std::string& senha, bool lembrar) {
    if (!lembrar) return false;
    // With account storage the login and the password are kept together; the road below writes the
    // login alone.
    if (ContasSalvas::suportado()) return ContasSalvas::registra(login, senha);
    // Not kept when this fails: the player types the login next time.
    return tentaPasso("saving the single login", [&] { Armazem::gravaTexto("launcher", "login", login); });
}

void TelaLogin::senhaRecusada(const std::string& msg) {
    setOcupado(false);
    // Holds when the sign-in came from a card of the list. The edit form then opens for that
    // account, so the new password replaces the saved one and the sign-in follows at once.
    if (_viaCartao && _contaCartao) {
        auto conta = *_contaCartao;
        mostraFormulario("edita", conta);
        // These steps must follow mostraFormulario(), which clears _entrarAoSalvar and sets the
        // message to its own notice. The whole password is selected, so typing replaces the
        // refused one.
        _entrarAoSalvar = true;
        mensagem("A senha salva não confere mais. Digite a senha atual e toque em SALVAR.", true);
        focaSenha(true);
        return;
    }
    mensagem(msg, true);
}

// Sends "complete" itself instead of calling enviar(), so the owner gets the given credentials
// whatever mode the panel is in. With _viaCartao off, a refused password shows as a message and
// does not open the edit form.
void TelaLogin::reconecta(const std::string& login, const std::string& senha) {
    _campoLogin->setText(login);
    _campoSenha->setText(senha);
    mascara(true);
    // The player's own "save this account" choice stands.
    _viaCartao = false;
    mensagem("Conexão perdida. Reconectando...");
    avisa("complete");
}

// One notice at a time: the former goes first, and a null panel just closes it. The focus is
// dropped so that keys no longer go to a field under the notice. As a child of the canvas, the
// panel is placed in canvas units.
void TelaLogin::mostraAviso(std::shared_ptr<DisplayObject> painel) {
    fechaAviso();
    if (!painel) return;
    _aviso = painel;
    semFoco();
    _canvas->addChild(painel);
}

void TelaLogin::fechaAviso() {
    if (!_aviso) return;
    // The panel may already have been taken off the display by someone else, so its parent is
    // tested.
    if (auto p = _aviso->parent()) p->removeChild(_aviso);
    _aviso.reset();
}

// --- modes ---

void TelaLogin::statusEm(double y, double altura) {
    _status->setY(y);
    _status->setHeight(altura);
}

void TelaLogin::mostraInicio(const std::string& aviso) {
    auto contas = ContasSalvas::lista();
    if (!contas.empty()) mostraLista(contas, aviso);
    else mostraFormulario("novo", std::nullopt, "", false);
}

void TelaLogin::mostraLista(const std::string& aviso) { mostraLista(ContasSalvas::lista(), aviso); }

void TelaLogin::mostraLista(const std::vector<Conta>& contas, const std::string& aviso) {
    _modo = "lista";
    _viaCartao = false;
    Idiomas::poe(*_titulo, Idiomas::t("Escolha sua conta"));
    _formulario->setVisible(false);
    _lista->setVisible(true);
    // The cards are rebuilt from the accounts passed in on each showing, so a change made in the
    // form appears on return.
    _lista->monta(contas);
    _voltar->setVisible(false);
    _remover->setVisible(false);
    _criar->setVisible(true);
    const double n = static_cast<double>(contas.size());
    const double passo = ListaContas::ALTURA_CARTAO + ListaContas::ESPACO;
    // The status line goes under the last card, and 30 units lower while the list holds fewer than
    // ContasSalvas::MAX accounts.
    statusEm(ListaContas::TOPO + n * passo + (contas.size() < static_cast<std::size_t>(ContasSalvas::MAX) ? 66 : 36),
             44);
    mensagem(aviso);
}

void TelaLogin::mostraFormulario(const std::string& modo, const std::optional<Conta>& conta, const std::string& aviso) {
    mostraFormulario(modo, conta, aviso, !ContasSalvas::lista().empty());
}

void TelaLogin::mostraFormulario(const std::string& modo, const std::optional<Conta>& conta, const std::string& aviso,
                                 bool haContas) {
    _modo = modo;
    // Opening the form drops what a former card, edit or half-confirmed removal left behind. A
    // caller that wants the sign-in to follow the save sets _entrarAoSalvar afterwards.
    _viaCartao = false;
    _entrarAoSalvar = false;
    _removerArmado = false;
    _campoLogin->setText(conta ? conta->login : "");
    _campoSenha->setText(conta ? conta->senha : "");
    mascara(true);
    // The login as it was saved. It still finds the account in atualiza() and remove() when the
    // player has changed the login field.
    _editando = conta ? conta->login : "";
    if (modo == "edita") {
        Idiomas::poe(*_titulo, Idiomas::t("Editar conta"));
        _enviar->rotulo(Idiomas::t("SALVAR"));
    } else {
        Idiomas::poe(*_titulo, Idiomas::t(haContas ? "Adicionar outra conta" : "Entrar na sua conta"));
        _enviar->rotulo(Idiomas::t("ENTRAR"));
    }
    _lista->setVisible(false);
    _formulario->setVisible(true);
    // An edited account is already saved, so the choice to save it is not offered.
    _caixaLembrar->setVisible(modo != "edita");
    _voltar->setVisible(haContas);
    _remover->setVisible(modo == "edita");
    _remover->setText(Idiomas::t("Remover esta conta do aparelho"));
    centra(*_remover, COLUNA_X, COLUNA_L);
    _criar->setVisible(modo != "edita");
    // Between the back link at 398 and the bottom link at 516: the line takes 436 to 500.
    statusEm(436, 64);
    mensagem(aviso);
}

// --- controls ---

void TelaLogin::enviar() {
    // The checks go from busy to blocked to empty. A busy screen ignores the tap without a
    // message, and a blocked one asks the owner for a version check whatever the fields hold.
    if (_ocupado) return;
    if (_bloqueada) {
        mensagem("Atualize o app para continuar jogando.", true);
        avisa("verificar");
        return;
    }
    if (login().empty() || senha().empty()) {
        mensagem("Preencha o login e a senha.", true);
        _pedePreencher = true;
        return;
    }
    semFoco();
    if (_modo == "edita") {
        bool gravado = ContasSalvas::atualiza(_editando, login(), senha());
        if (_entrarAoSalvar) {
            // The sign-in goes on with what was typed, saved or not.
            _entrarAoSalvar = false;
            _lembrar = true;
            desenhaMarca();
            avisa("complete");
        } else if (gravado) {
            mostraLista("Conta atualizada.");
        } else {
            // The form stays as typed, so the player can try again or go back.
            mensagem(FALHA_GRAVAR, true);
        }
        return;
    }
    avisa("complete");
}

void TelaLogin::escolheConta() {
    if (_ocupado) return;
    auto conta = _lista->selecionada();
    if (conta.login.empty()) return;
    // An account saved without a password cannot sign in yet: the form asks for it, and saving
    // then goes straight on to the sign-in.
    if (conta.senha.empty()) {
        mostraFormulario("edita", conta, "Digite a senha desta conta e toque em SALVAR.");
        _entrarAoSalvar = true;
        focaSenha(true);
        return;
    }
    // enviar() and the owner read the credentials from the fields, so they are filled even though
    // the form is hidden.
    _campoLogin->setText(conta.login);
    _campoSenha->setText(conta.senha);
    mascara(true);
    // The player chose a saved account: keep it saved.
    _lembrar = true;
    desenhaMarca();
    // Set before enviar(), because the owner hears "complete" inside that call and may answer with
    // senhaRecusada(), which reads both values.
    _viaCartao = true;
    _contaCartao = conta;
    enviar();
}

void TelaLogin::editaConta() {
    if (_ocupado || _aviso) return;
    mostraFormulario("edita", _lista->selecionada());
}

void TelaLogin::adicionaConta() {
    if (_ocupado || _aviso) return;
    mostraFormulario("novo", std::nullopt);
}

void TelaLogin::voltar() { mostraLista(); }

void TelaLogin::removerConta() {
    // Removal takes two taps: the first arms it and changes the link's text, the second removes.
    // Opening the form again disarms it, as does a failed removal, after which two taps are needed
    // once more.
    if (!_removerArmado) {
        _removerArmado = true;
        _remover->setText(Idiomas::t("Toque de novo para remover"));
        centra(*_remover, COLUNA_X, COLUNA_L);
        return;
    }
    if (!ContasSalvas::remove(_editando)) {
        _removerArmado = false;
        _remover->setText(Idiomas::t("Remover esta conta do aparelho"));
        centra(*_remover, COLUNA_X, COLUNA_L);
        mensagem(FALHA_GRAVAR, true);
        return;
    }
    mostraInicio("Conta removida.");
}

void TelaLogin::abreCadastro() {
    try {
        navigateToURL(URLRequest(_urlCadastro));
    } catch (const SecurityError&) {
        // Only an http(s) address leaves for the browser; anything else is dropped.
    }
}

void TelaLogin::alternaSenha() {
    mascara(!_mascarada);
    // The caret goes to the end with nothing selected, so the player can go on typing after the
    // switch.
    focaSenha(false);
}

void TelaLogin::digitou() {
    // Other messages, such as a refused password, stay while the player types.
    if (_pedePreencher) mensagem("");
}

void TelaLogin::alternaLembrar() {
    _lembrar = !_lembrar;
    desenhaMarca();
}

void TelaLogin::limpaCache() {
    if (_ocupado || _aviso) return;
    // The first tap only asks for confirmation; the second tells the owner, and nothing is deleted
    // here. The longer text needs the footer centred again.
    if (!_limpaArmado) {
        _limpaArmado = true;
        poeLink(_cache,
                "<u>" + Desenho::escapaHtml(Idiomas::t("Toque de novo para limpar o cache (o app reinicia)")) + "</u>");
        posicionaRodape();
        return;
    }
    avisa("limparcache");
}

void TelaLogin::tocaIdioma(MouseEvent& e) {
    // Each language button is named after its code.
    for (auto& b : _idiomas)
        if (e.currentTarget() == b) escolheIdioma(b->name());
}

// A tap on the current language does nothing. The texts are translated as they are put in place
// and are not redone here; the "idioma" event leaves that to the owner.
void TelaLogin::escolheIdioma(const std::string& codigo) {
    if (_ocupado || _aviso || codigo == Idiomas::codigo()) return;
    Idiomas::escolher(codigo);
    avisa("idioma");
}

// Keeps three things in step: the flag, the field's masking and the button, whose label names what
// the next tap does.
void TelaLogin::mascara(bool oculta) {
    _mascarada = oculta;
    _campoSenha->setDisplayAsPassword(oculta);
    _mostrar->rotulo(Idiomas::t(oculta ? "Mostrar" : "Ocultar"));
}

// Enter in the login field moves on to the password; in the password field
// it submits.
void TelaLogin::teclaNoLogin(KeyboardEvent& e) {
    if (e.keyCode == Keyboard::ENTER) focaSenha(false);
}

void TelaLogin::teclaNaSenha(KeyboardEvent& e) {
    // Same road as the button, so the busy, blocked and empty checks hold for the key too.
    if (e.keyCode == Keyboard::ENTER) enviar();
}

void TelaLogin::pedeVerificacao() { avisa("verificar"); }

void TelaLogin::pedeAjuda() { avisa("ajuda"); }

void TelaLogin::focaSenha(bool selecionaTudo) {
    if (auto st = stage()) st->setFocus(_campoSenha);
    const int n = _campoSenha->length();
    // With 8 characters the selection runs from 0 to 8, so typing replaces them, or from 8 to 8,
    // which is just a caret at the end.
    _campoSenha->setSelection(selecionaTudo ? 0 : n, n);
}

void TelaLogin::semFoco() {
    if (auto st = stage()) st->setFocus(nullptr);
}

} // namespace launcher
