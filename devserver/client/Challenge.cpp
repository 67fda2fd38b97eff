// The quick-time challenge of the battle ("Desafio").
#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"

namespace brevan {

void openChallenge(const BattleHooks& hooks) {
    if (hooks.setEstado) hooks.setEstado("Desafio");
}

void declareChallengeClasses(ambrel::ApplicationDomain&) {}

} // namespace brevan
