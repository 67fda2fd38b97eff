#pragma once
// The help panel that explains why Android drops the game in the
// background and how to lift the battery restriction. It is shown as the
// login screen's notice, in the screen's canvas units; "Entendi" sends
// "close".
#include "platform/display/Sprite.h"

#include <memory>

namespace ambrel {
class Event;
}

namespace launcher {

class Botao;

class AjudaSegundoPlano : public ambrel::Sprite {
public:
    static constexpr double CAIXA_X = 230, CAIXA_Y = 90, CAIXA_L = 900, CAIXA_A = 620;

    // Builds the panel. Its content joins the display list when the panel is
    // first added somewhere (its button's binding needs the panel's own shared pointer).
    AjudaSegundoPlano();
    ~AjudaSegundoPlano() override;

    std::shared_ptr<Botao> botao() const { return _botao; }
    std::shared_ptr<ambrel::Sprite> caixa() const { return _caixa; }

protected:
    std::string nativeClassName() const override { return "AjudaSegundoPlano"; }

private:
    // The first time the panel itself is added: its content and button.
    void adicionado(ambrel::Event& e);
    // Asks its owner to close it.
    void fecha();

    std::shared_ptr<ambrel::Sprite> _caixa;
    std::shared_ptr<Botao> _botao;
};

} // namespace launcher
