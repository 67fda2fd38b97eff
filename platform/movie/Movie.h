#pragma once
// The movie container: an 8-byte header ("CWS" = zlib body, "FWS" = stored
// body, a version byte, the 32-bit little-endian length of the whole
// uncompressed movie), then the frame rectangle, frame rate and frame count,
// then tags up to the end tag. This layer knows tags only as (code, body);
// MovieContents gives meaning to the ones the platform uses.
#include "platform/util/Bytes.h"

#include <cstdint>
#include <vector>

namespace ambrel {

// The frame rectangle, in twips (1/20 pixel), stored bit-packed: 5 bits of
// field width, then four signed fields of that width.
struct FrameRect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool operator==(const FrameRect&) const = default;
};

struct Tag {
    std::uint16_t code = 0;
    util::Bytes body;
    // A short body written with the 6-byte header (the module patcher's
    // replaced blocks are, and a rewrite keeps them so). Long bodies always
    // take it.
    bool longHeader = false;
    bool operator==(const Tag&) const = default;
};

struct MovieLimits {
    // The largest uncompressed movie accepted; a header claiming more is
    // refused before anything is inflated.
    std::uint32_t maxBytes = 256u * 1024 * 1024;
};

struct Movie {
    bool compressed = true;
    std::uint8_t version = 44;
    FrameRect frame;
    std::uint16_t frameRate88 = 24 << 8; // 8.8 fixed point
    std::uint16_t frameCount = 1;
    std::vector<Tag> tags; // without the end tag

    double frameRate() const { return frameRate88 / 256.0; }
    void setFrameRate(double fps);
    double widthPx() const { return (frame.xMax - frame.xMin) / 20.0; }
    double heightPx() const { return (frame.yMax - frame.yMin) / 20.0; }
    void setSizePx(double width, double height);

    // Throws MovieError for anything malformed or truncated.
    static Movie parse(util::ByteView bytes, const MovieLimits& limits = {});
    util::Bytes serialize() const;
};

// True when the bytes begin with a movie signature ("CWS" or "FWS").
bool looksLikeMovie(util::ByteView bytes);

// Tag lists (the movie's and a clip's nested ones). readTags stops after the
// end tag (bytes after it are ignored) and fails when there is none.
std::vector<Tag> readTags(util::ByteView data, const char* what);
void writeTag(util::Bytes& out, const Tag& tag);
void writeTags(util::Bytes& out, const std::vector<Tag>& tags); // + end tag

} // namespace ambrel
