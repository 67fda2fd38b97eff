/*
 * Swaps the code of chosen code-82 blocks inside compressed movies and gives back a rebuilt,
 * uncompressed movie. inicia fills one process-wide table through leTabelaModulos, so a table has
 * to be in place before aplicar can change anything. aplicar picks the rows by the URL's last
 * segment with nomeDoModulo and passes them with the bytes to remendaModulo. That function walks
 * the tags and matches blocks by name and by their exact current code. Without a table, a row or a
 * match, the caller gets its own byte array back.
 */
#include "launcher/ModuloMapaAndroid.h"

#include "launcher/PassoGuardado.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/util/Errors.h"
#include "platform/util/Json.h"
#include "platform/util/Text.h"
#include "platform/util/Zlib.h"

#include <cstdint>
#include <limits>
#include <set>

namespace launcher {

using namespace ambrel;
using util::Bytes;
using util::ByteView;

namespace {

// A tag header holds the code in its upper ten bits and the length in the lower six, so 82 with
// length 63 gives 82 * 64 + 63 = 5311, or 0x14BF, stored as BF 14.
constexpr std::uint16_t kCodeBlock = 82;
constexpr std::uint16_t kEnd = 0;
// Code 82 with the length field 63: a 32-bit length follows.
constexpr std::uint16_t kLongCodeBlockHeader = (kCodeBlock << 6) | 63;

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

// A slice [offset, length] of the blob; none when it is not two whole
// numbers, negative, or reaches past the blob.
std::optional<Bytes> fatia(const nlohmann::json& v, ByteView blob) {
    if (!v.is_array() || v.size() != 2) return std::nullopt;
    for (const auto& x : v)
        if (!x.is_number_integer()) return std::nullopt;
    if (v[0].is_number_unsigned() && v[1].is_number_unsigned()) {
        auto inicio = v[0].get<std::uint64_t>();
        auto tamanho = v[1].get<std::uint64_t>();
        // Checking the start first keeps the subtraction from wrapping. With a blob of 100 bytes,
        // [90, 10] passes, [90, 11] fails because 11 > 10, and [100, 0] is a valid empty slice.
        if (inicio > blob.size() || tamanho > blob.size() - inicio) return std::nullopt;
        return Bytes(blob.begin() + static_cast<std::ptrdiff_t>(inicio),
                     blob.begin() + static_cast<std::ptrdiff_t>(inicio + tamanho));
    }
    // A signed integer that is not unsigned is negative.
    return std::nullopt;
}

// Offsets of one matched block within the inflated body, not the file; fim is exclusive and is
// where the next tag starts.
struct Encontro {
    std::string nome;
    std::size_t inicioTag = 0;  // the tag's header
    std::size_t inicioNome = 0; // its flags: flags, name and zero byte are kept
    std::size_t inicioCodigo = 0;
    std::size_t fim = 0;
};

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

// Works in three passes: find the blocks whose code equals `o`, drop those whose `requer` names
// did not match, then write the new movie around the rest.
std::optional<Bytes> remendaModulo(const LinhasModulo& linhas, ByteView filme) {
    if (linhas.empty() || filme.size() < 8 || filme[0] != 'C' || filme[1] != 'W' || filme[2] != 'S')
        return std::nullopt;
    // Inflation stops at the length the header declares and at the limit,
    // so a small hostile module cannot claim a huge buffer.
    const std::uint64_t declarado = le32(filme, 4);
    if (declarado < 8 || declarado > ModuloMapaAndroid::LIMITE_FILME) return std::nullopt;
    Bytes corpo;
    try {
        // Not reserved up front: a few hostile bytes claiming 256 MiB get
        // only as much memory as they really inflate to.
        corpo = util::inflate(filme.subspan(8), static_cast<std::size_t>(declarado - 8));
    } catch (const util::ZlibError&) {
        return std::nullopt;
    }
    // A body of another length than declared is no movie the platform loads.
    const std::uint64_t tamanho = corpo.size();
    if (tamanho != declarado - 8 || tamanho < 1) return std::nullopt;
    // Frame rectangle, frame rate, frame count.
    const std::uint64_t h = (5 + 4 * std::uint64_t(corpo[0] >> 3) + 7) / 8 + 4;
    // The rectangle is a 5-bit width and four fields of that width, rounded up to whole bytes;
    // rate and count add four. A first byte of 0x78 gives width 15, so the first tag starts at (5
    // + 60 + 7) / 8 + 4 = 13.
    if (h > tamanho) return std::nullopt;

    std::vector<Encontro> encontros;
    std::set<std::string> encontrados;
    std::uint64_t pos = h;
    std::uint64_t fimFilme = 0;
    bool terminou = false;
    // fim is past pos for every tag, so the walk always advances, and 64-bit offsets keep the sum
    // with a 32-bit length from wrapping.
    while (pos + 2 <= tamanho) {
        const std::uint16_t cabeca = std::uint16_t(corpo[pos] | (corpo[pos + 1] << 8));
        const std::uint16_t codigo = cabeca >> 6;
        std::uint64_t comprimento = cabeca & 0x3f;
        std::uint64_t tamCabeca = 2;
        if (comprimento == 63) {
            if (pos + 6 > tamanho) return std::nullopt;
            comprimento = le32(corpo, static_cast<std::size_t>(pos + 2));
            tamCabeca = 6;
        }
        const std::uint64_t fim = pos + tamCabeca + comprimento;
        if (fim > tamanho) return std::nullopt;
        if (codigo == kCodeBlock) {
            const std::uint64_t inicioFlags = pos + tamCabeca;
            if (inicioFlags + 4 > fim) return std::nullopt;
            const std::uint64_t inicioNome = inicioFlags + 4;
            std::uint64_t zero = inicioNome;
            while (zero < fim && corpo[zero] != 0) ++zero;
            // A name without its zero byte has no code bytes to compare and
            // nothing a rebuilt tag could keep as it was.
            if (zero >= fim) return std::nullopt;
            auto nome = hex(ByteView(corpo).subspan(static_cast<std::size_t>(inicioNome),
                                                    static_cast<std::size_t>(zero - inicioNome)));
            auto linha = linhas.find(nome);
            // Only the first block that matches counts for a name. One with the same name but
            // other code does not use up the row, so a later one can still match.
            if (linha != linhas.end() && !encontrados.count(nome)) {
                const std::uint64_t inicioCodigo = zero + 1;
                ByteView codigoAtual = ByteView(corpo).subspan(static_cast<std::size_t>(inicioCodigo),
                                                               static_cast<std::size_t>(fim - inicioCodigo));
                const auto& o = linha->second.o;
                // The sizes must agree first, because std::equal reads as many bytes from
                // codigoAtual as `o` has.
                if (codigoAtual.size() == o.size() && std::equal(o.begin(), o.end(), codigoAtual.begin())) {
                    encontrados.insert(nome);
                    encontros.push_back({nome, static_cast<std::size_t>(pos), static_cast<std::size_t>(inicioFlags),
                                         static_cast<std::size_t>(inicioCodigo), static_cast<std::size_t>(fim)});
                }
            }
        }
        pos = fim;
        if (codigo == kEnd) {
            terminou = true;
            // Bytes after the end tag are left out of the rebuilt movie.
            fimFilme = fim;
            break;
        }
    }
    // Running out of bytes before the end tag means a cut or misread body, so nothing is changed.
    if (!terminou) return std::nullopt;

    // Requirements are tested against all matched blocks, not just the kept ones, so block order
    // does not matter. The pointers stay valid because encontros no longer grows.
    std::vector<const Encontro*> mantidos;
    for (const auto& e : encontros) {
        bool completo = true;
        for (const auto& r : linhas.at(e.nome).requer)
            if (!encontrados.count(r)) completo = false;
        if (completo) mantidos.push_back(&e);
    }
    if (mantidos.empty()) return std::nullopt;

    // The rebuilt length, in 64-bit arithmetic, before anything is copied.
    std::uint64_t novoTamanho = fimFilme;
    // Each kept block trades its old tag for a 6-byte header, its flags, name and zero byte, and
    // the new code. In a 1000-byte body, a 106-byte tag that keeps 10 bytes and gets 120 of code
    // leads to 1000 - 106 + 6 + 130 = 1030.
    for (const auto* e : mantidos) {
        const std::uint64_t tagNova = (e->inicioCodigo - e->inicioNome) + linhas.at(e->nome).n.size();
        if (tagNova > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        novoTamanho = novoTamanho - (e->fim - e->inicioTag) + 6 + tagNova;
    }
    if (novoTamanho + 8 > ModuloMapaAndroid::LIMITE_FILME) return std::nullopt;

    Bytes saida;
    saida.reserve(static_cast<std::size_t>(novoTamanho + 8));
    // FWS marks an uncompressed movie, so the body follows as it is; the version byte is carried
    // over and the length includes these 8 header bytes.
    saida.insert(saida.end(), {'F', 'W', 'S', filme[3]});
    poe32(saida, static_cast<std::uint32_t>(novoTamanho + 8));
    std::size_t atual = 0;
    auto copia = [&](std::size_t de, std::size_t ate) {
        saida.insert(saida.end(), corpo.begin() + static_cast<std::ptrdiff_t>(de),
                     corpo.begin() + static_cast<std::ptrdiff_t>(ate));
    };
    copia(0, static_cast<std::size_t>(h));
    atual = static_cast<std::size_t>(h);
    // mantidos is in file order, so one forward pass is enough: copy up to the block, write its
    // new tag, then go on from the old tag's end.
    for (const auto* e : mantidos) {
        const auto& n = linhas.at(e->nome).n;
        copia(atual, e->inicioTag);
        // Always the long header, whatever the new length.
        poe16(saida, kLongCodeBlockHeader);
        poe32(saida, static_cast<std::uint32_t>((e->inicioCodigo - e->inicioNome) + n.size()));
        copia(e->inicioNome, e->inicioCodigo);
        saida.insert(saida.end(), n.begin(), n.end());
        atual = e->fim;
    }
    copia(atual, static_cast<std::size_t>(fimFilme));
    if (saida.size() != novoTamanho + 8) return std::nullopt;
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
