/*
 * Compresses and expands byte buffers through zlib's streaming calls. The public functions choose
 * only the window setting and hand over to inflateWith or deflateWith, so the zlib and the raw
 * form share one loop per direction. Both loops feed input in pieces, offer zlib at most 64 KiB of
 * output room per turn and cut the buffer back to what was written. Each call has its own
 * z_stream, which a local guard ends on return and on throw alike.
 */
#include "platform/util/Zlib.h"

#include "platform/util/BoundedGrowth.h"
#include "platform/util/Errors.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

namespace ambrel::util {

namespace {

// The sign selects the framing in zlib: 15 is a 32 KiB window with zlib header and checksum, -15
// the same window for bare deflate data.
constexpr int kZlibWindow = 15;
constexpr int kRawWindow = -15;
constexpr std::size_t kChunk = 64 * 1024;

std::string describe(const z_stream& z, int rc) {
    // zlib leaves msg null for some failures, so the number stands in for the text.
    if (z.msg) return z.msg;
    return "zlib error " + std::to_string(rc);
}

Bytes inflateWith(ByteView data, std::size_t maxOut, std::size_t expected, int windowBits) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) throw ZlibError("inflate: cannot initialise zlib");
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};

    // Room for at most one byte past the cap: producing it proves the cap is exceeded.
    const std::size_t limit = maxOut == std::numeric_limits<std::size_t>::max() ? maxOut : maxOut + 1;
    Bytes out;
    // The buffer grows within the cap, never past it (reserveWithin). A
    // declared length is reserved whole, so the output never moves, but only
    // as far as the input can give it: a declared length is a claim, and a
    // few bytes that claim hundreds of megabytes reserve what they could
    // inflate to, then grow as the output arrives.
    const std::size_t inputCanGive = data.size() > std::numeric_limits<std::size_t>::max() / kDeflateMaxRatio
                                         ? std::numeric_limits<std::size_t>::max()
                                         : data.size() * kDeflateMaxRatio + kChunk;
    // With maxOut 5000, expected 1000 and 200 input bytes the three bounds are 5001, 1001 and
    // 271936, so 1001 bytes are reserved.
    out.reserve(std::min({limit, expected > 0 ? expected + 1 : kChunk, inputCanGive}));
    auto makeRoom = [&](std::size_t wanted) { reserveWithin(out, wanted, limit); };
    std::size_t fed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && fed < data.size()) {
            // avail_in is a uInt, which can be narrower than size_t, so a very large input goes in
            // by several pieces.
            const std::size_t n = std::min<std::size_t>(data.size() - fed, std::numeric_limits<uInt>::max());
            z.next_in = const_cast<Bytef*>(data.data() + fed);
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        const std::size_t room = std::min(kChunk, limit - out.size());
        const std::size_t have = out.size();
        makeRoom(have + room);
        out.resize(have + room);
        z.next_out = out.data() + have;
        z.avail_out = static_cast<uInt>(room);
        rc = ::inflate(&z, Z_NO_FLUSH);
        // Cut back before any check, so out.size() is the true output length for the cap test.
        out.resize(have + (room - z.avail_out));
        if (out.size() > maxOut)
            throw ZlibError("inflate: output larger than the limit of " + std::to_string(maxOut) + " bytes");
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
            throw ZlibError("inflate: corrupt data: " + describe(z, rc));
        // Z_BUF_ERROR means only that this call could make no progress. It is final once all input
        // is used up; otherwise the next turn brings more input or room.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == data.size())
            throw ZlibError("inflate: data ends before the end of the stream");
    }
    // The stream may end inside the current piece or before a later piece was fed, hence both
    // tests.
    if (z.avail_in != 0 || fed != data.size()) throw ZlibError("inflate: data after the end of the stream");
    return out;
}

Bytes deflateWith(ByteView data, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZlibError("deflate: cannot initialise zlib");
    struct End {
        z_stream* z;
        ~End() { deflateEnd(z); }
    } end{&z};

    Bytes out;
    std::size_t fed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && fed < data.size()) {
            const std::size_t n = std::min<std::size_t>(data.size() - fed, std::numeric_limits<uInt>::max());
            z.next_in = const_cast<Bytef*>(data.data() + fed);
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        const std::size_t have = out.size();
        out.resize(have + kChunk);
        z.next_out = out.data() + have;
        z.avail_out = static_cast<uInt>(kChunk);
        // Z_FINISH is given from the moment the last piece is handed over and repeated until
        // Z_STREAM_END. Empty input gets it on the first turn and still yields a complete stream.
        rc = ::deflate(&z, fed == data.size() ? Z_FINISH : Z_NO_FLUSH);
        out.resize(have + (kChunk - z.avail_out));
        if (rc == Z_STREAM_ERROR) throw ZlibError("deflate: " + describe(z, rc));
    }
    return out;
}

} // namespace

Bytes inflate(ByteView data, std::size_t maxOut) { return inflateWith(data, maxOut, 0, kZlibWindow); }
Bytes inflateRaw(ByteView data, std::size_t maxOut) { return inflateWith(data, maxOut, 0, kRawWindow); }
Bytes inflate(ByteView data, std::size_t maxOut, std::size_t expected) {
    return inflateWith(data, maxOut, expected, kZlibWindow);
}
Bytes inflateRaw(ByteView data, std::size_t maxOut, std::size_t expected) {
    return inflateWith(data, maxOut, expected, kRawWindow);
}
Bytes deflate(ByteView data) { return deflateWith(data, kZlibWindow); }
Bytes deflateRaw(ByteView data) { return deflateWith(data, kRawWindow); }

} // namespace ambrel::util
