/*
 * Decides class membership by walking up the registered ClassDef's superclasses, or by comparing
 * the reported name when the C++ type has none.
 */
#include "launcher/ToqueComum.h"

#include <typeinfo>

namespace launcher::toque {

bool ehInstancia(const ambrel::ClassRef& classe, const ambrel::Object& objeto) {
    if (!classe) return false;
    if (auto def = ambrel::ClassDef::forType(typeid(objeto))) {
        // Equal qualified names count as well as equal pointers, so another definition of the same
        // name matches too.
        for (auto* c = def.get(); c; c = c->superclass().get())
            if (c == classe.get() || c->qualifiedName() == classe->qualifiedName()) return true;
        return false;
    }
    return ambrel::toLookupName(objeto.qualifiedClassName()) == classe->qualifiedName();
}

} // namespace launcher::toque
