#pragma once
// The device facts telemetry sends with each game start: `so`, the system's
// description, and every scalar fact the updater extension reports about the
// device (which may replace `so`). Gathered once per process.
#include "platform/core/Record.h"

#include <cstddef>
#include <optional>
#include <string>

namespace launcher {

class Aparelho {
public:
    // The extension's identifier, the updater's.
    static constexpr const char* EXTENSAO = "online.ambrel.atualizador";
    // A longer device text is not read.
    static constexpr std::size_t LIMITE_TEXTO = 16 * 1024;

    // The same record on every call.
    static ambrel::RecordRef dados();
    // The facts of an operating-system text and the extension's device text
    // (none when the extension is absent): only `so` unless the text is a
    // JSON object of at most LIMITE_TEXTO bytes, whose scalar values merge.
    static ambrel::RecordRef monta(const std::string& so, const std::optional<std::string>& textoExtensao);

    // For tests: a new process's state.
    static void reinicia();

private:
    static std::optional<std::string> leExtensao();
};

} // namespace launcher
