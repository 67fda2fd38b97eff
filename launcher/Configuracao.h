#pragma once
// Settings of the launcher: the portal's base address and the public keys
// that downloaded code must be signed with. Read from the settings file
// "configuracao.json" in the application's storage, then from the command
// line (which wins).
#include <optional>
#include <string>
#include <vector>

namespace launcher {

struct Configuracao {
    // Without a trailing "/". Only an HTTPS address, or plain http to a
    // loopback address (the development server), is used for sign-in.
    std::string portal = "https://portal.ambrel.online";
    // Ed25519 public keys (PEM files) trusted for code.
    std::vector<std::string> chavesCodigo;
    // Identifier of the updater extension (install, restart, device facts)
    // in the extension registry.
    std::string atualizador = "online.ambrel.atualizador";
    // The test bridge's loopback port ("ponteTeste": a port number or
    // "auto", which is 0: a free port; "--ponte-teste PORT|auto"). Absent by
    // default: then no port listens and the shell gets its six start
    // parameters; when set, the shell also gets dbg "1".
    std::optional<int> ponteTeste;

    static Configuracao& atual();
    // Reads "configuracao.json" from the storage folder and applies
    // "--portal URL" and "--code-key FILE" options.
    void carrega(const std::vector<std::string>& argumentos);
};

// True for "https://..." and for "http://" to 127.0.0.0/8, localhost or [::1]
// without credentials in the address, as libcurl reads the address.
bool enderecoPermitido(const std::string& url);

// "auto" is 0; a whole number from 1 to 65535 is itself; anything else none.
std::optional<int> lePonteTeste(const std::string& texto);

} // namespace launcher
