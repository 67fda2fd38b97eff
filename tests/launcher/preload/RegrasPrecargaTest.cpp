// The preload's rules on outside input: which items of the portal's list are
// kept and how, when the list itself is no list, the address of one file and
// the megabytes the panel shows.
#include "launcher/RegrasPrecarga.h"

#include <gtest/gtest.h>

#include <limits>

using namespace launcher;
using nlohmann::json;

namespace {

TEST(ItensDaPrecarga, ATableOfItems) {
    struct Caso {
        const char* item;
        bool mantido;
        const char* caminho = nullptr;
        const char* versao = nullptr;
        double tamanho = 0;
    };
    const Caso casos[] = {
        {R"(["res/a.png", "0123456789abcdef0123456789abcdef", 1024])", true, "res/a.png",
         "0123456789abcdef0123456789abcdef", 1024},
        {R"(["res/a.png", "", 0])", true, "res/a.png", "", 0},
        {R"(["res/a.png"])", true, "res/a.png", "", 0},
        // A version that is not text is "", a size not a number >= 0 is 0.
        {R"(["res/a.png", 17, "10"])", true, "res/a.png", "", 0},
        {R"(["res/a.png", null, -5])", true, "res/a.png", "", 0},
        {R"(["res/a.png", ["x"], 2.5])", true, "res/a.png", "", 2.5},
        {R"(["res/a.png", "v", 1e300])", true, "res/a.png", "v", 1e300},
        // A fourth element (the downloader's own try count) is ignored.
        {R"(["res/a.png", "v", 3, 2])", true, "res/a.png", "v", 3},
        {R"(["mapa/ação.maps", "v", 1])", true, "mapa/ação.maps", "v", 1},
        // Left out: not an array, no text path, or a path the portal must not be asked.
        {R"("res/a.png")", false},
        {R"({"0": "res/a.png"})", false},
        {R"([])", false},
        {R"([7, "v", 1])", false},
        {R"(["", "v", 1])", false},
        {R"(["/res/a.png", "v", 1])", false},
        {R"(["\\res\\a.png", "v", 1])", false},
        {R"(["res\\..\\a.png", "v", 1])", false},
        {R"(["http://outro.test/a.png", "v", 1])", false},
        {R"(["//outro.test/a.png", "v", 1])", false},
        {R"(["javascript:void", "v", 1])", false},
        {R"(["c:/a.png", "v", 1])", false},
        {R"(["../a.png", "v", 1])", false},
        {R"(["res/../../a.png", "v", 1])", false},
        {R"(["res/..", "v", 1])", false},
        {R"(["res/%2e%2e/a.png", "v", 1])", false},
        {R"(["res/.%2E/a.png", "v", 1])", false},
        {R"(["res%2f..%2fa.png", "v", 1])", false},
        {R"(["res/a.png?x=1", "v", 1])", false},
        {R"(["res/a.png#x", "v", 1])", false},
        {R"(["res/a\r\n.png", "v", 1])", false},
    };
    for (const auto& c : casos) {
        auto item = itemPrecarga(json::parse(c.item));
        ASSERT_EQ(item.has_value(), c.mantido) << c.item;
        if (!item) continue;
        EXPECT_EQ(item->caminho, c.caminho) << c.item;
        EXPECT_EQ(item->versao, c.versao) << c.item;
        EXPECT_EQ(item->tamanho, c.tamanho) << c.item;
    }
    // Names with dots that are not a ".." segment are ordinary names.
    EXPECT_TRUE(caminhoPermitido("res/..a/b..png"));
    EXPECT_TRUE(caminhoPermitido("res/./a.png"));
}

TEST(ListaDaPrecarga, OnlyAnObjectWithItemsAndATextSignatureIsAList) {
    const char* semLista[] = {
        "",
        "not json",
        "[]",
        "\"itens\"",
        R"({"assinatura": "s"})",
        R"({"itens": {}, "assinatura": "s"})",
        R"({"itens": [], "assinatura": 5})",
        R"({"itens": [], "assinatura": null})",
        R"({"itens": [["res/a.png", "v", 1]]})",
    };
    for (const char* corpo : semLista) EXPECT_FALSE(leListaPrecarga(corpo)) << corpo;

    auto l = leListaPrecarga(
        R"({"formato": 2, "outro": true, "assinatura": "abc",
            "itens": [["res/a.png", "m", 10], "lixo", ["../b.png", "m", 1], ["res/c.mp3", 1, -1]]})");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->assinatura, "abc");
    ASSERT_EQ(l->itens.size(), 2u);
    EXPECT_EQ(l->itens[0].caminho, "res/a.png");
    EXPECT_EQ(l->itens[1].caminho, "res/c.mp3");
    EXPECT_EQ(l->itens[1].versao, "");
    EXPECT_EQ(l->itens[1].tamanho, 0);

    // Above 4 MiB the answer is no list, whatever it holds.
    std::string grande = R"({"assinatura": "s", "itens": [], "x": ")";
    grande += std::string(LIMITE_LISTA_PRECARGA - grande.size() - 2, 'a') + "\"}";
    ASSERT_EQ(grande.size(), LIMITE_LISTA_PRECARGA);
    EXPECT_TRUE(leListaPrecarga(grande));
    grande.insert(grande.size() - 2, "a");
    EXPECT_FALSE(leListaPrecarga(grande));
}

TEST(EnderecoDaPrecarga, PathBelowTheBaseAndTheVersionAsRnd) {
    EXPECT_EQ(enderecoPrecarga("http://127.0.0.1:9", {"res/a.png", "0123456789abcdef0123456789abcdef", 1}),
              "http://127.0.0.1:9/res/a.png?rnd=0123456789abcdef0123456789abcdef");
    EXPECT_EQ(enderecoPrecarga("https://p.test", {"res/a.png", "", 1}), "https://p.test/res/a.png");
    // A version cannot add parameters or a fragment to the address.
    EXPECT_EQ(enderecoPrecarga("https://p.test", {"a.png", "1&x=2#f", 1}), "https://p.test/a.png?rnd=1%26x%3D2%23f");
}

TEST(MegabytesDaPrecarga, OneDecimalWithACommaInEveryLanguage) {
    const std::pair<double, const char*> casos[] = {
        {12.5 * 1048576, "12,5"},
        {80.0 * 1048576, "80,0"},
        {0, "0,0"},
        {1048575, "1,0"},
        {52428, "0,0"},
        {52429, "0,1"},
        {-3, "0,0"},
        {std::numeric_limits<double>::quiet_NaN(), "0,0"},
        {8388608, "8,0"},
    };
    for (const auto& [bytes, texto] : casos) EXPECT_EQ(emMB(bytes), texto) << bytes;
    EXPECT_FALSE(emMB(1e300).empty());
}

} // namespace
