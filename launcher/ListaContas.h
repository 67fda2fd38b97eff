#pragma once
// The saved accounts as cards on the login screen's panel, with the add
// button (or the limit text) below them. Reports which card was used.
#include "launcher/ContasSalvas.h"

#include "platform/display/Sprite.h"

#include <memory>
#include <vector>

namespace ambrel {
class MouseEvent;
class TextField;
} // namespace ambrel

namespace launcher {

class Botao;

class ListaContas : public ambrel::Sprite {
public:
    static constexpr const char* ESCOLHER = "escolherConta";
    static constexpr const char* EDITAR = "editarConta";
    static constexpr const char* ADICIONAR = "adicionarConta";
    static constexpr double TOPO = 88;
    static constexpr double ALTURA_CARTAO = 74;
    static constexpr double ESPACO = 10;
    static constexpr double LARGURA = 460;
    static constexpr double ESQUERDA = 20;

    void monta(const std::vector<Conta>& contas);
    Conta selecionada() const { return _selecionada; }

    // --- what tests and the screen look at ---
    const std::vector<std::shared_ptr<ambrel::Sprite>>& cartoes() const { return _cartoes; }
    const std::vector<std::shared_ptr<Botao>>& botoesEditar() const { return _editar; }
    std::shared_ptr<Botao> botaoAdicionar() const { return _adicionar; }
    std::shared_ptr<ambrel::TextField> textoLimite() const { return _limite; }

protected:
    std::string nativeClassName() const override { return "ListaContas"; }

private:
    std::shared_ptr<ambrel::Sprite> cartao(const Conta& conta, double y);
    void avisa(const char* tipo);
    void tocaCartao(ambrel::MouseEvent& e);
    void tocaEditar(ambrel::MouseEvent& e);
    void tocaAdicionar();

    Conta _selecionada;
    std::vector<Conta> _contas;
    std::vector<std::shared_ptr<ambrel::Sprite>> _cartoes;
    std::vector<std::shared_ptr<Botao>> _editar;
    std::shared_ptr<Botao> _adicionar;
    std::shared_ptr<ambrel::TextField> _limite;
};

} // namespace launcher
