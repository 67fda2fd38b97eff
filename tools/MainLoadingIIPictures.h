#pragma once
// The pictures of the demo world's UI module "mainloadingii" (the character
// creation screen), one set per game language, drawn for the sizes and
// places the screen's style sheet gives them. The module's drawn clips
// (devserver/demo/MainLoadingII.cc) share the role tile's outline with
// these pictures: see kTile* below.
#include <filesystem>
#include <string>

namespace mainloadingii {

// A role tile's outline inside its 120 x 200 box: a slanted card whose two
// opposite corners and top band are left transparent, so that the six tiles
// of the choice panel (99 units apart) never touch and the job ribbons over
// the outer pairs lie clear of them.
inline constexpr int kTileWidth = 120, kTileHeight = 200;
inline constexpr double kTileTop = 22, kTileSlant = 28;

// Writes every picture of the module into dir for the language ("zh_cn"
// carries Portuguese, "es", "tr", "en"); false when one cannot be written.
bool drawPictures(const std::filesystem::path& dir, const std::string& language);

} // namespace mainloadingii
