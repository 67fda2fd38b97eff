#pragma once
// Tag codes the platform understands inside a movie (FORMAT.md describes the
// layout of each). Any other code is kept as it is and otherwise ignored.
#include <cstdint>

namespace ambrel::tags {

constexpr std::uint16_t End = 0;
constexpr std::uint16_t ShowFrame = 1;    // inside a clip: the frame is complete
constexpr std::uint16_t FrameLabel = 43;  // inside a clip: a label of the current frame
constexpr std::uint16_t SymbolClass = 76; // symbol ids -> qualified class names; id 0 = document class
constexpr std::uint16_t CodeBlock = 82;   // flags, name, signed native module
constexpr std::uint16_t Image = 1001;     // symbol id, PNG or JPEG bytes
constexpr std::uint16_t Clip = 1002;      // symbol id, frame count, nested timeline tags
constexpr std::uint16_t Place = 1003;     // inside a clip: put a symbol at a depth
constexpr std::uint16_t Remove = 1004;    // inside a clip: clear a depth

// A tag body longer than this needs the long header (length field 63 + u32).
constexpr std::uint32_t ShortLengthMax = 62;
constexpr std::uint16_t LongLength = 63;

} // namespace ambrel::tags
