#pragma once
// Texts that come from outside (the portal's answers, a game's error) and are
// shown on screen or printed. A text field lays out what it is given, and a
// single word of 100 KB takes seconds to lay out: such texts are cut first.
#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

// Enough for any message a person reads on the login screen.
inline constexpr std::size_t LIMITE_TEXTO_EXTERNO = 500;

// `texto` when it has at most `maximo` characters (code points); otherwise
// its first `maximo - 1` characters and "…". A character is never split;
// an ill-formed sequence counts as one character.
std::string cortaTexto(std::string_view texto, std::size_t maximo = LIMITE_TEXTO_EXTERNO);

} // namespace launcher
