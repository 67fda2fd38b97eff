/*
 * Has the download hook and the module patcher each declare its class in the caller's domain.
 */
#include "launcher/GanchosJogo.h"

#include "launcher/ModuloMapaAndroid.h"
#include "launcher/TavBaixa.h"

#include "platform/core/ApplicationDomain.h"

namespace launcher {

void registraGanchosDeJogo(ambrel::ApplicationDomain& domain) {
    TavBaixa::declareClass(domain);
    ModuloMapaAndroid::declareClass(domain);
}

} // namespace launcher
