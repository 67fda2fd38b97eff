#pragma once
// Recognising a framework interface on any object. A module loaded with its
// own statics may carry its own copy of an interface's C++ type, so a cast
// alone is not enough: what counts is the members the object's registered
// class declares. The cast stays as the fast path for this module's objects
// (and for subclasses that declare no class of their own).
#include "platform/core/ClassDef.h"
#include "platform/core/Object.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace com::quillsen::utils {

// The registered class of an object's own C++ type, if any.
ambrel::ClassRef registeredClassOf(const ambrel::ObjectRef& obj);

// True when the object's registered class declares every named member
// (properties or methods, inherited ones included).
bool declaresMembers(const ambrel::ObjectRef& obj, const std::vector<std::string>& members);

} // namespace com::quillsen::utils
