// The in-game scene's bag for selling: the bar's buttons "bolsa" (opens the
// bag), "vender" (selling mode on and off) and "sair" (back to the site), a
// bag of four items whose cells only select on their own click (the client's
// fault the shell's sell-click fix is for), the client's refusal tip, a
// "vicepassword" password field and a sound label following the page's
// sound switch. The classes the shell reaches by name: bag.helper.BagHelper,
// bag.helper.GoodsCheck, bag.events.BagEvent (left out by the build option
// AMBREL_CLIENT_NO_BAG_EVENT), brevan.view.tips.MessageTipManager and
// brevan.manager.PlayerManager.
#pragma once

#include <string>

#include "platform/core/ApplicationDomain.h"
#include "platform/display/Sprite.h"

namespace brevan {

struct SellScene {
    std::string nick;   // the login
    double userId = 0;  // from the login record
    std::string site;   // the site key ("local")
    std::string siteAddress;
    double designW = 1000, designH = 600;
};

// Builds the bar, the bag, the tip line, the password field and the sound
// label into the scene's design area, and sets the player up.
void buildSellScene(ambrel::Sprite& content, const SellScene& scene);

void declareSellClasses(ambrel::ApplicationDomain& domain);

} // namespace brevan
