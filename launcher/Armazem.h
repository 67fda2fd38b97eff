#pragma once
// The launcher's small door to the platform's files and stores: the package
// ("app:/"), the named key-value stores and the encrypted item store. Every
// call may throw; callers decide what a failure means for their feature.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace launcher {

struct Armazem {
    // Whether the application storage takes writes: the start checks it
    // once (a small file written and removed). Until then it is taken to.
    // While it does not, every write below fails at once with
    // FalhaJaRelatada, touching neither the disk nor the stores' data in
    // memory, so a run keeps exactly what is on disk.
    static bool verificaGravacao();
    static bool gravavel();
    // Why the check failed ("" when it did not).
    static const std::string& motivoSemGravacao();
    // Back to "not checked" (tests).
    static void redefine();

    // A packaged file as text, or none when it cannot be read.
    static std::optional<std::string> lePacote(const std::string& caminho);
    // A file of the application storage as text, or none.
    static std::optional<std::string> leArmazenamento(const std::string& caminho);
    // At most the first maxBytes of a storage file (switch files), or none.
    static std::optional<std::string> leInicioArmazenamento(const std::string& caminho, std::size_t maxBytes);
    // The size of a storage file; none when it is missing.
    static std::optional<std::uintmax_t> tamanhoArmazenamento(const std::string& caminho);
    // Replaces a storage file atomically (the old content or the new, never a mix).
    static void gravaArmazenamento(const std::string& caminho, const std::string& texto);

    // A text member of a key-value store (default path); none when absent.
    static std::optional<std::string> leTexto(const std::string& store, const std::string& chave);
    // Sets the member and flushes at once.
    static void gravaTexto(const std::string& store, const std::string& chave, const std::string& valor);
    // Sets the member to nothing and flushes at once.
    static void apagaTexto(const std::string& store, const std::string& chave);
    // A member of the shared preferences store ("tavenmoor_prefs", path "/").
    static std::optional<std::string> lePreferencia(const std::string& chave);

    static bool seguroSuportado();
    static std::optional<std::string> leItem(const std::string& nome);
    static void gravaItem(const std::string& nome, const std::string& conteudo);
    static void removeItem(const std::string& nome);
};

} // namespace launcher
