#pragma once
// The restart of the application's process through the updater extension,
// and the auto-login record it leaves behind: the credentials of a player who
// should come back signed in, kept for a short while in the encrypted item
// store only (never in a plain file), read once by the next start and
// deleted on reading, valid or not.
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

class Reinicio {
public:
    static constexpr const char* CHAVE = "tav_relogar";
    static constexpr double VALIDADE_MS = 180000;
    // Past this an item is no record (a sane one is a few hundred bytes).
    static constexpr std::size_t MAX_BYTES = 16384;

    struct Registro {
        std::string login;
        std::string senha;
        double t = 0;
    };

    // Deletes any earlier record; with `autoLogin` and both credentials
    // non-empty writes a new one (where the encrypted store works); closes
    // telemetry's minute as "reinicio"; then asks the extension to restart.
    // True only when the restart was accepted. Never throws.
    static bool pedir(const std::string& login, const std::string& senha, bool autoLogin);
    // The valid record left by a restart, or none; the item is gone after
    // this call in every case. Never throws.
    static std::optional<Registro> pendente();

    // The record in an item's text at the moment `agoraMs` (ms since 1970):
    // a JSON object with a non-empty text `login` and `senha` and a number
    // `t` with 0 <= agoraMs - t < VALIDADE_MS; anything else is none.
    static std::optional<Registro> interpreta(std::string_view texto, double agoraMs);
    static std::string escreve(const Registro& r);
};

} // namespace launcher
