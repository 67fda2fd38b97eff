/*
 * Keeps a round icon in front of its siblings and, on a tap, builds a modal panel whose buttons
 * lead to one dispatched event or back to the game. constroi has to run first, because the icon
 * that the other methods use is created there. The panel is built anew at each opening and dropped
 * by fecha, so a non-null _painel is what marks it as open. The three choices that leave the game
 * pass through escolhe, which closes the panel, hides the icon and then dispatches the event.
 */
#include "launcher/BotaoConexao.h"

#include "launcher/Botao.h"
#include "launcher/Desenho.h"
#include "launcher/Idiomas.h"

#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/TextField.h"

#include <cmath>

namespace launcher {

using namespace ambrel;

namespace {
constexpr double PI = 3.14159265358979323846;
// The panel's box, in stage units.
constexpr double CAIXA_X = 530, CAIXA_Y = 150, CAIXA_L = 540, CAIXA_A = 420;
} // namespace

BotaoConexao::BotaoConexao() = default;
BotaoConexao::~BotaoConexao() = default;

void BotaoConexao::constroi() {
    _icone = std::make_shared<Sprite>();
    _icone->setX(CX);
    _icone->setY(CY);
    _icone->setButtonMode(true);
    desenhaIcone();
    addChild(_icone);
    auto eu = self<BotaoConexao>();
    _icone->addEventListener(MouseEvent::CLICK, Function::bind(eu, &BotaoConexao::abre));
    // Checked after the frame's code has run (the exit-frame notice), so a
    // window added during the frame is covered before it is drawn.
    addEventListener(Event::EXIT_FRAME, Function::bind(eu, &BotaoConexao::ficaNoTopo));
}

void BotaoConexao::descarta() {
    // The listener is built again from the same object and method as in constroi, so the two
    // bindings have to be changed together.
    removeEventListener(Event::EXIT_FRAME, Function::bind(self<BotaoConexao>(), &BotaoConexao::ficaNoTopo));
    if (auto p = parent()) p->removeChild(self<BotaoConexao>());
}

// Adding a child its parent already holds moves it to the end of the list, which is drawn last.
// The comparison leaves the list alone on frames where the button is already there.
void BotaoConexao::ficaNoTopo() {
    auto p = parent();
    if (!p || p->numChildren() == 0) return;
    auto eu = self<BotaoConexao>();
    if (p->getChildAt(p->numChildren() - 1) != eu) p->addChild(eu);
}

void BotaoConexao::desenhaIcone() {
    auto& g = *_icone->graphics();
    g.clear();
    // The tap area: an invisible disc wider than the drawn one.
    g.beginFill(0x000000, 0);
    // With radius 26 against the drawn 17, a tap up to 9 units outside the ring still counts.
    g.drawCircle(0, 0, R_TOQUE);
    g.endFill();
    g.lineStyle(2, cor::BORDA, 1);
    g.beginFill(cor::ESCURO, 0.78);
    g.drawCircle(0, 0, R);
    g.endFill();

    // A circular arrow: an arc of radius 10 from -50 to 250 degrees in 24
    // straight pieces, with the arrowhead at its start.
    const double raio = 10, de = -50 * PI / 180, ate = 250 * PI / 180;
    g.lineStyle(2.5, cor::OURO, 1, false, "normal", "none", "round");
    // Both ends are included, so 25 points make the 24 pieces of 12.5 degrees each; i = 12 lands
    // on 100 degrees. The 60 degrees left out form the gap of the arrow.
    for (int i = 0; i <= 24; ++i) {
        double a = de + (ate - de) * i / 24.0;
        double x = raio * std::cos(a), y = raio * std::sin(a);
        if (i == 0) g.moveTo(x, y);
        else g.lineTo(x, y);
    }
    // Ends the gold stroke, so the head below is a plain fill and keeps its exact size.
    g.lineStyle();
    // The head points back along the arc, against the drawing direction.
    const double px = raio * std::cos(de), py = raio * std::sin(de);
    // The derivative of (cos, sin) is (-sin, cos); negated at -50 degrees it gives about (-0.77,
    // -0.64), up and to the left. The tip lies 5 units along it, the base 1.5 behind and 4.5 to
    // either side.
    const double tx = std::sin(de), ty = -std::cos(de); // tangent towards smaller angles
    const double nx = std::cos(de), ny = std::sin(de);  // outwards
    g.beginFill(cor::OURO, 1);
    g.moveTo(px + tx * 5, py + ty * 5);
    g.lineTo(px - tx * 1.5 + nx * 4.5, py - ty * 1.5 + ny * 4.5);
    g.lineTo(px - tx * 1.5 - nx * 4.5, py - ty * 1.5 - ny * 4.5);
    g.lineTo(px + tx * 5, py + ty * 5);
    g.endFill();
}

void BotaoConexao::abre() {
    // A tap while the panel is open must not stack a second one, whose buttons would replace the
    // members of the first.
    if (_painel) return;
    _limparArmado = false;
    auto ao = [eu = self<BotaoConexao>()](void (BotaoConexao::*fn)()) { return Function::bind(eu, fn); };

    _painel = std::make_shared<Sprite>();
    _veu = std::make_shared<Sprite>();
    auto& gv = *_veu->graphics();
    gv.beginFill(0x000000, 0.6);
    gv.drawRect(-400, -400, 2400, 1520);
    gv.endFill();
    // A tap beside the box closes the panel. The box is added later as a sibling above the veil,
    // so taps on it do not reach this listener.
    _veu->addEventListener(MouseEvent::CLICK, ao(&BotaoConexao::fecha));
    _painel->addChild(_veu);

    auto caixa = std::make_shared<Sprite>();
    caixa->setX(CAIXA_X);
    caixa->setY(CAIXA_Y);
    Desenho::caixa(*caixa->graphics(), 0, 0, CAIXA_L, CAIXA_A, 20, 0.96);
    _painel->addChild(caixa);

    const double margem = 30, largura = CAIXA_L - 2 * margem;
    auto titulo = Desenho::texto(26, cor::OURO, true, largura, "center");
    titulo->setX(margem);
    titulo->setY(18);
    Idiomas::poe(*titulo, Idiomas::t("Conexão"));
    caixa->addChild(titulo);

    auto texto = Desenho::texto(16, cor::CREME, false, largura, "center");
    texto->setX(margem);
    texto->setY(62);
    Idiomas::poe(*texto, Idiomas::t("A tela travou ou o jogo caiu? Reconecte com a mesma conta, sem fechar o app."));
    caixa->addChild(texto);

    const double xBotoes = (CAIXA_L - 400) / 2;
    _reconectar = Botao::cria(Idiomas::t("Reconectar"), 400, 62, Botao::Estilo::Ouro, 24);
    _reconectar->setX(xBotoes);
    _reconectar->setY(124);
    _reconectar->addEventListener(MouseEvent::CLICK, ao(&BotaoConexao::reconectar));
    caixa->addChild(_reconectar);

    _trocar = Botao::cria(Idiomas::t("Trocar de conta"), 195, 54, Botao::Estilo::Escuro, 18);
    _trocar->setX(xBotoes);
    _trocar->setY(198);
    _trocar->addEventListener(MouseEvent::CLICK, ao(&BotaoConexao::sair));
    caixa->addChild(_trocar);

    _voltar = Botao::cria(Idiomas::t("Voltar ao jogo"), 195, 54, Botao::Estilo::Escuro, 18);
    // The two half-width buttons share the 400 units of the wide one: the first spans 70 to 265,
    // this one 275 to 470, with a gap of 10.
    _voltar->setX(xBotoes + 400 - 195);
    _voltar->setY(198);
    _voltar->addEventListener(MouseEvent::CLICK, ao(&BotaoConexao::fecha));
    caixa->addChild(_voltar);

    auto nota = Desenho::texto(15, 0xBFAE88, false, largura, "center");
    nota->setX(margem);
    nota->setY(266);
    Idiomas::poe(*nota, Idiomas::t("Janela que não abre ou jogo travando? Limpe o cache: o app baixa os arquivos do "
                                   "jogo de novo e entra sozinho."));
    caixa->addChild(nota);

    _limpar = Botao::cria(Idiomas::t("Limpar cache do jogo"), 400, 54, Botao::Estilo::Escuro, 18);
    _limpar->setX(xBotoes);
    // Measured from the bottom edge, 420 - 54 - 24 = 342, which leaves the note above it 76 units
    // of height. A longer translation has to fit in there.
    _limpar->setY(CAIXA_A - 54 - 24);
    _limpar->addEventListener(MouseEvent::CLICK, ao(&BotaoConexao::tocaLimpar));
    caixa->addChild(_limpar);

    // Added after the icon, so the veil covers the icon too.
    addChild(_painel);
}

void BotaoConexao::reconectar() { escolhe(RECONECTAR); }

void BotaoConexao::sair() { escolhe(SAIR); }

// Clearing takes two taps within one opening: the first changes the label and arms the button, the
// second sends the event. abre disarms it, so closing the panel in between starts the count again.
void BotaoConexao::tocaLimpar() {
    if (!_limparArmado) {
        _limparArmado = true;
        _limpar->rotulo(Idiomas::t("Toque de novo para limpar"));
        return;
    }
    escolhe(LIMPAR);
}

void BotaoConexao::fecha() {
    if (!_painel) return;
    removeChild(_painel);
    // Every reference is dropped, so the accessors return null while the panel is closed and abre
    // can build a new one.
    _painel.reset();
    _veu.reset();
    _reconectar.reset();
    _trocar.reset();
    _voltar.reset();
    _limpar.reset();
}

// The order matters: a listener finds the panel closed and the icon hidden, so no second choice
// can be tapped while the first is carried out. Nothing is touched after the dispatch, which lets
// a listener call descarta.
void BotaoConexao::escolhe(const char* evento) {
    fecha();
    _icone->setVisible(false);
    dispatchEvent(std::make_shared<Event>(evento));
}

} // namespace launcher
