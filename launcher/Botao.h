#pragma once
// A rounded button of the launcher's screens with one centred label. Gold
// buttons carry the main action; dark ones the others.
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace ambrel {
class TextField;
}

namespace launcher {

class Botao : public ambrel::Sprite {
public:
    enum class Estilo { Ouro, Escuro };

    // The label is shown as given (callers translate it).
    static std::shared_ptr<Botao> cria(const std::string& texto, double largura, double altura, Estilo estilo,
                                       double tamanhoFonte = 22);

    void rotulo(const std::string& texto);
    std::string texto() const;
    // Draws the background again (the highlighted look of a choice).
    void pinta(std::uint32_t fundo);
    const std::shared_ptr<ambrel::TextField>& campo() const { return _rotulo; }

    Botao(double largura, double altura, Estilo estilo);

private:
    void centra();

    double _largura, _altura;
    Estilo _estilo;
    std::shared_ptr<ambrel::TextField> _rotulo;
};

} // namespace launcher
