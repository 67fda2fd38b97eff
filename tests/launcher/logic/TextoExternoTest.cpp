/*
 * Checks the cutting of long texts to a number of characters rather than bytes, with the ellipsis
 * counted inside the limit.
 */
#include "launcher/TextoExterno.h"

#include <gtest/gtest.h>

#include <string>

using namespace launcher;

TEST(CortaTexto, KeepsShortTextsAndCutsLongOnesAtACharacterBoundary) {
    const std::string e = "\u00e9";         // 2 bytes
    const std::string ar = "\u0645";        // 2 bytes
    const std::string emoji = "\U0001F600"; // 4 bytes
    const std::string reticencias = "\u2026";
    struct Case {
        std::string texto;
        std::size_t maximo;
        std::string esperado;
    };
    // A text at the limit stays as it is. Past it, maximo - 1 characters are kept and the ellipsis
    // takes the last place: abcdef at 5 gives abcd and the ellipsis. At 1 the ellipsis stands
    // alone, and at 0 there is no room even for that.
    const Case cases[] = {
        {"", 5, ""},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcd" + reticencias},
        {e + e + e + e + e, 5, e + e + e + e + e}, // 5 characters of 10 bytes fit
        {e + e + e + e + e + e, 5, e + e + e + e + reticencias},
        {emoji + emoji + emoji, 2, emoji + reticencias},
        {"ab" + ar + ar + ar, 4, "ab" + ar + reticencias},
        {"abc", 1, reticencias},
        {"abc", 0, ""},
        // A truncated sequence and a stray continuation byte count as one each.
        {"a\xE2\x82"
         "b\x80"
         "cd",
         5,
         "a\xE2\x82"
         "b\x80" +
             reticencias},
        {"a\xE2\x82"
         "b\x80"
         "cd",
         3, "a\xE2\x82" + reticencias},
    };
    for (const auto& c : cases) EXPECT_EQ(cortaTexto(c.texto, c.maximo), c.esperado) << c.texto << " / " << c.maximo;
}

TEST(CortaTexto, AHundredKilobyteWordBecomesTheLimitInCharacters) {
    std::string palavra;
    while (palavra.size() < 100 * 1024) palavra += "\u00e7"; // 2 bytes each
    const std::string cortado = cortaTexto(palavra);
    // Under the default limit one place goes to the ellipsis; each letter kept takes 2 bytes,
    // hence the factor 2.
    EXPECT_EQ(cortado, palavra.substr(0, 2 * (LIMITE_TEXTO_EXTERNO - 1)) + "\u2026");
}
