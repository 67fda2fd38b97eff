/*
 * Checks the movie container and the symbols stored in it by writing movies, reading them back and
 * feeding in broken ones. Movie handles the header, optional compression and the tag list;
 * MovieContents turns tags into code blocks, images, clips and class names and back. Reading
 * therefore runs from Movie::parse to MovieContents::fromMovie, and writing from toTags to
 * serialize. Malformed input has to end in MovieError at whichever stage notices it.
 */
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/MovieError.h"
#include "platform/movie/Tags.h"
#include "platform/util/Zlib.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ambrel;
using util::Bytes;

namespace {

// Three tags cover the header forms: 10 bytes with a short header, 300 bytes that need the long
// one, and 7 bytes that ask for the long one anyway.
Movie sampleMovie(bool compressed) {
    Movie m;
    m.compressed = compressed;
    m.version = 37;
    // A negative edge and a large one force wide signed fields: 32000 takes 15 bits plus the sign.
    m.frame = FrameRect{-40, 32000, 0, 14400};
    m.setFrameRate(25.5);
    m.frameCount = 3;
    m.tags.push_back({tags::CodeBlock, {1, 0, 0, 0, 'a', 'b', 0, 9, 8, 7}});
    m.tags.push_back({900, Bytes(300, 0x5a)});                          // long length, unknown to the platform
    m.tags.push_back({tags::CodeBlock, {0, 0, 0, 0, 'x', 0, 1}, true}); // short body, long header
    return m;
}

// Reads four bytes, lowest first; the caller must make sure they exist. The cast keeps the top
// byte from being shifted into the sign bit of an int.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

} // namespace

// Compares the tags as a whole, so the unknown tag and the forced long header must survive as well
// as the bodies.
TEST(MovieContainer, RoundTripsHeaderAndTagsCompressedAndStored) {
    for (bool compressed : {true, false}) {
        auto m = sampleMovie(compressed);
        auto bytes = m.serialize();
        EXPECT_EQ(bytes[0], compressed ? 'C' : 'F');
        EXPECT_EQ(bytes[1], 'W');
        EXPECT_EQ(bytes[2], 'S');
        EXPECT_EQ(bytes[3], 37);
        auto back = Movie::parse(bytes);
        EXPECT_EQ(back.compressed, compressed);
        EXPECT_EQ(back.version, 37);
        EXPECT_EQ(back.frame, m.frame);
        EXPECT_DOUBLE_EQ(back.frameRate(), 25.5);
        EXPECT_EQ(back.frameCount, 3);
        EXPECT_EQ(back.tags, m.tags);
    }
}

TEST(MovieContainer, StoredLayoutIsTheOneTheModulePatcherWalks) {
    // Walk the stored movie exactly as the patcher does: header length from
    // the rectangle's field width, 10-bit code / 6-bit length tag headers.
    auto bytes = sampleMovie(false).serialize();
    // The stored length counts the whole file, including the 8 header bytes that are cut off next.
    ASSERT_EQ(le32(bytes, 4), bytes.size());
    Bytes body(bytes.begin() + 8, bytes.end());
    // The top five bits of the first byte give the field width. With 16-bit fields the rectangle
    // takes (5 + 64 + 7) / 8 = 9 bytes; rate and frame count add 4, so the tags start at 13.
    std::size_t pos = ((5 + 4 * (body[0] >> 3) + 7) / 8) + 4;
    EXPECT_EQ(body[pos - 4] | (body[pos - 3] << 8), 25 * 256 + 128); // 8.8 frame rate
    std::vector<std::pair<int, std::size_t>> seen;
    while (pos + 2 <= body.size()) {
        int header = body[pos] | (body[pos + 1] << 8);
        int code = header >> 6;
        std::size_t len = header & 0x3f, hsize = 2;
        // A length of 63 is a marker: the real length follows in four bytes, which makes the
        // header 6 bytes instead of 2.
        if (len == 63) {
            len = le32(body, pos + 2);
            hsize = 6;
        }
        seen.emplace_back(code, len);
        pos += hsize + len;
        if (code == 0) break;
    }
    // Three tags went in; the fourth is the end tag with code 0 that serialize adds.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(82, std::size_t(10)));
    EXPECT_EQ(seen[1], std::make_pair(900, std::size_t(300)));
    EXPECT_EQ(seen[2], std::make_pair(82, std::size_t(7)));
    EXPECT_EQ(seen[3], std::make_pair(0, std::size_t(0)));
    EXPECT_EQ(pos, body.size());
    // The short block keeps its long header (16-bit 5311 then the length).
    auto third = Movie::parse(bytes).tags[2];
    // Seven bytes would fit the short form, so this flag is what lets a rewritten movie keep the
    // same bytes.
    EXPECT_TRUE(third.longHeader);
}

TEST(MovieContainer, MalformedOrTruncatedInputIsAClearError) {
    auto stored = sampleMovie(false).serialize();
    auto compressed = sampleMovie(true).serialize();
    // Changes just the length field in bytes 4 to 7, so the header disagrees with the data behind
    // it.
    auto withLength = [](Bytes b, std::uint32_t len) {
        for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(len >> (8 * i));
        return b;
    };
    // Writes a correct length for the given body, so that the refusal comes from the body and not
    // from the header.
    auto storedBody = [&](Bytes body) {
        Bytes b{'F', 'W', 'S', 10};
        auto len = static_cast<std::uint32_t>(body.size() + 8);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(len >> (8 * i)));
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    // Rectangle with 1-bit fields (1 byte), rate, count, then the given tags.
    auto withTags = [&](Bytes tagBytes) {
        // 0x08 sets the field width to 1, so the rectangle has 5 + 4 = 9 bits and fills two bytes.
        // Then 0, 24 is a rate of 24.0 and 1, 0 is one frame.
        Bytes body{0x08, 0, 0, 24, 1, 0};
        body.insert(body.end(), tagBytes.begin(), tagBytes.end());
        return storedBody(body);
    };
    struct Case {
        const char* name;
        Bytes input;
        const char* mentions;
    };
    // Tag headers here are low byte first: 0x45 0x00 is code 1 with length 5 while 4 bytes remain,
    // and 0x7f 0x00 is code 1 with the marker 63. In the cut rectangle, 0xf8 announces 31-bit
    // fields, 129 bits in all, but two bytes are present.
    std::vector<Case> cases = {
        {"empty", {}, "shorter than the header"},
        {"signature only", {'C', 'W', 'S'}, "shorter than the header"},
        {"wrong signature", withLength(Bytes{'Z', 'W', 'S', 1, 0, 0, 0, 0}, 8), "signature"},
        {"length below header", withLength(Bytes(stored), 4), "shorter than the header"},
        {"length beyond limit", withLength(Bytes(stored), 0xfffffff0u), "exceeds the limit"},
        {"stored body cut", Bytes(stored.begin(), stored.end() - 5), "truncated"},
        {"compressed stream cut", Bytes(compressed.begin(), compressed.begin() + compressed.size() / 2), "compressed"},
        {"compressed garbage", withLength(Bytes{'C', 'W', 'S', 1, 0, 0, 0, 0, 1, 2, 3, 4, 5}, 40), "compressed"},
        {"compressed shorter than header says", withLength(Bytes(compressed), le32(compressed, 4) + 10), "truncated"},
        {"empty body", storedBody({}), "frame rectangle"},
        {"rectangle cut", storedBody({0xf8, 0xff}), "rectangle truncated"},
        {"no frame count", storedBody({0x08, 0, 24}), "truncated"},
        {"no end tag", withTags({0x40, 0x00}), "no end tag"},
        {"tag runs past the end", withTags({0x45, 0x00, 1, 2, 0, 0}), "more than remain"},
        {"long length past the end", withTags({0x7f, 0x00, 0xff, 0xff, 0xff, 0x7f, 0, 0}), "more than remain"},
        {"long length cut", withTags({0x7f, 0x00, 0x01}), "truncated"},
    };
    for (auto& c : cases) {
        try {
            Movie::parse(c.input);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const MovieError& e) {
            // The text is checked along with the type, so a case cannot pass by failing for a
            // different reason than the one it was built for.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(MovieContainer, InflationStopsAtTheDeclaredLength) {
    // A small compressed body that inflates far beyond what its header
    // claims is refused without inflating it all.
    Bytes huge(10'000'000, 0);
    auto z = util::deflate(huge);
    // The header declares 100 bytes including its own 8, which leaves 92 for a body that would
    // inflate to 10,000,000.
    Bytes b{'C', 'W', 'S', 1, 100, 0, 0, 0};
    b.insert(b.end(), z.begin(), z.end());
    EXPECT_THROW(Movie::parse(b), MovieError);
}

namespace {

Bytes png1x1() {
    // A valid signature is all the container checks; decoding is the loader's.
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0};
}

Movie movieWith(const MovieContents& c) {
    Movie m;
    m.tags = c.toTags();
    return m;
}

} // namespace

// Goes through serialized bytes and not merely through tags, so the container and the symbol
// encoding are both exercised.
TEST(MovieContents, SymbolsClipsCodeAndDocumentClassRoundTrip) {
    MovieContents c;
    c.documentClass = "game.Main";
    c.code.push_back({1, "main", {1, 2, 3}});
    c.images.push_back({1, png1x1()});
    c.images.push_back({2, {0xff, 0xd8, 0xff, 0xe0, 1}});
    ClipSymbol clip;
    clip.id = 3;
    clip.frames.resize(2);
    clip.frames[0].labels = {"open"};
    clip.frames[0].places.push_back({1, 1, "logo", Matrix{2, 0, 0, 2, 10.5, -4}});
    clip.frames[1].removes = {1};
    // Depth 2, symbol 2, with an empty name: an unnamed placement on the same frame as a removal
    // has to be kept too.
    clip.frames[1].places.push_back({2, 2, "", Matrix{}});
    c.clips.push_back(clip);
    c.symbolClasses[1] = "game.Logo";
    c.symbolClasses[3] = "game.Panel";

    auto back = MovieContents::fromMovie(Movie::parse(movieWith(c).serialize()));
    EXPECT_EQ(back.documentClass, "game.Main");
    ASSERT_EQ(back.code.size(), 1u);
    EXPECT_EQ(back.code[0].name, "main");
    EXPECT_EQ(back.code[0].flags, 1u);
    EXPECT_EQ(back.code[0].code, (Bytes{1, 2, 3}));
    ASSERT_EQ(back.images.size(), 2u);
    EXPECT_EQ(back.images[0].kind(), ImageKind::Png);
    // The kind comes from the leading bytes of the data; 0xff 0xd8 0xff is how a JPEG starts.
    EXPECT_EQ(back.images[1].kind(), ImageKind::Jpeg);
    ASSERT_NE(back.clip(3), nullptr);
    auto& f = back.clip(3)->frames;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].labels, std::vector<std::string>{"open"});
    ASSERT_EQ(f[0].places.size(), 1u);
    EXPECT_EQ(f[0].places[0].name, "logo");
    EXPECT_EQ(f[0].places[0].matrix, (Matrix{2, 0, 0, 2, 10.5, -4}));
    EXPECT_EQ(f[1].removes, std::vector<std::uint16_t>{1});
    EXPECT_EQ(back.symbolClasses, c.symbolClasses);
}

// Each case spoils a fresh, consistent base in one way and calls validate directly, without
// writing a movie.
TEST(MovieContents, InconsistentSymbolsAreRefused) {
    auto base = [] {
        MovieContents c;
        c.images.push_back({1, png1x1()});
        return c;
    };
    // Makes a one-frame clip with a single placement at depth 1. Equal arguments give a clip that
    // contains itself, and symbol 0 refers to the main timeline.
    auto clipPlacing = [](std::uint16_t id, std::uint16_t symbol) {
        ClipSymbol clip;
        clip.id = id;
        clip.frames.resize(1);
        clip.frames[0].places.push_back({1, symbol, "", {}});
        return clip;
    };
    // Images and clips share one range of ids, so a clip with id 1 collides with the base image.
    std::vector<std::pair<const char*, std::function<void(MovieContents&)>>> cases =
        {
            {"image that is no image",
             [](MovieContents& c) {
        c.images.push_back({5, {1, 2, 3, 4}});
             }},
            {"duplicate id", [&](MovieContents& c) { c.clips.push_back(clipPlacing(1, 1)); }},
            {"class for an undefined symbol", [](MovieContents& c) { c.symbolClasses[9] = "x.Y"; }},
            {"placement of an undefined symbol", [&](MovieContents& c) { c.clips.push_back(clipPlacing(2, 7)); }},
            {"placement of the main timeline", [&](MovieContents& c) { c.clips.push_back(clipPlacing(2, 0)); }},
            {"clip that contains itself", [&](MovieContents& c) { c.clips.push_back(clipPlacing(2, 2)); }},
            {"clips that contain each other",
             [&](MovieContents& c) {
        // Neither clip places itself; the loop 2, 3, 2 shows only when placements are followed
        // through.
        c.clips.push_back(clipPlacing(2, 3));
        c.clips.push_back(clipPlacing(3, 2));
             }},
                                                                             };
    for (auto& [name, change] : cases) {
        auto c = base();
        change(c);
        EXPECT_THROW(c.validate(), MovieError) << name;
    }
}

// The damage is inside the tag bodies. The container around them is written by serialize with
// correct lengths.
TEST(MovieContents, MalformedTagsOfKnownKindsAreRefused) {
    struct Case {
        const char* name;
        Tag tag;
    };
    // Clip bodies start with id and frame count, then nested tags. In the short placement 0xc2
    // 0xfa reads as 0xfac2, code 1003 with length 2, so the body ends after the depth. In the
    // label case 0xc0 0x0a is code 43 with length 0.
    std::vector<Case> cases = {
        {"code block without name terminator", {tags::CodeBlock, {1, 0, 0, 0, 'a', 'b'}}},
        {"code block without flags", {tags::CodeBlock, {1, 0}}},
        {"symbol class count beyond entries", {tags::SymbolClass, {2, 0, 0, 0, 'A', 0}}},
        {"symbol class empty name", {tags::SymbolClass, {1, 0, 0, 0, 0}}},
        {"image without id", {tags::Image, {1}}},
        {"clip whose timeline has no end", {tags::Clip, {1, 0, 1, 0, 0x40, 0x00}}},
        {"placement cut short", {tags::Clip, {1, 0, 1, 0, 0xc2, 0xfa, 1, 0, 0, 0}}},
        {"frame label with an empty body", {tags::Clip, {1, 0, 1, 0, 0xc0, 0x0a, 0, 0}}},
    };
    for (auto& c : cases) {
        Movie m;
        m.tags.push_back(c.tag);
        EXPECT_THROW(MovieContents::fromMovie(Movie::parse(m.serialize())), MovieError) << c.name;
    }
}

TEST(MovieContents, DamagedMoviesFailCleanly) {
    // Every damaged copy either still reads or fails with MovieError.
    MovieContents c;
    c.documentClass = "game.Main";
    c.code.push_back({1, "main", Bytes(40, 3)});
    c.images.push_back({1, png1x1()});
    ClipSymbol clip;
    clip.id = 2;
    clip.frames.resize(3);
    clip.frames[0].places.push_back({1, 1, "a", Matrix{}});
    clip.frames[1].labels = {"x"};
    clip.frames[2].removes = {1};
    c.clips.push_back(clip);
    c.symbolClasses[2] = "game.Clip";
    for (bool compressed : {false, true}) {
        Movie m;
        m.compressed = compressed;
        m.tags = c.toTags();
        const auto good = m.serialize();
        // A fixed seed makes the damage the same on each run, so a failing round can be repeated.
        // The unsigned multiplication in next wraps around by definition.
        std::uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u; };
        for (int round = 0; round < 3000; ++round) {
            auto bad = good;
            int edits = 1 + static_cast<int>(next() % 4);
            // The offset of 8 leaves signature, version and length intact, so the edits reach the
            // compressed data or the stored body.
            for (int e = 0; e < edits; ++e)
                bad[8 + next() % (bad.size() - 8)] = static_cast<std::uint8_t>(next() >> 16);
            // When the draw is divisible by five the copy is also cut, to a length from 0 up to
            // one byte less than before, so the header itself can be lost.
            if (next() % 5 == 0) bad.resize(next() % bad.size());
            try {
                // A copy that still reads is accepted. An exception of another type is not caught
                // below and fails the test.
                MovieContents::fromMovie(Movie::parse(bad));
            } catch (const MovieError&) {
            }
        }
    }
}
