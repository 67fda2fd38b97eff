#include "launcher/ModuloMapaAndroid.h"

#include "launcher/PassoGuardado.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/movie/TagWalker.h"
#include "platform/movie/Tags.h"
#include "platform/util/Errors.h"
#include "platform/util/Json.h"
#include "platform/util/Text.h"
#include "platform/util/Zlib.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

namespace launcher {

using namespace ambrel;
using util::Bytes;
using util::ByteView;

namespace {

// A code block's header in the long form: a 32-bit length follows.
constexpr std::uint16_t kLongCodeBlockHeader = (tags::CodeBlock << 6) | tags::LongLength;

// Holds the table for the whole process; an empty optional means the patcher is off, while a table
// with no rows still counts as on.
std::optional<TabelaModulos>& tabelaAtual() {
    static std::optional<TabelaModulos> t;
    return t;
}

// Does no bounds check: the caller has to make sure that four bytes exist from `at` on, as
// remendaModulo does before both of its calls.
std::uint32_t le32(ByteView b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

void poe16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void poe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Two lower-case digits per byte, high half first: the bytes 41 7A become "417a". Names in the
// table must be written the same way to be found.
std::string hex(ByteView b) {
    static constexpr char digitos[] = "0123456789abcdef";
    std::string s;
    s.reserve(b.size() * 2);
    for (auto c : b) {
        s.push_back(digitos[c >> 4]);
        s.push_back(digitos[c & 0xf]);
    }
    return s;
}

// A slice [offset, length] of the blob: empty for a length of 0 or less;
// none when it is not two whole numbers, its offset lies outside the blob
// (negative or past its end), or a positive length reaches past the blob.
std::optional<Bytes> fatia(const nlohmann::json& v, ByteView blob) {
    if (!v.is_array() || v.size() != 2) return std::nullopt;
    for (const auto& x : v)
        if (!x.is_number_integer()) return std::nullopt;
    // A signed integer that is not unsigned is negative.
    if (!v[0].is_number_unsigned()) return std::nullopt;
    auto inicio = v[0].get<std::uint64_t>();
    if (inicio > blob.size()) return std::nullopt;
    if (!v[1].is_number_unsigned()) return Bytes{};
    auto tamanho = v[1].get<std::uint64_t>();
    if (tamanho > blob.size() - inicio) return std::nullopt;
    return Bytes(blob.begin() + static_cast<std::ptrdiff_t>(inicio),
                 blob.begin() + static_cast<std::ptrdiff_t>(inicio + tamanho));
}

// A movie of a module, opened: its version byte, its inflated body and where
// the body's tags begin.
struct Aberto {
    std::uint8_t versao = 0;
    Bytes corpo;
    std::size_t inicioTags = 0;
};

// Only a compressed movie is opened. Inflation stops at the length the header
// declares and at the limit, so a small hostile module cannot claim a huge
// buffer.
std::optional<Aberto> abre(ByteView filme) {
    if (filme.size() < 8 || filme[0] != 'C' || filme[1] != 'W' || filme[2] != 'S') return std::nullopt;
    const std::uint64_t declarado = le32(filme, 4);
    if (declarado < 8 || declarado > ModuloMapaAndroid::LIMITE_FILME) return std::nullopt;
    Aberto a;
    a.versao = filme[3];
    try {
        // Not reserved up front: a few hostile bytes claiming 256 MiB get
        // only as much memory as they really inflate to.
        a.corpo = util::inflate(filme.subspan(8), static_cast<std::size_t>(declarado - 8));
    } catch (const util::ZlibError&) {
        return std::nullopt;
    }
    // A body of another length than declared is no movie the platform loads.
    const std::uint64_t tamanho = a.corpo.size();
    if (tamanho != declarado - 8 || tamanho < 1) return std::nullopt;
    // Frame rectangle, frame rate, frame count.
    const std::uint64_t h = (5 + 4 * std::uint64_t(a.corpo[0] >> 3) + 7) / 8 + 4;
    if (h > tamanho) return std::nullopt;
    a.inicioTags = static_cast<std::size_t>(h);
    return a;
}

// A code block whose row's old code bytes it carries. Offsets are in the body.
struct Encontro {
    const Substituicao* linha = nullptr;
    std::size_t inicioTag = 0;  // the tag's header
    std::size_t inicioNome = 0; // its flags: flags, name and zero byte are kept
    std::size_t inicioCodigo = 0;
    std::size_t fim = 0;
};

struct Varredura {
    std::vector<Encontro> encontros;
    std::set<std::string> encontrados;
    std::size_t fimFilme = 0; // past the end tag: what a rebuilt movie keeps
};

// A code block's name (hexadecimal) and where its code bytes begin; none
// when its body has no room for the flags or the name no zero byte, since
// then there are no code bytes to compare and nothing a rebuilt tag could
// keep as it was.
std::optional<std::pair<std::string, std::size_t>> nomeDoBloco(const TagView& t) {
    if (t.length < 4) return std::nullopt;
    auto nomeEResto = t.body.subspan(4);
    auto zero = std::find(nomeEResto.begin(), nomeEResto.end(), std::uint8_t(0));
    if (zero == nomeEResto.end()) return std::nullopt;
    auto tamanhoNome = static_cast<std::size_t>(zero - nomeEResto.begin());
    return std::pair{hex(nomeEResto.first(tamanhoNome)), t.bodyOffset() + 4 + tamanhoNome + 1};
}

// The first block of each row's name whose code bytes are the row's old
// ones. Any malformed tag, up to the end tag, gives up on the whole movie.
std::optional<Varredura> procuraBlocos(const LinhasModulo& linhas, const Aberto& filme) {
    Varredura v;
    TagWalker walk(filme.corpo, filme.inicioTags);
    for (const TagView& t : walk) {
        if (t.code != tags::CodeBlock) continue;
        auto bloco = nomeDoBloco(t);
        if (!bloco) return std::nullopt;
        auto& [nome, inicioCodigo] = *bloco;
        auto linha = linhas.find(nome);
        if (linha == linhas.end() || v.encontrados.count(nome)) continue;
        auto codigoAtual = ByteView(filme.corpo).subspan(inicioCodigo, t.end() - inicioCodigo);
        const auto& o = linha->second.o;
        if (!std::equal(o.begin(), o.end(), codigoAtual.begin(), codigoAtual.end())) continue;
        v.encontrados.insert(nome);
        v.encontros.push_back({&linha->second, t.offset, t.bodyOffset(), inicioCodigo, t.end()});
    }
    if (!walk.ended()) return std::nullopt;
    v.fimFilme = walk.position();
    return v;
}

// The blocks replaced: those whose row's required blocks were all found
// (whether or not their own rows are kept).
std::vector<const Encontro*> trocas(const Varredura& v) {
    std::vector<const Encontro*> mantidos;
    for (const auto& e : v.encontros) {
        bool completo = true;
        for (const auto& r : e.linha->requer)
            if (!v.encontrados.count(r)) completo = false;
        if (completo) mantidos.push_back(&e);
    }
    return mantidos;
}

// The rebuilt body's length, in 64-bit arithmetic, before anything is
// copied; none when a tag outgrows 32 bits or the movie the limit.
std::optional<std::uint64_t> tamanhoRefeito(const std::vector<const Encontro*>& mantidos, std::uint64_t fimFilme) {
    std::uint64_t novoTamanho = fimFilme;
    for (const auto* e : mantidos) {
        const std::uint64_t tagNova = (e->inicioCodigo - e->inicioNome) + e->linha->n.size();
        if (tagNova > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        novoTamanho = novoTamanho - (e->fim - e->inicioTag) + 6 + tagNova;
    }
    if (novoTamanho + 8 > ModuloMapaAndroid::LIMITE_FILME) return std::nullopt;
    return novoTamanho;
}

// The uncompressed movie: the body up to its end tag with each replaced
// block's tag rebuilt around the row's new code.
Bytes refaz(const Aberto& filme, const std::vector<const Encontro*>& mantidos, std::uint64_t novoTamanho,
            std::size_t fimFilme) {
    Bytes saida;
    saida.reserve(static_cast<std::size_t>(novoTamanho + 8));
    saida.insert(saida.end(), {'F', 'W', 'S', filme.versao});
    poe32(saida, static_cast<std::uint32_t>(novoTamanho + 8));
    auto copia = [&](std::size_t de, std::size_t ate) {
        saida.insert(saida.end(), filme.corpo.begin() + static_cast<std::ptrdiff_t>(de),
                     filme.corpo.begin() + static_cast<std::ptrdiff_t>(ate));
    };
    copia(0, filme.inicioTags);
    std::size_t atual = filme.inicioTags;
    for (const auto* e : mantidos) {
        const auto& n = e->linha->n;
        copia(atual, e->inicioTag);
        // Always the long header, whatever the new length.
        poe16(saida, kLongCodeBlockHeader);
        poe32(saida, static_cast<std::uint32_t>((e->inicioCodigo - e->inicioNome) + n.size()));
        copia(e->inicioNome, e->inicioCodigo);
        saida.insert(saida.end(), n.begin(), n.end());
        atual = e->fim;
    }
    copia(atual, fimFilme);
    return saida;
}

} // namespace

// One bad row rejects the whole table, so a partly read manifest is never used. An empty `classes`
// array is still a valid table.
std::optional<TabelaModulos> leTabelaModulos(std::string_view manifesto, ByteView blob) {
    auto doc = util::Json::parse(manifesto);
    if (!doc || !doc->is_object()) return std::nullopt;
    auto classes = doc->find("classes");
    if (classes == doc->end() || !classes->is_array()) return std::nullopt;
    TabelaModulos tabela;
    for (const auto& linha : *classes) {
        if (!linha.is_object()) return std::nullopt;
        std::string modulo = "3.png";
        if (auto m = linha.find("modulo"); m != linha.end() && !m->is_null()) {
            if (!m->is_string()) return std::nullopt;
            if (!m->get_ref<const std::string&>().empty()) modulo = util::toLower(m->get_ref<const std::string&>());
        }
        // Unlike `modulo`, the name is stored as written, without lower-casing, and remendaModulo
        // looks it up as lower-case hex.
        auto nome = linha.find("nome");
        if (nome == linha.end() || !nome->is_string()) return std::nullopt;
        auto o = linha.find("o");
        auto n = linha.find("n");
        if (o == linha.end() || n == linha.end()) return std::nullopt;
        Substituicao s;
        auto fo = fatia(*o, blob);
        auto fn = fatia(*n, blob);
        if (!fo || !fn) return std::nullopt;
        s.o = std::move(*fo);
        s.n = std::move(*fn);
        if (auto r = linha.find("requer"); r != linha.end() && !r->is_null()) {
            if (!r->is_array()) return std::nullopt;
            for (const auto& x : *r) {
                if (!x.is_string()) return std::nullopt;
                s.requer.push_back(x.get<std::string>());
            }
        }
        // A later row of the same module and name replaces an earlier one.
        tabela[modulo][nome->get<std::string>()] = std::move(s);
    }
    return tabela;
}

// "a/b/12.PNG?v=3" gives "12.png". A bare ".png" gives none, since at least one digit must come
// before the suffix.
std::optional<std::string> nomeDoModulo(std::string_view url) {
    auto semQuery = util::toLower(url.substr(0, url.find('?')));
    auto barra = semQuery.rfind('/');
    std::string nome = barra == std::string::npos ? semQuery : semQuery.substr(barra + 1);
    constexpr std::string_view sufixo = ".png";
    if (nome.size() <= sufixo.size() || nome.compare(nome.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
        return std::nullopt;
    for (std::size_t i = 0; i + sufixo.size() < nome.size(); ++i)
        if (nome[i] < '0' || nome[i] > '9') return std::nullopt;
    return nome;
}

std::optional<Bytes> remendaModulo(const LinhasModulo& linhas, ByteView filme) {
    if (linhas.empty()) return std::nullopt;
    auto aberto = abre(filme);
    if (!aberto) return std::nullopt;
    auto achados = procuraBlocos(linhas, *aberto);
    if (!achados) return std::nullopt;
    auto mantidos = trocas(*achados);
    if (mantidos.empty()) return std::nullopt;
    auto novoTamanho = tamanhoRefeito(mantidos, achados->fimFilme);
    if (!novoTamanho) return std::nullopt;
    auto saida = refaz(*aberto, mantidos, *novoTamanho, achados->fimFilme);
    if (saida.size() != *novoTamanho + 8) return std::nullopt;
    return saida;
}

ClassRef ModuloMapaAndroid::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Object>(kClassName)
        .staticMethod("inicia", &ModuloMapaAndroid::inicia)
        .staticMethodRaw("aplicar",
                         [](const Args& args) -> Value {
                             // The input comes back whatever the arguments: a
                             // patcher that cannot read them changes nothing.
                             const Value& entrada = argAt(args, 2);
                             auto bytes = entrada.as<ByteArray>();
                             if (!bytes) return entrada;
                             std::string url, versao;
                             tentaPasso("reading the module's address", [&] {
                                 url = fromValue<std::string>(argAt(args, 0));
                                 versao = fromValue<std::string>(argAt(args, 1));
                             });
                             return Value(aplicar(url, versao, bytes));
                         })
        .registerIn(domain);
}

void ModuloMapaAndroid::inicia() {
    auto& t = tabelaAtual();
    // The old table goes first, so a failed load leaves the patcher off instead of running on
    // earlier rows.
    t.reset();
    std::optional<std::string> manifesto;
    std::optional<Bytes> blob;
    tentaPasso("reading the module patch table", [&] {
        manifesto = readText(*File::fromUrl(MANIFESTO));
        blob = readFile(*File::fromUrl(CLASSES));
    });
    if (!manifesto || !blob) return;
    t = leTabelaModulos(*manifesto, *blob);
    if (!t) detail::relataFalha("reading the module patch table", "the table is malformed: no module is patched");
}

// The result is `modulo` itself when nothing changed; a patched movie comes in a new ByteArray,
// leaving the caller's untouched. versao plays no part in choosing rows.
ByteArrayRef ModuloMapaAndroid::aplicar(const std::string& url, const std::string& /*versao*/,
                                        const ByteArrayRef& modulo) {
    const auto& t = tabelaAtual();
    if (!t || !modulo) return modulo;
    auto nome = nomeDoModulo(url);
    if (!nome) return modulo;
    auto linhas = t->find(*nome);
    if (linhas == t->end()) return modulo;
    // Replaced only once a finished movie exists, so a step that stops midway still returns the
    // original bytes.
    ByteArrayRef resultado = modulo;
    tentaPasso("patching a game module", [&] {
        auto novo = remendaModulo(linhas->second, modulo->bytes);
        if (novo) resultado = std::make_shared<ByteArray>(std::move(*novo));
    });
    return resultado;
}

bool ModuloMapaAndroid::ligado() { return tabelaAtual().has_value(); }

void ModuloMapaAndroid::redefine() { tabelaAtual().reset(); }

void ModuloMapaAndroid::usaTabela(std::optional<TabelaModulos> tabela) { tabelaAtual() = std::move(tabela); }

} // namespace launcher
