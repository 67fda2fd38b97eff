#pragma once
// The application update flow, one per launcher: shows the notice of a newer
// package on the login screen and, on the player's request, has the updater
// extension download, check and install it. A mandatory update blocks the
// sign-in until it is installed.
#include "platform/core/Object.h"

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ambrel {
class StatusEvent;
class Timer;
} // namespace ambrel

namespace launcher {

class AvisoAtualizacao;
class PonteAtualizador;
class TelaLogin;

class AtualizadorApp : public ambrel::Object {
public:
    // How long a close during a busy phase waits, after the cancel, for a
    // phase that is not busy.
    static constexpr int ESPERA_CANCELAR_MS = 10000;
    static constexpr const char* FALHA_INICIO = "Não foi possível iniciar. Toque em Tentar de novo.";

    struct Estado {
        std::string fase;
        std::string mensagem;
        int progresso = 0;
    };

    // Does nothing while a notice of this flow is open.
    void mostrar(const std::shared_ptr<TelaLogin>& tela, const std::string& portal, const nlohmann::json& m,
                 const std::string& atual);
    // A login screen was built: an open notice goes on it again, with its
    // last phase and, when mandatory, the block.
    void telaNova(const std::shared_ptr<TelaLogin>& tela);

    bool aberto() const { return static_cast<bool>(_aviso); }
    std::shared_ptr<AvisoAtualizacao> aviso() const { return _aviso; }
    bool ocupado() const { return _ocupado; }

    // --- pure rules, public for tests ---
    static bool obrigatoria(const nlohmann::json& m);
    static std::optional<std::string> notas(const nlohmann::json& m, const std::string& idioma);
    // The checks before the extension is asked to install anything.
    static bool pedidoValido(const std::string& url, const nlohmann::json& m);
    static bool nomeSimples(const std::string& arquivo);
    // A status level as the flow reads it; none when it is not a JSON object.
    static std::optional<Estado> leEstado(const std::string& nivel);
    static bool faseOcupada(const std::string& fase);

    AtualizadorApp() = default;
    ~AtualizadorApp() override;

protected:
    std::string nativeClassName() const override { return "AtualizadorApp"; }

private:
    void monta();
    void instalar();
    void fechar();
    void aoEstado(ambrel::StatusEvent& e);
    void mostraEstado(const std::string& fase, const std::string& mensagem, int progresso);
    void paraEspera();

    std::shared_ptr<AvisoAtualizacao> _aviso;
    nlohmann::json _m;
    std::string _portal;
    std::string _atual;
    std::weak_ptr<TelaLogin> _tela;
    std::shared_ptr<PonteAtualizador> _ponte;
    bool _ocupado = false;
    bool _fechaPendente = false;
    std::optional<Estado> _ultimo;
    std::shared_ptr<ambrel::Timer> _espera;
};

} // namespace launcher
