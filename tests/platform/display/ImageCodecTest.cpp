/*
 * Feeds the image codec PNG and JPEG bytes and checks the pixels, the opacity or the error that
 * comes back. The helpers build these bytes with libjpeg, with libpng or chunk by chunk, and the
 * tests then cut, patch or pass them whole to imagecodec::decode. Colours are compared as straight
 * ARGB, with a small tolerance where a lossy format or premultiplied storage rounds them. The
 * refusal tests go through refusal(), which turns either outcome into one string, so a picture
 * decoded by mistake shows its size in the failure message.
 */
#include "support/PixelTestUtil.h"

#include "platform/display/ImageCodec.h"
#include "platform/render/Pixel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <random>

using namespace ambrel;
using namespace ambrel::testing;

namespace {

// A JPEG of one colour from raw samples: greyscale (1 component) or CMYK
// stored the Adobe way, inverted (4 components).
std::vector<std::uint8_t> jpegOfSamples(int w, int h, J_COLOR_SPACE space, std::vector<std::uint8_t> sample) {
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on an error, so callers must pass sizes and
    // samples that libjpeg accepts.
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null buffer of size 0 makes libjpeg allocate its own and replace it as the file grows.
    // Pointer and size are final only after jpeg_finish_compress, and the buffer stays the
    // caller's to free: jpeg_destroy_compress leaves it alone.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    // The length of `sample` is the component count and must agree with `space`: 1 for greyscale,
    // 3 for RGB, 4 for CMYK.
    c.input_components = int(sample.size());
    c.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first; the quality follows because the
    // defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    // One row serves the whole picture: at width 19 it holds 19 bytes of greyscale or 76 of CMYK.
    std::vector<unsigned char> row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), sample.begin(), sample.end());
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// libjpeg stores RGB input as YCbCr by default, so even a flat colour comes back slightly off and
// needs a tolerance.
std::vector<std::uint8_t> jpegOf(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return jpegOfSamples(w, h, JCS_RGB, {r, g, b});
}

// A JPEG of a colour pattern (flat = one grey), baseline or progressive, with
// Huffman tables made for the picture: the smallest file libjpeg writes.
std::vector<std::uint8_t> jpegPicture(int w, int h, bool progressive, bool flat = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    c.optimize_coding = TRUE;
    // This installs a script of several scans. It has to follow jpeg_set_defaults, which resets
    // the script to none.
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // When `flat` is set this row is never rewritten. Grey 128 is the middle of the sample range,
    // so the blocks hold only zero coefficients and shrink to almost nothing.
    std::vector<unsigned char> row(std::size_t(w) * 3, 128);
    while (c.next_scanline < c.image_height) {
        const unsigned y = c.next_scanline;
        if (!flat)
            for (int x = 0; x < w; ++x) {
                // The casts wrap at 256: x = 40 on row 0 gives 280, stored as 24. The resulting
                // detail gives the scans enough data to be cut in the middle.
                row[std::size_t(x) * 3] = std::uint8_t(x * 7 + y);
                row[std::size_t(x) * 3 + 1] = std::uint8_t((x ^ y) * 3);
                row[std::size_t(x) * 3 + 2] = std::uint8_t(y * 5);
            }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// The first `keep` bytes, then an end-of-image marker when asked: a file cut
// short in the data of a scan, which libjpeg would fill in with grey.
std::vector<std::uint8_t> cut(const std::vector<std::uint8_t>& jpeg, std::size_t keep, bool endMarker) {
    // `keep` must not exceed the size of the file, or the end iterator would lie outside it.
    // Passing size - 2 drops just the closing FF D9 marker.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(keep));
    if (endMarker) out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// Returns the error text, or for example "decoded 256 x 256" on success, so one EXPECT_EQ covers
// both outcomes. An exception of another type passes through and fails the calling test.
std::string refusal(const std::vector<std::uint8_t>& bytes) {
    try {
        auto bd = imagecodec::decode(bytes);
        return "decoded " + std::to_string(bd->width()) + " x " + std::to_string(bd->height());
    } catch (const ImageCodecError& e) {
        return e.what();
    }
}

// A PNG written by libpng itself from straight-alpha samples in `format`
// (a colour map, when given, holds RGBA entries and the samples index it).
std::vector<std::uint8_t> pngOf(int w, int h, png_uint_32 format, const std::vector<std::uint8_t>& samples,
                                const std::vector<std::uint8_t>& colormap = {}) {
    png_image img;
    // libpng's simplified API wants the structure zeroed, its opaque pointer above all, and the
    // version set before any call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = format;
    // Four bytes make one RGBA entry, so the 8-byte map below has 2 entries; without a map the
    // count is 0.
    img.colormap_entries = png_uint_32(colormap.size() / 4);
    // The macro gives an upper bound for the file. `size` goes in as the capacity and comes out as
    // the length written, which the resize then trims to.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
    std::vector<std::uint8_t> out(size);
    // A row stride of 0 means rows packed without gaps. EXPECT is used since ASSERT cannot return
    // from a function that yields a value.
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, samples.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()))
        << img.message;
    out.resize(size);
    return out;
}

// PNG chunks by hand: length, type, data, CRC-32 of type and data.
std::uint32_t crc32Of(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// `type` must point to at least four characters. A chunk takes 12 bytes more than its data, so an
// empty IEND is 12 bytes long.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    auto be32 = [&](std::uint32_t v) {
        // The highest byte goes first: 4096 becomes 00 00 10 00.
        for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
    };
    be32(std::uint32_t(data.size()));
    // Marks where the type begins, because the checksum leaves out the length before it. It is an
    // index, as a pointer would go stale when the vector grows.
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(crc32Of(out.data() + at, out.size() - at) ^ 0xFFFFFFFFu);
}

// A well-formed header promising w x h pixels, then an image data chunk of
// `dataBytes` bytes (the start of a zlib stream, no more) and the end.
std::vector<std::uint8_t> promisingPng(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colourType,
                                       std::size_t dataBytes) {
    // The file comes to 57 bytes plus `dataBytes`: 8 of signature, 25 of IHDR, 12 around the image
    // data and 12 of IEND. With 40 data bytes that is 97.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(std::uint8_t(v >> s));
    // The three zeros are the compression method, the filter method and no interlacing; with them
    // the header data has its required 13 bytes.
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    putChunk(out, "IHDR", ihdr);
    std::vector<std::uint8_t> idat = {0x78, 0x9C};
    // Pads the two-byte zlib header with zeros. `dataBytes` below 2 would cut into that header.
    idat.resize(dataBytes, 0);
    putChunk(out, "IDAT", idat);
    putChunk(out, "IEND", {});
    return out;
}

// A PNG of one colour packed as tightly as libpng and zlib can: every row
// the same byte, compression level 9.
std::vector<std::uint8_t> tightPng(int w, int h, int depth, int colourType, std::uint8_t sample) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this stands before the writing calls. The
    // caller then gets an empty vector besides the recorded failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the picture";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
        // The pointer given to png_set_write_fn comes back through png_get_io_ptr; the callback
        // has to be a plain function, so the lambda cannot capture `out`. libpng delivers the file
        // in pieces, hence the appending.
        auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Anything but RGBA and RGB counts as one channel, which fits greyscale and palette pictures
    // but not grey with alpha.
    const int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // The extra byte covers widths whose bits do not fill the last byte. 2048 pixels of 1 bit need
    // 256 bytes and get 257; libpng reads only what it needs.
    std::vector<std::uint8_t> row(std::size_t(w) * channels * depth / 8 + 1, sample);
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
} // namespace

// Decoding from files this codec did not write: a round trip alone would not
// see a step that both directions get wrong the same way.
TEST(ImageCodec, PngKindsDecodeToTheirStraightColours) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<std::uint8_t> samples, colormap;
        std::uint32_t first, second; // straight 0xAARRGGBB of the two pixels
    };
    // Premultiplied storage costs precision, hence the tolerance of 1: red 200 at alpha 128 is
    // kept as 100 and reads back as 199. At alpha 0 no colour survives, so the clear pixel is
    // expected as plain 0. The palette samples {1, 0} pick the translucent entry first.
    const std::vector<Case> cases = {
        {"rgba, translucent", PNG_FORMAT_RGBA, {200, 100, 50, 128, 10, 20, 30, 255}, {}, 0x80C86432u, 0xFF0A141Eu},
        {"rgba, clear", PNG_FORMAT_RGBA, {200, 100, 50, 0, 255, 255, 255, 64}, {}, 0x00000000u, 0x40FFFFFFu},
        {"rgb", PNG_FORMAT_RGB, {200, 100, 50, 1, 2, 3}, {}, 0xFFC86432u, 0xFF010203u},
        {"grey", PNG_FORMAT_GRAY, {0x40, 0xF0}, {}, 0xFF404040u, 0xFFF0F0F0u},
        {"grey and alpha", PNG_FORMAT_GA, {0x80, 0x80, 0xFF, 0x20}, {}, 0x80808080u, 0x20FFFFFFu},
        {"palette with a translucent entry",
         PNG_FORMAT_RGBA_COLORMAP,
         {1, 0},
         {255, 0, 0, 255, 0, 0, 255, 96},
         0x600000FFu,
         0xFFFF0000u},
    };
    for (const auto& c : cases) {
        auto png = pngOf(2, 1, c.format, c.samples, c.colormap);
        auto bd = imagecodec::decode(png);
        ASSERT_EQ(bd->width(), 2) << c.name;
        // Holds for the rgb and grey cases too, although their format has no alpha channel.
        EXPECT_TRUE(bd->transparent()) << c.name;
        EXPECT_TRUE(near(bd->getPixel32(0, 0), c.first, 1)) << c.name << std::hex << " " << bd->getPixel32(0, 0);
        EXPECT_TRUE(near(bd->getPixel32(1, 0), c.second, 1)) << c.name << std::hex << " " << bd->getPixel32(1, 0);
        // Stored premultiplied, as the renderer draws it.
        EXPECT_TRUE(near(bd->data()[0], pixel::premultiply(c.first), 1)) << c.name << std::hex << " " << bd->data()[0];
    }
}

TEST(ImageCodec, JpegColourSpacesDecodeOpaque) {
    struct Case {
        const char* name;
        J_COLOR_SPACE space;
        std::vector<std::uint8_t> sample;
        std::uint32_t expected;
    };
    // The CMYK samples are inverted, so 255 means no ink and each colour is its sample times the
    // black one over 255. {0, 0, 255, 128} gives blue 255 * 128 / 255 = 128, or 0x80.
    const std::vector<Case> cases = {
        {"greyscale", JCS_GRAYSCALE, {0x60}, 0xFF606060u},
        {"cmyk red", JCS_CMYK, {255, 0, 0, 255}, 0xFFFF0000u},
        {"cmyk dark blue", JCS_CMYK, {0, 0, 255, 128}, 0xFF000080u},
    };
    for (const auto& c : cases) {
        // Neither 19 nor 5 is a multiple of the 8-pixel JPEG block, so the pixel at (18, 4) comes
        // from a block that is only partly picture.
        auto bd = imagecodec::decode(jpegOfSamples(19, 5, c.space, c.sample));
        ASSERT_EQ(bd->width(), 19) << c.name;
        ASSERT_EQ(bd->height(), 5) << c.name;
        EXPECT_FALSE(bd->transparent()) << c.name;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{18, 4}, std::pair{9, 2}})
            EXPECT_TRUE(near(bd->getPixel32(x, y), c.expected, 4)) << c.name << std::hex << " " << bd->getPixel32(x, y);
    }
}

TEST(ImageCodec, PngRoundTripKeepsPixels) {
    BitmapData bd(5, 3, true, 0);
    bd.setPixel32(0, 0, 0xFFFF0000);
    bd.setPixel32(1, 0, 0x8000FF00);
    bd.setPixel32(2, 1, 0xFF0000FF);
    bd.setPixel32(4, 2, 0x20FFFFFF);
    auto png = imagecodec::encodePng(bd);
    ASSERT_TRUE(imagecodec::looksLikePng(png.data(), png.size()));
    auto back = imagecodec::decode(png);
    ASSERT_EQ(back->width(), 5);
    ASSERT_EQ(back->height(), 3);
    EXPECT_TRUE(back->transparent());
    // The expected value is read back from `bd`, so rounding already done by setPixel32 is on both
    // sides. Pixels never set must return clear as well.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_TRUE(near(back->getPixel32(x, y), bd.getPixel32(x, y), 1)) << x << "," << y;
}

TEST(ImageCodec, JpegDecodesOpaque) {
    auto jpg = jpegOf(16, 8, 255, 0, 0);
    auto bd = imagecodec::decode(jpg);
    EXPECT_EQ(bd->width(), 16);
    EXPECT_EQ(bd->height(), 8);
    EXPECT_FALSE(bd->transparent());
    EXPECT_TRUE(near(bd->getPixel32(8, 4), 0xFFFF0000u, 6)) << std::hex << bd->getPixel32(8, 4);
}

TEST(ImageCodec, MalformedImagesAreErrors) {
    BitmapData bd(40, 40, true, 0x80FF00FF);
    auto png = imagecodec::encodePng(bd);
    auto jpg = jpegOf(40, 40, 10, 20, 30);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"png signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
        {"truncated png", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"jpeg start only", {0xFF, 0xD8, 0xFF}},
        {"truncated jpeg", std::vector<std::uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2)},
        {"jpeg garbage", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x02, 0x03, 0x04, 0x05}},
    };
    // A PNG whose chunk data is damaged (the checksum no longer matches).
    auto damaged = png;
    // Flipping all eight bits is certain to change the byte, whatever it was.
    damaged[png.size() / 2] ^= 0xFF;
    cases.push_back({"damaged png", damaged});
    // A PNG header claiming an enormous image.
    auto huge = png;
    // The width sits at bytes 16 to 19, after 8 of signature, 4 of chunk length and 4 of chunk
    // type, highest byte first.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00; // width 65536
    cases.push_back({"huge png", huge});
    for (auto& c : cases) EXPECT_THROW(imagecodec::decode(c.bytes), ImageCodecError) << c.name;
}

TEST(ImageCodec, WritesPngFiles) {
    BitmapData bd(3, 3, true, 0xFF336699);
    // The process id keeps test runs going on at the same time from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("ambrel-codec-" + std::to_string(::getpid()) + ".png");
    imagecodec::writePngFile(bd.surface(), path.string());
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Removed before the checks, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    EXPECT_EQ(imagecodec::decode(bytes)->getPixel32(1, 1), 0xFF336699u);
    EXPECT_THROW(imagecodec::writePngFile(bd.surface(), "/nonexistent-dir/x.png"), ImageCodecError);
}

TEST(ImageCodec, DamagedBytesAnywhereGiveAnImageOrAnErrorNeverACrash) {
    BitmapData bd(24, 16, true, 0);
    for (int x = 0; x < 24; ++x) bd.setPixel32(x, x % 16, 0xFF00FF00u | std::uint32_t(x * 10));
    const std::vector<std::uint8_t> originals[] = {imagecodec::encodePng(bd), jpegOf(24, 16, 200, 100, 50)};
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (auto& original : originals) {
        for (int round = 0; round < 300; ++round) {
            auto bytes = original;
            std::uniform_int_distribution<std::size_t> pos(2, bytes.size() - 1); // keep the signature
            // Between 1 and 4 bytes are overwritten. This comes before the shortening, since `pos`
            // ranges over the full length and could point past a shortened end.
            for (int k = 0; k < 1 + round % 4; ++k) bytes[pos(rng)] = std::uint8_t(rng());
            if (round % 5 == 0) bytes.resize(pos(rng));
            // Both outcomes are accepted, as damage may miss anything that matters. Any other
            // exception type escapes and fails the test.
            try {
                auto img = imagecodec::decode(bytes);
                EXPECT_GT(img->width(), 0);
            } catch (const ImageCodecError&) {
            }
        }
    }
}

TEST(ImageCodec, AJpegIsRefusedAtTheFirstPrematureEndOfItsData) {
    // The pattern leaves enough data that half a file, or 700 bytes of it, ends inside the
    // picture. Dropping the last two bytes loses no picture data at all, yet must be refused with
    // the same message.
    const auto baseline = jpegPicture(256, 256, false);
    const auto progressive = jpegPicture(256, 256, true);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"baseline cut in half", cut(baseline, baseline.size() / 2, false)},
        {"baseline cut in half, then an end marker", cut(baseline, baseline.size() / 2, true)},
        {"baseline cut in its first rows, then an end marker", cut(baseline, 700, true)},
        {"baseline without its end marker", cut(baseline, baseline.size() - 2, false)},
        {"progressive cut in half", cut(progressive, progressive.size() / 2, false)},
        {"progressive cut in half, then an end marker", cut(progressive, progressive.size() / 2, true)},
        {"progressive without its end marker", cut(progressive, progressive.size() - 2, false)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.bytes), "malformed JPEG image: JPEG data ends early") << c.what;
    // Whole, both decode.
    EXPECT_EQ(refusal(baseline), "decoded 256 x 256");
    EXPECT_EQ(refusal(progressive), "decoded 256 x 256");
}

TEST(ImageCodec, AJpegPromisingMorePictureThanItsBytesCanHoldIsRefusedBeforeDecoding) {
    // 512 x 12,800 promised in 358 bytes: libjpeg would fill 6.5 million
    // pixels from nothing.
    const auto tall = jpegPicture(512, 12800, false, true);
    // The 356 bytes kept and the 2 of the marker make the 358 in the message, or some 18,300
    // promised pixels for each byte.
    EXPECT_EQ(refusal(cut(tall, 356, true)),
              "malformed JPEG image: JPEG image of 512 x 12800 out of proportion to its 358 bytes");
    // A small picture whose header is changed to promise 4000 x 4000.
    auto small = jpegPicture(16, 16, false);
    bool patched = false;
    // The bound keeps i + 8, the furthest byte patched, inside the file.
    for (std::size_t i = 0; i + 8 < small.size() && !patched; ++i) {
        if (small[i] == 0xFF && small[i + 1] == 0xC0) { // start of frame: length, precision, height, width
            // 4000 is 0x0FA0, so 0F and A0 are written for each side. A JPEG header has no
            // checksum that would give the change away.
            small[i + 5] = 4000 >> 8, small[i + 6] = 4000 & 0xFF, small[i + 7] = 4000 >> 8, small[i + 8] = 4000 & 0xFF;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    EXPECT_EQ(refusal(small), "malformed JPEG image: JPEG image of 4000 x 4000 out of proportion to its " +
                                  std::to_string(small.size()) + " bytes");
    // Flat pictures packed as tightly as libjpeg can, a quarter of the way to
    // the limit, decode.
    for (bool progressive : {false, true}) {
        const auto flat = jpegPicture(2048, 2048, progressive, true);
        // Shows that the sample is as dense as intended: 4,194,304 pixels at more than 150 a byte
        // means a file under about 28,000 bytes.
        EXPECT_GT(2048.0 * 2048 / double(flat.size()), 150.0) << progressive;
        EXPECT_EQ(refusal(flat), "decoded 2048 x 2048") << progressive;
    }
}

TEST(ImageCodec, APngPromisingMorePictureThanItsBytesCanHoldIsRefusedBeforeItsPictureIsMade) {
    // About a hundred bytes whose header asks for 4096 x 4095: 64 MiB of
    // picture would be made before libpng found its data short.
    struct Refused {
        const char* what;
        std::uint8_t depth, colourType;
    } refused[] = {
        {"8-bit RGBA", 8, PNG_COLOR_TYPE_RGBA},
        {"8-bit RGB", 8, PNG_COLOR_TYPE_RGB},
        {"1-bit black and white", 1, PNG_COLOR_TYPE_GRAY},
    };
    for (const auto& c : refused) {
        // These are 97-byte files promising 16,773,120 pixels. The 1-bit one is refused as well,
        // though its rows would take only 512 bytes each.
        const auto bytes = promisingPng(4096, 4095, c.depth, c.colourType, 40);
        EXPECT_LT(bytes.size(), 110u) << c.what;
        EXPECT_EQ(refusal(bytes), "malformed PNG image: PNG image of 4096 x 4095 out of proportion to its " +
                                      std::to_string(bytes.size()) + " bytes")
            << c.what;
    }
    // Pictures of one colour packed as tightly as zlib can pack them decode,
    // the 1-bit one at several thousand pixels a byte (beyond what a JPEG
    // may promise), the RGBA one near a pixel for every 4 bytes zlib gives.
    struct Kept {
        const char* what;
        int w, h, depth, colourType;
        double pixelsPerByteAbove;
    } kept[] = {
        {"1-bit black and white", 2048, 2048, 1, PNG_COLOR_TYPE_GRAY, 2000},
        {"8-bit greyscale", 1024, 1024, 8, PNG_COLOR_TYPE_GRAY, 500},
        {"8-bit RGBA", 1024, 1024, 8, PNG_COLOR_TYPE_RGBA, 150},
    };
    for (const auto& c : kept) {
        const auto bytes = tightPng(c.w, c.h, c.depth, c.colourType, 0);
        // Checks the file before the codec: were it packed less tightly, decoding it would prove
        // little. 2048 x 2048 at over 2000 pixels a byte must fit in under 2,098 bytes.
        EXPECT_GT(double(c.w) * c.h / double(bytes.size()), c.pixelsPerByteAbove) << c.what;
        EXPECT_EQ(refusal(bytes), "decoded " + std::to_string(c.w) + " x " + std::to_string(c.h)) << c.what;
    }
}
