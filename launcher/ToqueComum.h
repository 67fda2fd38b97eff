#pragma once
// What the touch adapters share: telling a game object's class by the
// classes the game's code domain defines.
#include "platform/core/ClassDef.h"

namespace launcher::toque {

// True when the object's class (the one registered for its C++ type, else
// the name it reports) is `classe` or one below it.
bool ehInstancia(const ambrel::ClassRef& classe, const ambrel::Object& objeto);

} // namespace launcher::toque
