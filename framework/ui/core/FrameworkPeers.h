#pragma once
// The framework's singletons that the component base reports to (the tip
// manager, the factory's registry), reached by qualified name through the
// code domain the UI's classes were registered in, as another module would.
// A peer that is not registered there is simply not told.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Value.h"

#include <string>
#include <vector>

namespace com::quillsen::ui {

inline constexpr const char* kShowTipManagerName = "com.quillsen.ui.ShowTipManager";
inline constexpr const char* kComponentFactoryName = "com.quillsen.ui.ComponentFactory";

// The domain registerFrameworkClasses last registered in (the application's
// own until then).
void setUiDomain(const ambrel::DomainRef& domain);
ambrel::DomainRef uiDomain();

// Calls `method` on the static `Instance` of the named class when the class
// is there; answers undefined when it is not.
ambrel::Value callPeer(const std::string& className, const std::string& method, const std::vector<ambrel::Value>& args);

} // namespace com::quillsen::ui
