#include "platform/movie/Movie.h"

#include "platform/movie/BinaryReader.h"
#include "platform/movie/BinaryWriter.h"
#include "platform/movie/TagWalker.h"
#include "platform/movie/Tags.h"
#include "platform/util/Errors.h"
#include "platform/util/Zlib.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace ambrel {

namespace {

// Three signature bytes, one version byte and four length bytes. The stored length counts these
// eight as well, so both directions add or subtract them.
constexpr std::size_t kHeaderBytes = 8;

// Reads bits from the highest of each byte downwards, the order in which BitWriter lays them out.
class BitReader {
public:
    explicit BitReader(util::ByteView data) : data_(data) {}
    std::uint32_t bits(unsigned n) {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) {
            std::size_t byte = bit_ / 8;
            if (byte >= data_.size()) throw MovieError("movie body: frame rectangle truncated");
            v = (v << 1) | ((data_[byte] >> (7 - bit_ % 8)) & 1u);
            ++bit_;
        }
        return v;
    }
    std::int32_t signedBits(unsigned n) {
        // A field width of 0 is accepted and gives 0; without this line the shift below would be
        // by n - 1 of an unsigned zero.
        if (n == 0) return 0;
        std::uint32_t v = bits(n);
        // Sign extension: with n = 5, the bits 11110 read as 30, the top bit is set, and filling
        // the higher bits gives -2. A width of 32 has nothing to fill, and shifting by 32 would be
        // undefined.
        if (v & (1u << (n - 1))) v |= ~((n == 32) ? 0u : ((1u << n) - 1));
        return static_cast<std::int32_t>(v);
    }
    // A partly read byte counts as used. Four 15-bit fields after the 5-bit width make 65 bits, so
    // 9 bytes.
    std::size_t bytesUsed() const { return (bit_ + 7) / 8; }

private:
    util::ByteView data_;
    std::size_t bit_ = 0;
};

class BitWriter {
public:
    void bits(std::uint32_t v, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            // Each new byte starts as zero, so unused bits at the end are zero padding and the
            // next field starts on a whole byte.
            if (bit_ % 8 == 0) out_.push_back(0);
            if ((v >> i) & 1u) out_.back() |= static_cast<std::uint8_t>(0x80 >> (bit_ % 8));
            ++bit_;
        }
    }
    util::Bytes take() { return std::move(out_); }

private:
    util::Bytes out_;
    std::size_t bit_ = 0;
};

// The width of v in two's complement. 11000 needs 14 bits plus the sign, so 15; -1 inverts to 0
// and needs only the sign bit.
unsigned signedBitsNeeded(std::int32_t v) {
    // Bits for the magnitude plus one sign bit.
    std::uint32_t m = v < 0 ? ~static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    unsigned n = 1;
    while (m) {
        ++n;
        m >>= 1;
    }
    return n;
}

} // namespace

void Movie::setFrameRate(double fps) {
    if (!std::isfinite(fps) || fps <= 0 || fps >= 256) throw MovieError("frame rate must be above 0 and below 256");
    frameRate88 = static_cast<std::uint16_t>(std::lround(fps * 256.0));
    if (frameRate88 == 0) frameRate88 = 1;
}

void Movie::setSizePx(double width, double height) {
    auto twips = [](double px) {
        double t = std::round(px * 20.0);
        // The bound is 2^30 - 1 twips, which takes 31 bits with its sign: the widest field
        // serialize can write. 550 pixels become 11000 twips.
        if (!std::isfinite(t) || t < 0 || t > std::numeric_limits<std::int32_t>::max() / 2)
            throw MovieError("movie size out of range");
        return static_cast<std::int32_t>(t);
    };
    frame = FrameRect{0, twips(width), 0, twips(height)};
}

bool looksLikeMovie(util::ByteView b) {
    return b.size() >= 3 && (b[0] == 'C' || b[0] == 'F') && b[1] == 'W' && b[2] == 'S';
}

namespace {

// The message a BinaryReader over the same bytes would give at that place.
[[noreturn]] void failWalk(const TagWalker& walk, const char* what) {
    const auto& t = walk.tag();
    std::string why;
    switch (walk.fault()) {
    case TagFault::NoEndTag: why = "no end tag"; break;
    case TagFault::HeaderCut: why = "truncated, 2 more bytes expected"; break;
    case TagFault::LongLengthCut: why = "truncated, 4 more bytes expected"; break;
    case TagFault::PastEnd:
    case TagFault::None:
        why = "tag " + std::to_string(t.code) + " starting at byte " + std::to_string(t.offset) + " claims " +
              std::to_string(t.length) + " bytes, more than remain";
        break;
    }
    throw MovieError(std::string(what) + ": " + why + " (at byte " + std::to_string(walk.position()) + " of " +
                     std::to_string(walk.data().size()) + ")");
}

} // namespace

std::vector<Tag> readTags(util::ByteView data, const char* what) {
    TagWalker walk(data);
    std::vector<Tag> tags;
    for (const TagView& t : walk) {
        // Remembered only where it is a choice: a short body in the long form.
        const bool longHeader = t.longForm() && t.length <= tags::ShortLengthMax;
        tags.push_back(Tag{t.code, util::Bytes(t.body.begin(), t.body.end()), longHeader});
    }
    if (!walk.ended()) failWalk(walk, what);
    return tags;
}

void writeTag(util::Bytes& out, const Tag& tag) {
    // A larger code would lose its top bits in the shift below and come back as another tag.
    if (tag.code > 1023) throw MovieError("tag code " + std::to_string(tag.code) + " does not fit in 10 bits");
    if (tag.body.size() > std::numeric_limits<std::uint32_t>::max()) throw MovieError("tag body too large");
    BinaryWriter w;
    auto len = static_cast<std::uint32_t>(tag.body.size());
    if (len > tags::ShortLengthMax || tag.longHeader) {
        w.u16(static_cast<std::uint16_t>((tag.code << 6) | tags::LongLength));
        w.u32(len);
    } else {
        w.u16(static_cast<std::uint16_t>((tag.code << 6) | len));
    }
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
    out.insert(out.end(), tag.body.begin(), tag.body.end());
}

void writeTags(util::Bytes& out, const std::vector<Tag>& tags) {
    for (auto& t : tags) {
        // readTags would stop here and drop every tag after it.
        if (t.code == tags::End) throw MovieError("an end tag cannot be written in the middle of a tag list");
        writeTag(out, t);
    }
    // Two zero bytes form a header with code 0 and length 0.
    out.push_back(0);
    out.push_back(0);
}

Movie Movie::parse(util::ByteView bytes, const MovieLimits& limits) {
    if (bytes.size() < kHeaderBytes)
        throw MovieError("not a movie: " + std::to_string(bytes.size()) + " bytes, shorter than the header");
    if (!looksLikeMovie(bytes)) throw MovieError("not a movie: the signature is neither CWS nor FWS");
    Movie m;
    m.compressed = bytes[0] == 'C';
    m.version = bytes[3];
    BinaryReader head(bytes.subspan(3, 5), "movie header");
    head.u8();
    std::uint32_t total = head.u32();
    // Without this check the subtraction below would wrap round to a huge body length.
    if (total < kHeaderBytes)
        throw MovieError("movie header: length " + std::to_string(total) + " is shorter than the header");
    if (total > limits.maxBytes)
        throw MovieError("movie header: length " + std::to_string(total) + " exceeds the limit of " +
                         std::to_string(limits.maxBytes));
    const std::size_t bodyLen = total - kHeaderBytes;

    // Declared outside the branch because body is only a view and may point into it until the tags
    // have been copied out.
    util::Bytes inflated;
    util::ByteView body;
    if (m.compressed) {
        try {
            inflated = util::inflate(bytes.subspan(kHeaderBytes), bodyLen, bodyLen);
        } catch (const util::ZlibError& e) {
            throw MovieError(
                std::string("movie body: compressed data is corrupt, truncated or longer than the header says (") +
                e.what() + ")");
        }
        if (inflated.size() != bodyLen)
            throw MovieError("movie body: truncated, " + std::to_string(inflated.size()) +
                             " bytes inflated but the header says " + std::to_string(bodyLen));
        body = inflated;
    } else {
        // Only a short input is refused; stored bytes beyond the stated length are left out of the
        // body.
        if (bytes.size() - kHeaderBytes < bodyLen)
            throw MovieError("movie body: truncated, " + std::to_string(bytes.size()) + " bytes but the header says " +
                             std::to_string(total));
        body = bytes.subspan(kHeaderBytes, bodyLen);
    }

    if (body.empty()) throw MovieError("movie body: empty, no frame rectangle");
    BitReader bits(body);
    unsigned nbits = bits.bits(5);
    m.frame.xMin = bits.signedBits(nbits);
    m.frame.xMax = bits.signedBits(nbits);
    m.frame.yMin = bits.signedBits(nbits);
    m.frame.yMax = bits.signedBits(nbits);
    // The rectangle ends on a byte boundary, so the fields after it can be read as whole bytes.
    BinaryReader r(body.subspan(bits.bytesUsed()), "movie body");
    m.frameRate88 = r.u16();
    m.frameCount = r.u16();
    m.tags = readTags(r.rest(), "movie tags");
    return m;
}

util::Bytes Movie::serialize() const {
    unsigned nbits = 1;
    for (auto v : {frame.xMin, frame.xMax, frame.yMin, frame.yMax}) nbits = std::max(nbits, signedBitsNeeded(v));
    // All four fields share one width, and the five bits that hold it go no higher than 31.
    if (nbits > 31) throw MovieError("frame rectangle out of range");
    BitWriter bw;
    bw.bits(nbits, 5);
    for (auto v : {frame.xMin, frame.xMax, frame.yMin, frame.yMax}) bw.bits(static_cast<std::uint32_t>(v), nbits);
    util::Bytes body = bw.take();
    BinaryWriter w;
    w.u16(frameRate88);
    w.u16(frameCount);
    body.insert(body.end(), w.bytes().begin(), w.bytes().end());
    writeTags(body, tags);

    if (body.size() > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) throw MovieError("movie too large");
    BinaryWriter out;
    out.u8(compressed ? 'C' : 'F');
    out.u8('W');
    out.u8('S');
    out.u8(version);
    // The uncompressed length, also when the body is deflated: parse sizes its inflation by it.
    out.u32(static_cast<std::uint32_t>(body.size() + kHeaderBytes));
    if (compressed) out.bytes(util::deflate(body));
    else out.bytes(body);
    return out.take();
}

} // namespace ambrel
