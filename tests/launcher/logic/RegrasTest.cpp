/*
 * Runs the launcher's decision rules on tables of inputs: which of two versions is newer, which
 * language the game gets, what a login answer means and which protocol goes with a portal address.
 * Each function gets its inputs as arguments and is judged by its return value, so the tests need
 * no fixture. The loops use EXPECT and print the input, so one failing row does not hide the rows
 * after it.
 */
#include "launcher/Regras.h"

#include <gtest/gtest.h>

using namespace launcher;

TEST(Compara, VersionsCompareByNumericParts) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // A missing part counts as 0, which makes 1.2 equal 1.2.0, and so do the part x in 1.x and an
    // empty text. Parts compare as numbers from the left: 1.10 beats 1.9 because 10 > 9, and 2
    // beats 1.99.99 on the first part.
    const Case cases[] = {
        {"1.2.0", "1.2", 0}, {"1.2", "1.2.0", 0}, {"1.10", "1.9", 1}, {"1.9", "1.10", -1},    {"2", "1.99.99", 1},
        {"1.0.1", "1.0", 1}, {"1.x", "1.0", 0},   {"", "0", 0},       {"1.2.3", "1.2.4", -1}, {"10.0", "9.9.9", 1},
    };
    for (auto& c : cases) {
        int r = compara(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so the test binds only the sign of compara and not its
        // size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(IdiomaDoJogo, StoredCodeOrTheLauncherLanguage) {
    struct Case {
        std::optional<std::string> guardado;
        const char* launcher;
        const char* esperado;
    };
    // A stored code wins if it is valid as written; PT, pt-br, eng and the empty text are not, and
    // the launcher's language decides instead. In these rows es, ar and en then pass through
    // unchanged, while pt gives zh_cn.
    const Case cases[] = {
        {std::nullopt, "pt", "zh_cn"}, {std::nullopt, "es", "es"}, {"pt_br", "pt", "pt_br"},
        {"PT", "pt", "zh_cn"},         {"en", "tr", "en"},         {"", "ar", "ar"},
        {"zh_cn", "es", "zh_cn"},      {"pt-br", "en", "en"},      {"eng", "pt", "zh_cn"},
    };
    for (auto& c : cases) EXPECT_EQ(idiomaDoJogo(c.guardado, c.launcher), c.esperado) << c.guardado.value_or("<none>");
}

TEST(ClassificaResposta, AnswersOfTheLauncherService) {
    using T = RespostaLogin::Tipo;
    struct Case {
        std::optional<std::string> corpo;
        int status;
        T tipo;
        const char* mensagem;
        std::optional<int> numero;
    };
    const char* semConexao = "Sem conexão com o servidor. Confira a internet e tente de novo.";
    // The {0} stays unfilled in mensagem; the status travels apart in numero, as in the 502 row.
    const char* comErro = "O servidor respondeu com erro ({0}). Tente de novo.";
    const Case cases[] = {
        {R"({"ok":true,"ficha":"abc","login":"Demo"})", 200, T::Sucesso, "", std::nullopt},
        {R"({"ok":true})", 200, T::Falha, comErro, 200},                 // ok without ficha
        {R"({"ok":"true","ficha":"abc"})", 200, T::Falha, comErro, 200}, // only a JSON true counts
        {R"({"ok":1,"ficha":"abc"})", 200, T::Falha, comErro, 200},
        {R"({"ok":false,"erro":"Login ou senha incorretos."})", 401, T::Recusa, "Login ou senha incorretos.",
         std::nullopt},
        {R"({"ok":false,"erro":"Manutenção"})", 503, T::Falha, "Manutenção", std::nullopt},
        // Only 401 makes `erro` a refusal: other 4xx answers are failures with the portal's text.
        {R"({"ok":false,"erro":"Proibido"})", 403, T::Falha, "Proibido", std::nullopt},
        {R"({"ok":false,"erro":"Pedido inválido"})", 400, T::Falha, "Pedido inválido", std::nullopt},
        {R"({"ok":false,"erro":"Muitas tentativas"})", 429, T::Falha, "Muitas tentativas", std::nullopt},
        {R"({"ok":false})", 401, T::Falha, comErro, 401}, // 401 without erro is no refusal
        {std::nullopt, 0, T::Falha, semConexao, std::nullopt},
        {"<html>oops</html>", 0, T::Falha, semConexao, std::nullopt},
        {"<html>oops</html>", 502, T::Falha, comErro, 502},
        {"", 500, T::Falha, comErro, 500},
    };
    for (auto& c : cases) {
        auto r = classificaResposta(c.corpo, c.status, "demo");
        EXPECT_EQ(r.tipo, c.tipo) << c.corpo.value_or("<none>");
        if (c.tipo != T::Sucesso) {
            EXPECT_EQ(r.mensagem, c.mensagem) << c.corpo.value_or("<none>");
            EXPECT_EQ(r.numero, c.numero) << c.corpo.value_or("<none>");
        }
    }
}

TEST(ClassificaResposta, SuccessWithoutLoginNamesTheLoginThatWasSent) {
    auto r = classificaResposta(std::string(R"({"ok":true,"ficha":"t0k"})"), 200, "Sent.Login");
    EXPECT_EQ(r.tipo, RespostaLogin::Tipo::Sucesso);
    EXPECT_EQ(r.login, "Sent.Login");
    EXPECT_EQ(r.ficha, "t0k");
}

TEST(IdiomaDoJogo, AnAbsentOrEmptyIdiomaAtualGivesWayToIdioma) {
    struct Case {
        std::optional<std::string> idiomaAtual;
        std::optional<std::string> idioma;
        const char* launcher;
        const char* esperado;
    };
    // Only an absent or empty first key hands over to the second. PT is neither, so es is ignored
    // and the launcher's en decides.
    const Case cases[] = {
        {"", "es", "pt", "es"},           // stored empty: the older key decides
        {std::nullopt, "es", "pt", "es"}, // never stored
        {"tr", "es", "pt", "tr"},         // the current choice wins
        {"", "", "pt", "zh_cn"},          // both empty: the launcher's rule
        {"", std::nullopt, "en", "en"},   {std::nullopt, std::nullopt, "pt", "zh_cn"},
        {"PT", "es", "en", "en"},  // a stored but invalid code is not replaced by idioma
        {"", "pt-br", "ar", "ar"}, // the fallback is checked like any stored code
    };
    for (auto& c : cases)
        EXPECT_EQ(idiomaDoJogo(c.idiomaAtual, c.idioma, c.launcher), c.esperado)
            << c.idiomaAtual.value_or("<none>") << " / " << c.idioma.value_or("<none>");
}

TEST(ProtocoloDoPortal, HttpsPortalsTellTheShellHttps) {
    struct Case {
        const char* portal;
        const char* esperado;
    };
    // The scheme is matched without regard to case and only at the start, so https as a host name
    // gives http:. The bare word https, with no address after it, gives http: too.
    const Case cases[] = {
        {"https://portal.example", "https:"},
        {"HTTPS://portal.example", "https:"},
        {"http://127.0.0.1:8080", "http:"},
        {"http://https.example", "http:"},
        {"", "http:"},
        {"https", "http:"},
    };
    for (auto& c : cases) EXPECT_EQ(protocoloDoPortal(c.portal), c.esperado) << c.portal;
}
