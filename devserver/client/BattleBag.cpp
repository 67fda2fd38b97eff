// The battle's bag panel ("Mochila").
#include "devserver/client/Bag.h"
#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"

namespace brevan {

void openBag(const BattleHooks& hooks) {
    if (hooks.setEstado) hooks.setEstado("Mochila");
}

void closeBattleParts() {}

} // namespace brevan
