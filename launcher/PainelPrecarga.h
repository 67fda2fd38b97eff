#pragma once
// The preload panel, shown in the login screen's notice slot (canvas units of
// the 1360 x 800 screen) while the game files download: the total, a bar with
// its percentage, a detail line of megabytes and files, a box with advice,
// the skip button (event "pularPrecarga") and a footnote. Every text is
// translated and set with the Arabic re-wrap.
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace ambrel {
class Shape;
class TextField;
} // namespace ambrel

namespace launcher {

class Botao;

class PainelPrecarga : public ambrel::Sprite {
public:
    static constexpr const char* PULAR = "pularPrecarga";
    static constexpr double LARG_BARRA = 680;
    static constexpr double ALT_BARRA = 40;
    static constexpr double PAINEL_X = 280, PAINEL_Y = 110, PAINEL_L = 800, PAINEL_A = 580;

    // Builds the panel for a total of `totalMB` MiB (shown rounded).
    static std::shared_ptr<PainelPrecarga> cria(double totalMB);
    PainelPrecarga();
    ~PainelPrecarga() override;

    void atualiza(int feitos, int itens, double bytesFeitos, double bytesTotal);
    void concluido(bool comFalhas);

    // --- what tests look at ---
    std::shared_ptr<ambrel::Sprite> painel() const { return _painel; }
    std::shared_ptr<ambrel::TextField> titulo() const { return _titulo; }
    std::shared_ptr<ambrel::TextField> texto() const { return _texto; }
    std::shared_ptr<ambrel::TextField> porcentagem() const { return _porcentagem; }
    std::shared_ptr<ambrel::TextField> detalhe() const { return _detalhe; }
    std::shared_ptr<ambrel::Sprite> caixa() const { return _caixa; }
    std::shared_ptr<Botao> botaoPular() const { return _pular; }
    std::shared_ptr<ambrel::TextField> rodape() const { return _rodape; }
    double larguraBarra() const { return _larguraBarra; }
    bool estaConcluido() const { return _concluido; }
    int atualizacoes() const { return _atualizacoes; }

protected:
    std::string nativeClassName() const override { return "PainelPrecarga"; }

private:
    void constroi(double totalMB);
    void pula();
    void dispoe();

    double _larguraBarra = 0;
    bool _concluido = false;
    int _atualizacoes = 0;
    std::shared_ptr<ambrel::Sprite> _painel;
    std::shared_ptr<ambrel::TextField> _titulo;
    std::shared_ptr<ambrel::TextField> _texto;
    std::shared_ptr<ambrel::Shape> _trilho;
    std::shared_ptr<ambrel::Shape> _barra;
    std::shared_ptr<ambrel::Sprite> _caixa;
    double _caixaA = 0;
    std::shared_ptr<ambrel::TextField> _porcentagem;
    std::shared_ptr<ambrel::TextField> _detalhe;
    std::shared_ptr<Botao> _pular;
    std::shared_ptr<ambrel::TextField> _rodape;
};

} // namespace launcher
