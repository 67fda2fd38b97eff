#pragma once
// The launcher's decision rules, kept free of screens and requests so each
// can be checked on its own.
#include <optional>
#include <string>

namespace launcher {

// Positive when version a is newer than b, 0 when equal ("1.2" == "1.2.0",
// "1.10" > "1.9"); parts that are not whole numbers count as 0.
int compara(const std::string& a, const std::string& b);

// The game language from the shell's stored choice: two lower-case letters,
// optionally "_" and two more; otherwise "zh_cn" for a Portuguese launcher,
// else the launcher's own language.
std::string idiomaDoJogo(const std::optional<std::string>& guardado, const std::string& idiomaLauncher);
// The same from the shell's two stored values: `idiomaAtual`, or `idioma`
// when that is absent or empty.
std::string idiomaDoJogo(const std::optional<std::string>& idiomaAtual, const std::optional<std::string>& idioma,
                         const std::string& idiomaLauncher);

// The shell's `http` start parameter: "https:" for a portal whose address
// is https (the scheme in any case), else "http:".
std::string protocoloDoPortal(const std::string& portal);

// What an answer of the portal's launcher service means.
struct RespostaLogin {
    enum class Tipo { Sucesso, Recusa, Falha } tipo = Tipo::Falha;
    std::string login; // Sucesso: the account's name as the portal knows it
    std::string ficha; // Sucesso: the portal token
    std::string erro;  // Recusa / Falha with the portal's text
    // Falha: the message (a Portuguese source text) and its filled number.
    std::string mensagem;
    std::optional<int> numero;
};

// `enviado` is the login that was sent: a successful answer without its own
// `login` names that one. `status` is 0 when no status arrived.
RespostaLogin classificaResposta(const std::optional<std::string>& corpo, int status, const std::string& enviado);

} // namespace launcher
