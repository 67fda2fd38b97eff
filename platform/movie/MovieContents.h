#pragma once
// What a movie holds for the platform: code blocks, image and clip symbols,
// the classes bound to symbols and the document class. Read from and written
// to the tags of a Movie (layouts in FORMAT.md).
#include "platform/geom/Geom.h"
#include "platform/movie/Movie.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ambrel {

struct CodeBlock {
    std::uint32_t flags = 0;
    std::string name;
    util::Bytes code; // the signed envelope around a native module (CodeSignature.h)
};

enum class ImageKind { Png, Jpeg };

struct ImageSymbol {
    std::uint16_t id = 0;
    util::Bytes data; // a whole PNG or JPEG file
    ImageKind kind() const;
};

struct Placement {
    std::uint16_t depth = 0;
    std::uint16_t symbol = 0;
    std::string name; // instance name; empty: the display object's own default
    Matrix matrix;
};

// One frame of a clip: what changes on it (placements replace whatever is
// at their depth) and its labels.
struct ClipFrame {
    std::vector<std::string> labels;
    std::vector<std::uint16_t> removes;
    std::vector<Placement> places;
};

struct ClipSymbol {
    std::uint16_t id = 0; // 0: the movie's own main timeline
    std::vector<ClipFrame> frames;
};

struct MovieContents {
    static constexpr std::uint16_t kMainTimeline = 0;
    static constexpr std::size_t kMaxFrames = 16000;
    static constexpr std::size_t kMaxNesting = 64;
    // What the timelines of one movie may cost, so that a few compressed
    // bytes cannot claim gigabytes. Over all clips: frames; frames x objects
    // shown (a frame that shows nothing counts as one); and the placements
    // kept in display lists, which only frames that change have (the others
    // share the list before them). Per clip: the display objects one
    // instance makes at once, nested clips' included.
    static constexpr std::size_t kMaxMovieFrames = std::size_t{1} << 17;
    static constexpr std::size_t kMaxTimelineWork = std::size_t{1} << 20;
    static constexpr std::size_t kMaxKeptPlacements = std::size_t{1} << 18;
    static constexpr std::size_t kMaxInstanceObjects = std::size_t{1} << 16;

    std::string documentClass;                          // bound to symbol 0
    std::map<std::uint16_t, std::string> symbolClasses; // other symbols
    std::vector<CodeBlock> code;
    std::vector<ImageSymbol> images;
    std::vector<ClipSymbol> clips;

    const ImageSymbol* image(std::uint16_t id) const;
    const ClipSymbol* clip(std::uint16_t id) const;

    // Throws MovieError for a malformed tag of a known kind, a duplicate
    // symbol id, a placement of an unknown symbol, clips that contain
    // themselves or timelines over the limits above (counted while reading,
    // before their frames are kept). Unknown tags are skipped.
    static MovieContents fromMovie(const Movie& movie);
    // The tags for these contents (replacing none of the movie's others).
    std::vector<Tag> toTags() const;
    // Checks the rules fromMovie enforces, for contents built in code.
    void validate() const;
};

} // namespace ambrel
