/*
 * Looks up the running game's classes by qualified name and turns what it finds into a scene name,
 * an open window's name and a sample of the space map; it also words uncaught errors. Reads of the
 * game run as separate tentaPasso steps that write into a result prepared beforehand, so a step
 * that ends early leaves the earlier values standing. Classes found are kept in the caller's
 * ClassesJogo, which therefore has to stay with one domain.
 */
#include "launcher/TelemetriaJogo.h"

#include "launcher/PassoGuardado.h"

#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"

#include <cctype>

namespace launcher::telemetria {

using namespace ambrel;

namespace {

ObjectRef instancia(const ClassRef& c, const char* membro) {
    if (!c) return nullptr;
    return c->getStatic(membro).toObject();
}

// Only a hit is kept: a class the game has not defined yet is looked up again at the next call,
// while one already kept is returned without asking the domain.
ClassRef procura(ClassRef& guardada, const DomainRef& d, const char* nome) {
    if (!guardada && d) guardada = d->findDefinition(nome);
    return guardada;
}

std::string janelaDe(const DomainRef& d) {
    auto lm = d->findDefinition("com.quillsen.ui.LayerManager");
    if (!lm) return "";
    auto inst = lm->getStatic("Instance").toObject();
    if (!inst) return "";
    auto camada = callMember(inst, "getLayerByType", {Value(3)}).as<DisplayObjectContainer>();
    if (!camada) return "";
    // Later children are drawn over earlier ones, so going down from the last index meets the
    // frontmost visible frame first.
    for (int i = camada->numChildren() - 1; i >= 0; --i) {
        auto filho = camada->getChildAt(i);
        if (!filho || !filho->visible()) continue;
        if (filho->qualifiedClassName().find("Frame") == std::string::npos) continue;
        std::string nome;
        // Only kept characters count towards the 80: "Shop Frame#2" gives "ShopFrame2". The
        // unsigned type matters because std::isalnum is undefined for negative values.
        for (unsigned char ch : filho->name()) {
            if (std::isalnum(ch) || ch == '_' || ch == '.' || ch == ':' || ch == '$') nome += static_cast<char>(ch);
            if (nome.size() == 80) break;
        }
        return nome;
    }
    return "";
}

} // namespace

DomainRef dominioDoJogo(const std::shared_ptr<Loader>& jogo) {
    if (!jogo) return nullptr;
    return jogo->contentLoaderInfo()->applicationDomain();
}

CenaLida leCena(const DomainRef& d, ClassesJogo& classes, const std::string& anterior) {
    CenaLida lida;
    // Set before the step, so a missing manager, a null type and "EMPTY_SCENE" all keep the
    // previous scene, with `nomeada` still false.
    lida.cena = anterior;
    tentaPasso("reading the game's scene", [&] {
        auto inst = instancia(procura(classes.cena, d, "brevan.scene.SceneManager"), "instance");
        if (!inst) return;
        auto tipo = getMember(inst, "currentType");
        if (tipo.isNullish()) return;
        auto t = tipo.toString();
        if (t.empty() || t == "EMPTY_SCENE") return;
        lida.cena = t;
        lida.nomeada = true;
    });
    // An exact match, so a kept "BATTLE_SCENE_3" gets no second suffix; a freshly named
    // "BATTLE_SCENE" with battleType 3 becomes "BATTLE_SCENE_3".
    if (lida.cena == "BATTLE_SCENE") {
        tentaPasso("reading the battle type", [&] {
            auto b = procura(classes.batalha, d, "battle.BattleManager");
            if (!b) return;
            auto inst = b->callStatic("getInstance").toObject();
            if (!inst) return;
            auto modelo = getMember(inst, "battleModel").toObject();
            if (!modelo) return;
            lida.cena += "_" + std::to_string(getMember(modelo, "battleType").toInt32());
        });
    }
    tentaPasso("reading the open window", [&] { lida.janela = janelaDe(d); });
    return lida;
}

std::optional<AmostraEspaco> amostraEspaco(const DomainRef& d, ClassesJogo& classes) {
    std::optional<AmostraEspaco> amostra;
    tentaPasso("sampling the space map", [&] {
        auto ajustes = instancia(procura(classes.ajustes, d, "brevan.manager.SharedManager"), "instance");
        auto espaco = instancia(procura(classes.espaco, d, "map.space.SpaceManager"), "instance");
        if (!ajustes || !espaco) return;
        auto vista = getMember(espaco, "mapView").toObject();
        auto camada = vista ? getMember(vista, "walkLayer").toObject() : nullptr;
        auto figuras = camada ? getMember(camada, "armys").toObject() : nullptr;
        if (!figuras) return;
        int n = 0;
        // The figures may be an Array or a keyed Record; anything else gives no sample, which
        // differs from a sample of 0.
        if (auto a = std::dynamic_pointer_cast<Array>(figuras)) n = static_cast<int>(a->length());
        else if (auto r = std::dynamic_pointer_cast<Record>(figuras)) n = static_cast<int>(r->keys().size());
        else return;
        amostra = AmostraEspaco{n, getMember(ajustes, "hideOthers").toBoolean()};
    });
    return amostra;
}

std::string mensagemDe(const UncaughtErrorEvent& ev) {
    // An exception_ptr shows its type only when rethrown. ScriptError is caught first so that its
    // own name leads the text instead of the general "Error".
    if (ev.error) {
        try {
            std::rethrow_exception(ev.error);
        } catch (const ScriptError& x) {
            return x.name() + ": " + x.what();
        } catch (const std::exception& x) {
            return std::string("Error: ") + x.what();
        } catch (...) {
            // Nothing to name it by: the event's text stands for it.
        }
    }
    return ev.text;
}

} // namespace launcher::telemetria
