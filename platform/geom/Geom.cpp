/*
 * Translates between blend modes and their names by searching one small table in either direction.
 */
#include "platform/geom/Geom.h"

namespace ambrel {

namespace {
struct Named {
    BlendMode mode;
    const char* name;
};
// Every mode of the enum has a row; a new one without a row would be named "normal".
const Named kNames[] = {
    {BlendMode::Normal, "normal"},         {BlendMode::Layer, "layer"},
    {BlendMode::Multiply, "multiply"},     {BlendMode::Screen, "screen"},
    {BlendMode::Lighten, "lighten"},       {BlendMode::Darken, "darken"},
    {BlendMode::Difference, "difference"}, {BlendMode::Add, "add"},
    {BlendMode::Subtract, "subtract"},     {BlendMode::Invert, "invert"},
    {BlendMode::Alpha, "alpha"},           {BlendMode::Erase, "erase"},
    {BlendMode::Overlay, "overlay"},       {BlendMode::Hardlight, "hardlight"},
    {BlendMode::Shader, "shader"},
};
} // namespace

BlendMode blendModeFromName(const std::string& name) {
    // The match is exact and case-sensitive, so "ADD" gives Normal.
    for (auto& n : kNames)
        if (name == n.name) return n.mode;
    return BlendMode::Normal;
}

std::string blendModeName(BlendMode m) {
    for (auto& n : kNames)
        if (n.mode == m) return n.name;
    return "normal";
}

} // namespace ambrel
