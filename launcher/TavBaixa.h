#pragma once
// The download hook for files loaded outside the framework's request queue:
// the pictures of the shell's loading screens (`carregaLoader`) and files of
// the game client (`obter`, `urlMusica`). Stale-while-revalidate in front of
// the disk cache ("TavCacheDisco", reached by name; without it every file is
// fetched plainly): a disk copy is handed out at once whatever its version and
// checked with the server in the background once per path and run; concurrent
// downloads of one path are shared; a remembered 404 is answered without the
// network.
//
// The network work runs in the launcher's execution context, so unloading the
// shell never cuts a store short; callbacks run in the context they were made
// in (skipped once it has stopped), each guarded: one that throws is reported
// on its movie's uncaught-error channel and the others still run.
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ambrel {
class Loader;
}

namespace launcher {

class TavBaixa {
public:
    static constexpr const char* kClassName = "TavBaixa";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // An attempt that brings no byte for this long has failed.
    static constexpr double LIMITE_SILENCIO_MS = 30000;
    // No game file is larger; a longer answer is a failed fetch.
    static constexpr std::uint64_t LIMITE_CORPO = 256ull * 1024 * 1024;

    // Sound URLs answered with a local file / with the network URL.
    static inline int musicasDoDisco = 0;
    static inline int musicasDaRede = 0;

    // Nothing to do: the start step makes the hook part of the launcher.
    static void inicia();
    // cb(bytes or none, status) exactly once: at once for a remembered 404,
    // else from a later event. Status 200 with bytes; 404; the HTTP status of
    // a failed answer; 0 whenever a download brings no body otherwise: a
    // network failure, an attempt that went quiet, a body cut short or one
    // past LIMITE_CORPO, also after a 200 status line.
    static void obter(const std::string& url, const ambrel::FunctionRef& cb);
    // The same with a C++ callback, run as code of the calling context.
    static void obter(const std::string& url, std::function<void(ambrel::ByteArrayRef, int)> cb);
    // Fills the loader from the disk cache or the network; a 404 becomes the
    // loader's I/O error "404 " + url; anything else lets the loader fetch
    // the address itself.
    static void carregaLoader(const std::shared_ptr<ambrel::Loader>& loader, const std::string& url);
    // The URL a sound player is to open: the local copy when there is one.
    static std::string urlMusica(const std::string& url);

    // The part of a URL that downloads and revalidations are shared by: what
    // comes before the first "?", lower-cased.
    static std::string caminhoDeDownload(std::string_view url);

    // What a new process has: no downloads, no revalidations, counters at 0
    // (tests).
    static void redefine();
    // Downloads and revalidations on the network now (tests, the road).
    static std::size_t buscasEmCurso();
};

} // namespace launcher
