// The yardstick of the start-up bench: a program that draws the launcher's
// login frame straight with Cairo and Pango and nothing else (no runtime, no
// network, no stores): the two pictures of the package, the panel boxes and
// the same 15 labels in the same fonts and sizes, on a 1560 x 702 screen for
// a 1600 x 720 stage. It reports its first frame the way the application's
// probe does: with $AMBREL_STARTED_AT set, "first frame: <ms> ms after start,
// <n> KiB resident".
//   bench_login_frame APP_DIR [out.png]
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Pango tries the families in this order for glyphs the earlier ones lack, which lets one
// description serve both the Latin and the Arabic labels.
constexpr const char* kSans = "Liberation Sans,Noto Naskh Arabic,DejaVu Sans,Noto Sans CJK SC";
constexpr int kScreenW = 1560, kScreenH = 702;
// Both axes scale by the same factor, 1560 / 1600 = 702 / 720 = 0.975, so circles stay round. All
// coordinates below are in stage units.
constexpr double kStageW = 1600, kStageH = 720;

// The JPEG background as an opaque ARGB32 surface.
cairo_surface_t* loadJpeg(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The decoder reads straight from this buffer without copying it, so it must live until
    // decompression ends. A missing or empty file gives nullptr, while data the decoder cannot
    // accept ends the process through the standard error handler.
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.empty()) return nullptr;
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c, TRUE);
    // This has to stand between reading the header, which sets the default colour space, and
    // starting the decompression. Four bytes per pixel in B, G, R order match Cairo's 32-bit
    // pixels on a little-endian machine; RGB24 ignores the fourth byte.
    c.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    auto* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(c.output_width), int(c.output_height));
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    while (c.output_scanline < c.output_height) {
        // Cairo may pad its rows, so each address comes from the stride and not from width * 4.
        // jpeg_read_scanlines advances output_scanline, which is what ends the loop.
        JSAMPROW row = data + std::ptrdiff_t(c.output_scanline) * stride;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    // The pixels were written behind Cairo's back, so it must be told before the surface is used
    // as a source. The caller owns the returned surface.
    cairo_surface_mark_dirty(s);
    return s;
}

// A null surface draws nothing, so a picture that failed to load leaves the rest of the frame
// intact. Translation comes before scaling, which keeps x and y in stage units.
void picture(cairo_t* cr, cairo_surface_t* s, double x, double y, double scale) {
    if (!s) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, and setting a surface creates a new one, so this
    // must follow the line above.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void rgb(cairo_t* cr, unsigned c, double alpha = 1) {
    // Splits 0xRRGGBB into fractions: 0xE8C277 is 232, 194, 119 and becomes about 0.91, 0.76,
    // 0.47.
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
}

void roundBox(cairo_t* cr, double x, double y, double w, double h, double r, unsigned fill, double alpha,
              unsigned line) {
    // Starting a new sub-path prevents a line from an earlier current point to the first arc. The
    // arcs run clockwise from the top right corner, and Cairo joins each to the next with a
    // straight side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    rgb(cr, fill, alpha);
    // The path is kept for the outline. The 2-unit stroke is centred on the edge, so it covers one
    // unit of the fill and reaches one unit outside the box.
    cairo_fill_preserve(cr);
    rgb(cr, line);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

struct Label {
    const char* text;
    double size;
    bool bold, underline;
    unsigned colour;
    double x, y, width; // width > 0: centred in that width
};

void label(cairo_t* cr, const Label& l) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, kSans);
    // An absolute size does not depend on the font resolution: 17 becomes 17 * 1024 = 17408 Pango
    // units, meaning 17 stage units before the screen scale.
    pango_font_description_set_absolute_size(d, l.size * PANGO_SCALE);
    pango_font_description_set_weight(d, l.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, l.text, -1);
    if (l.underline) {
        PangoAttrList* a = pango_attr_list_new();
        // The list takes ownership of the attribute and the layout keeps its own reference to the
        // list, so only the list is released here. No range is set, so the underline covers the
        // whole text.
        pango_attr_list_insert(a, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, a);
        pango_attr_list_unref(a);
    }
    if (l.width > 0) {
        pango_layout_set_width(layout, int(l.width * PANGO_SCALE));
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    }
    rgb(cr, l.colour);
    // The point is the top left corner of the layout, not the baseline; centred text spreads over
    // x to x + width.
    cairo_move_to(cr, l.x, l.y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// The resident set now, from /proc (0 when unknown).
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number starts after the six characters of "VmRSS:". strtol skips the padding and stops
    // at the unit, so "VmRSS:   5120 kB" gives 5120.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void reportFirstFrame() {
    const char* v = std::getenv("AMBREL_STARTED_AT");
    if (!v || !*v) return;
    std::string s = v;
    // The start time may be written with a decimal comma, at which strtod would stop in the
    // default C locale and lose the fraction.
    for (auto& ch : s)
        if (ch == ',') ch = '.';
    // The variable holds seconds since the epoch, so it is compared with the system clock and not
    // a steady one. A start at 100.250 and a frame at 100.500 report 250.0 ms.
    double launched = std::strtod(s.c_str(), nullptr);
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "first frame: %.1f ms after start, %ld KiB resident\n", (now - launched) * 1000.0,
                 residentKiB());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_login_frame APP_DIR [out.png]\n");
        return 2;
    }
    std::string app = argv[1];
    auto* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenW, kScreenH);
    cairo_t* cr = cairo_create(screen);
    cairo_scale(cr, kScreenW / kStageW, kScreenH / kStageH);

    // The background covers the stage, bottom-aligned; a darkening layer over it.
    cairo_surface_t* fundo = loadJpeg(app + "/assets/fundo.jpg");
    if (fundo) {
        double w = cairo_image_surface_get_width(fundo), h = cairo_image_surface_get_height(fundo);
        // The larger ratio makes the picture cover both sides. A 1920 x 1080 picture gives
        // max(0.833, 0.667) = 0.833 and a height of 900, so y is -180 and the top 180 units are
        // cut off.
        double s = std::max(kStageW / w, kStageH / h);
        picture(cr, fundo, (kStageW - w * s) / 2, kStageH - h * s, s);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_paint(cr);
    cairo_surface_t* logo = cairo_image_surface_create_from_png((app + "/assets/logo.png").c_str());
    // Cairo returns an error surface, not null, when the PNG cannot be read. It still has to be
    // destroyed, and the null pointer then makes picture skip it.
    if (cairo_surface_status(logo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(logo);
        logo = nullptr;
    }
    picture(cr, logo, 390, 164, 1.24);

    // The panel, the two fields, the check box, the buttons.
    const double px = 872, py = 108, col = 18, colW = 415;
    roundBox(cr, px, py, 450, 504, 22, 0x150B06, 0.88, 0xB08A3E);
    roundBox(cr, px + col, py + 106, colW, 46, 6, 0x0B0503, 1, 0x6B4A22);
    roundBox(cr, px + col, py + 187, colW, 46, 6, 0x0B0503, 1, 0x6B4A22);
    roundBox(cr, px + col + 315, py + 192, 94, 36, 6, 0x150B06, 1, 0xB08A3E);
    roundBox(cr, px + col, py + 248, 26, 26, 4, 0x150B06, 1, 0xB08A3E);
    roundBox(cr, px + col, py + 291, colW, 57, 6, 0xE8C277, 1, 0xB08A3E);
    const char* idiomas[] = {"PT-BR", "Español", "English", "Türkçe", "العربية"};
    // Boxes 112 wide at a pitch of 121 leave gaps of 9 and start at 223, 344, 465, 586 and 707.
    // The language labels repeat these positions as literals, so both must move together. The
    // first box is filled differently from the rest.
    for (int i = 0; i < 5; ++i) roundBox(cr, 223 + i * 121, 593, 112, 57, 6, i ? 0x150B06 : 0x6B451A, 1, 0xB08A3E);

    const Label labels[] = {
        {"Entrar na sua conta", 30, true, false, 0xE8C277, px + col, py + 26, colW},
        {"Login ou e-mail", 17, false, false, 0xECDAA8, px + col + 4, py + 79, 0},
        {"Senha", 17, false, false, 0xECDAA8, px + col + 4, py + 160, 0},
        {"Mostrar", 16, false, false, 0xECDAA8, px + col + 315, py + 200, 94},
        {"Salvar esta conta no aparelho", 17, false, false, 0xECDAA8, px + col + 40, py + 252, 0},
        {"ENTRAR", 24, true, false, 0x150B06, px + col, py + 305, colW},
        {"Ainda não tem conta? Criar no site", 16, false, true, 0xE8C277, px + col, py + 466, colW},
        {"v1.0.0  ·  verificar atualização", 15, false, false, 0x9C8A66, px, py + 513, 450},
        {"O jogo cai quando você minimiza? Toque aqui", 15, false, true, 0xE8C277, px, py + 538, 450},
        {"Janela não abre ou jogo travando? Limpar cache do jogo", 15, false, true, 0xE8C277, px, py + 563, 450},
        {idiomas[0], 19, false, false, 0xECDAA8, 223, 608, 112},
        {idiomas[1], 19, false, false, 0xECDAA8, 344, 608, 112},
        {idiomas[2], 19, false, false, 0xECDAA8, 465, 608, 112},
        {idiomas[3], 19, false, false, 0xECDAA8, 586, 608, 112},
        {idiomas[4], 19, false, false, 0xECDAA8, 707, 608, 112},
    };
    for (auto& l : labels) label(cr, l);
    // Pending drawing is finished before the clock is read, and the optional PNG is written only
    // afterwards, so its encoding does not count towards the first frame.
    cairo_surface_flush(screen);
    reportFirstFrame();

    int rc = 0;
    if (argc > 2 && cairo_surface_write_to_png(screen, argv[2]) != CAIRO_STATUS_SUCCESS) rc = 1;
    cairo_destroy(cr);
    if (fundo) cairo_surface_destroy(fundo);
    if (logo) cairo_surface_destroy(logo);
    cairo_surface_destroy(screen);
    return rc;
}
