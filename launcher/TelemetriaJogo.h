#pragma once
// What telemetry reads of the running game (TelemetriaApp's, nobody else's):
// only by qualified names in the shell's domain, every lookup guarded, so a
// game without the names reads as no scene, no window and no sample. The
// classes found are remembered for the game start (ClassesJogo).
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"

#include <memory>
#include <optional>
#include <string>

namespace ambrel {
class Loader;
class UncaughtErrorEvent;
} // namespace ambrel

namespace launcher::telemetria {

struct ClassesJogo {
    ambrel::ClassRef cena, batalha, ajustes, espaco;
};

// The domain the shell's movie was loaded into; none before it loads.
ambrel::DomainRef dominioDoJogo(const std::shared_ptr<ambrel::Loader>& jogo);

struct CenaLida {
    // The scene manager's current type ("BATTLE_SCENE_<type>" in a battle),
    // else the scene before; the top visible frame's name on layer 3.
    std::string cena, janela;
    // The game named a scene this time (not empty, not "EMPTY_SCENE").
    bool nomeada = false;
};
CenaLida leCena(const ambrel::DomainRef& dominio, ClassesJogo& classes, const std::string& anterior);

struct AmostraEspaco {
    int figuras = 0;         // on the space map's walk layer
    bool escondidos = false; // the player hides the others
};
// None when a name along the way is missing.
std::optional<AmostraEspaco> amostraEspaco(const ambrel::DomainRef& dominio, ClassesJogo& classes);

// The text an uncaught error of the shell or the game is counted under.
std::string mensagemDe(const ambrel::UncaughtErrorEvent& ev);

} // namespace launcher::telemetria
