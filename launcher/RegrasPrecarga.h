#pragma once
// The rules of the preload that need neither network nor disk: reading the
// portal's preload list (format 2) on the terms of outside input, the address
// of one file, and the figures the panel shows. Kept apart so that each rule
// has its table of cases.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace launcher {

struct ItemPrecarga {
    // Relative to the portal's base address, without a leading "/".
    std::string caminho;
    // Sent as "rnd" and recorded by the cache; "" when none.
    std::string versao;
    // The listed size in bytes, for the totals and the progress.
    double tamanho = 0;
};

struct ListaPrecarga {
    std::vector<ItemPrecarga> itens;
    std::string assinatura;
};

// A bigger answer is no preload list.
inline constexpr std::size_t LIMITE_LISTA_PRECARGA = 4 * 1024 * 1024;

// A path the launcher may ask the portal for: non-empty text, relative (no
// leading "/" or "\"), no scheme, no ".." segment (also percent-encoded), no
// query, fragment, backslash or control character.
bool caminhoPermitido(std::string_view caminho);

// One element of `itens`: an array whose first element is a permitted path;
// a version that is not text is "", a size that is not a number >= 0 is 0.
// None for anything else (the item is left out).
std::optional<ItemPrecarga> itemPrecarga(const nlohmann::json& item);

// The answer's body as a list: at most LIMITE_LISTA_PRECARGA bytes of a JSON
// object with an array `itens` and a text `assinatura`. Bad items are left
// out; none when the list itself is unusable.
std::optional<ListaPrecarga> leListaPrecarga(std::string_view corpo);

// base + "/" + path, and "?rnd=" + the version when it has one (characters
// outside A-Z a-z 0-9 - . _ ~ percent-encoded, so a version never changes the
// address's shape; an md5 version is sent as it is).
std::string enderecoPrecarga(const std::string& base, const ItemPrecarga& item);

// Bytes in MiB with one decimal and a decimal comma, in every language:
// 13107200 -> "12,5".
std::string emMB(double bytes);

} // namespace launcher
