#include "launcher/ListaContas.h"

#include "launcher/Botao.h"
#include "launcher/Desenho.h"
#include "launcher/Idiomas.h"
#include "launcher/TextoExterno.h"

#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/TextField.h"
#include "platform/util/Text.h"
#include "platform/util/Utf8.h"

namespace launcher {

using namespace ambrel;

namespace {
// The first character of a login, in upper case, for the card's badge.
std::string inicial(const std::string& login) {
    if (login.empty()) return "?";
    char32_t cp = 0;
    auto n = util::decodeUtf8(login, 0, cp);
    return util::toUpper(util::sanitizeUtf8(login.substr(0, n)));
}
} // namespace

void ListaContas::avisa(const char* tipo) { dispatchEvent(std::make_shared<Event>(tipo)); }

void ListaContas::monta(const std::vector<Conta>& contas) {
    removeChildren();
    _cartoes.clear();
    _editar.clear();
    _adicionar.reset();
    _limite.reset();
    _contas = contas;

    const double passo = ALTURA_CARTAO + ESPACO;
    double y = TOPO;
    for (auto& c : contas) {
        _cartoes.push_back(cartao(c, y));
        y += passo;
    }
    if (static_cast<int>(contas.size()) < ContasSalvas::MAX) {
        _adicionar = Botao::cria(Idiomas::t("+  Adicionar outra conta"), LARGURA, 60, Botao::Estilo::Escuro, 20);
        _adicionar->setX(ESQUERDA);
        _adicionar->setY(y);
        _adicionar->campo()->setTextColor(cor::OURO);
        _adicionar->addEventListener(MouseEvent::CLICK,
                                     Function::bind(self<ListaContas>(), &ListaContas::tocaAdicionar));
        addChild(_adicionar);
    } else {
        // One line: the status line follows 30 units below.
        _limite = Desenho::texto(15, cor::CREME);
        _limite->setY(y + 6);
        Idiomas::poe(*_limite, Idiomas::f("Limite de {0} contas: remova uma (Editar) para adicionar outra.",
                                          {std::to_string(ContasSalvas::MAX)}));
        Desenho::encaixa(*_limite, LARGURA, 0.6);
        _limite->setX(ESQUERDA + (LARGURA - _limite->width()) / 2);
        addChild(_limite);
    }
}

std::shared_ptr<Sprite> ListaContas::cartao(const Conta& conta, double y) {
    auto card = std::make_shared<Sprite>();
    card->setX(ESQUERDA);
    card->setY(y);
    card->setButtonMode(true);
    auto& g = *card->graphics();
    g.lineStyle(1.5, cor::IDIOMA_ATUAL, 1);
    g.beginFill(0x24160C, 0.95);
    g.drawRoundRect(0, 0, LARGURA, ALTURA_CARTAO, 16);
    g.endFill();
    // The badge: a gold disc with the login's initial.
    g.lineStyle();
    g.beginFill(cor::OURO, 1);
    g.drawCircle(40, ALTURA_CARTAO / 2, 24);
    g.endFill();

    auto letra = Desenho::texto(24, cor::ESCURO, true);
    letra->setText(inicial(conta.login));
    letra->setX(40 - letra->width() / 2);
    letra->setY(ALTURA_CARTAO / 2 - letra->height() / 2);
    letra->setMouseEnabled(false);
    card->addChild(letra);

    const double larguraTexto = LARGURA - 80 - 116;
    auto nome = Desenho::texto(21, cor::CREME, true);
    // The stored file may be damaged: no longer than the login field takes.
    nome->setText(cortaTexto(conta.login, 64));
    nome->setMouseEnabled(false);
    nome->setX(78);
    nome->setY(9);
    // A long login shrinks, then ends in an ellipsis, before the edit button.
    Desenho::encaixa(*nome, larguraTexto);
    card->addChild(nome);

    auto dica = Desenho::texto(14, cor::VERSAO, false);
    dica->setText(Idiomas::t(conta.senha.empty() ? "Sem senha salva: toque para digitar" : "Toque para entrar"));
    dica->setMouseEnabled(false);
    dica->setX(78);
    dica->setY(41);
    Desenho::encaixa(*dica, larguraTexto, 0.6);
    card->addChild(dica);

    auto editar = Botao::cria(Idiomas::t("Editar"), 100, 42, Botao::Estilo::Escuro, 17);
    editar->setX(LARGURA - 100 - 14);
    editar->setY((ALTURA_CARTAO - 42) / 2);
    card->addChild(editar);
    _editar.push_back(editar);

    auto eu = self<ListaContas>();
    editar->addEventListener(MouseEvent::CLICK, Function::bind(eu, &ListaContas::tocaEditar));
    card->addEventListener(MouseEvent::CLICK, Function::bind(eu, &ListaContas::tocaCartao));
    addChild(card);
    return card;
}

// Cards, their edit buttons and the accounts share one index. A tap on a
// card of an earlier list matches none and does nothing.
void ListaContas::tocaCartao(MouseEvent& e) {
    for (std::size_t i = 0; i < _cartoes.size() && i < _contas.size(); ++i) {
        if (e.currentTarget() != _cartoes[i]) continue;
        _selecionada = _contas[i];
        avisa(ESCOLHER);
        return;
    }
}

void ListaContas::tocaEditar(MouseEvent& e) {
    // The edit tap is the edit button's alone: it must not also sign in.
    e.stopPropagation();
    for (std::size_t i = 0; i < _editar.size() && i < _contas.size(); ++i) {
        if (e.currentTarget() != _editar[i]) continue;
        _selecionada = _contas[i];
        avisa(EDITAR);
        return;
    }
}

void ListaContas::tocaAdicionar() { avisa(ADICIONAR); }

} // namespace launcher
