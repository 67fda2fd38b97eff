#pragma once
// What a stage frame must draw again. Every object on the stage keeps a
// record of how the last frame saw it (its place on the target, its colour,
// its versions, the pixels its subtree covered, its children); a frame walks
// only the subtrees that changed since and compares. An object whose own
// look or place changed damages where it was and where it is (its filters'
// margins, its mask and scroll rectangle included), a child taken away where
// it was, a child added or put in another order where it is; the filters of
// the objects above grow each rectangle by what they spread.
#include "platform/geom/Geom.h"

#include <cstdint>
#include <vector>

namespace ambrel {

class Stage;

struct RenderRecord {
    std::uint64_t serial = 0; // the stage records it belongs to; 0: none
    std::uint64_t subtreeVersion = 0, ownVersion = 0;
    Matrix matrix;             // local space to target pixels
    ColorTransform colorTransform;
    bool masked = false;
    Matrix maskMatrix; // the mask's space to this object's
    std::uint64_t maskVersion = 0;
    Rectangle bounds; // target pixels the subtree covered, filters included
    struct Child {
        std::uint64_t id;
        Rectangle bounds;
    };
    std::vector<Child> children;
};

namespace damage {

// Walks the stage's tree against the records tagged with the stage's serial
// (Stage::LastFrame), brings them up to date and returns the target
// rectangles that changed. An object without such a record counts as new.
std::vector<Rectangle> collect(Stage& stage, const Matrix& stageToScreen, double filterScale);

// Whole-pixel rectangles inside `target` covering every damaged one, merged
// until at most `maxCount` remain (overlapping or touching ones always).
std::vector<Rectangle> merge(const std::vector<Rectangle>& damaged, const Rectangle& target, std::size_t maxCount);

double area(const std::vector<Rectangle>& rects);

} // namespace damage

} // namespace ambrel
