#pragma once
// The small round button the launcher keeps at the top of the screen while
// the game runs, above everything the shell and the game draw. It opens a
// panel with the ways out of a frozen screen or a dropped connection and
// reports the player's choice by an event ("reconectar", "sair",
// "limparcache"); the launcher carries it out.
#include "platform/core/Function.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace launcher {

class Botao;

class BotaoConexao : public ambrel::Sprite {
public:
    static constexpr const char* RECONECTAR = "reconectar";
    static constexpr const char* SAIR = "sair";
    static constexpr const char* LIMPAR = "limparcache";
    static constexpr double CX = 620;
    static constexpr double CY = 22;
    static constexpr double R = 17;
    // The area that takes taps is larger than the drawn disc.
    static constexpr double R_TOQUE = 26;

    BotaoConexao();
    ~BotaoConexao() override;

    // Builds the icon and starts keeping itself on top.
    void constroi();
    // Stops keeping itself on top and leaves its parent.
    void descarta();

    std::shared_ptr<ambrel::Sprite> icone() const { return _icone; }
    std::shared_ptr<ambrel::Sprite> painel() const { return _painel; }
    // The panel's buttons (while it is open), for the headless road and tests.
    std::shared_ptr<Botao> botaoReconectar() const { return _reconectar; }
    std::shared_ptr<Botao> botaoTrocar() const { return _trocar; }
    std::shared_ptr<Botao> botaoVoltar() const { return _voltar; }
    std::shared_ptr<Botao> botaoLimpar() const { return _limpar; }
    std::shared_ptr<ambrel::Sprite> veu() const { return _veu; }

protected:
    std::string nativeClassName() const override { return "BotaoConexao"; }

private:
    void desenhaIcone();
    void abre();
    void fecha();
    void escolhe(const char* evento);
    void reconectar();
    void sair();
    void tocaLimpar();
    void ficaNoTopo();

    std::shared_ptr<ambrel::Sprite> _icone;
    std::shared_ptr<ambrel::Sprite> _painel;
    std::shared_ptr<ambrel::Sprite> _veu;
    std::shared_ptr<Botao> _reconectar, _trocar, _voltar, _limpar;
    bool _limparArmado = false;
};

} // namespace launcher
