/*
 * Checks both directions of Scramble in memory: unscramble against a layout built by hand, then a
 * serialized movie there and back, then input that must raise MovieError. Because the first test
 * does not use scramble, a mistake made alike in both directions would still show.
 */
#include "platform/movie/Scramble.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieError.h"

#include <gtest/gtest.h>

using namespace ambrel;
using util::Bytes;

TEST(Scramble, UnscramblingRestoresSignatureTailBlockAndMiddle) {
    // Hand-made layout: head of H bytes, middle, then the T bytes that
    // belong right after the signature.
    const std::size_t H = Scramble::kHead, T = Scramble::kTail;
    Bytes scrambled(H, 0xee);
    for (int i = 0; i < 10; ++i) scrambled.push_back(static_cast<std::uint8_t>(100 + i));  // middle
    for (std::size_t i = 0; i < T; ++i) scrambled.push_back(static_cast<std::uint8_t>(i)); // tail block
    auto out = Scramble::unscramble(scrambled);
    // The 3 signature bytes replace the H bytes of the head, so the result is 3 + 10 + T long.
    ASSERT_EQ(out.size(), 3 + scrambled.size() - H);
    EXPECT_EQ(out[0], 'C');
    EXPECT_EQ(out[1], 'W');
    EXPECT_EQ(out[2], 'S');
    for (std::size_t i = 0; i < T; ++i) EXPECT_EQ(out[3 + i], i);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[3 + T + i], 100 + i);
}

TEST(Scramble, ScrambledMovieReadsAsScrambledAndComesBackWhole) {
    Movie m;
    Bytes noise(500);
    // Repeatable but irregular bytes compress poorly, which keeps the compressed movie from
    // shrinking to almost nothing.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    m.tags.push_back({82, noise});
    auto movie = m.serialize();
    auto s = Scramble::scramble(movie);
    EXPECT_FALSE(s[0] == 'C' && s[1] == 'W' && s[2] == 'S');
    EXPECT_EQ(s.size(), movie.size() - 3 + Scramble::kHead);
    EXPECT_EQ(Scramble::unscramble(s), movie);
    EXPECT_EQ(Scramble::scramble(movie), s) << "scrambling is reproducible";
}

TEST(Scramble, RefusesWhatItCannotHandle) {
    Movie m;
    // Unscrambling puts back 'CWS', so the signature of a stored movie could not be restored.
    m.compressed = false;
    EXPECT_THROW(Scramble::scramble(m.serialize()), MovieError) << "stored movie";
    EXPECT_THROW(Scramble::scramble(Bytes{'C', 'W', 'S', 1, 2}), MovieError) << "too short";
    EXPECT_THROW(Scramble::unscramble(Bytes(Scramble::kHead + Scramble::kTail - 1, 1)), MovieError);
}
