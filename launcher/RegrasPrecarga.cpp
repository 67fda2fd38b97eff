/*
 * Turns the body of a preload list into checked items, and builds the address and the size figure
 * that go with them. leListaPrecarga parses the body and passes each element to itemPrecarga,
 * which has caminhoPermitido judge the path, so a path that fails never enters the list. The
 * functions keep no state. enderecoPrecarga does not check the path again, so the item it gets
 * should come from itemPrecarga.
 */
#include "launcher/RegrasPrecarga.h"

#include "platform/net/URLVariables.h"
#include "platform/util/Json.h"

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

std::string minusculas(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// What a server may decode a path to before it looks for the file.
std::string decodificado(std::string_view caminho) {
    std::string s = minusculas(caminho), out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Lower-casing came first, so "%2E" and "%2e" both match: "a/%2E%2E/b" becomes "a/../b".
        // The bound makes sure two characters follow the "%"; other escapes stay as written.
        if (s[i] == '%' && i + 2 < s.size()) {
            auto par = s.substr(i + 1, 2);
            if (par == "2e") out += '.';
            else if (par == "2f") out += '/';
            else if (par == "5c") out += '\\';
            else {
                out += s[i];
                continue;
            }
            i += 2;
            continue;
        }
        out += s[i];
    }
    return out;
}

} // namespace

bool caminhoPermitido(std::string_view caminho) {
    if (caminho.empty()) return false;
    // Read as unsigned, so UTF-8 bytes from 0x80 up are not negative and do not fall under the
    // control character test.
    for (unsigned char c : caminho)
        if (c < 0x20 || c == 0x7f || c == '\\' || c == '?' || c == '#') return false;
    const auto d = decodificado(caminho);
    if (d.front() == '/' || d.find('\\') != std::string::npos) return false;
    // A scheme ("http:", "javascript:") comes before the first "/".
    if (d.substr(0, d.find('/')).find(':') != std::string::npos) return false;
    // Whole segments are compared: "a/../b" yields "a", then "..", and fails, while "a..b" is one
    // segment and passes.
    for (std::size_t inicio = 0;;) {
        auto fim = d.find('/', inicio);
        if (d.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio) == "..") return false;
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return true;
}

std::optional<ItemPrecarga> itemPrecarga(const nlohmann::json& item) {
    if (!item.is_array() || item.empty() || !item[0].is_string()) return std::nullopt;
    ItemPrecarga i;
    i.caminho = item[0].get<std::string>();
    if (!caminhoPermitido(i.caminho)) return std::nullopt;
    if (item.size() > 1 && item[1].is_string()) i.versao = item[1].get<std::string>();
    if (item.size() > 2 && item[2].is_number()) {
        const double t = item[2].get<double>();
        if (std::isfinite(t) && t >= 0) i.tamanho = t;
    }
    return i;
}

std::optional<ListaPrecarga> leListaPrecarga(std::string_view corpo) {
    // Checked before parsing, so an oversized body costs no parse.
    if (corpo.size() > LIMITE_LISTA_PRECARGA) return std::nullopt;
    auto doc = ambrel::util::Json::parse(corpo);
    if (!doc || !doc->is_object()) return std::nullopt;
    auto itens = doc->find("itens");
    auto assinatura = doc->find("assinatura");
    if (itens == doc->end() || !itens->is_array() || assinatura == doc->end() || !assinatura->is_string())
        return std::nullopt;
    ListaPrecarga lista;
    lista.assinatura = assinatura->get<std::string>();
    for (const auto& item : *itens)
        if (auto i = itemPrecarga(item)) lista.itens.push_back(std::move(*i));
    return lista;
}

std::string enderecoPrecarga(const std::string& base, const ItemPrecarga& item) {
    std::string url = base + "/" + item.caminho;
    if (item.versao.empty()) return url;
    return url + "?rnd=" + ambrel::URLVariables::encodeComponent(item.versao);
}

std::string emMB(double bytes) {
    if (!std::isfinite(bytes) || bytes < 0) bytes = 0;
    // A listed size is any number; the figure stays one that prints.
    const auto decimos = static_cast<long long>(std::llround(std::min(bytes / 1048576.0 * 10.0, 9.0e17)));
    return std::to_string(decimos / 10) + "," + std::to_string(decimos % 10);
}

} // namespace launcher
