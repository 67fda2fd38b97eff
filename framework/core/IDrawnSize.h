#pragma once
// What an element draws, as opposed to the size it lays itself out in: the
// measuring utilities take a component's drawn size. Kept apart from the
// component so that utilities can ask for it without depending on it.
namespace com::quillsen::ui::core {

class IDrawnSize {
public:
    virtual ~IDrawnSize() = default;
    virtual double displayWidth() const = 0;
    virtual double displayHeight() const = 0;
};

} // namespace com::quillsen::ui::core
