// LauncherAndroid's connection-drop watchdog and its recovery paths. The
// launcher cannot see the game's socket, so a drop is seen as the player sees
// it: the game's connection-lost text on the shell's top layer. A drop, or a
// choice on the connection button, first asks the updater extension for a
// restart of the process; without one the shell is unloaded in place and the
// login screen comes back, at most once per run for a reconnect.
#include "launcher/LauncherAndroid.h"

#include "launcher/PassoGuardado.h"
#include "launcher/Reinicio.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TelaLogin.h"

#include "platform/app/NativeApplication.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/TextField.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/util/Text.h"

namespace launcher {

using namespace ambrel;

void LauncherAndroid::iniciaVigia() {
    if (!_vigia) {
        _vigia = std::make_shared<Timer>(VIGIA_MS);
        _vigia->addEventListener(TimerEvent::TIMER, Function::bind(self<LauncherAndroid>(), &LauncherAndroid::vigia));
    }
    _vigia->start();
}

void LauncherAndroid::vigia() {
    if (_jogo && !_reconectando && quedaNoJogo()) reconectar();
}

bool LauncherAndroid::quedaNoJogo() {
    if (!_jogo) return false;
    bool queda = false;
    tentaPasso("watchdog: looking for the drop text", [&] {
        auto dominio = _jogo->contentLoaderInfo()->applicationDomain();
        if (dominio) queda = quedaNoDominio(*dominio, _msgQueda);
    });
    return queda;
}

bool LauncherAndroid::quedaNoDominio(ApplicationDomain& dominio, std::string& msgQueda) {
    // Asked until the shell's table is filled; then kept for the run.
    if (msgQueda.empty()) {
        auto idiomas = dominio.findDefinition("manager.LanguageMgr");
        if (!idiomas) return false;
        msgQueda = idiomas->callStatic("GetTranslation", {Value(ID_QUEDA)}).toString();
    }
    // So short a text would be found in every other label: no drop test.
    if (util::utf16Length(msgQueda) < 3) return false;
    auto camadas = dominio.findDefinition("com.quillsen.ui.LayerManager");
    if (!camadas) return false;
    auto instancia = camadas->getStatic("Instance").toObject();
    if (!instancia) return false;
    auto camada = callMember(instancia, "getLayerByType", {Value(0)}).as<DisplayObjectContainer>();
    return contemTexto(camada.get(), msgQueda, 0);
}

bool LauncherAndroid::contemTexto(const DisplayObjectContainer* container, const std::string& texto, int nivel) {
    if (!container || nivel > NIVEL_MAX) return false;
    for (const auto& filho : container->children()) {
        if (auto campo = dynamic_cast<const TextField*>(filho.get())) {
            if (campo->text().find(texto) != std::string::npos) return true;
        } else if (auto c = dynamic_cast<const DisplayObjectContainer*>(filho.get())) {
            if (contemTexto(c, texto, nivel + 1)) return true;
        }
    }
    return false;
}

void LauncherAndroid::reconectar() {
    // 1. Nobody to reconnect: the account switch instead.
    if (_credLogin.empty() || _credSenha.empty()) {
        sair();
        return;
    }
    // 2-3. The watchdog rests; a restart signs in from the record.
    if (_vigia) _vigia->stop();
    if (Reinicio::pedir(_credLogin, _credSenha, true)) return;
    // 4-5. In place, at most once per run.
    const bool ultima = _reconexoes >= 1;
    _reconectando = !ultima;
    _tentativas = 0;
    ++_reconexoes;
    // 6. The login screen is back.
    descarregaJogo();
    montaLogin();
    if (ultima) {
        // 7. A second drop: the memory of two shells is not worth the risk;
        //    the player starts afresh.
        if (_tela)
            _tela->mensagem("A conexão caiu de novo. O app vai fechar para liberar memória; abra e toque na sua conta.",
                            true);
        if (!_saida) _saida = Timer::once(SAIDA_MS, [] { NativeApplication::nativeApplication()->exit(0); });
        return;
    }
    // 8. Signs in again at once, retried under the failure policy.
    if (_tela) _tela->reconecta(_credLogin, _credSenha);
}

void LauncherAndroid::sair() {
    _credLogin.clear();
    _credSenha.clear();
    // Also deletes an earlier record: a restart now never signs in by itself.
    if (Reinicio::pedir("", "", false)) return;
    descarregaJogo();
    montaLogin();
}

void LauncherAndroid::limparCache() {
    // 1. The clear request is honoured at the next start.
    bool pedida = false;
    tentaPasso("writing the cache clear request", [&] { pedida = TavCacheDisco::pedirLimpeza(); });
    if (!pedida) {
        if (_tela) _tela->mensagem("Não foi possível limpar o cache. Tente de novo.", true);
        return;
    }
    // 2-3. From a running game the new process signs in by itself.
    const bool jogando = static_cast<bool>(_jogo);
    const bool autoLogin = jogando && !_credLogin.empty() && !_credSenha.empty();
    if (autoLogin ? Reinicio::pedir(_credLogin, _credSenha, true) : Reinicio::pedir("", "", false)) return;
    // 4-5. Without a restart the cache empties when the player reopens.
    if (jogando) {
        descarregaJogo();
        montaLogin();
    }
    if (_tela) _tela->mensagem("Feche o app e abra de novo para terminar de limpar o cache.");
}

} // namespace launcher
