// The disk cache's rules on what it reads back and is asked for: an entry's
// metadata file, the key of a URL, the request's version, the serve rule and
// the conditional headers. Input: the URL, then the metadata text.
#include "FuzzInput.h"
#include "FuzzSplit.h"

#include "launcher/RegrasCache.h"

#include <algorithm>

using namespace launcher;

namespace {

bool safe(std::string_view v) { return v.size() <= kMaxCampoBytes && v.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

bool keyAlphabet(std::string_view k) {
    return std::all_of(k.begin(), k.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parts = fuzz::lines(fuzz::text(data, size), 2);
    const std::string& url = parts[0];
    const std::string& text = parts[1];

    if (auto key = chaveDe(url); key && (key->texto.empty() || !keyAlphabet(key->texto))) __builtin_trap();
    (void)semQuery(url);
    const std::string version = versaoDe(url, std::nullopt);
    if (auto line = chaveDaLista(url); line && (line->empty() || line->front() == '/' || !keyAlphabet(*line)))
        __builtin_trap();
    (void)bytesTemMd5(fuzz::bytes(data, size), version);

    auto meta = leMetadados(text);
    if (meta) {
        // What it reads it writes back to the same entry.
        if (!safe(meta->versao) || !safe(meta->etag) || !safe(meta->ultimaModificacao) || meta->tamanho == 0)
            __builtin_trap();
        auto again = leMetadados(escreveMetadados(*meta));
        if (!again || again->versao != meta->versao || again->etag != meta->etag ||
            again->ultimaModificacao != meta->ultimaModificacao || again->tamanho != meta->tamanho)
            __builtin_trap();
        for (bool binario : {false, true})
            for (bool validado : {false, true}) (void)podeServir(version, *meta, binario, validado);
        for (auto& [name, value] : cabecalhosCondicionais(version, *meta))
            if (value.empty() || !safe(value)) __builtin_trap();
    }
    // Fields from outside (an answer's ETag, Last-Modified) never split a line.
    Metadados written{campoSeguro(url), campoSeguro(text), campoSeguro(version), size + 1};
    auto back = leMetadados(escreveMetadados(written));
    if (!back || back->etag != written.etag || back->versao != written.versao) __builtin_trap();
    return 0;
}
