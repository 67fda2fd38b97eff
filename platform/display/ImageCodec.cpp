#include "platform/display/ImageCodec.h"

#include "platform/core/Errors.h"
#include "platform/render/Pixel.h"

#include <cairo.h>
#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <fstream>

namespace ambrel::imagecodec {

namespace {

std::shared_ptr<BitmapData> makeBitmap(unsigned w, unsigned h, bool transparent, const char* what) {
    try {
        return std::make_shared<BitmapData>(int(w), int(h), transparent, 0);
    } catch (const ArgumentError&) {
        throw ImageCodecError(std::string(what) + " image too large: " + std::to_string(w) + " x " + std::to_string(h));
    }
}

struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings are silent, except that a truncated stream (which libjpeg would
// pad with grey) is an error: a cut-off download must not pass as an image.
void jpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
}

// Plain C state only between setjmp and longjmp: nothing here has a destructor.
bool decodeJpegInto(const std::uint8_t* data, std::size_t size, std::shared_ptr<BitmapData>* out, char* message) {
    jpeg_decompress_struct cinfo;
    JpegErr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegMessage;
    err.message[0] = 0;
    unsigned char* volatile row = nullptr; // volatile: read after longjmp
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        std::free(row);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > 16384 || cinfo.output_height > 16384 ||
        std::uint64_t(cinfo.output_width) * cinfo.output_height > 16777215u) {
        std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image too large: %u x %u", cinfo.output_width, cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    *out = std::make_shared<BitmapData>(int(cinfo.output_width), int(cinfo.output_height), false, 0xFF000000u);
    std::uint32_t* px = (*out)->data();
    int stride = (*out)->stridePixels();
    row = static_cast<unsigned char*>(std::malloc(std::size_t(cinfo.output_width) * 4));
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned y = cinfo.output_scanline;
        JSAMPROW rows[1] = {static_cast<unsigned char*>(row)};
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint32_t* dst = px + std::ptrdiff_t(y) * stride;
        for (unsigned x = 0; x < cinfo.output_width; ++x) {
            const unsigned char* p = static_cast<unsigned char*>(row) + x * 4;
            if (cmyk) {
                // Adobe writes CMYK inverted: the stored values are already 255 - ink.
                unsigned k = p[3];
                dst[x] = 0xFF000000u | ((p[0] * k / 255) << 16) | ((p[1] * k / 255) << 8) | (p[2] * k / 255);
            } else {
                dst[x] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    (*out)->markChanged();
    return true;
}

} // namespace

bool looksLikePng(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

bool looksLikeJpeg(const std::uint8_t* d, std::size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

std::shared_ptr<BitmapData> decodePng(const std::uint8_t* data, std::size_t size) {
    if (!looksLikePng(data, size)) throw ImageCodecError("not a PNG image");
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size))
        throw ImageCodecError(std::string("malformed PNG image: ") + img.message);
    img.format = PNG_FORMAT_BGRA; // memory order of little-endian ARGB32, straight alpha
    std::shared_ptr<BitmapData> bd;
    try {
        bd = makeBitmap(img.width, img.height, true, "PNG");
    } catch (...) {
        png_image_free(&img);
        throw;
    }
    std::vector<std::uint32_t> straight(std::size_t(img.width) * img.height);
    if (!png_image_finish_read(&img, nullptr, straight.data(), int(img.width * 4), nullptr)) {
        std::string m = img.message;
        png_image_free(&img);
        throw ImageCodecError("malformed PNG image: " + m);
    }
    std::uint32_t* px = bd->data();
    int stride = bd->stridePixels();
    for (unsigned y = 0; y < img.height; ++y)
        for (unsigned x = 0; x < img.width; ++x) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(&straight[std::size_t(y) * img.width + x]);
            std::uint32_t argb = (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
            px[std::ptrdiff_t(y) * stride + x] = pixel::premultiply(argb);
        }
    bd->markChanged();
    return bd;
}

std::shared_ptr<BitmapData> decodeJpeg(const std::uint8_t* data, std::size_t size) {
    if (!looksLikeJpeg(data, size)) throw ImageCodecError("not a JPEG image");
    std::shared_ptr<BitmapData> bd;
    char message[JMSG_LENGTH_MAX] = {0};
    if (!decodeJpegInto(data, size, &bd, message)) throw ImageCodecError(std::string("malformed JPEG image: ") + message);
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
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t s = pixel::unpremultiply(px[std::ptrdiff_t(y) * stride + x]);
            std::uint8_t* o = &rgba[(std::size_t(y) * w + x) * 4];
            o[0] = std::uint8_t(s >> 16), o[1] = std::uint8_t(s >> 8), o[2] = std::uint8_t(s), o[3] = std::uint8_t(s >> 24);
        }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), w * 4, nullptr))
        throw ImageCodecError(std::string("PNG encoding failed: ") + img.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), w * 4, nullptr))
        throw ImageCodecError(std::string("PNG encoding failed: ") + img.message);
    out.resize(size);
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
