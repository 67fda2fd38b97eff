#pragma once
// The update notice, shown in the login screen's notice slot (canvas units of
// the 1360 x 800 screen): the new and installed versions, a body with the
// release notes, a progress bar and two buttons. The main button sends
// "atualizar", the second one "close"; `estado` shows a phase of the
// updater extension.
#include "platform/display/Sprite.h"

#include <memory>
#include <optional>
#include <string>

namespace ambrel {
class Shape;
class TextField;
} // namespace ambrel

namespace launcher {

class AvisoAtualizacao : public ambrel::Sprite {
public:
    static constexpr double PAINEL_X = 280, PAINEL_Y = 100, PAINEL_L = 800, PAINEL_A = 580;
    static constexpr double CORPO_A = 236;
    // Notes longer than this many characters are cut.
    static constexpr std::size_t NOTAS_MAX = 170;
    static constexpr const char* TEXTO_PADRAO =
        "Toque em ATUALIZAR. O aplicativo faz o download aqui mesmo.\n\nDepois, confirme a instalação na tela do "
        "Android. Sua conta e seu progresso continuam salvos.";
    static constexpr const char* TEXTO_OBRIGATORIA =
        "Atualize para continuar jogando.\n\nToque em ATUALIZAR e aguarde. Depois, confirme a instalação na tela do "
        "Android.\n\nSua conta e seu progresso continuam salvos.";

    static std::shared_ptr<AvisoAtualizacao> cria(const std::string& nova, const std::string& atual,
                                                  const std::optional<std::string>& notas, bool obrigatoria);
    AvisoAtualizacao(bool obrigatoria);
    ~AvisoAtualizacao() override;

    // The body becomes the translated message; buttons and bar follow the phase.
    void estado(const std::string& fase, const std::string& mensagem, int progresso);

    // Notes as the body shows them: cut past NOTAS_MAX characters.
    static std::string cortaNotas(const std::string& notas);
    // Main button label for a phase (Portuguese, before translation).
    static std::string rotuloDaFase(const std::string& fase);

    // --- what tests look at ---
    std::shared_ptr<ambrel::Sprite> painel() const { return _painel; }
    std::shared_ptr<ambrel::TextField> titulo() const { return _titulo; }
    std::shared_ptr<ambrel::TextField> rodape() const { return _rodape; }
    std::shared_ptr<ambrel::Shape> trilho() const { return _trilho; }
    std::shared_ptr<ambrel::Shape> barra() const { return _barra; }
    std::shared_ptr<ambrel::TextField> corpo() const { return _corpo; }
    std::shared_ptr<ambrel::TextField> versoes() const { return _versoes; }
    std::shared_ptr<ambrel::Sprite> principal() const { return _principal; }
    std::shared_ptr<ambrel::Sprite> segundo() const { return _segundo; }
    std::shared_ptr<ambrel::TextField> rotuloPrincipal() const { return _rotuloPrincipal; }
    std::shared_ptr<ambrel::TextField> rotuloSegundo() const { return _rotuloSegundo; }
    double larguraBarra() const { return _larguraBarra; }
    bool obrigatoria() const { return _obrigatoria; }

protected:
    std::string nativeClassName() const override { return "AvisoAtualizacao"; }

private:
    void constroi(const std::string& nova, const std::string& atual, const std::optional<std::string>& notas);
    void poeCorpo(const std::string& texto);
    void poeRotulo(ambrel::TextField& campo, const std::string& texto, double largura, double y);
    void desenhaBarra(int progresso);
    void tocaPrincipal();
    void tocaSegundo();

    bool _obrigatoria;
    bool _principalAtivo = true;
    double _larguraBarra = 0;
    std::shared_ptr<ambrel::Sprite> _painel;
    std::shared_ptr<ambrel::TextField> _titulo;
    std::shared_ptr<ambrel::TextField> _versoes;
    std::shared_ptr<ambrel::TextField> _corpo;
    std::shared_ptr<ambrel::Shape> _trilho;
    std::shared_ptr<ambrel::Shape> _barra;
    std::shared_ptr<ambrel::Sprite> _principal;
    std::shared_ptr<ambrel::Sprite> _segundo;
    std::shared_ptr<ambrel::TextField> _rotuloPrincipal;
    std::shared_ptr<ambrel::TextField> _rotuloSegundo;
    std::shared_ptr<ambrel::TextField> _rodape;
};

} // namespace launcher
