/*
 * Builds and updates the panel shown while game files download. constroi creates the parts once,
 * most with a provisional height of 0, and dispoe then stacks them from their measured text
 * heights. atualiza redraws the bar and its two text lines as progress arrives, without moving
 * anything. concluido hides what concerned the wait and calls dispoe again, which now centres the
 * remaining parts. A click on the skip button only leaves the panel as an event; acting on it is
 * up to the listener.
 */
#include "launcher/PainelPrecarga.h"

#include "launcher/Botao.h"
#include "launcher/Desenho.h"
#include "launcher/Idiomas.h"
#include "launcher/RegrasPrecarga.h"

#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"

#include <algorithm>
#include <cmath>

namespace launcher {

using namespace ambrel;

namespace {

constexpr std::uint32_t COR_TRILHO = 0x493723;
constexpr std::uint32_t COR_CAIXA = 0x2A1A0E;
// 800 - 2 * 50 gives 700 units for texts and the advice box.
constexpr double MARGEM = 50, LARGURA = PainelPrecarga::PAINEL_L - 2 * MARGEM;
// (800 - 680) / 2 puts the bar 60 units from the panel's left edge.
constexpr double BARRA_X = (PainelPrecarga::PAINEL_L - PainelPrecarga::LARG_BARRA) / 2;
constexpr double PULAR_L = 460, PULAR_A = 64;
// Between the title and the bar once the downloads are done.
constexpr double FOLGA_FIM = 28;

} // namespace

PainelPrecarga::PainelPrecarga() = default;
PainelPrecarga::~PainelPrecarga() = default;

std::shared_ptr<PainelPrecarga> PainelPrecarga::cria(double totalMB) {
    // Built in two steps because constroi calls self to register the click listener, which needs
    // an object already owned by a shared_ptr.
    auto p = std::make_shared<PainelPrecarga>();
    p->constroi(totalMB);
    return p;
}

void PainelPrecarga::constroi(double totalMB) {
    // The veil goes on this sprite's own graphics, so it lies behind the panel added as a child.
    Desenho::veu(*graphics(), 0.72);

    _painel = std::make_shared<Sprite>();
    _painel->setX(PAINEL_X);
    _painel->setY(PAINEL_Y);
    Desenho::caixa(*_painel->graphics(), 0, 0, PAINEL_L, PAINEL_A, 24, 0.99);
    addChild(_painel);

    const auto corpo = Desenho::alinhamentoCorpo();
    // Creates a text field, places it and adds it to its parent. Fields given y = 0 on the panel
    // get their real position from dispoe.
    auto campo = [&](Sprite& pai, double tamanho, std::uint32_t c, bool negrito, const std::string& alinhar, double x,
                     double y, double largura, const std::string& texto) {
        auto t = Desenho::texto(tamanho, c, negrito, largura, alinhar);
        t->setX(x);
        t->setY(y);
        Idiomas::poe(*t, texto);
        pai.addChild(t);
        return t;
    };

    _titulo = campo(*_painel, 32, cor::OURO, true, "center", MARGEM, 22, LARGURA, Idiomas::t("Preparando o jogo"));
    // Clamped before rounding so the result fits a long long: 12.6 shows as "13", and a negative
    // total as "0".
    const auto total = std::to_string(static_cast<long long>(std::llround(std::clamp(totalMB, 0.0, 1e15))));
    _texto = campo(*_painel, 20, cor::CREME, false, "center", MARGEM, 0, LARGURA,
                   Idiomas::f("Baixando os recursos para o seu celular ({0} MB).\nIsso só acontece na primeira vez: "
                              "depois o app só baixa o que mudou.",
                              {total}));

    _trilho = std::make_shared<Shape>();
    auto& gt = *_trilho->graphics();
    gt.beginFill(COR_TRILHO, 1);
    gt.drawRoundRect(BARRA_X, 0, LARG_BARRA, ALT_BARRA, 28);
    gt.endFill();
    _painel->addChild(_trilho);
    // Left empty here and filled by atualiza; added after the track so that it is drawn over it.
    _barra = std::make_shared<Shape>();
    _painel->addChild(_barra);
    _porcentagem = campo(*_painel, 24, cor::OURO, true, "center", MARGEM, 0, LARGURA, "0%");
    _detalhe = campo(*_painel, 19, cor::CREME, false, "center", MARGEM, 0, LARGURA, Idiomas::t("Conectando..."));

    // The advice box: two short texts on a darker ground.
    _caixa = std::make_shared<Sprite>();
    _caixa->setX(MARGEM);
    _painel->addChild(_caixa);
    auto aviso = campo(*_caixa, 18, cor::BRANCO, false, corpo, 20, 12, LARGURA - 40,
                       Idiomas::t("Enquanto os arquivos baixam, o jogo pode ficar pesado.\nQuando terminar, ele fica "
                                  "leve e fluido!"));
    // Placed from the measured height of the text above, so a translation with more lines does not
    // overlap it.
    auto wifi = campo(*_caixa, 16, cor::CREME, false, corpo, 20, aviso->y() + aviso->height() + 6, LARGURA - 40,
                      Idiomas::t("Se puder, use o Wi-Fi: baixa mais rápido e não gasta o seu plano de dados. Pode "
                                 "deixar o app aberto."));
    // The box height follows from both texts, so its background can only be drawn now. It still
    // appears behind them, since a sprite's own graphics lie under its children.
    _caixaA = wifi->y() + wifi->height() + 12;
    auto& gc = *_caixa->graphics();
    gc.lineStyle(1, cor::BORDA, 0.6);
    gc.beginFill(COR_CAIXA, 1);
    gc.drawRoundRect(0, 0, LARGURA, _caixaA, 24);
    gc.endFill();

    _pular = Botao::cria(Idiomas::t("Pular e jogar assim mesmo"), PULAR_L, PULAR_A, Botao::Estilo::Escuro, 22);
    _pular->setX((PAINEL_L - PULAR_L) / 2);
    _painel->addChild(_pular);
    _rodape = campo(*_painel, 14, cor::VERSAO, false, "center", MARGEM, 0, LARGURA,
                    Idiomas::t("Pulando, o jogo baixa o que precisar durante a partida (mais lento)."));
    // Needs every part to exist already, because it reads and moves nearly all of them.
    dispoe();

    _pular->addEventListener(MouseEvent::CLICK, Function::bind(self<PainelPrecarga>(), &PainelPrecarga::pula));
}

// Top to bottom, each part under the one above, so that a translation that
// runs to more lines pushes the rest down; the button and the footnote sit
// at the bottom of the panel when there is room.
void PainelPrecarga::dispoe() {
    auto abaixo = [](const TextField& t, double folga) { return t.y() + t.height() + folga; };
    if (_concluido) {
        // What is left at the end (the title, the full bar, its percentage
        // and the detail line) stands together in the middle of the panel.
        _titulo->setY(0);
        const double barra = abaixo(*_titulo, FOLGA_FIM);
        const double fim = barra + ALT_BARRA + 2 + _porcentagem->height() + _detalhe->height();
        // With heights of 40 for the title, 30 for the percentage and 24 for the detail line,
        // barra is 68 and fim is 164, so topo is (580 - 164) / 2 = 208 and the bar lands at 276.
        // The floor of 22 keeps a tall group from starting above the title's usual place.
        const double topo = std::max(22.0, (PAINEL_A - fim) / 2);
        _titulo->setY(topo);
        _trilho->setY(topo + barra);
        _barra->setY(topo + barra);
        _porcentagem->setY(topo + barra + ALT_BARRA + 2);
        _detalhe->setY(abaixo(*_porcentagem, 0));
        return;
    }
    _texto->setY(abaixo(*_titulo, 6));
    // The bar stays at 150 for short texts and moves down only when the text above ends lower than
    // 138.
    const double barraY = std::max(150.0, abaixo(*_texto, 12));
    _trilho->setY(barraY);
    _barra->setY(barraY);
    _porcentagem->setY(barraY + ALT_BARRA + 2);
    _detalhe->setY(abaixo(*_porcentagem, 0));
    // Leaves at least 92 units under the bar for the percentage and detail line. With the bar at
    // 150, the box starts at 282 or lower.
    _caixa->setY(std::max(abaixo(*_detalhe, 10), barraY + ALT_BARRA + 92));
    const double depoisDaCaixa = _caixa->y() + _caixaA;
    if (_pular->visible()) {
        // With room to spare the button sits at 580 - 64 - 44 = 472 and the footnote at 544. A box
        // ending below 458 pushes both down.
        _pular->setY(std::max(depoisDaCaixa + 14, PAINEL_A - PULAR_A - 44));
        _rodape->setY(_pular->y() + PULAR_A + 8);
    } else {
        _rodape->setY(std::max(depoisDaCaixa + 14, PAINEL_A - 44));
    }
}

// Meant to be called before concluido, whose detail text a later call would overwrite.
void PainelPrecarga::atualiza(int feitos, int itens, double bytesFeitos, double bytesTotal) {
    ++_atualizacoes;
    // A total of zero or less means there is nothing to fetch and counts as complete. The clamp
    // holds the bar within its track when more bytes arrive than were announced.
    const double fracao = bytesTotal > 0 ? std::clamp(bytesFeitos / bytesTotal, 0.0, 1.0) : 1.0;
    auto& g = *_barra->graphics();
    g.clear();
    // Stays 0 when nothing has been fetched, and then no bar is drawn.
    _larguraBarra = 0;
    if (fracao > 0) {
        // Never narrower than the 28 units used for the rounded corners: 1% would be 6.8 wide and
        // is drawn as 28.
        _larguraBarra = std::max(28.0, LARG_BARRA * fracao);
        g.beginFill(cor::OURO, 1);
        g.drawRoundRect(BARRA_X, 0, _larguraBarra, ALT_BARRA, 28);
        g.endFill();
    }
    // Rounded down, so 99.6% shows as "99%" and "100%" appears only once the fraction reaches 1.
    _porcentagem->setText(std::to_string(static_cast<int>(std::floor(fracao * 100))) + "%");
    Idiomas::poe(*_detalhe,
                 Idiomas::f("{0} de {1} MB · {2} de {3} arquivos",
                            {emMB(bytesFeitos), emMB(bytesTotal), std::to_string(feitos), std::to_string(itens)}));
}

void PainelPrecarga::concluido(bool comFalhas) {
    // Set before dispoe runs, as it selects the centred layout. The bar itself is not redrawn and
    // keeps the width of the last atualiza.
    _concluido = true;
    Idiomas::poe(*_titulo, Idiomas::t("Tudo pronto!"));
    Idiomas::poe(*_detalhe, Idiomas::t(comFalhas ? "Alguns arquivos ficaram para depois; o jogo baixa quando "
                                                   "precisar. Entrando..."
                                                 : "Entrando no jogo..."));
    // What spoke of the download and of skipping it is over: the skip
    // button, its footnote, the total being fetched and the advice for the
    // wait.
    _pular->setVisible(false);
    _rodape->setVisible(false);
    _texto->setVisible(false);
    _caixa->setVisible(false);
    // Comes last because the layout measures the new title and detail texts.
    dispoe();
}

// Neither hides the panel nor stops a download.
void PainelPrecarga::pula() { dispatchEvent(std::make_shared<Event>(PULAR)); }

} // namespace launcher
