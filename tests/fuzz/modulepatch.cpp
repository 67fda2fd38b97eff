// The game module patcher: its table from the manifest's text and the blob
// its rows point into, applied to a game module. Input: the manifest on the
// first line, then bytes that are both the blob and the module; an
// uncompressed module ("FWS") is compressed first, as the server sends it.
#include "FuzzInput.h"
#include "FuzzSplit.h"

#include "launcher/ModuloMapaAndroid.h"
#include "platform/util/Zlib.h"

using namespace launcher;
using ambrel::util::Bytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parts = fuzz::lines(fuzz::text(data, size), 2);
    const Bytes rest(parts[1].begin(), parts[1].end());
    auto table = leTabelaModulos(parts[0], rest);
    if (!table) return 0;
    Bytes module = rest;
    if (rest.size() >= 8 && rest[0] == 'F' && rest[1] == 'W' && rest[2] == 'S') {
        module = {'C', 'W', 'S', rest[3], rest[4], rest[5], rest[6], rest[7]};
        auto body = ambrel::util::deflate(ambrel::util::ByteView(rest).subspan(8));
        module.insert(module.end(), body.begin(), body.end());
    }
    for (auto& [name, rows] : *table) {
        if (auto patched = remendaModulo(rows, module)) {
            // What it makes is an uncompressed movie of the length it declares.
            const auto& p = *patched;
            if (p.size() < 8 || p[0] != 'F' || p[1] != 'W' || p[2] != 'S') __builtin_trap();
            const std::uint32_t declared = p[4] | (p[5] << 8) | (p[6] << 16) | (std::uint32_t(p[7]) << 24);
            if (declared != p.size()) __builtin_trap();
        }
        (void)nomeDoModulo("http://127.0.0.1/res/" + name + "?rnd=1");
    }
    ModuloMapaAndroid::usaTabela(std::move(table));
    auto bytes = std::make_shared<ambrel::ByteArray>(module);
    (void)ModuloMapaAndroid::aplicar("http://127.0.0.1/res/3.png", "", bytes);
    (void)ModuloMapaAndroid::aplicar("http://127.0.0.1/res/7.png?rnd=2", "", bytes);
    ModuloMapaAndroid::redefine();
    return 0;
}
