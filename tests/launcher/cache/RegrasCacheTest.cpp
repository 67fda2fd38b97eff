// The disk cache's rules that need no disk, each as one table: the key of a
// URL, the 404 path, the request's version, the metadata text, when a copy
// is served from disk alone and which conditional headers go out.
#include "launcher/RegrasCache.h"

#include "platform/util/Digest.h"
#include "platform/util/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace launcher;
using ambrel::util::asBytes;
using ambrel::util::md5Hex;

namespace {
// Runs tables of inputs through the cache's pure rules; no state is shared between tests and
// nothing touches a disk. The rules build on each other: chaveDe decides whether and under which
// name a URL is cached, versaoDe finds the version asked for, and the metadata functions write and
// read what is stored beside the data. podeServir and cabecalhosCondicionais then weigh the
// version asked for against that metadata. Rows are checked with EXPECT and print their input, so
// one bad row does not hide the others. The helper below turns UTF-16 literals into the UTF-8 text
// the rules take.
std::string utf8(std::u16string_view s) { return ambrel::util::toUtf8(s); }
} // namespace

// A key is the path without scheme, host and query, lower-cased, with each character other than
// a-z, 0-9 and "/" written as "_" and its hex code. In "Foo-Bar.PNG" the "-" (0x2d) becomes "_2d"
// and the full stop "_2e". The underscore is escaped too, as "_5f", so a literal one cannot pass
// for the start of an escape.
TEST(ChaveDe, KeysOfUrls) {
    // A chave of nullopt means the URL is not cached at all; binario is then not compared.
    struct Case {
        std::string url;
        std::optional<std::string> chave;
        bool binario;
    };
    const std::string cem = std::string(96, 'a');
    // Extensions outside the known ones give no key. With full stops escaped, "../" turns into the
    // plain folder name "_2e_2e". The "u" before four digits keeps U+0101 ("_u0101") apart from
    // U+0010 followed by "1" ("_101").
    const Case cases[] = {
        {"https://res.example.com/UI/Foo-Bar.PNG?rnd=1&x=2", "ui/foo_2dbar_2epng", true},
        {"ui/foo-bar.png", "ui/foo_2dbar_2epng", true},
        {"http://h/UI/A.PNG?q=1", "ui/a_2epng", true},
        {"ui/a.png", "ui/a_2epng", true},
        {"http://h:8080/a b_c.swf", "a_20b_5fc_2eswf", true},
        {"/ui/a.jpg", "/ui/a_2ejpg", true},
        {"http://host.png", "http_3a//host_2epng", true}, // no "/" after the host: nothing is cut
        {"res/config.XML", "res/config_2exml", false},
        {"res/resouececheck.sq?rnd=5", "res/resouececheck_2esq", false},
        {"a/b.txt", "a/b_2etxt", false},
        {"m/x.maps", "m/x_2emaps", true},
        {"m/x.titles", "m/x_2etitles", true},
        {"s/x.mp3", "s/x_2emp3", true},
        {"v/x.flv", "v/x_2eflv", true},
        {"p/x.jpeg", "p/x_2ejpeg", true},
        {"a/x.bswf", "a/x_2ebswf", true},
        {"http://h/../../etc/passwd.png", "_2e_2e/_2e_2e/etc/passwd_2epng", true},
        {"a/b.json", std::nullopt, false},
        {"a/noextension", std::nullopt, false},
        {"a.png/b", std::nullopt, false}, // the last full stop lies in a folder name
        {"a/b.png.bak", std::nullopt, false},
        {"", std::nullopt, false},
        {"http://h/a/b.png" + std::string("?") + cem, "a/b_2epng", true}, // the query never counts
        // Codes up to 0xFF keep two digits; above, "_u" and four per UTF-16 unit.
        {utf8(u"\u00c9.png"), "_e9_2epng", true}, // lower-cased first
        {utf8(u"\u4e2d.png"), "_u4e2d_2epng", true},
        {utf8(u"\u0101.png"), "_u0101_2epng", true},
        {utf8(u"\u0010") + "1.png", "_101_2epng", true}, // no longer the key of U+0101
        {utf8(u"\U0001F600.png"), "_ud83d_ude00_2epng", true},
        {"\xff.png", "_ufffd_2epng", true}, // invalid UTF-8
    };
    for (auto& c : cases) {
        auto k = chaveDe(c.url);
        EXPECT_EQ(k ? std::optional<std::string>(k->texto) : std::nullopt, c.chave) << c.url;
        if (k && c.chave) {
            EXPECT_EQ(k->binario, c.binario) << c.url;
        }
        // The same alphabet chaveDaLista accepts. Without a full stop a key can neither climb out
        // of the folder nor be mistaken for one of the suffixes added to it.
        if (k) {
            for (char ch : k->texto)
                EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '/' || ch == '_') << c.url;
        }
    }
}

TEST(ChaveDe, TwoHundredCharactersOfPathAreCachedAndOneMoreIsNot) {
    // 196 letters and the four characters of ".png" make exactly 200.
    const std::string p200 = std::string(196, 'a') + ".png";
    const std::string p201 = std::string(197, 'a') + ".png";
    ASSERT_EQ(p200.size(), 200u);
    // Host and query are left out of the count, though the whole URL is well over 200 characters.
    EXPECT_TRUE(chaveDe("https://a-long-host.example.com/" + p200 + "?rnd=123"));
    EXPECT_FALSE(chaveDe("https://h/" + p201));
    // Counted in characters (UTF-16 units) before the mapping lengthens it.
    const std::string chines = ambrel::util::toUtf8(std::u16string(196, u'\u4e2d')) + ".png";
    // 200 characters, but 592 bytes of UTF-8 and a key of 1182 characters, since each ideograph
    // maps to six. Counting either of those would refuse it.
    EXPECT_TRUE(chaveDe(chines));
    EXPECT_FALSE(chaveDe("x" + chines));
}

// Unlike a key, this path keeps its full stops, needs no known extension and loses one leading
// "/", so that a full URL and a bare path meet in the same 404 record. Only one slash goes: "//a"
// gives "/a". Without a "/" after the host nothing is cut.
TEST(SemQuery, PathsOfThe404Memory) {
    struct Case {
        const char* url;
        const char* caminho;
    };
    const Case cases[] = {
        {"http://h/A/B.json?x=1", "a/b.json"},
        {"/a/b.json", "a/b.json"},
        {"a/b.json", "a/b.json"},
        {"//a", "/a"},
        {"http://h", "http://h"},
        {"HTTP://H/X?Y", "x"},
    };
    for (auto& c : cases) EXPECT_EQ(semQuery(c.url), c.caminho) << c.url;
}

TEST(VersaoDe, TheCallersRndThenTheUrlsThenNone) {
    // rnd has three states: a value wins over the URL, an empty string wins too and means no
    // version, and nullopt lets the URL decide.
    struct Case {
        const char* url;
        std::optional<std::string> rnd;
        const char* versao;
    };
    // The first parameter named exactly "rnd" counts, so "xrnd" is passed over. Its value is taken
    // as written: "%41B" is not decoded to "AB".
    const Case cases[] = {
        {"a.png?rnd=abc", std::string("9wave"), "9wave"},
        {"a.png?rnd=abc", std::string(""), ""},
        {"a.png?rnd=abc&x=1", std::nullopt, "abc"},
        {"a.png?x=1&rnd=%41B&rnd=2", std::nullopt, "%41B"},
        {"a.png?xrnd=1", std::nullopt, ""},
        {"a.png?xrnd=1&rnd=7", std::nullopt, "7"},
        {"a.png?rnd=", std::nullopt, ""},
        {"a.png", std::nullopt, ""},
    };
    for (auto& c : cases) EXPECT_EQ(versaoDe(c.url, c.rnd), c.versao) << c.url;
}

// Length and case are both strict because a version of this shape lets podeServir serve a copy
// without any revalidation.
TEST(VersaoMd5, ThirtyTwoLowerCaseHexDigits) {
    EXPECT_TRUE(versaoMd5("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(versaoMd5("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(versaoMd5("0123456789abcdef0123456789abcde"));
    EXPECT_FALSE(versaoMd5("0123456789abcdef0123456789abcdefa"));
    EXPECT_FALSE(versaoMd5("0123456789abcdef0123456789abcdeg"));
    EXPECT_FALSE(versaoMd5("9wave"));
}

TEST(BytesTemMd5, WholeBytesOrAHeaderNamingThePayloadsMd5) {
    const std::string payload = "module bytes";
    const std::string md5 = md5Hex(payload);
    const std::string outro = md5Hex(std::string("other"));
    struct Case {
        std::string bytes;
        std::string md5;
        bool tem;
    };
    // A header is "wave9" and 32 hex digits, 37 bytes before the payload. It must name the md5
    // asked for and the payload must really have it, so neither a foreign header nor a changed
    // payload passes. A header with nothing after it is refused even though the md5 of no bytes
    // would match.
    const Case cases[] = {
        {payload, md5, true},
        {"wave9" + md5 + payload, md5, true},
        {"wave9" + outro + payload, md5, false},     // header names another md5
        {"wave9" + md5 + payload + "x", md5, false}, // payload changed
        {"wave9" + md5, md5Hex(std::string("")), false},
        {payload, outro, false},
        {payload, "9wave", false},
    };
    for (auto& c : cases) EXPECT_EQ(bytesTemMd5(asBytes(c.bytes), c.md5), c.tem) << c.bytes;
    std::string comCabecalho = "wave9" + md5 + payload;
    EXPECT_TRUE(bytesTemMd5(asBytes(comCabecalho), md5Hex(comCabecalho))); // the whole file's md5 too
}

TEST(Metadados, OnlyFourLinesWithADecimalSizeAreAnEntry) {
    struct Case {
        std::string texto;
        bool entrada;
    };
    // The lines are version, ETag, Last-Modified and size. The size has to be plain digits above
    // zero, without sign, space or leading zero, and must not overflow: the 23 nines exceed 64
    // bits. Empty text fields are fine, an empty size is not.
    const Case cases[] = {
        {"v\netag\nlm\n12", true},
        {"\n\n\n1", true},
        {"v\netag\nlm\n12\n", false}, // trailing LF: five lines
        {"v\netag\n12", false},
        {"v\ne\nl\nx\n12", false},
        {"v\ne\nl\n", false},
        {"v\ne\nl\n0", false},
        {"v\ne\nl\n012", false},
        {"v\ne\nl\n 12", false},
        {"v\ne\nl\n-12", false},
        {"v\ne\nl\n1.5", false},
        {"v\ne\nl\n99999999999999999999999", false},
        {"", false},
        {std::string(5000, 'v') + "\n\n\n5", false}, // over 4 KiB
    };
    // Only the first 40 characters go into the message, for the sake of the 5000-character row.
    for (auto& c : cases) EXPECT_EQ(leMetadados(c.texto).has_value(), c.entrada) << c.texto.substr(0, 40);
    auto m = leMetadados("abc\n\"e1\"\nWed, 21 Oct 2015 07:28:00 GMT\n4096");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->versao, "abc");
    EXPECT_EQ(m->etag, "\"e1\"");
    EXPECT_EQ(m->ultimaModificacao, "Wed, 21 Oct 2015 07:28:00 GMT");
    EXPECT_EQ(m->tamanho, 4096u);
}

TEST(Metadados, UnsafeFieldsAreKeptEmpty) {
    const std::string grande(1025, 'e');
    const std::string limite(1024, 'e');
    // A field that breaks a rule is emptied whole, not trimmed. A line feed kept inside the ETag
    // would add a fifth line and make the text unreadable as an entry.
    EXPECT_EQ(escreveMetadados({"v\r1", "e\nx", grande, 3}), "\n\n\n3");
    // 1024 characters are still kept; 1025, as in the line above, are not.
    EXPECT_EQ(escreveMetadados({"v", limite, "l", 3}), "v\n" + limite + "\nl\n3");
    // The explicit length keeps the NUL in the string; without it the literal would end at "a",
    // which is a safe field.
    EXPECT_EQ(campoSeguro(std::string("a\0b", 3)), "");
    // Read back from a file that holds them, they are no more sent.
    auto m = leMetadados("v\r\n\"e\"\r\n" + grande + "\n7");
    // Bad validators do not undo the entry: the size on the fourth line is sound, so the copy
    // stays usable without them.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->versao, "");
    EXPECT_EQ(m->etag, "");
    EXPECT_EQ(m->ultimaModificacao, "");
    EXPECT_TRUE(cabecalhosCondicionais("", *m).empty());
}

TEST(PodeServir, ByTheRequestsVersion) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    const std::string outro = "fedcba9876543210fedcba9876543210";
    struct Case {
        std::string versao;
        std::string linha1;
        bool binario;
        bool validado;
        bool serve;
    };
    const Case cases[] = {
        {md5, md5, true, false, true},
        {md5, md5, false, false, true}, // an md5 pins texts too
        {md5, outro, true, true, false},
        {md5, "", true, true, false},
        {"0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF", true, true, false},
        {"9wave", "9wave", true, false, false},
        {"9wave", "9wave", true, true, true},
        {"", "", true, true, true},
        {"", md5, true, true, true},
        {"9wave", "9wave", false, true, false}, // an ".xml" never from disk alone
        {"", "", false, true, false},
        {"4821", "4821", true, true, false}, // a random version: never
        {"1234.5678", "", true, true, false},
    };
    for (auto& c : cases) {
        // ETag and size are the same in each row, so the result depends only on the four values of
        // the table.
        Metadados m{c.linha1, "e", "", 10};
        EXPECT_EQ(podeServir(c.versao, m, c.binario, c.validado), c.serve)
            << c.versao << " over " << c.linha1 << " binario=" << c.binario << " validado=" << c.validado;
    }
}

TEST(CabecalhosCondicionais, ByVersionAndStoredValidators) {
    using Lista = std::vector<std::pair<std::string, std::string>>;
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    const std::string outro = "fedcba9876543210fedcba9876543210";
    const std::string lm = "Wed, 21 Oct 2015 07:28:00 GMT";
    struct Case {
        std::string versao;
        Metadados m;
        Lista esperado;
    };
    const Case cases[] = {
        {md5, {md5, "\"e\"", lm, 5}, {{"If-None-Match", "\"e\""}, {"If-Modified-Since", lm}}},
        {outro, {md5, "\"e\"", lm, 5}, {}}, // the md5 changed: the whole file
        {"9wave", {"9wave", "\"e\"", "", 5}, {{"If-None-Match", "\"e\""}}},
        {"", {"", "", lm, 5}, {{"If-Modified-Since", lm}}},
        {"4821", {"77", "\"e\"", "", 5}, {{"If-None-Match", "\"e\""}}},
        {md5, {"", "\"e\"", "", 5}, {}},
        {"9wave", {"9wave", "", "", 5}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(cabecalhosCondicionais(c.versao, c.m), c.esperado) << c.versao;
}

TEST(ChaveDaLista, OnlyTheKeyAlphabet) {
    struct Case {
        const char* linha;
        std::optional<std::string> chave;
    };
    // One leading "/" is dropped because chaveDe keeps it in a key while the paths found in the
    // folder have none. What is left must be non-empty and wholly within the alphabet, so "/"
    // alone gives nothing and a list with CRLF line ends protects no file.
    const Case cases[] = {
        {"ui/a_2epng", "ui/a_2epng"},   {"/ui/a_2epng", "ui/a_2epng"},
        {"../x_2epng", std::nullopt},   {"ui/A_2epng", std::nullopt},
        {"ui/a_2epng\r", std::nullopt}, {"", std::nullopt},
        {"ui/a b", std::nullopt},       {"/", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(chaveDaLista(c.linha), c.chave) << c.linha;
}
