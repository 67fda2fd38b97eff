/*
 * Counts code points in one forward pass that stops once the limit is passed, however long the
 * text is.
 */
#include "launcher/TextoExterno.h"

#include "platform/util/Utf8.h"

namespace launcher {

std::string cortaTexto(std::string_view texto, std::size_t maximo) {
    if (maximo == 0) return {};
    // The byte where each of the first characters starts.
    std::size_t pos = 0, antesDoUltimo = 0;
    for (std::size_t n = 0; pos < texto.size(); ++n) {
        // With maximo 3, "abcd" leaves 2 here and becomes "ab…".
        if (n == maximo - 1) antesDoUltimo = pos;
        if (n == maximo) return std::string(texto.substr(0, antesDoUltimo)) + "\u2026";
        char32_t cp;
        pos += ambrel::util::decodeUtf8(texto, pos, cp);
    }
    return std::string(texto);
}

} // namespace launcher
