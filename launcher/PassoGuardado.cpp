/*
 * Formats a failed step as one trace line, such as "launcher: reading the device facts failed: "
 * plus the reason.
 */
#include "launcher/PassoGuardado.h"

#include "platform/util/Trace.h"

#include <string>

namespace launcher {

void detail::relataFalha(std::string_view oQue, std::string_view motivo) {
    std::string linha = "launcher: ";
    linha += oQue;
    linha += " failed: ";
    linha += motivo;
    ambrel::util::trace(linha);
}

} // namespace launcher
