// The battle scene ("BATTLE_SCENE").
#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"

namespace brevan {} // namespace brevan
