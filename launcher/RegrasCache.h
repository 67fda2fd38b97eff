#pragma once
// The rules of the disk cache of game files that need no disk: the key of a
// URL, the request's version, the metadata text of an entry, when a copy may
// be served without the network and which conditional headers a
// revalidating fetch carries. Kept apart from the files so that each rule can
// be checked on its own.
#include "platform/util/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace launcher {

struct ChaveCache {
    // Lower-case, a-z, 0-9, "/" and "_" only: a path below the cache folder.
    std::string texto;
    // Kinds served from disk alone on a revalidated copy ("9wave" or no
    // version); texts never are.
    bool binario = false;
};

// The key of a URL: scheme, host and query gone, lower-cased, at most
// 200 characters (UTF-16 units) of path with a cacheable extension, then
// every character outside a-z, 0-9 and "/" written as "_" and two hex digits
// (codes up to 0xFF) or "_u" and four hex digits per UTF-16 unit (above), so
// no two paths share a key. None for any other URL.
std::optional<ChaveCache> chaveDe(std::string_view url);

// The path the 404 memory remembers: lower-case, no query, scheme and host
// gone, one leading "/" gone; every URL has one.
std::string semQuery(std::string_view url);

// The version of a request: the caller's "rnd" when its URL variables have
// one, else the first "rnd=" parameter of the URL (not decoded), else "".
std::string versaoDe(std::string_view url, const std::optional<std::string>& rndDasVariaveis);
// 32 characters of 0-9 and a-f.
bool versaoMd5(std::string_view versao);
// The bytes are what an md5 version names: their own MD5, or a "wave9"
// header naming it followed by a payload whose MD5 it is.
bool bytesTemMd5(ambrel::util::ByteView bytes, std::string_view md5);

// A version, ETag or Last-Modified as it may be kept and sent: "" when it
// holds CR, LF or NUL or is longer than 1 KiB (it could split a header line
// or the metadata's four lines).
std::string campoSeguro(std::string_view valor);

struct Metadados {
    std::string versao;
    std::string etag;
    std::string ultimaModificacao;
    std::uint64_t tamanho = 0;
};

inline constexpr std::size_t kMaxMetadadosBytes = 4096;
inline constexpr std::size_t kMaxCampoBytes = 1024;

// Exactly four lines joined by LF (no trailing LF), at most 4 KiB, line 4 a
// decimal size above 0 without leading zeros; fields that are not safe read
// as "". None otherwise: such a file is no entry.
std::optional<Metadados> leMetadados(std::string_view texto);
std::string escreveMetadados(const Metadados& m);

// Whether a stored copy may answer a request of this version without the
// network: an md5 version only the copy stored under it; "" and "9wave" a
// byte kind already stored or revalidated in this run; anything else never.
bool podeServir(std::string_view versao, const Metadados& m, bool binario, bool validado);

// The headers of a revalidating fetch of a complete entry: none when an md5
// version asks for another copy than the stored one; else "If-None-Match"
// with the ETag and "If-Modified-Since" with Last-Modified, each only when
// kept (an empty list means none).
std::vector<std::pair<std::string, std::string>> cabecalhosCondicionais(std::string_view versao, const Metadados& m);

// A line of the preload list as a key: only a-z, 0-9, "/" and "_", and not
// empty; leading "/" dropped, since such a key names the same files.
std::optional<std::string> chaveDaLista(std::string_view linha);

} // namespace launcher
