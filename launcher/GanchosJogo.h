#pragma once
// The launcher's hooks that the shell and the game client reach by name in
// the launcher's code domain: the download hook "TavBaixa" and the module
// patcher "ModuloMapaAndroid".
namespace ambrel {
class ApplicationDomain;
}

namespace launcher {

void registraGanchosDeJogo(ambrel::ApplicationDomain& domain);

} // namespace launcher
