#pragma once
// The game module patcher: replaces named code blocks inside the game's code
// modules as the shell loads them, so that chosen classes of the game client
// behave as this platform needs without changing the modules on the server.
// The table of replacements comes from two packaged files; the shell's module
// loader reaches the class by its bare name and calls `aplicar` for every
// module. Whatever goes wrong, the module's own bytes are loaded.
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/util/Bytes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// One replacement: the block's current code bytes, the code that takes their
// place, and the blocks of the same module that must match too.
struct Substituicao {
    ambrel::util::Bytes o;
    ambrel::util::Bytes n;
    std::vector<std::string> requer;
};

// Block name (lower-case hexadecimal of its bytes) -> replacement.
using LinhasModulo = std::map<std::string, Substituicao>;
// Module file name ("2.png") -> its rows.
using TabelaModulos = std::map<std::string, LinhasModulo>;

// The table from the manifest's text and the blob its rows point into; none
// (patcher off) for text that does not parse, a member of the wrong type, or
// a slice that is negative or lies outside the blob.
std::optional<TabelaModulos> leTabelaModulos(std::string_view manifesto, ambrel::util::ByteView blob);

// The module name of a URL: its last path segment (query cut, lower-cased)
// when that is decimal digits followed by ".png"; else none.
std::optional<std::string> nomeDoModulo(std::string_view url);

// The patched movie (uncompressed) when at least one row applies; none when
// the movie is left as it is, also for every malformed or hostile input.
std::optional<ambrel::util::Bytes> remendaModulo(const LinhasModulo& linhas, ambrel::util::ByteView filme);

class ModuloMapaAndroid {
public:
    static constexpr const char* kClassName = "ModuloMapaAndroid";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* MANIFESTO = "app:/assets/modulos/manifesto.json";
    static constexpr const char* CLASSES = "app:/assets/modulos/classes.bin";
    // Nothing larger is inflated: a module claiming more is loaded as it came.
    static constexpr std::uint64_t LIMITE_FILME = 256ull * 1024 * 1024;

    // Builds the table from the packaged files (once per process); a missing
    // or bad table leaves the patcher off.
    static void inicia();
    // The bytes to load: a new uncompressed movie when a replacement
    // applies, otherwise `modulo` itself. Never throws.
    static ambrel::ByteArrayRef aplicar(const std::string& url, const std::string& versao,
                                        const ambrel::ByteArrayRef& modulo);

    // Whether a table is in place (for tests and the road's report).
    static bool ligado();
    // Forgets the table, as a new process has none (tests).
    static void redefine();
    // Puts a table in place without the packaged files (tests).
    static void usaTabela(std::optional<TabelaModulos> tabela);
};

} // namespace launcher
