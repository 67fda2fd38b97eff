#include "platform/display/ImageCodec.h"

#include "platform/core/Errors.h"
#include "platform/core/ScopeGuard.h"
#include "platform/render/Pixel.h"
#include "platform/util/Zlib.h"

#include <cairo.h>
#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <fstream>

namespace ambrel::imagecodec {

namespace {

// Decoders write every pixel: the bitmap is not filled first.
std::shared_ptr<BitmapData> makeBitmap(unsigned w, unsigned h, bool transparent, const char* what) {
    try {
        return std::make_shared<BitmapData>(int(w), int(h), transparent, BitmapData::Unfilled{});
    } catch (const ArgumentError&) {
        throw ImageCodecError(std::string(what) + " image too large: " + std::to_string(w) + " x " + std::to_string(h));
    }
}

struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int prematureEnds; // warnings that the data ended before the picture did
};

// Pixels a JPEG may promise per byte of its file. The pictures of the game
// hold at most 23 (a 1600 x 900 background in 62 KB), and a JPEG of one flat
// colour cannot pass 512: with Huffman codes every 8 x 8 block costs at least
// a bit. A header that promises more picture than its data can hold is
// refused before libjpeg spends the time filling it in.
constexpr std::uint64_t kMaxJpegPixelsPerByte = 1024;

void jpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings are silent, but a premature end (of the file, or of the data of a
// scan before its marker) is counted: libjpeg would fill the rest of the
// picture with grey, and a cut-off download must not pass as an image. The
// decoder stops at the first one.
void jpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) ++reinterpret_cast<JpegErr*>(cinfo->err)->prematureEnds;
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The same rule for a PNG, whose picture is deflated: each byte of the file
// unpacks to at most 1032 bytes (deflate's ceiling), and every pixel takes
// its bits of those (1 for black and white or a 2-colour palette, 32 for
// 8-bit RGBA). A header promising more pixels than its file's bytes can
// unpack to is refused before the picture is allocated.

// Bits per pixel from the PNG's header (the first chunk, which libpng has
// read and checked by then): bit depth times the samples of its colour type.
unsigned pngBitsPerPixel(const std::uint8_t* data, std::size_t size) {
    if (size < 26 || std::memcmp(data + 12, "IHDR", 4) != 0) return 1;
    const unsigned depth = data[24];
    unsigned samples = 1; // greyscale, palette
    switch (data[25]) {
    case 2: samples = 3; break; // RGB
    case 4: samples = 2; break; // greyscale and alpha
    case 6: samples = 4; break; // RGBA
    default: break;
    }
    return std::max(1u, depth * samples);
}

// Plain C state only between setjmp and longjmp: nothing here has a destructor.
// Rows are decoded straight into the bitmap: libjpeg writes B, G, R, 0xFF
// (A, R, G, B on a big-endian machine), which is the bitmap's native ARGB32.
bool decodeJpegInto(const std::uint8_t* data, std::size_t size, std::shared_ptr<BitmapData>* out, char* message) {
    jpeg_decompress_struct cinfo;
    JpegErr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegMessage;
    err.message[0] = 0;
    err.prematureEnds = 0;
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    auto endedEarly = [&] {
        if (err.prematureEnds == 0) return false;
        std::snprintf(message, JMSG_LENGTH_MAX, "JPEG data ends early");
        jpeg_destroy_decompress(&cinfo);
        return true;
    };
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (endedEarly()) return false;
    if (std::uint64_t(cinfo.image_width) * cinfo.image_height > std::uint64_t(size) * kMaxJpegPixelsPerByte) {
        std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image of %u x %u out of proportion to its %zu bytes",
                      cinfo.image_width, cinfo.image_height, size);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    // A progressive picture is read whole here, before its first row.
    jpeg_start_decompress(&cinfo);
    if (endedEarly()) return false;
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > 16384 ||
        cinfo.output_height > 16384 || std::uint64_t(cinfo.output_width) * cinfo.output_height > 16777215u) {
        std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image too large: %u x %u", cinfo.output_width,
                      cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    *out =
        std::make_shared<BitmapData>(int(cinfo.output_width), int(cinfo.output_height), false, BitmapData::Unfilled{});
    std::uint32_t* px = (*out)->data();
    int stride = (*out)->stridePixels();
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint32_t* dst = px + std::ptrdiff_t(cinfo.output_scanline) * stride;
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(dst)};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
            std::snprintf(message, JMSG_LENGTH_MAX, "JPEG data ends early");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        if (endedEarly()) return false;
        if (!cmyk) continue;
        // Adobe writes CMYK inverted: the stored values are already 255 - ink.
        // Each pixel is 4 bytes either way, so the row converts in place.
        auto* p = reinterpret_cast<const unsigned char*>(dst);
        for (unsigned x = 0; x < cinfo.output_width; ++x, p += 4) {
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            dst[x] = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    if (endedEarly()) return false;
    jpeg_destroy_decompress(&cinfo);
    (*out)->markChanged();
    return true;
}

// PNG output through libpng's own writer, straight into a growing buffer:
// one compression pass, one row of conversion at a time.
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + n);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void pngFlush(png_structp) {}

void pngError(png_structp png, png_const_charp text) {
    auto* message = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(message, 200, "%s", text ? text : "unknown error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Plain C state only between setjmp and longjmp (the buffers are the caller's).
bool writePng(const std::uint32_t* px, int w, int h, int stride, bool opaque, std::vector<std::uint8_t>* out,
              std::uint8_t* row, char* message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, pngError, pngWarning);
    if (!png) return std::snprintf(message, 200, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::snprintf(message, 200, "out of memory"), false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Screenshots are written while the program waits: zlib's fastest level
    // with one cheap row filter takes a tenth of the default's time for a
    // file about a quarter larger.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = px + std::ptrdiff_t(y) * stride;
        std::uint8_t* o = row;
        for (int x = 0; x < w; ++x) {
            std::uint32_t s = opaque ? src[x] : pixel::unpremultiply(src[x]);
            *o++ = std::uint8_t(s >> 16), *o++ = std::uint8_t(s >> 8), *o++ = std::uint8_t(s);
            if (!opaque) *o++ = std::uint8_t(s >> 24);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool looksLikePng(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

bool looksLikeJpeg(const std::uint8_t* d, std::size_t n) {
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

std::shared_ptr<BitmapData> decodePng(const std::uint8_t* data, std::size_t size) {
    if (!looksLikePng(data, size)) throw ImageCodecError("not a PNG image");
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size))
        throw ImageCodecError(std::string("malformed PNG image: ") + img.message);
    if (std::uint64_t(img.width) * img.height >
        std::uint64_t(size) * util::kDeflateMaxRatio * 8 / pngBitsPerPixel(data, size)) {
        const std::string promised = std::to_string(img.width) + " x " + std::to_string(img.height);
        png_image_free(&img);
        throw ImageCodecError("malformed PNG image: PNG image of " + promised + " out of proportion to its " +
                              std::to_string(size) + " bytes");
    }
    // Only images with alpha (or a transparent colour) need premultiplying.
    bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Native ARGB32 in memory, straight alpha (opaque when the image has none).
    img.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    ScopeGuard freeReader([&] { png_image_free(&img); });
    std::shared_ptr<BitmapData> bd = makeBitmap(img.width, img.height, true, "PNG");
    freeReader.dismiss();
    std::uint32_t* px = bd->data();
    int stride = bd->stridePixels();
    if (!png_image_finish_read(&img, nullptr, px, stride * 4, nullptr)) {
        std::string m = img.message;
        png_image_free(&img);
        throw ImageCodecError("malformed PNG image: " + m);
    }
    if (alpha)
        for (unsigned y = 0; y < img.height; ++y) {
            std::uint32_t* row = px + std::ptrdiff_t(y) * stride;
            for (unsigned x = 0; x < img.width; ++x) row[x] = pixel::premultiply(row[x]);
        }
    bd->markChanged();
    return bd;
}

std::shared_ptr<BitmapData> decodeJpeg(const std::uint8_t* data, std::size_t size) {
    if (!looksLikeJpeg(data, size)) throw ImageCodecError("not a JPEG image");
    std::shared_ptr<BitmapData> bd;
    char message[JMSG_LENGTH_MAX] = {0};
    if (!decodeJpegInto(data, size, &bd, message))
        throw ImageCodecError(std::string("malformed JPEG image: ") + message);
    return bd;
}

std::shared_ptr<BitmapData> decode(const std::uint8_t* data, std::size_t size) {
    if (looksLikePng(data, size)) return decodePng(data, size);
    if (looksLikeJpeg(data, size)) return decodeJpeg(data, size);
    throw ImageCodecError("unknown image format");
}

std::vector<std::uint8_t> encodePng(cairo_surface_t* image) {
    if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
        throw ImageCodecError("only ARGB32 image surfaces can be encoded");
    cairo_surface_flush(image);
    int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image) / 4;
    const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    // A rendered screen is opaque: written as RGB, a quarter less to compress.
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y) {
        const std::uint32_t* row = px + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(w) * h / 2 + 1024);
    std::vector<std::uint8_t> row(std::size_t(w) * 4);
    char message[200] = {0};
    if (!writePng(px, w, h, stride, opaque, &out, row.data(), message))
        throw ImageCodecError(std::string("PNG encoding failed: ") + message);
    return out;
}

std::vector<std::uint8_t> encodePng(const BitmapData& bitmap) { return encodePng(bitmap.surface()); }

void writePngFile(cairo_surface_t* image, const std::string& path) {
    std::vector<std::uint8_t> bytes = encodePng(image);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    f.close();
    if (!f) throw ImageCodecError("cannot write " + path);
}

} // namespace ambrel::imagecodec
