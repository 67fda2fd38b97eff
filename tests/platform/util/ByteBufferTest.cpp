/*
 * Writes and reads numbers, text and raw bytes through a buffer that has one position for both,
 * and compares the result with literal bytes. Byte order is a setting that applies at the moment
 * of each call, so it can change between two values in one buffer. The other tests fix what
 * happens at the edges: failed reads and writes leave the state as it was, and changes of length
 * keep the position within the data.
 */
#include "platform/util/ByteBuffer.h"

#include "platform/util/Errors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ambrel::util;
using Endian = ByteBuffer::Endian;

TEST(ByteBuffer, NumbersAreWrittenInTheChosenByteOrder) {
    struct Case {
        const char* what;
        void (*write)(ByteBuffer&);
        // Expected bytes in big-endian order. The little-endian ones are the same bytes reversed,
        // so one table covers both.
        Bytes big;
    };
    const Case cases[] = {
        {"int16", [](ByteBuffer& b) { b.writeInt16(-2); }, {0xFF, 0xFE}},
        {"uint16", [](ByteBuffer& b) { b.writeUInt16(0x1234); }, {0x12, 0x34}},
        {"int32", [](ByteBuffer& b) { b.writeInt32(-16909061); }, {0xFE, 0xFD, 0xFC, 0xFB}},
        {"uint32", [](ByteBuffer& b) { b.writeUInt32(0xDEADBEEF); }, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"float", [](ByteBuffer& b) { b.writeFloat(1.5f); }, {0x3F, 0xC0, 0x00, 0x00}},
        {"double", [](ByteBuffer& b) { b.writeDouble(-2.0); }, {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"int8", [](ByteBuffer& b) { b.writeInt8(-1); }, {0xFF}},
    };
    for (const auto& c : cases) {
        ByteBuffer big;
        // A new buffer is big-endian until told otherwise.
        EXPECT_EQ(big.endian(), Endian::Big);
        c.write(big);
        EXPECT_EQ(big.bytes(), c.big) << c.what;

        ByteBuffer little;
        little.setEndian(Endian::Little);
        c.write(little);
        EXPECT_EQ(little.bytes(), Bytes(c.big.rbegin(), c.big.rend())) << c.what;
    }
}

// The values sit at the limits of their types, where a lost sign or a wrong widening shows.
// -0.15625 is -5/32, which a float holds exactly, so equality is fair.
TEST(ByteBuffer, NumbersReadBackAsWrittenInEitherOrder) {
    for (Endian e : {Endian::Big, Endian::Little}) {
        ByteBuffer b;
        b.setEndian(e);
        b.writeInt8(-128);
        b.writeUInt8(255);
        b.writeInt16(std::numeric_limits<std::int16_t>::min());
        b.writeUInt16(65535);
        b.writeInt32(std::numeric_limits<std::int32_t>::min());
        b.writeUInt32(0xFFFFFFFFu);
        b.writeFloat(-0.15625f);
        b.writeDouble(3.141592653589793);
        // Writing has moved the shared position to the end, so it must go back before reading.
        b.setPosition(0);
        EXPECT_EQ(b.readInt8(), -128);
        EXPECT_EQ(b.readUInt8(), 255);
        EXPECT_EQ(b.readInt16(), std::numeric_limits<std::int16_t>::min());
        EXPECT_EQ(b.readUInt16(), 65535);
        EXPECT_EQ(b.readInt32(), std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(b.readUInt32(), 0xFFFFFFFFu);
        EXPECT_EQ(b.readFloat(), -0.15625f);
        EXPECT_EQ(b.readDouble(), 3.141592653589793);
        EXPECT_EQ(b.bytesAvailable(), 0u);
    }
}

TEST(ByteBuffer, ReadingPastTheEndThrowsAndMovesNothing) {
    ByteBuffer b(Bytes{1, 2, 3});
    EXPECT_THROW(b.readInt32(), EofError);
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(b.readUInt16(), 0x0102);
    // One byte is left after the first two. Each of these reads needs two, and none may consume
    // the one that is there.
    EXPECT_THROW(b.readUInt16(), EofError);
    EXPECT_THROW(b.readBytes(2), EofError);
    EXPECT_THROW(b.readUTFBytes(2), EofError);
    EXPECT_EQ(b.position(), 2u);
    EXPECT_EQ(b.readUInt8(), 3);
    EXPECT_THROW(b.readUInt8(), EofError);
    EXPECT_THROW(b.readDouble(), EofError);

    // A position past the end is allowed. The count of bytes left is then 0 and must not wrap
    // around as 3 - 100 would in unsigned arithmetic.
    b.setPosition(100);
    EXPECT_EQ(b.bytesAvailable(), 0u);
    EXPECT_THROW(b.readUInt8(), EofError);
}

TEST(ByteBuffer, LengthPrefixedTextUsesTheByteOrder) {
    ByteBuffer b;
    // The prefix counts bytes and not characters: the accented letter takes two in UTF-8, so the
    // length is 3.
    b.writeUTF("h\xC3\xA9");
    EXPECT_EQ(b.bytes(), (Bytes{0x00, 0x03, 'h', 0xC3, 0xA9}));
    b.setEndian(Endian::Little);
    b.writeUTF("");
    b.writeUTF("ok");
    EXPECT_EQ(b.length(), 5u + 2 + 4);
    b.setPosition(5);
    EXPECT_EQ(b.readUTF(), "");
    EXPECT_EQ(b.readUTF(), "ok");
    b.setPosition(0);
    // The first text was written in big-endian order. Read as little-endian, its prefix 00 03
    // would mean 768.
    b.setEndian(Endian::Big);
    EXPECT_EQ(b.readUTF(), "h\xC3\xA9");

    // A 16-bit prefix can hold at most 65535. The check comes before any write, so the length
    // stays 11.
    EXPECT_THROW(b.writeUTF(std::string(65536, 'x')), std::length_error);
    EXPECT_EQ(b.length(), 11u);
}

// The prefix promises 5 bytes and 2 follow. The position returns to before the prefix, not just
// after it.
TEST(ByteBuffer, ATextLongerThanTheRestFailsWhole) {
    ByteBuffer b(Bytes{0x00, 0x05, 'a', 'b'});
    EXPECT_THROW(b.readUTF(), EofError);
    EXPECT_EQ(b.position(), 0u);
}

TEST(ByteBuffer, Utf8RunsReplaceInvalidSequences) {
    ByteBuffer b(Bytes{'o', 'k', 0xFF, 0xE4, 0xB8, 0xAD, 'z'});
    EXPECT_EQ(b.readUTFBytes(2), "ok");
    // 0xFF becomes U+FFFD, three bytes long, and the valid character after it is kept. The
    // position moves by the 4 bytes consumed, not by the 6 returned.
    EXPECT_EQ(b.readUTFBytes(4), "\xEF\xBF\xBD\xE4\xB8\xAD");
    EXPECT_EQ(b.readUTFBytes(0), "");
    EXPECT_EQ(b.position(), 6u);
}

TEST(ByteBuffer, LengthGrowsWithZerosAndTruncatesThePosition) {
    ByteBuffer b(Bytes{9, 9, 9});
    b.setPosition(3);
    b.setLength(5);
    EXPECT_EQ(b.bytes(), (Bytes{9, 9, 9, 0, 0}));
    EXPECT_EQ(b.position(), 3u);
    // Growing left the position alone, but shrinking below it pulls it back from 3 to the new end.
    b.setLength(1);
    EXPECT_EQ(b.bytes(), (Bytes{9}));
    EXPECT_EQ(b.position(), 1u);

    b.setPosition(4); // writing past the end fills the gap with zeros
    b.writeUInt8(7);
    EXPECT_EQ(b.bytes(), (Bytes{9, 0, 0, 0, 7}));
    b.setPosition(1);
    b.writeBytes(Bytes{1, 2}); // overwrites in place
    EXPECT_EQ(b.bytes(), (Bytes{9, 1, 2, 0, 7}));
    EXPECT_EQ(b.bytesAvailable(), 2u);

    b.clear();
    EXPECT_EQ(b.length(), 0u);
    EXPECT_EQ(b.position(), 0u);
}
