// The tag walker that the movie reader and the module patcher share: what it
// hands out for well-formed lists, and where and why it stops on broken ones.
#include "platform/movie/TagWalker.h"
#include "platform/movie/Tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ambrel;
using util::Bytes;

namespace {

// The header is 16 bits, low byte first: the code above the low six bits, the length in them. Code
// 82 with 3 bytes gives 82 * 64 + 3 = 0x1483, written 83 14. The body must be shorter than
// tags::LongLength, since that value in the length bits marks the long form.
Bytes shortTag(std::uint16_t code, const Bytes& body) {
    auto header = static_cast<std::uint16_t>((code << 6) | body.size());
    Bytes out{static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The length bits hold only the marker; the real length follows as 32 bits, low byte first. The
// header is therefore 6 bytes even for a body that would fit the short form.
Bytes longTag(std::uint16_t code, const Bytes& body) {
    auto header = static_cast<std::uint16_t>((code << 6) | tags::LongLength);
    Bytes out{static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8)};
    auto n = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Code 0 with length 0 in the short form.
const Bytes kEnd{0, 0};

// One tag as the walk handed it out, with its own copy of the body so that whole lists can be
// compared after the loop.
struct Seen {
    std::uint16_t code;
    std::size_t offset;
    std::size_t headerBytes;
    Bytes body;
    bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print readable tags, giving the body's size instead of its bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{code " << s.code << " at " << s.offset << ", header " << s.headerBytes << ", " << s.body.size()
              << " bytes}";
}

} // namespace

TEST(TagWalker, HandsOutEachTagAndStopsWhereTheListEndsOrBreaks) {
    const Bytes big(300, 0x5a);
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t start;
        std::vector<Seen> tags;
        TagFault fault; // None: the walk reached the end tag
        // Where the walk stands afterwards: past the end tag and its body, at the start of a
        // header that is cut, or just after the header bytes already read when the long length is
        // cut or the body does not fit.
        std::size_t position;
        // For a fault past the end: the length the header claimed.
        std::uint32_t claimed = 0;
    };
    // In the first case the tags take 2 + 3, 6 + 300 and 6 + 1 bytes, so they start at 0, 5 and
    // 311, and the 2-byte end tag at 318 leaves the position at 320. In the wrap-around case the
    // body starts at 6, and 6 + 0xfffffffa is 0 in 32 bits, so a bounds check done in that width
    // would accept it.
    std::vector<Case> cases = {
        {"short form, long form, a short body in the long form, then the end tag",
         cat({shortTag(82, {1, 2, 3}), longTag(900, big), longTag(82, {7}), kEnd}),
         0,
         {{82, 0, 2, {1, 2, 3}}, {900, 5, 6, big}, {82, 311, 6, {7}}},
         TagFault::None,
         320},
        {"bytes after the end tag are never read", cat({kEnd, {0xff, 0xff, 0xff}}), 0, {}, TagFault::None, 2},
        {"the end tag's own body is passed over", cat({shortTag(0, {9, 9}), {0x7f}}), 0, {}, TagFault::None, 4},
        {"a walk from an offset counts offsets from the start of the bytes",
         cat({{0xee, 0xee, 0xee}, shortTag(5, {4}), kEnd}),
         3,
         {{5, 3, 2, {4}}},
         TagFault::None,
         8},
        {"empty: no end tag", {}, 0, {}, TagFault::NoEndTag, 0},
        {"no end tag after the last tag", shortTag(1, {}), 0, {{1, 0, 2, {}}}, TagFault::NoEndTag, 2},
        {"a start past the end", kEnd, 10, {}, TagFault::NoEndTag, 2},
        {"truncated tag: one byte where a header begins",
         cat({shortTag(1, {}), {0x40}}),
         0,
         {{1, 0, 2, {}}},
         TagFault::HeaderCut,
         2},
        {"truncated tag: a body longer than what remains",
         cat({shortTag(1, {}), {0x45, 0x00, 1, 2, 0, 0}}),
         0,
         {{1, 0, 2, {}}},
         TagFault::PastEnd,
         4,
         5},
        {"long form: its 32-bit length cut short", {0x7f, 0x00, 0x01}, 0, {}, TagFault::LongLengthCut, 2},
        {"long form: a length past the end does not wrap around",
         {0x7f, 0x00, 0xfa, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0},
         0,
         {},
         TagFault::PastEnd,
         6,
         0xfffffffau},
        {"long form: a length one past the end", {0xff, 0x00, 3, 0, 0, 0, 1, 2}, 0, {}, TagFault::PastEnd, 6, 3},
        {"an end tag whose length runs past the end is no end", {0x05, 0x00, 1}, 0, {}, TagFault::PastEnd, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TagWalker walk(c.bytes, c.start);
        std::vector<Seen> seen;
        // The loop advances walk itself, so the checks after it see the state in which it stopped.
        for (const TagView& t : walk) {
            EXPECT_EQ(t.body.size(), t.length);
            EXPECT_EQ(t.end(), t.bodyOffset() + t.length);
            EXPECT_EQ(t.longForm(), t.headerBytes == 6);
            seen.push_back({t.code, t.offset, t.headerBytes, Bytes(t.body.begin(), t.body.end())});
        }
        EXPECT_EQ(seen, c.tags);
        EXPECT_EQ(walk.ended(), c.fault == TagFault::None);
        EXPECT_EQ(walk.fault(), c.fault);
        EXPECT_EQ(walk.position(), c.position);
        // The tag that did not fit is not handed out by the loop, but tag() still reports its
        // claimed length, with an empty body so that no reader runs past the input.
        if (c.fault == TagFault::PastEnd) {
            EXPECT_EQ(walk.tag().length, c.claimed);
            EXPECT_TRUE(walk.tag().body.empty());
        }
        // The end tag is likewise kept out of the loop and can be read from tag() afterwards.
        if (c.fault == TagFault::None) {
            EXPECT_EQ(walk.tag().code, tags::End);
        }
        // A finished walk stays finished.
        EXPECT_FALSE(walk.next());
        EXPECT_EQ(walk.position(), c.position);
    }
}
