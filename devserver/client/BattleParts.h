// The battle scene ("BATTLE_SCENE", opened by the "Batalha" button of the
// in-game scene) and the panels its buttons open: the quick-time challenge
// ("Desafio", Challenge.cpp) and the bag ("Mochila", BattleBag.cpp, with the
// bag classes of Bag.cpp). The battle
// (Battle.cpp) builds the layers' content and hands each panel what it may
// touch of the battle.
#pragma once

#include <functional>
#include <string>

#include "platform/core/ApplicationDomain.h"
#include "platform/display/Sprite.h"

namespace brevan {

struct BattleHooks {
    // The battle's "estado" field (layer 2, stage (8, 8)): its last reaction.
    std::function<void(const std::string&)> setEstado;
    // Adds a line to the battle's chat notice (`chat.view::ChatNotic`).
    std::function<void(const std::string&)> appendChat;
    // brevan.datas.PathInfo.LANGUAGE, the configured game language.
    std::string language;
};

// Opens the quick-time panel in layer 2 (a second press while it is open
// does nothing).
void openChallenge(const BattleHooks& hooks);
// Opens the bag frame in layer 3.
void openBag(const BattleHooks& hooks);
// Takes both panels out (the battle closes).
void closeBattleParts();
void closeChallenge(); // Challenge.cpp, the quick-time panel alone

// The classes of the battle's panels, registered in the game code domain.
void declareChallengeClasses(ambrel::ApplicationDomain& domain);
void declareBagClasses(ambrel::ApplicationDomain& domain); // Bag.cpp

} // namespace brevan
