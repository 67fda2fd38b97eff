/*
 * Builds a modal help panel: a veil, a box of stacked texts, a button and a footnote. The
 * constructor lays everything out inside the box but leaves the box detached. The first time the
 * panel is added to a parent, the box is attached and the button is bound, and a click on it then
 * sends a close event for the owner to act on.
 */
#include "launcher/AjudaSegundoPlano.h"

#include "launcher/Botao.h"
#include "launcher/Desenho.h"
#include "launcher/Idiomas.h"

#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/TextField.h"

#include <algorithm>

namespace launcher {

using namespace ambrel;

AjudaSegundoPlano::AjudaSegundoPlano() {
    Desenho::veu(*graphics(), 0.7);

    _caixa = std::make_shared<Sprite>();
    _caixa->setX(CAIXA_X);
    _caixa->setY(CAIXA_Y);
    Desenho::caixa(*_caixa->graphics(), 0, 0, CAIXA_L, CAIXA_A, 22, 0.97);

    // 900 less a margin of 40 on both sides leaves texts 820 wide.
    const double margem = 40, largura = CAIXA_L - 2 * margem;
    const auto corpo = Desenho::alinhamentoCorpo();
    double y = 26;
    // Places one text at the running height y and moves y past it, so the order of the calls is
    // the order on screen. The height is read after the text is set, because wrapping and
    // translation decide it.
    auto poe = [&](double tamanho, std::uint32_t c, bool negrito, const std::string& alinhar, const std::string& texto,
                   double antes) {
        auto t = Desenho::texto(tamanho, c, negrito, largura, alinhar);
        t->setX(margem);
        y += antes;
        t->setY(y);
        Idiomas::poe(*t, Idiomas::t(texto));
        y += t->height();
        _caixa->addChild(t);
        return t;
    };
    poe(30, cor::OURO, true, "center", "O jogo cai quando você minimiza?", 0);
    poe(20, cor::CREME, false, corpo,
        "Para o Android, jogar em segundo plano gasta bateria, então ele corta a conexão logo depois que você sai do "
        "app (para o Instagram, por exemplo). Para manter a conexão, deixe o Ambrel Online sem restrição de bateria:",
        18);
    poe(20, cor::BRANCO, false, corpo,
        "1.  Segure o ícone do Ambrel Online e toque em \"Informações do app\" (ou vá em Configurações > Apps > "
        "Ambrel Online).\n2.  Toque em \"Bateria\".\n3.  Escolha \"Sem restrições\" (em alguns celulares: \"Não "
        "otimizar\" ou \"Nunca dormir\").",
        16);
    poe(20, cor::CREME, false, corpo,
        "Se mesmo assim cair, não precisa digitar nada: o app entra de novo sozinho com a sua conta. Se a tela "
        "travar, toque no botão redondo no alto da tela e em Reconectar.",
        16);

    // The button and the footnote sit at the bottom of the box, or under
    // the texts when these run long.
    _botao = Botao::cria(Idiomas::t("Entendi"), 300, 64, Botao::Estilo::Ouro, 24);
    _botao->setX((CAIXA_L - 300) / 2);
    // The lowest resting place is 620 - 64 - 58 = 498. Texts ending at 450 leave the button at
    // 498; texts ending at 500 push it to 520.
    _botao->setY(std::max(y + 20, CAIXA_A - 64 - 58));
    _caixa->addChild(_botao);
    // The footnote starts from the button's lower edge: with the button at 498, y becomes 562 and
    // the note lands at 574.
    y = _botao->y() + 64;
    poe(15, cor::VERSAO, false, "center",
        "Os nomes dos menus mudam um pouco de marca para marca (Samsung, Xiaomi, Motorola...).", 12);

    // A constructor has no shared pointer to bind: the panel's one listener
    // on itself holds it plainly (it lives and dies with the panel) and
    // hands over to a method.
    addEventListener(Event::ADDED, listener<Event>([this](Event& e) { adicionado(e); }));
}

void AjudaSegundoPlano::adicionado(Event& e) {
    // ADDED bubbles, so children joining the panel also arrive here, including the box added just
    // below; the target test drops them. The parent test keeps a panel that is removed and added
    // again from binding the button twice.
    if (e.target().get() != this || _caixa->parent()) return;
    addChild(_caixa);
    _botao->addEventListener(MouseEvent::CLICK, Function::bind(self<AjudaSegundoPlano>(), &AjudaSegundoPlano::fecha));
}

void AjudaSegundoPlano::fecha() { dispatchEvent(std::make_shared<Event>(Event::CLOSE)); }

AjudaSegundoPlano::~AjudaSegundoPlano() = default;

} // namespace launcher
