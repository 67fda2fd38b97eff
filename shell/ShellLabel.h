#pragma once
// The text label every screen of the shell starts from: Tahoma bold in one
// colour and alignment, `width` wide and as tall as its size plus 10,
// neither selectable nor taking the mouse. The loading screens add their
// glow (loading::shellLabel), the queue panel its place and text.
#include "platform/display/TextField.h"

#include <cstdint>
#include <string>

namespace shell {

ambrel::TextFieldRef plainLabel(double size, std::uint32_t color, const std::string& align, double width);

} // namespace shell
