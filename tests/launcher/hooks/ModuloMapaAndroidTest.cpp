// The module patcher: which blocks of which modules it replaces, the movie it
// rebuilds, and that every malformed table or movie leaves the module as it
// came (the very object the loader handed in).
#include "launcher/ModuloMapaAndroid.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/movie/Movie.h"
#include "platform/movie/Tags.h"
#include "platform/util/Zlib.h"

#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ambrel;
using launcher::LinhasModulo;
using launcher::ModuloMapaAndroid;
using launcher::Substituicao;
using launcher::TabelaModulos;
using util::Bytes;

namespace {

Bytes b(std::string_view s) { return util::toBytes(s); }

// Table rows are keyed by block name in lowercase hex, two digits a byte, so "A" becomes "41", the
// same form the JSON table uses for "nome". Reading each character as unsigned keeps bytes from
// 0x80 up from giving a negative index into the digits.
std::string hexDe(std::string_view s) {
    static constexpr char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 0xf];
    }
    return out;
}

// A code block tag: flags, the name and its zero byte, the code bytes.
Tag bloco(std::string_view nome, std::string_view codigo, std::uint32_t flags = 1) {
    Bytes corpo;
    // The flags go out lowest byte first, so the default of 1 gives 1, 0, 0, 0. Three of those
    // bytes are zero, which matters to anyone searching the body for the zero that ends the name.
    for (int i = 0; i < 4; ++i) corpo.push_back(static_cast<std::uint8_t>(flags >> (8 * i)));
    corpo.insert(corpo.end(), nome.begin(), nome.end());
    corpo.push_back(0);
    corpo.insert(corpo.end(), codigo.begin(), codigo.end());
    return {tags::CodeBlock, corpo};
}

// Compressed by default because the patcher hands an uncompressed movie straight back; a test that
// expects a patch has to start from this form.
Bytes filme(std::vector<Tag> ts, bool comprimido = true) {
    Movie m;
    m.compressed = comprimido;
    m.version = 37;
    m.setSizePx(100, 50);
    m.tags = std::move(ts);
    return m.serialize();
}

// Each call makes a new object. The tests tell "left alone" from "rebuilt" by comparing pointers,
// so they must keep the reference they passed in.
ByteArrayRef arr(Bytes bytes) { return std::make_shared<ByteArray>(std::move(bytes)); }

// Rows of one module by block name (plain text, hex-encoded here).
LinhasModulo linhas(std::vector<std::tuple<std::string, std::string, std::string, std::vector<std::string>>> rs) {
    LinhasModulo l;
    for (auto& [nome, o, n, requer] : rs) {
        std::vector<std::string> hexRequer;
        for (auto& r : requer) hexRequer.push_back(hexDe(r));
        // Names and required names are stored in hex, the old and new code as raw bytes. A second
        // row with the same name would overwrite the first.
        l[hexDe(nome)] = Substituicao{b(o), b(n), hexRequer};
    }
    return l;
}

// The code bytes of each code block of a movie, in order.
std::vector<std::string> codigos(const Bytes& m) {
    std::vector<std::string> out;
    for (const auto& t : Movie::parse(m).tags) {
        if (t.code != tags::CodeBlock) continue;
        // The search skips the four flag bytes, since they hold zeros themselves. For block "A"
        // with code "aaaa" the body is 1 0 0 0 'A' 0 'a' 'a' 'a' 'a': the zero is found at index 5
        // and the code starts at 6. The body must have its flags and a terminated name, so this is
        // for well-formed movies only.
        auto zero = std::find(t.body.begin() + 4, t.body.end(), 0);
        out.emplace_back(zero + 1, t.body.end());
    }
    return out;
}

// The patcher's table is static and outlives a test, so the destructor resets it; otherwise a test
// that expects no table would depend on which test ran before it.
struct ModuloMapa : testsupport::LauncherTest {
    ~ModuloMapa() override { ModuloMapaAndroid::redefine(); }
    ByteArrayRef aplica(const std::string& url, const ByteArrayRef& in) {
        return ModuloMapaAndroid::aplicar(url, "", in);
    }
};

} // namespace

TEST_F(ModuloMapa, ReplacesTheMatchingBlockAndRebuildsAnUncompressedMovie) {
    ModuloMapaAndroid::usaTabela(TabelaModulos{{"18.png", linhas({{"Jogo.Tela", "velho", "novo codigo", {}}})}});
    auto entrada = arr(filme({{900, b("antes")}, bloco("Jogo.Tela", "velho"), {901, b("depois")}}));
    auto saida = aplica("http://res.example/Modulos/18.png?rnd=abc", entrada);
    ASSERT_NE(saida.get(), entrada.get());
    const Bytes& m = saida->bytes;
    EXPECT_EQ(std::string(m.begin(), m.begin() + 3), "FWS");
    EXPECT_EQ(m[3], 37) << "the version byte is copied";
    // The header's length field, lowest byte first, has to count the whole rebuilt file, including
    // the 8 header bytes, and not keep the value of the compressed input.
    EXPECT_EQ(std::uint32_t(m[4] | m[5] << 8 | m[6] << 16 | m[7] << 24), m.size());
    EXPECT_EQ(saida->position, 0u);
    auto lido = Movie::parse(m);
    // Three and not four: the end tag closes the movie but is not listed among the parsed tags.
    ASSERT_EQ(lido.tags.size(), 3u);
    EXPECT_EQ(lido.tags[0], (Tag{900, b("antes")}));
    EXPECT_EQ(lido.tags[2], (Tag{901, b("depois")}));
    EXPECT_EQ(codigos(m), std::vector<std::string>{"novo codigo"});
    // Flags and name are the old tag's.
    EXPECT_EQ(Bytes(lido.tags[1].body.begin(), lido.tags[1].body.begin() + 14), Bytes(bloco("Jogo.Tela", "").body));
    // Always the long header, although the new body is short.
    EXPECT_TRUE(lido.tags[1].longHeader);
}

TEST_F(ModuloMapa, TheModuleNameIsTheLastSegmentOfDigitsAndPng) {
    ModuloMapaAndroid::usaTabela(TabelaModulos{{"18.png", linhas({{"A", "x", "y", {}}})}});
    struct Caso {
        const char* url;
        bool remendado;
    };
    // The second URL shows the order of the steps: the query is cut off before the last slash is
    // looked for, or "a.png" would be taken as the name, and "18.PNG" still finds the row of
    // "18.png". A trailing slash leaves an empty last segment. "2.png" is a valid module name that
    // merely has no rows.
    for (auto c : std::vector<Caso>{{"18.png", true},
                                    {"/ui/18.PNG?v=1&x=/a.png", true},
                                    {"https://h/a/b/18.png", true},
                                    {"https://h/a18.png", false},
                                    {"https://h/18.png.bak", false},
                                    {"https://h/18.png/", false},
                                    {"https://h/.png", false},
                                    {"https://h/2.png", false}}) {
        SCOPED_TRACE(c.url);
        auto entrada = arr(filme({bloco("A", "x")}));
        EXPECT_EQ(aplica(c.url, entrada).get() != entrada.get(), c.remendado);
    }
}

TEST_F(ModuloMapa, WhichRowsApply) {
    struct Caso {
        const char* nome;
        LinhasModulo linhas;
        std::vector<Tag> tags;
        // The code bytes of the blocks afterwards; empty: the input returned.
        std::vector<std::string> depois;
    };
    // A row applies when a block of its name holds exactly the old code and each name it requires
    // also has a block equal to that name's old code. The requirement looks at the match alone and
    // is not followed further: B may stay because Z is missing, yet A, which requires B, is still
    // replaced. The 70000-byte case exceeds even a 16-bit length, so the rebuilt tag needs the
    // full 32-bit field.
    std::vector<Caso> casos = {
        {"one byte off: that block and every row requiring it stay",
         linhas({{"A", "aaaa", "A2", {}}, {"B", "bbbX", "B2", {}}, {"C", "cccc", "C2", {"B"}}}),
         {bloco("A", "aaaa"), bloco("B", "bbbb"), bloco("C", "cccc")},
         {"A2", "bbbb", "cccc"}},
        {"nothing matches", linhas({{"A", "zzzz", "A2", {}}}), {bloco("A", "aaaa")}, {}},
        {"a required block that is missing", linhas({{"A", "aaaa", "A2", {"Z"}}}), {bloco("A", "aaaa")}, {}},
        {"two tags of one name both equal: only the first",
         linhas({{"A", "aaaa", "A2", {}}}),
         {bloco("A", "aaaa"), bloco("A", "aaaa")},
         {"A2", "aaaa"}},
        {"only the second equals: the second",
         linhas({{"A", "aaaa", "A2", {}}}),
         {bloco("A", "xxxx"), bloco("A", "aaaa")},
         {"xxxx", "A2"}},
        {"a required name counts though its own row is not kept",
         linhas({{"A", "aaaa", "A2", {"B"}}, {"B", "bbbb", "B2", {"Z"}}}),
         {bloco("A", "aaaa"), bloco("B", "bbbb")},
         {"A2", "bbbb"}},
        {"empty old and new code",
         linhas({{"A", "", "", {}}, {"B", "bbbb", "", {}}}),
         {bloco("A", ""), bloco("B", "bbbb")},
         {"", ""}},
        {"a block that grows past the short header",
         linhas({{"A", "a", std::string(70000, 'n'), {}}}),
         {bloco("A", "a")},
         {std::string(70000, 'n')}},
        {"a name other than the row's", linhas({{"AB", "aaaa", "A2", {}}}), {bloco("A", "aaaa")}, {}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ModuloMapaAndroid::usaTabela(TabelaModulos{{"3.png", c.linhas}});
        auto entrada = arr(filme(c.tags));
        auto antes = entrada->bytes;
        auto saida = aplica("3.png", entrada);
        EXPECT_EQ(entrada->bytes, antes) << "the input is never written to";
        // An empty list stands for "same object returned". It differs from the list of two empty
        // strings in the empty-code case, where a new movie is expected whose blocks hold no code.
        if (c.depois.empty()) {
            EXPECT_EQ(saida.get(), entrada.get());
        } else {
            ASSERT_NE(saida.get(), entrada.get());
            EXPECT_EQ(codigos(saida->bytes), c.depois);
        }
    }
}

TEST_F(ModuloMapa, BytesAfterTheEndTagAreDropped) {
    ModuloMapaAndroid::usaTabela(TabelaModulos{{"3.png", linhas({{"A", "aaaa", "A2", {}}})}});
    // Stored body plus trailing garbage, compressed by hand.
    auto stored = filme({bloco("A", "aaaa")}, false);
    // The first 8 bytes (signature, version, length) stay outside the compression, so only what
    // follows them is deflated.
    Bytes corpo(stored.begin() + 8, stored.end());
    corpo.insert(corpo.end(), {9, 9, 9, 9});
    auto z = util::deflate(corpo);
    Bytes m{'C', 'W', 'S', 5};
    // The declared length counts the four stray bytes too. The movie therefore passes the length
    // check, and what is tested is only how the bytes behind the end tag are treated.
    auto total = static_cast<std::uint32_t>(corpo.size() + 8);
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    m.insert(m.end(), z.begin(), z.end());
    auto saida = aplica("3.png", arr(m));
    EXPECT_EQ(codigos(saida->bytes), std::vector<std::string>{"A2"});
    EXPECT_NE(saida->bytes.back(), 9);
}

TEST_F(ModuloMapa, WithoutATableOrRowsOrACompressedModuleTheInputComesBack) {
    auto m = filme({bloco("A", "aaaa")});
    auto entrada = arr(m);
    // This check has to come before the first table is set, and it relies on the fixture having
    // cleared whatever an earlier test installed.
    EXPECT_EQ(aplica("3.png", entrada).get(), entrada.get()) << "no table";
    ModuloMapaAndroid::usaTabela(TabelaModulos{{"3.png", linhas({{"A", "aaaa", "A2", {}}})}});
    EXPECT_EQ(aplica("4.png", entrada).get(), entrada.get()) << "no rows for the module";
    auto fws = arr(filme({bloco("A", "aaaa")}, false));
    EXPECT_EQ(aplica("3.png", fws).get(), fws.get()) << "already uncompressed";
    EXPECT_EQ(aplica("3.png", nullptr), nullptr);
    ModuloMapaAndroid::usaTabela(TabelaModulos{});
    EXPECT_EQ(aplica("3.png", entrada).get(), entrada.get()) << "an empty table";
}

TEST_F(ModuloMapa, EveryBreachOfAMalformedMovieReturnsTheInput) {
    // The rows "N" and "" have empty old code so that the broken blocks further down would match
    // if a lenient reader took a missing name end or missing name as empty. Returning the input
    // then shows the movie was refused, not that no row fitted.
    ModuloMapaAndroid::usaTabela(
        TabelaModulos{{"3.png", linhas({{"A", "aaaa", "A2", {}}, {"N", "", "X", {}}, {"", "", "X", {}}})}});
    // The declared length is a separate argument so that a case can make it disagree with the
    // body.
    auto comprime = [](const Bytes& corpo, std::uint32_t declarado) {
        Bytes m{'C', 'W', 'S', 10};
        for (int i = 0; i < 4; ++i) m.push_back(static_cast<std::uint8_t>(declarado >> (8 * i)));
        auto z = util::deflate(corpo);
        m.insert(m.end(), z.begin(), z.end());
        return m;
    };
    auto corpoDe = [&](const Bytes& tagBytes) {
        // Rectangle of 1-bit fields (2 bytes), rate, count, then the tags.
        Bytes corpo{0x08, 0, 0, 24, 1, 0};
        corpo.insert(corpo.end(), tagBytes.begin(), tagBytes.end());
        return comprime(corpo, static_cast<std::uint32_t>(corpo.size() + 8));
    };
    // A matching code block as raw tag bytes: header 82 / length 9.
    const Bytes blocoA{0x8a, 0x14, 1, 0, 0, 0, 'A', 0, 'a', 'a', 'a', 'a'};
    auto bom = corpoDe([&] {
        Bytes t = blocoA;
        t.insert(t.end(), {0, 0});
        return t;
    }());
    ASSERT_NE(aplica("3.png", arr(bom)).get(), nullptr);
    // Without this control the cases below would prove nothing: if the base movie were never
    // patched, each of them would get its input back anyway.
    ASSERT_NE(aplica("3.png", arr(bom))->bytes, bom) << "the well-formed control is patched";

    auto depoisDeA = [&](const Bytes& t) {
        Bytes out = blocoA;
        out.insert(out.end(), t.begin(), t.end());
        return out;
    };
    // Takes the movie by value, so the shared control stays intact while bytes 4 to 7 of the copy
    // are overwritten.
    auto comDeclarado = [](Bytes m, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m[4 + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return m;
    };
    struct Caso {
        const char* nome;
        Bytes entrada;
    };
    // The control's body is 6 + 12 + 2 = 20 bytes, declared as 28; 13 is therefore too small and
    // 29 one too many. In the rectangle case 0xf8 asks for four 31-bit fields, 17 bytes in all,
    // where three exist. A tag header is a little-endian 16-bit value, code times 64 plus length,
    // with 63 announcing a 32-bit length: 0x45 0x00 is tag 1 with 5 bytes, but only 4 follow, and
    // 0x3f 0xe1 is tag 900 with a length of 0xfffffffa, which would wrap if added to a 32-bit
    // position.
    std::vector<Caso> casos = {
        {"empty", {}},
        {"shorter than the header", {'C', 'W', 'S', 10, 20, 0, 0}},
        {"declared length below the header", comDeclarado(bom, 7)},
        {"declared length beyond 256 MiB", comDeclarado(bom, 0xffffffffu)},
        {"inflates past the declared length", comDeclarado(bom, static_cast<std::uint32_t>(8 + 5))},
        {"a bomb stops at the declared length", comprime(Bytes(8 << 20, 0), 4096)},
        {"inflates to less than the declared length",
         comDeclarado(bom, static_cast<std::uint32_t>(8 + 6 + blocoA.size() + 2 + 1))},
        {"a few bytes claiming 256 MiB", comDeclarado(bom, 256u << 20)},
        {"not zlib", {'C', 'W', 'S', 10, 40, 0, 0, 0, 1, 2, 3, 4, 5, 6}},
        {"zlib cut short", Bytes(bom.begin(), bom.end() - 3)},
        {"empty body", comprime({}, 8)},
        {"rectangle past the body", comprime({0xf8, 0, 0}, 11)},
        {"no frame count", comprime({0x08, 0, 24, 1}, 12)},
        {"no end tag", corpoDe(blocoA)},
        {"one stray byte instead of an end tag", corpoDe([&] {
             // An end tag takes two zero bytes, so a single one is a cut header and not an end.
             Bytes t = blocoA;
             t.push_back(0);
             return t;
         }())},
        // Each breach below follows a block that would be patched: the walk
        // gives up on the whole movie, not only on the bad tag.
        {"tag runs past the body", corpoDe(depoisDeA({0x45, 0x00, 1, 2, 0, 0}))},
        {"long length past the body (no 32-bit wrap)",
         corpoDe(depoisDeA({0x3f, 0xe1, 0xfa, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0}))},
        {"long length cut", corpoDe(depoisDeA({0xbf, 0x14, 0x01}))},
        {"code block shorter than its flags", corpoDe(depoisDeA({0x82, 0x14, 1, 0, 0, 0}))},
        {"name without its zero byte", corpoDe(depoisDeA({0x85, 0x14, 1, 0, 0, 0, 'N', 0, 0}))},
        {"code block of flags only", corpoDe(depoisDeA({0x84, 0x14, 1, 0, 0, 0, 0, 0}))},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto entrada = arr(c.entrada);
        auto saida = aplica("3.png", entrada);
        EXPECT_EQ(saida.get(), entrada.get());
        EXPECT_EQ(entrada->bytes, c.entrada);
    }
}

TEST_F(ModuloMapa, ReadsTheTableFromItsJsonAndBlob) {
    const Bytes blob = b("velhonovoXYZ");
    auto t = launcher::leTabelaModulos(R"({"classes": [
        {"modulo": "2.png", "nome": "41", "o": [0, 5], "n": [5, 4]},
        {"nome": "42", "o": [0, 0], "n": [9, 3], "requer": ["41"]},
        {"modulo": "", "nome": "43", "o": [12, 0], "n": [0, 0]},
        {"modulo": "2.PNG", "nome": "41", "o": [9, 3], "n": [0, 5]},
        {"nome": "44", "o": [3, -1], "n": [12, -9223372036854775808]}
    ]})",
                                       blob);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 2u);
    const auto& dois = t->at("2.png");
    EXPECT_EQ(dois.size(), 1u);
    EXPECT_EQ(dois.at("41").o, b("XYZ")) << "a later row of the same module and name wins";
    EXPECT_EQ(dois.at("41").n, b("velho"));
    const auto& tres = t->at("3.png");
    EXPECT_EQ(tres.at("42").o, Bytes{});
    EXPECT_EQ(tres.at("42").n, b("XYZ"));
    EXPECT_EQ(tres.at("42").requer, std::vector<std::string>{"41"});
    EXPECT_TRUE(tres.at("43").o.empty()) << "a slice at the blob's end";
    EXPECT_TRUE(tres.at("44").o.empty()) << "a negative length is an empty slice";
    EXPECT_TRUE(tres.at("44").n.empty());

    auto vazio = launcher::leTabelaModulos(R"({"classes": []})", {});
    ASSERT_TRUE(vazio);
    EXPECT_TRUE(vazio->empty());
}

TEST_F(ModuloMapa, ABadTableTurnsThePatcherOff) {
    const Bytes blob = b("0123456789");
    for (const char* texto : {
             "",
             "not json",
             "[]",
             R"({"classes": {}})",
             R"({})",
             R"({"classes": [1]})",
             R"({"classes": [{"nome": 65, "o": [0, 1], "n": [0, 1]}]})",
             R"({"classes": [{"o": [0, 1], "n": [0, 1]}]})",
             R"({"classes": [{"modulo": 5, "nome": "41", "o": [0, 1], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [0], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [0, 1, 2], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [0, "1"], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [0.5, 1], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [-1, 2], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [11, -1], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [-1, -1], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [0, 11], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [11, 0], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [18446744073709551615, 2], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [2, 18446744073709551615], "n": [0, 1]}]})",
             R"({"classes": [{"nome": "41", "o": [0, 1], "n": [0, 1], "requer": "42"}]})",
             R"({"classes": [{"nome": "41", "o": [0, 1], "n": [0, 1], "requer": [42]}]})",
             R"({"classes": [{"nome": "41", "o": [0, 1], "n": [0, 1]}, "x"]})",
         }) {
        SCOPED_TRACE(texto);
        EXPECT_FALSE(launcher::leTabelaModulos(texto, blob));
    }
}

TEST_F(ModuloMapa, TheStartReadsThePackagedTableAndTheClassIsReachedByName) {
    testsupport::TempStorage temp;
    ModuloMapaAndroid::declareClass(*ApplicationDomain::current());
    auto classe = ApplicationDomain::current()->getDefinition("ModuloMapaAndroid");
    auto entrada = arr(filme({bloco("A", "aaaa")}));
    // Calls through the class definition, the way code in a movie reaches the patcher, so the
    // arguments and the result travel as Values.
    auto aplicaPorNome = [&] { return classe->callStatic("aplicar", {Value("3.png"), Value(""), Value(entrada)}); };

    // No packaged files: off.
    classe->callStatic("inicia");
    EXPECT_FALSE(ModuloMapaAndroid::ligado());
    EXPECT_EQ(aplicaPorNome().as<ByteArray>().get(), entrada.get());

    // The row names no module, so it lands on "3.png", the one the lambda asks for. In the blob
    // "aaaaA2", [0, 4] is the old code and [4, 2] the new.
    temp.write(temp.app() / "assets/modulos/manifesto.json",
               R"({"classes": [{"nome": "41", "o": [0, 4], "n": [4, 2]}]})");
    temp.write(temp.app() / "assets/modulos/classes.bin", "aaaaA2");
    // The files are read when "inicia" runs, so it has to be called again after each change to
    // them.
    classe->callStatic("inicia");
    ASSERT_TRUE(ModuloMapaAndroid::ligado());
    auto saida = aplicaPorNome().as<ByteArray>();
    ASSERT_TRUE(saida);
    EXPECT_EQ(codigos(saida->bytes), std::vector<std::string>{"A2"});
    // Arguments it cannot read leave the input as it is.
    EXPECT_TRUE(classe->callStatic("aplicar", {Value(), Value(), Value("not bytes")}).isString());

    // A slice outside the blob: off again.
    temp.write(temp.app() / "assets/modulos/classes.bin", "aaa");
    // With three bytes left the slice [0, 4] no longer fits. The failed read also discards the
    // good table from the previous start instead of keeping it in use.
    classe->callStatic("inicia");
    EXPECT_FALSE(ModuloMapaAndroid::ligado());
}
