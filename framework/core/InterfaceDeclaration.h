#pragma once
// An interface of the framework is the list of members an object must
// declare; calling one through the interface's own definition reaches the
// object's member of that name. Without arguments it reads the member; with
// one it either calls the member (operations) or sets it (properties).
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"

#include <string>
#include <vector>

namespace com::quillsen::ui {

enum class InterfaceArguments { Call, Set };

ambrel::ClassRef declareInterface(ambrel::ApplicationDomain& domain, const char* name, const char* base,
                                  const std::vector<std::string>& members, InterfaceArguments withArguments);

} // namespace com::quillsen::ui
