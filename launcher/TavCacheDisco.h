#pragma once
// The launcher's disk cache of game files: one all-static service, started
// once per process, that keeps game files in "app-storage:/cache_jogo"
// between runs. For every request that reaches it, it says whether a stored
// copy may be served without the network (by the request's version), which
// conditional headers a network request carries, and whether an answer is
// stored; it remembers paths that answered 404 for ten minutes, keeps the
// folder under a byte budget and honours a clear request at the next start.
//
// The shell's fetcher and the download hook reach it by the name
// "TavCacheDisco" in the launcher's domain; what they see of it is declared in
// declareClass. Its file work runs in the launcher's execution context, so
// unloading the shell never cuts a store short; callbacks run in the context
// that made them (skipped once it has stopped), and one that throws is
// reported on that context's uncaught-error channel.
//
// A store is handed to the cache's writer (launcher/GravadorCache), a thread
// of its own that drops the old metadata, renames the new data over the
// entry once durable and only then writes the new metadata, a batch of
// stores under each sync. So the frame loop never waits on a write, and a
// store cut at any point leaves the old complete entry or none.
#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace launcher {

class TavCacheDisco {
public:
    static constexpr const char* kClassName = "TavCacheDisco";
    // The operations the fetcher and the download hook call by name.
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::uint64_t LIMITE = 629145600;       // budget of the data files (600 MiB)
    static constexpr std::uint64_t ALVO_LIMPEZA = 471859200; // eviction stops at or below it
    static constexpr double NAO_EXISTE_MS = 600000;          // life of a remembered 404
    static constexpr const char* PASTA = "cache_jogo";
    static constexpr const char* PEDIDO_LIMPEZA = "limpar_cache.txt";

    // Starts the cache: a clear request honoured, the folder made, the data
    // files recounted (leftover temporary files deleted) and the oldest
    // evicted while over the budget. Any failure leaves it inactive. Starts
    // with no validated key and no remembered 404, as a new process does.
    static void inicia();
    static bool ativo();
    // Writes the clear request for the next start; false when it cannot.
    static bool pedirLimpeza();

    // The 404 memory (works also while inactive).
    static bool naoExiste(const std::string& url);
    static void marcaNaoExiste(const std::string& url);

    static bool validado(const std::string& url);
    static void marcaValidado(const std::string& url);

    // True when the stored copy may be served for this request's version and
    // its read has started: cb(bytes or null) comes once, later. An
    // md5-pinned copy whose bytes lack that md5 answers null and loses its
    // metadata. `vars`: the request's URL variables or null.
    static bool prontoAssinc(const std::string& url, const ambrel::Value& vars, const ambrel::FunctionRef& cb);
    // The same for any complete entry, whatever its version; with `valida` a
    // successful read validates the key for this run.
    static bool leCopia(const std::string& url, const ambrel::FunctionRef& cb, bool valida = false);
    // The headers of a revalidating fetch: an Array of records {name, value},
    // or null.
    static ambrel::Value cabecalhos(const std::string& url, const ambrel::Value& vars);
    // Stores a 200 answer with a body; always returns `bytes` itself.
    // `headers`: the response headers as an Array of {name, value} records or
    // of [name, value] pairs, or a record of name -> value, or null.
    static ambrel::Value guarda(const std::string& url, const ambrel::Value& vars, int status,
                                const ambrel::Value& headers, const ambrel::Value& bytes);

    // A complete entry, of this md5 version when `versao` is one.
    static bool tem(const std::string& caminho, const std::string& versao);
    // "app-storage:/cache_jogo/<key>.d" of a complete entry.
    static std::optional<std::string> arquivoLocal(const std::string& url);
    // A local URL that never opens.
    static std::string urlInexistente();

    static std::string assinaturaPrecarga();
    static void gravaAssinaturaPrecarga(const std::string& texto);
    // Items: lists whose first element is the file's path (a bare path is
    // taken too). The keys of those that have one replace "precarga.lista".
    static void gravaListaPrecarga(const ambrel::Value& itens);

    struct Contadores {
        int acertos = 0;            // copies served from disk
        int revalidados = 0;        // keys validated by a 304
        int baixados = 0;           // answers stored
        std::int64_t bytesRede = 0; // bytes stored from the network
        int semRede404 = 0;         // requests answered from the 404 memory
        int leituras = 0;           // data reads finished
        std::int64_t msLeituras = 0;
    };
    static const Contadores& contadores();
    // The bytes of all data files as the cache counts them.
    static std::uint64_t uso();

    // Lands every store handed over and ends the writer's thread (the end
    // of the process; a later store starts it again).
    static void encerra();

    // Back to the state before inicia (tests); stores handed over land first.
    static void redefine();
};

} // namespace launcher
