// The portal's preload list (format 2): the items kept, the address asked
// for each, and the figures the panel shows.
#include "FuzzInput.h"

#include "launcher/RegrasPrecarga.h"

using namespace launcher;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text(data, size);
    (void)caminhoPermitido(text);
    auto list = leListaPrecarga(text);
    if (!list) return 0;
    double total = 0;
    for (auto& item : list->itens) {
        // Only permitted paths are kept, and their address stays below the base.
        if (!caminhoPermitido(item.caminho) || !(item.tamanho >= 0)) __builtin_trap();
        const std::string base = "http://127.0.0.1:8080/res";
        const std::string address = enderecoPrecarga(base, item);
        if (address.compare(0, base.size() + 1, base + "/") != 0) __builtin_trap();
        if (address.find('#') != std::string::npos) __builtin_trap();
        total += item.tamanho;
        (void)emMB(item.tamanho);
    }
    (void)emMB(total);
    return 0;
}
