/*
 * Builds a button from two independent parts, a drawn background and a text label. pinta replaces
 * only the background and rotulo only the text, which it then fits and centres again; size and
 * style stay as given at construction.
 */
#include "launcher/Botao.h"

#include "launcher/Desenho.h"

#include "platform/display/Graphics.h"
#include "platform/display/TextField.h"

namespace launcher {

using namespace ambrel;

Botao::Botao(double largura, double altura, Estilo estilo) : _largura(largura), _altura(altura), _estilo(estilo) {}

std::shared_ptr<Botao> Botao::cria(const std::string& texto, double largura, double altura, Estilo estilo,
                                   double tamanhoFonte) {
    auto b = std::make_shared<Botao>(largura, altura, estilo);
    b->setButtonMode(true);
    // The label must not take the tap: the button is the target.
    b->setMouseChildren(false);
    b->pinta(estilo == Estilo::Ouro ? cor::OURO : cor::ESCURO);
    b->_rotulo =
        Desenho::texto(tamanhoFonte, estilo == Estilo::Ouro ? cor::ESCURO : cor::CREME, estilo == Estilo::Ouro);
    b->addChild(b->_rotulo);
    b->rotulo(texto);
    return b;
}

void Botao::pinta(std::uint32_t fundo) {
    auto& g = *graphics();
    g.clear();
    if (_estilo == Estilo::Ouro) {
        g.lineStyle(2, 0x8A5A22, 1);
        // On a gold button fundo colours only the middle stop, at 110 of 255; the light top and
        // dark bottom stay the same.
        g.beginGradientFill("linear", {0xF6DC9C, fundo, 0xB8893E}, {1, 1, 1}, {0, 110, 255},
                            Matrix::gradientBox(_largura, _altura, 3.14159265358979 / 2));
    } else {
        g.lineStyle(2, cor::BORDA, 1);
        g.beginFill(fundo, 0.95);
    }
    g.drawRoundRect(0, 0, _largura, _altura, 16);
    g.endFill();
}

void Botao::rotulo(const std::string& texto) {
    _rotulo->setText(texto);
    centra();
}

std::string Botao::texto() const { return _rotulo->text(); }

void Botao::centra() {
    // A label wider than the button is kept inside it, shrunk to fit.
    _rotulo->setScaleX(1);
    _rotulo->setScaleY(1);
    double w = _rotulo->width(), h = _rotulo->height();
    // Leaves 6 units on each side: on a button 200 wide, a label of 235 gets scale 188 / 235 = 0.8
    // and starts at x 6.
    double s = w > _largura - 12 && w > 0 ? (_largura - 12) / w : 1;
    _rotulo->setScaleX(s);
    _rotulo->setScaleY(s);
    _rotulo->setX((_largura - w * s) / 2);
    _rotulo->setY((_altura - h * s) / 2);
}

} // namespace launcher
