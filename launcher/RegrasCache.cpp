/*
 * Rules for a disk cache, with no file or network access of their own. chaveDe turns an address
 * into an entry's key and versaoDe finds the version asked for; leMetadados and escreveMetadados
 * convert the entry's four-line record. podeServir then decides whether the stored copy will do,
 * and cabecalhosCondicionais supplies the headers for asking the server again. bytesTemMd5 checks
 * content against an MD5 version, and chaveDaLista accepts keys that are already in escaped form.
 */
#include "launcher/RegrasCache.h"

#include "platform/util/Digest.h"
#include "platform/util/Text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace launcher {

namespace {

// Counted in UTF-16 units of the path before escaping; one unit can grow to six characters in the
// key.
constexpr std::size_t kMaxChave = 200;
constexpr std::string_view kCabecalhoMd5 = "wave9";
constexpr std::size_t kTamanhoCabecalho = 5 + 32;

struct Extensao {
    std::string_view nome;
    bool binario;
};
// The flag matters in podeServir: a text type is served only under a matching MD5 version.
constexpr std::array<Extensao, 12> kCacheaveis{{
    {"swf", true},
    {"bswf", true},
    {"png", true},
    {"jpg", true},
    {"jpeg", true},
    {"maps", true},
    {"titles", true},
    {"mp3", true},
    {"flv", true},
    {"xml", false},
    {"txt", false},
    {"sq", false},
}};

// Lower-case, cut at the first "?", scheme and host gone (when a "/" follows
// the host; else nothing is cut).
std::string caminhoDe(std::string_view url) {
    std::string s = ambrel::util::toLower(url);
    if (auto q = s.find('?'); q != std::string::npos) s.resize(q);
    if (auto esquema = s.find("://"); esquema != std::string::npos) {
        // The search starts past the three characters of "://", and the slash found is erased too,
        // so a full address yields a path with no leading "/". A bare "/Img/A.PNG?x=1" keeps its
        // slash: "/img/a.png".
        auto barra = s.find('/', esquema + 3);
        if (barra != std::string::npos) s.erase(0, barra + 1);
    }
    return s;
}

// "_" is left out on purpose: it introduces the escapes, so a literal one must become "_5f" or two
// paths could share a key.
bool simples(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'/'; }

void hex(std::string& out, unsigned valor, int digitos) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    for (int i = digitos - 1; i >= 0; --i) out += kDigitos[(valor >> (4 * i)) & 0xF];
}

bool soDigitos(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<ChaveCache> chaveDe(std::string_view url) {
    // Invalid UTF-8 becomes U+FFFD first, so every byte sequence has one
    // spelling in the key.
    auto caminho = caminhoDe(ambrel::util::sanitizeUtf8(url));
    // The extension is whatever follows the last dot of the whole path, so "a.png/b" yields
    // "png/b" and is not cacheable.
    auto ponto = caminho.rfind('.');
    if (ponto == std::string::npos) return std::nullopt;
    std::string_view ext = std::string_view(caminho).substr(ponto + 1);
    auto e = std::find_if(kCacheaveis.begin(), kCacheaveis.end(), [&](const Extensao& x) { return x.nome == ext; });
    if (e == kCacheaveis.end()) return std::nullopt;
    auto unidades = ambrel::util::toUtf16(caminho);
    if (unidades.size() > kMaxChave) return std::nullopt;
    ChaveCache chave;
    chave.binario = e->binario;
    // "img/a.png" becomes "img/a_2epng". The "u" of the longer form is no hex digit, so "_u"
    // cannot be mistaken for a two-digit escape.
    for (char16_t c : unidades) {
        if (simples(c)) {
            chave.texto += static_cast<char>(c);
        } else if (c <= 0xFF) {
            chave.texto += '_';
            hex(chave.texto, c, 2);
        } else {
            chave.texto += "_u";
            hex(chave.texto, c, 4);
        }
    }
    return chave;
}

std::string semQuery(std::string_view url) {
    auto s = caminhoDe(url);
    if (!s.empty() && s.front() == '/') s.erase(0, 1);
    return s;
}

// A value from the variables wins even when it is empty; the address is then not searched.
std::string versaoDe(std::string_view url, const std::optional<std::string>& rndDasVariaveis) {
    if (rndDasVariaveis) return *rndDasVariaveis;
    for (std::size_t i = url.find("rnd="); i != std::string_view::npos; i = url.find("rnd=", i + 1)) {
        // The name must start right after "?" or "&". In "?myrnd=5&rnd=7" the first match follows
        // a "y" and is skipped, so the result is "7".
        if (i == 0 || (url[i - 1] != '?' && url[i - 1] != '&')) continue;
        auto inicio = i + 4;
        auto fim = url.find('&', inicio);
        return std::string(url.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
    }
    return {};
}

// Upper-case digits are refused, so a version written that way is not treated as an MD5.
bool versaoMd5(std::string_view v) {
    return v.size() == 32 &&
           std::all_of(v.begin(), v.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool bytesTemMd5(ambrel::util::ByteView bytes, std::string_view md5) {
    if (!versaoMd5(md5)) return false;
    // Two layouts pass: bytes that hash to md5 as a whole, or a header of "wave9" plus the same 32
    // digits followed by content that hashes to it.
    if (ambrel::util::md5Hex(bytes) == md5) return true;
    if (bytes.size() < kTamanhoCabecalho) return false;
    std::string_view cabecalho(reinterpret_cast<const char*>(bytes.data()), kTamanhoCabecalho);
    if (cabecalho.substr(0, kCabecalhoMd5.size()) != kCabecalhoMd5 || cabecalho.substr(kCabecalhoMd5.size()) != md5)
        return false;
    return ambrel::util::md5Hex(bytes.subspan(kTamanhoCabecalho)) == md5;
}

// A value that is too long or holds a line break or NUL is dropped whole, not cut, as it would
// break the line-based record. The explicit length 3 keeps the NUL in the search set.
std::string campoSeguro(std::string_view valor) {
    if (valor.size() > kMaxCampoBytes || valor.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return {};
    return std::string(valor);
}

std::optional<Metadados> leMetadados(std::string_view texto) {
    if (texto.empty() || texto.size() > kMaxMetadadosBytes) return std::nullopt;
    std::vector<std::string_view> linhas;
    for (std::size_t inicio = 0;;) {
        auto fim = texto.find('\n', inicio);
        linhas.push_back(texto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
        if (fim == std::string_view::npos) break;
        inicio = fim + 1;
    }
    // A trailing line break would add a fifth, empty line and void the record; escreveMetadados
    // writes none.
    if (linhas.size() != 4) return std::nullopt;
    auto tamanho = linhas[3];
    // Sizes such as "0" and "007" are refused, so a record that is read has a size of at least 1.
    // from_chars below catches numbers too big for the field.
    if (!soDigitos(tamanho) || tamanho.front() == '0') return std::nullopt;
    Metadados m;
    auto [fim, erro] = std::from_chars(tamanho.data(), tamanho.data() + tamanho.size(), m.tamanho);
    if (erro != std::errc() || fim != tamanho.data() + tamanho.size()) return std::nullopt;
    // A bad text field is blanked without voiding the record.
    m.versao = campoSeguro(linhas[0]);
    m.etag = campoSeguro(linhas[1]);
    m.ultimaModificacao = campoSeguro(linhas[2]);
    return m;
}

std::string escreveMetadados(const Metadados& m) {
    return campoSeguro(m.versao) + "\n" + campoSeguro(m.etag) + "\n" + campoSeguro(m.ultimaModificacao) + "\n" +
           std::to_string(m.tamanho);
}

bool podeServir(std::string_view versao, const Metadados& m, bool binario, bool validado) {
    // An MD5 version names exact content, so equality settles it and validado plays no part.
    // Versions of another form, apart from the two below, are not served.
    if (versaoMd5(versao)) return m.versao == versao;
    if (versao.empty() || versao == "9wave") return binario && validado;
    return false;
}

std::vector<std::pair<std::string, std::string>> cabecalhosCondicionais(std::string_view versao, const Metadados& m) {
    std::vector<std::pair<std::string, std::string>> lista;
    // The stored copy is already known to be the wrong content. Sending its validators could bring
    // a 304 that confirms it, so the list stays empty and the full body is requested.
    if (versaoMd5(versao) && m.versao != versao) return lista;
    if (auto etag = campoSeguro(m.etag); !etag.empty()) lista.emplace_back("If-None-Match", etag);
    if (auto data = campoSeguro(m.ultimaModificacao); !data.empty()) lista.emplace_back("If-Modified-Since", data);
    return lista;
}

std::optional<std::string> chaveDaLista(std::string_view linha) {
    // This is the alphabet chaveDe produces, so a raw path is refused for its dot: "img/a.png"
    // gives none, while "/img/a_2epng" gives "img/a_2epng".
    bool alfabeto = std::all_of(linha.begin(), linha.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_';
    });
    if (!alfabeto) return std::nullopt;
    while (!linha.empty() && linha.front() == '/') linha.remove_prefix(1);
    // An empty line passes the alphabet test, and a line of slashes is stripped to nothing; both
    // end here.
    if (linha.empty()) return std::nullopt;
    return std::string(linha);
}

} // namespace launcher
