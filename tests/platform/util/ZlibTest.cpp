/*
 * Checks compression and decompression in the zlib and raw deflate formats. Calls to zlib's own
 * API stand on the other side of the round trip, so a mistake shared by both directions would not
 * go unnoticed. The inflate functions take a cap on the output size, and exceeding it, like
 * truncated, corrupt or trailing input, raises ZlibError.
 */
#include "platform/util/Zlib.h"

#include "platform/util/Errors.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace ambrel::util;

namespace {

Bytes sample() {
    Bytes b;
    // The % binds tighter than the ^, and the cast keeps the low byte. For i = 100 this is 700 %
    // 251 = 198, and 198 ^ 3 = 197.
    for (int i = 0; i < 20000; ++i) b.push_back(static_cast<std::uint8_t>((i * 7) % 251 ^ (i >> 5)));
    return b;
}

// A stream made by zlib's own one-shot API, independent of the code under test.
Bytes compressWithZlib(const Bytes& data) {
    // len starts as the worst-case capacity and comes back as the real size, to which the buffer
    // is then cut.
    uLongf len = compressBound(data.size());
    Bytes out(len);
    EXPECT_EQ(compress2(out.data(), &len, data.data(), data.size(), 9), Z_OK);
    out.resize(len);
    return out;
}

} // namespace

TEST(Zlib, StreamsRoundTripAndInteroperateWithZlib) {
    const Bytes data = sample();
    EXPECT_EQ(inflate(compressWithZlib(data), data.size()), data);

    const Bytes ours = deflate(data);
    Bytes back(data.size());
    uLongf len = back.size();
    ASSERT_EQ(uncompress(back.data(), &len, ours.data(), ours.size()), Z_OK);
    EXPECT_EQ(back, data);

    EXPECT_EQ(inflateRaw(deflateRaw(data), data.size()), data);
    // Empty data still makes a complete stream, which a cap of 0 accepts.
    EXPECT_EQ(inflate(deflate(Bytes{}), 0), Bytes{});
}

TEST(Zlib, OutputBeyondTheCapIsAnError) {
    const Bytes zeros(1 << 20, 0);
    const Bytes packed = deflate(zeros);
    EXPECT_EQ(inflate(packed, zeros.size()).size(), zeros.size());
    // The cap is inclusive: 1048576 bytes fit exactly, and a cap one lower fails.
    EXPECT_THROW(inflate(packed, zeros.size() - 1), ZlibError);
    EXPECT_THROW(inflateRaw(deflateRaw(zeros), 1000), ZlibError);

    const Bytes bomb = deflate(Bytes(64u << 20, 0)); // 64 MiB in about 64 KiB
    EXPECT_THROW(inflate(bomb, 1 << 20), ZlibError);
}

TEST(Zlib, TruncatedStreamsAreErrors) {
    const Bytes data = sample();
    struct Case {
        const char* what;
        Bytes packed;
        Bytes (*inflater)(ByteView, std::size_t);
    };
    const Case cases[] = {{"zlib", deflate(data), inflate}, {"raw", deflateRaw(data), inflateRaw}};
    for (const auto& c : cases) {
        // A zlib header has two bytes, so cuts at 1 and 2 stop within it and right after it. The
        // last cut loses a single byte. The cap is the full size, so the errors come from the
        // missing input, not from the limit.
        for (std::size_t cut :
             {std::size_t(0), std::size_t(1), std::size_t(2), c.packed.size() / 2, c.packed.size() - 1}) {
            const Bytes prefix(c.packed.begin(), c.packed.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_THROW(c.inflater(prefix, data.size()), ZlibError) << c.what << " cut at " << cut;
        }
    }
}

TEST(Zlib, CorruptOrMismatchedInputIsAnError) {
    const Bytes data = sample();
    Bytes packed = deflate(data);

    Bytes badChecksum = packed;
    // A zlib stream ends with a checksum of the uncompressed data, so the content still decodes
    // and only the final comparison fails.
    badChecksum.back() ^= 0x01;
    EXPECT_THROW(inflate(badChecksum, data.size()), ZlibError);

    Bytes trailing = packed;
    // Input must end where the stream does; even one extra zero byte is refused.
    trailing.push_back(0);
    EXPECT_THROW(inflate(trailing, data.size()), ZlibError);

    EXPECT_THROW(inflate(Bytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, 100), ZlibError);
    EXPECT_THROW(inflate(deflateRaw(data), data.size()), ZlibError); // raw data has no zlib header
}
