/*
 * Looks up four glow colours by name in one shared table. palette answers for unknown names too,
 * while known tells whether a name is really listed. declareClass publishes the names but not the
 * colours.
 */
#include "framework/effect/EffectColorType.h"

#include <map>

namespace com::quillsen::effect {

namespace {

// The table is built on the first call and lives until the program ends, so references into it can
// be kept.
const std::map<std::string, EffectColorType::Palette>& palettes() {
    // Names are matched exactly, case included: "Gold" is not found and gets the blue row. Each
    // row needs four colours; a shorter one would still compile, with 0, black, in the empty
    // places.
    static const std::map<std::string, EffectColorType::Palette> table{
        {EffectColorType::GOLD, {0x660000, 0xFF6600, 0xFFAA00, 0xFFFFCC}},
        {EffectColorType::BLUE, {0x003399, 0x003399, 0x0099FF, 0x99CCFF}},
        {EffectColorType::GREEN, {0x006600, 0x339900, 0x99FF00, 0xFFFFCC}},
        {EffectColorType::OCEAN, {0x003333, 0x336666, 0x99CCCC, 0xCCFFFF}},
        {EffectColorType::AQUA, {0x003333, 0x006666, 0x00CCCC, 0x00FFFF}},
        {EffectColorType::ICE, {0x003366, 0x336699, 0x6699CC, 0x99CCFF}},
        {EffectColorType::SPARK, {0x000066, 0x006699, 0x33CCFF, 0xCCFFFF}},
        {EffectColorType::SILVER, {0x333333, 0x666666, 0xBBBBBB, 0xFFFFFF}},
        {EffectColorType::NEON, {0x3333CC, 0x6633CC, 0x9999FF, 0xCCCCFF}},
        {EffectColorType::YELLOW, {0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF00}},
    };
    return table;
}

} // namespace

const EffectColorType::Palette& EffectColorType::palette(const std::string& name) {
    auto& table = palettes();
    auto it = table.find(name);
    // The fallback uses at, which throws when the key is missing, so the BLUE row must stay in the
    // table.
    return it != table.end() ? it->second : table.at(BLUE);
}

bool EffectColorType::known(const std::string& name) { return palettes().count(name) != 0; }

ambrel::ClassRef EffectColorType::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ambrel::Object>(kClassName)
        .staticConstant("GOLD", GOLD)
        .staticConstant("BLUE", BLUE)
        .staticConstant("GREEN", GREEN)
        .staticConstant("OCEAN", OCEAN)
        .staticConstant("AQUA", AQUA)
        .staticConstant("ICE", ICE)
        .staticConstant("SPARK", SPARK)
        .staticConstant("SILVER", SILVER)
        .staticConstant("NEON", NEON)
        .staticConstant("YELLOW", YELLOW)
        .registerIn(domain);
}

} // namespace com::quillsen::effect
