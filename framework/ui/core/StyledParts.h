#pragma once
// Parts that elements build by style name (an image's display, a button's
// background, text and icon) come from sheets of the resource server, so
// what the factory hands back is checked for the kind the element needs
// before it is installed; a wrong kind is disposed and named in the error.
// Also the conversions of per-frame filter lists to and from the object model.
#include "framework/ui/core/ComponentFactory.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/TextField.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace com::quillsen::ui {

using FrameFilters = std::vector<ComponentFactory::FilterList>;

// The display object built from the style (or class) name; `role` names the
// part in the error ("background", "icon", ...).
ambrel::DisplayObjectRef creatDisplayPart(const std::string& stylename, std::string_view role);
// The same for a part that must also carry text: a platform text field or an
// object of another module declaring a text property.
ambrel::DisplayObjectRef creatTextPart(const std::string& stylename, std::string_view role);

// Shows a part in the given frame (DisplayUtils::setFrame): the framework's
// own framed text and images are set directly, any other part through its
// class.
void setPartFrame(const ambrel::DisplayObjectRef& part, int frame);
// Gives a text part its text, as setting its "text" property by name does.
void setPartText(const ambrel::DisplayObjectRef& part, const std::string& text);

FrameFilters frameFiltersFromValue(const ambrel::Value& v);
ambrel::Value frameFiltersValue(const FrameFilters& frames);
ambrel::ArrayRef filterListValue(const ComponentFactory::FilterList& list);

} // namespace com::quillsen::ui
