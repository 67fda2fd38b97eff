#include "shell/ShellLabel.h"

namespace shell {

ambrel::TextFieldRef plainLabel(double size, std::uint32_t color, const std::string& align, double width) {
    auto f = std::make_shared<ambrel::TextField>();
    ambrel::TextFormat fmt;
    fmt.font = "Tahoma";
    fmt.bold = true;
    fmt.size = size;
    fmt.color = color;
    fmt.align = align;
    f->setDefaultTextFormat(fmt);
    f->setWidth(width);
    f->setHeight(size + 10);
    f->setSelectable(false);
    f->setMouseEnabled(false);
    return f;
}

} // namespace shell
