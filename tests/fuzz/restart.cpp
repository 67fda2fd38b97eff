// The restart record (the auto-login item a restart leaves): read at any
// moment, and what it writes read back.
#include "FuzzInput.h"

#include "launcher/Reinicio.h"
#include "platform/util/Text.h"

#include <cstring>

using launcher::Reinicio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text(data, size);
    double now = 1.7e12;
    if (size >= sizeof(double)) std::memcpy(&now, data, sizeof(double));
    for (double at : {now, 1.7e12, 0.0}) {
        auto r = Reinicio::interpreta(text, at);
        if (!r) continue;
        if (r->login.empty() || r->senha.empty() || !(at - r->t >= 0 && at - r->t < Reinicio::VALIDADE_MS))
            __builtin_trap();
        auto again = Reinicio::interpreta(Reinicio::escreve(*r), at);
        if (!again || again->login != r->login || again->senha != r->senha || again->t != r->t) __builtin_trap();
    }
    // Any credentials make a record that reads back (UTF-8 ones unchanged).
    if (size > 1 && size <= 4096) {
        Reinicio::Registro r{std::string(text.substr(0, size / 2)), std::string(text.substr(size / 2)), 1.7e12};
        auto back = Reinicio::interpreta(Reinicio::escreve(r), 1.7e12 + 1);
        if (!back) __builtin_trap();
        const bool utf8 = ambrel::util::sanitizeUtf8(r.login) == r.login && ambrel::util::sanitizeUtf8(r.senha) == r.senha;
        if (utf8 && (back->login != r.login || back->senha != r.senha)) __builtin_trap();
    }
    return 0;
}
