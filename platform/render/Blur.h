#pragma once
// Repeated box blurs (the runtime's blur "quality" is the number of passes)
// on 8-bit planes. A box of width b covers b pixels exactly: whole taps in
// the middle, fractional taps at both ends, so non-integer sizes blur
// smoothly and a box's reach is ceil((b - 1) / 2) pixels per side.
#include <cstdint>
#include <vector>

namespace ambrel::blur {

// Pixels one pass reaches on each side (0 when b <= 1: no blur).
int extent(double boxWidth);

// Blurs a plane in place; pixels beyond the plane count as 0, so callers pad
// the plane by passes * extent first when the blur must spread outwards.
void boxBlur(std::uint8_t* plane, int width, int height, int stride, double boxX, double boxY, int passes);

} // namespace ambrel::blur
