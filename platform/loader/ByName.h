#pragma once
// Calls by qualified name, for code that must reach a class whose C++ type it
// cannot see.
//
// The rule: a class is reached by name only across a module boundary. Each
// loaded movie's module has its own copy of the code it links and of its
// statics, so a class of another module (the launcher's hooks seen from the
// shell, the game client's classes, another module's copy of the frameworks)
// is known only by the name it registered in a code domain, and an object of
// another module only by the members its class declares. Within one module a
// sibling is called directly in C++; where a lower area of a module must
// reach a higher one, the higher one sets a hook in the lower one when it
// registers. A by-name call to a class of the caller's own module is a
// mistake: it hides the call from the compiler and costs a lookup.
//
// Every by-name call goes through here. An absent domain, class or object
// gives the caller's fallback; a member that is missing or throws gives it
// too, after one line on the trace channel that names what was asked
// ("TavCacheDisco.guarda: ..."). The caller decides what the fallback means.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <functional>
#include <string>
#include <string_view>

namespace ambrel::byname {

// The class of that name as the domain sees it (its parents first); null
// when the domain is null or nothing of that name is defined.
ClassRef find(const DomainRef& domain, const std::string& className);

// Calls a static method of the class (or the function a static property
// holds).
Value callStatic(const ClassRef& cls, const std::string& member, const Args& args, Value fallback);
// Reads a static property of the class; a static method reads as a function.
Value getStatic(const ClassRef& cls, const std::string& member, Value fallback);
// Calls a method of an object of another module (or the function a property
// holds), found by the members its class declares.
Value callMember(const ObjectRef& object, const std::string& member, const Args& args, Value fallback);

// Runs a step made of by-name calls whose failure the caller handles as a
// whole (a start that cannot go on); a thrown error is traced as
// "<what>: <message>" and answers false.
bool attempt(std::string_view what, const std::function<void()>& step);

} // namespace ambrel::byname
