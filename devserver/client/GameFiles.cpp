// Draws the game's pictures and packs the style archives of the development
// world into the game folder (out/game/), which `ambrel-world build --game`
// serves below res/:
//   background.jpg                 984 x 600  the main loading screen's backdrop
//   loadingnovo/barra.png          700 x 46   bar frame, transparent opening at (61, 14), 577 x 18
//   loadingnovo/fundo_N.jpg        985 x 600  slides, N = 2 to 5
//   loadingnovo/icone_ajuda.png     38 x 38   help button
//   loadingnovo/icone_avisos.png    40 x 40   notices button
//   loadingnovo/logo.png           420 x 190  the emblem with the name
//   loadingnovo/bandeira_C.png     180 x 120  a flag per language code C
//   loadingnovo/monstro_a.png      110 x 130  fire creature 1 (smaller than its transparent box),
//   loadingnovo/monstro_b.png                 and each one's struck picture ("..._golpe.png")
//   loadingnovo/espada.png          72 x 72   the blade pointer, grip at the bottom left,
//   loadingnovo/espada_golpe.png              and its striking picture
//   ui/C/xml/xml.png                          ZIP of the style sheets (STYLES/*.xml), per language
// Everything is drawn from shapes here. Usage: ambrel-game-files OUTDIR STYLES
#include "platform/render/CairoUtil.h"

#include <cstdio> // before jpeglib.h, which uses FILE

#include <cairo.h>
#include <jpeglib.h>
#include <pango/pangocairo.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ambrel::addColorStop;
using ambrel::setSourceRgb;

namespace {

constexpr double PI = 3.14159265358979323846;
// Each code names one flag picture and one ui folder. A code without a branch of its own in
// flag(), such as "en", gets the crossed flag of the last branch.
const char* const kLanguages[] = {"zh_cn", "es", "tr", "en"};
// The main loading screen shows its slides (985 wide) at x = 7 and centres
// the background in its 1000-wide area: 984 wide, the background lands at
// x = 8, inside the slides' frame (7 to 992) and the shade over its bottom,
// so no strip of it shows past their edges.
constexpr int kBackgroundWidth = 984;

// A linear congruential generator whose state wraps modulo 2^32. It starts from a fixed state, so
// a picture comes out the same on every run.
struct Seed {
    std::uint32_t s = 0x2468aceu;
    double next() {
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits become a number from 0 up to but not including 1: a state of
        // 0x80000000 gives 0x800000 / 0x1000000 = 0.5. The low 8 bits are dropped because they
        // repeat soonest in a generator of this kind.
        return (s >> 8) / double(1u << 24);
    }
};

// Only lays the path; the caller fills, strokes or clips it. The arcs run clockwise from the top
// right corner and cairo joins them with the straight edges. `r` must not exceed half of `w` or
// `h`, or the corners overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, cairo would draw a line from any current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 1.5 * PI);
    cairo_close_path(cr);
}

// Draws `s` centred on (cx, cy) as an outlined shape: the layout is measured first, then its
// glyphs are added as a path, so the same outline can be stroked and filled.
void text(cairo_t* cr, const std::string& s, const char* font, double cx, double cy, std::uint32_t colour) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, s.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_move_to(cr, cx - w / 2.0, cy - h / 2.0);
    pango_cairo_layout_path(cr, layout);
    setSourceRgb(cr, 0x1a0c04, 0.85);
    cairo_set_line_width(cr, 4);
    // The stroke comes first and keeps the path. It is 4 wide and centred on the glyph edge, so
    // the fill then covers its inner half and a dark rim of 2 remains outside.
    cairo_stroke_preserve(cr);
    setSourceRgb(cr, colour);
    cairo_fill(cr);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

// A landscape: sky gradient, ridges and a glow; `hue` varies the slides.
void landscape(cairo_t* cr, int W, int H, std::uint32_t top, std::uint32_t horizon, std::uint32_t hills,
               unsigned seed) {
    // The gradient ends at three quarters of the height; below that cairo extends the horizon
    // colour.
    auto sky = cairo_pattern_create_linear(0, 0, 0, H * 0.75);
    addColorStop(sky, 0, top);
    addColorStop(sky, 1, horizon);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    Seed r;
    // The offset gives each picture its own scatter of stars, and the same one each time it is
    // drawn.
    r.s += seed;
    for (int i = 0; i < 140; ++i) {
        // Stars stay in the top 40% of the picture. The draws come in a fixed order (x, y,
        // opacity, radius), so adding or moving a call to next() changes all stars after it.
        const double x = r.next() * W, y = r.next() * H * 0.4;
        setSourceRgb(cr, 0xfff4d8, 0.2 + 0.5 * r.next());
        cairo_arc(cr, x, y, 0.6 + r.next() * 1.2, 0, 2 * PI);
        cairo_fill(cr);
    }
    // The glow fades to full transparency at 0.45 of the width. It is painted before the ridges so
    // that they stand in front of it.
    auto glow = cairo_pattern_create_radial(W * 0.7, H * 0.62, 10, W * 0.7, H * 0.62, W * 0.45);
    addColorStop(glow, 0, 0xffd38a, 0.55);
    addColorStop(glow, 1, 0xffd38a, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // Ridges go from far to near, each covering the one before. At a height of 600 their base
    // lines are 372, 444 and 516, with main waves of 40, 32 and 24, so the nearer ones are lower
    // and flatter.
    for (int layer = 0; layer < 3; ++layer) {
        const double base = H * (0.62 + 0.12 * layer), amp = 40 - 8 * layer, f = 0.006 + 0.003 * layer;
        cairo_move_to(cr, 0, H);
        // The crest is sampled every 8 pixels as two sines added together, the second 2.3 times as
        // frequent and 0.4 times as high, which keeps the ridge from looking regular. The seed
        // shifts the first sine, so the slides differ.
        for (int x = 0; x <= W; x += 8)
            cairo_line_to(cr, x, base - amp * std::sin(x * f + seed + layer) - 0.4 * amp * std::sin(x * f * 2.3));
        cairo_line_to(cr, W, H);
        cairo_close_path(cr);
        // Nearer ridges are darker: the factor is 1, 0.7 and 0.4. It is applied to each channel
        // after scaling it from 0-255 to cairo's 0-1.
        const double k = 1.0 - 0.3 * layer;
        cairo_set_source_rgb(cr, ((hills >> 16) & 255) / 255.0 * k, ((hills >> 8) & 255) / 255.0 * k,
                             (hills & 255) / 255.0 * k);
        cairo_fill(cr);
    }
}

// Writes the surface as an RGB JPEG, one row at a time. The fourth byte of each pixel is ignored,
// so the surface should be opaque. False means that the file could not be opened or closed.
bool writeJpeg(cairo_surface_t* s, const fs::path& file) {
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler has to be set before the compressor is created, and `err` must live as
    // long as `c`, which keeps a pointer to it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set above. They also overwrite the
    // quality, so that is set below.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 88, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> line(static_cast<std::size_t>(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which is why the loop has no counter of its
    // own.
    while (c.next_scanline < c.image_height) {
        // Rows are found by the stride, cairo's own row length in bytes. Each pixel is a 32-bit
        // word in the machine's byte order with red in bits 16 to 23, so shifting yields R, G, B
        // on any machine: 0x00ff8000 becomes 255, 128, 0.
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + c.next_scanline * stride);
        for (int x = 0; x < w; ++x) {
            line[x * 3] = (px[x] >> 16) & 255;
            line[x * 3 + 1] = (px[x] >> 8) & 255;
            line[x * 3 + 2] = px[x] & 255;
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Finishing writes the remaining compressed data through `f`, so it has to come before the
    // close. Closing flushes the stream, and its result is returned.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// Owns a surface and the context that draws on it, and releases both at the end of its scope. It
// must not be copied, since each copy would release the same two handles. `surface` is declared
// first because `cr` is created from it.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    // With `alpha` the picture starts fully transparent, as the PNGs need; without it the pixels
    // are opaque, as JPEG has no transparency.
    Canvas(int w, int h, bool alpha)
        : surface(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h)),
          cr(cairo_create(surface)) {}
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    bool png(const fs::path& f) { return cairo_surface_write_to_png(surface, f.c_str()) == CAIRO_STATUS_SUCCESS; }
    bool jpeg(const fs::path& f) { return writeJpeg(surface, f); }
};

// Draws body, gems and highlight first and cuts the opening last, so nothing painted earlier
// remains in it.
bool barFrame(const fs::path& f) {
    Canvas c(700, 46, true);
    auto* cr = c.cr;
    auto body = cairo_pattern_create_linear(0, 0, 0, 46);
    addColorStop(body, 0, 0x8a6a3a);
    addColorStop(body, 0.5, 0x4a3216);
    addColorStop(body, 1, 0x2a1a0a);
    roundedRect(cr, 40, 4, 620, 38, 14);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // End caps: small gems either side.
    for (double x : {24.0, 676.0}) {
        setSourceRgb(cr, 0xe8b85a);
        cairo_move_to(cr, x, 23 - 18);
        cairo_line_to(cr, x + 16, 23);
        cairo_line_to(cr, x, 23 + 18);
        cairo_line_to(cr, x - 16, 23);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    setSourceRgb(cr, 0xf2d49a);
    cairo_set_line_width(cr, 2);
    // The path lies 1 inside the body's edge and the line is 2 wide, so the highlight covers the
    // outermost 2 pixels without spilling over. The radius shrinks by the same 1, from 14 to 13.
    roundedRect(cr, 41, 5, 618, 36, 13);
    cairo_stroke(cr);
    // The opening the fill shows through: (61, 14), 577 x 18, fully clear.
    setSourceRgb(cr, 0x1a0c04);
    // The dark rectangle is 2 larger than the opening on each side (61 - 2 = 59, 577 + 4 = 581),
    // so a rim of 2 is left after the cut.
    cairo_rectangle(cr, 59, 12, 581, 22);
    cairo_fill(cr);
    // Painting over with a transparent colour would change nothing; this operator erases both
    // colour and alpha. It stays set on the context, so anything drawn after it would erase too.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 61, 14, 577, 18);
    cairo_fill(cr);
    return c.png(f);
}

// Draws a round button with "?" for help or "!" for notices. At size 38 the disc has radius 17 and
// its ring reaches 18, which leaves 1 pixel clear at the edge.
bool icon(const fs::path& f, int size, bool help) {
    Canvas c(size, size, true);
    auto* cr = c.cr;
    const double m = size / 2.0;
    // The gradient's inner circle sits up and to the left of the centre, so the disc looks lit
    // from there.
    auto disc = cairo_pattern_create_radial(m * 0.8, m * 0.7, 2, m, m, m);
    addColorStop(disc, 0, help ? 0x6aa0e0 : 0xf0c060);
    addColorStop(disc, 1, help ? 0x1a3a70 : 0x7a4a10);
    cairo_arc(cr, m, m, m - 2, 0, 2 * PI);
    cairo_set_source(cr, disc);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(disc);
    setSourceRgb(cr, 0xf6e6c0);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    text(cr, help ? "?" : "!", help ? "Sans Bold 20" : "Sans Bold 22", m, m, 0xffffff);
    return c.png(f);
}

// The shield is a hexagon mirrored about x = 210, the middle of the picture. Its lowest point is
// at y = 112, and the name is centred at 150 beneath it.
bool logo(const fs::path& f) {
    Canvas c(420, 190, true);
    auto* cr = c.cr;
    auto shield = cairo_pattern_create_linear(0, 0, 0, 190);
    addColorStop(shield, 0, 0xe8b85a);
    addColorStop(shield, 1, 0x7a4a1a);
    cairo_move_to(cr, 210, 6);
    cairo_line_to(cr, 262, 26);
    cairo_line_to(cr, 256, 84);
    cairo_line_to(cr, 210, 112);
    cairo_line_to(cr, 164, 84);
    cairo_line_to(cr, 158, 26);
    cairo_close_path(cr);
    cairo_set_source(cr, shield);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shield);
    setSourceRgb(cr, 0x3a2008);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    setSourceRgb(cr, 0x3a2008);
    cairo_arc(cr, 210, 56, 18, 0, 2 * PI);
    cairo_fill(cr);
    text(cr, "Ambrel Online", "Serif Bold 40", 210, 150, 0xffe3a8);
    return c.png(f);
}

// Fills a five-pointed star in the current colour. Ten corners, 36 degrees apart, alternate
// between `r` and 0.42 `r`. With `turn` 0 the first point is straight up, because y grows
// downwards and the angle starts at -90 degrees.
void star(cairo_t* cr, double cx, double cy, double r, double turn) {
    for (int i = 0; i < 10; ++i) {
        const double a = turn - PI / 2 + i * PI / 5, rr = i % 2 ? r * 0.42 : r;
        if (i == 0) {
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        } else {
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Paints the flag for `code` inside a rounded clip, so the branches can paint to the full
// rectangle and still get round corners. The border is added afterwards.
bool flag(const fs::path& f, const std::string& code) {
    const int W = 180, H = 120;
    Canvas c(W, H, true);
    auto* cr = c.cr;
    roundedRect(cr, 0, 0, W, H, 8);
    cairo_clip(cr);
    if (code == "zh_cn") {
        // The game's "zh_cn" table is its Portuguese one (the picker labels it
        // "Português"), so its flag is Brazil's.
        setSourceRgb(cr, 0x009c3b);
        cairo_paint(cr);
        setSourceRgb(cr, 0xffdf00);
        cairo_move_to(cr, W / 2.0, 12);
        cairo_line_to(cr, W - 14, H / 2.0);
        cairo_line_to(cr, W / 2.0, H - 12);
        cairo_line_to(cr, 14, H / 2.0);
        cairo_close_path(cr);
        cairo_fill(cr);
        setSourceRgb(cr, 0x002776);
        cairo_arc(cr, W / 2.0, H / 2.0, 27, 0, 2 * PI);
        cairo_fill(cr);
    } else if (code == "es") {
        setSourceRgb(cr, 0xc60b1e);
        cairo_paint(cr);
        setSourceRgb(cr, 0xffc400);
        // The yellow band runs from 30 to 90, half the height, with a quarter of red above and
        // below.
        cairo_rectangle(cr, 0, 30, W, 60);
        cairo_fill(cr);
        setSourceRgb(cr, 0xa0201a);
        cairo_rectangle(cr, 40, 46, 24, 28);
        cairo_fill(cr);
    } else if (code == "tr") {
        setSourceRgb(cr, 0xe30a17);
        cairo_paint(cr);
        setSourceRgb(cr, 0xffffff);
        // The crescent is a white disc with a smaller red one laid over it, shifted right. White
        // starts at 70 - 30 = 40 and red at 78 - 24 = 54, so the crescent is 14 wide at its
        // thickest and open to the right.
        cairo_arc(cr, 70, 60, 30, 0, 2 * PI);
        cairo_fill(cr);
        setSourceRgb(cr, 0xe30a17);
        cairo_arc(cr, 78, 60, 24, 0, 2 * PI);
        cairo_fill(cr);
        setSourceRgb(cr, 0xffffff);
        // Turning by -18 degrees puts one point of the star at exactly 180 degrees, towards the
        // crescent.
        star(cr, 112, 60, 14, -PI / 10);
    } else {
        setSourceRgb(cr, 0x012169);
        cairo_paint(cr);
        // The order makes the pattern: wide white diagonals, narrow red ones on them, then the
        // upright cross in white and in red on top of both.
        cairo_set_line_width(cr, 24);
        setSourceRgb(cr, 0xffffff);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, W, H);
        cairo_move_to(cr, W, 0);
        cairo_line_to(cr, 0, H);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 8);
        setSourceRgb(cr, 0xc8102e);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, W, H);
        cairo_move_to(cr, W, 0);
        cairo_line_to(cr, 0, H);
        cairo_stroke(cr);
        setSourceRgb(cr, 0xffffff);
        // The two bars overlap in the middle. They run the same way round, so cairo's default
        // winding rule fills the overlap too.
        cairo_rectangle(cr, W / 2.0 - 20, 0, 40, H);
        cairo_rectangle(cr, 0, H / 2.0 - 20, W, 40);
        cairo_fill(cr);
        setSourceRgb(cr, 0xc8102e);
        // The red bars are 24 wide on white ones of 40, leaving 8 of white on each side.
        cairo_rectangle(cr, W / 2.0 - 12, 0, 24, H);
        cairo_rectangle(cr, 0, H / 2.0 - 12, W, 24);
        cairo_fill(cr);
    }
    // The border is drawn without the clip. Its line is 3 wide and centred 1.5 from the edge, so
    // it covers the outer 3 pixels and stays inside the picture.
    cairo_reset_clip(cr);
    setSourceRgb(cr, 0x2a1a0a, 0.8);
    cairo_set_line_width(cr, 3);
    roundedRect(cr, 1.5, 1.5, W - 3, H - 3, 7);
    cairo_stroke(cr);
    return c.png(f);
}

// A fire creature of the waiting mini-game: a flame body standing on the
// bottom centre of its box, with a margin of transparency all round (the
// game tests its box, not its shape). Struck: paler, eyes shut, a flash.
bool creature(const fs::path& f, bool second, bool struck) {
    constexpr int W = 110, H = 130;
    Canvas c(W, H, true);
    auto* cr = c.cr;
    // The body and face are placed relative to the middle and to `base`, which is 122, so changing
    // either moves the whole figure except the flash.
    const double cx = W / 2.0, base = H - 8;
    const std::uint32_t outer = second ? 0xd04a10 : 0xe06a10, inner = second ? 0xffb030 : 0xffd040;
    if (struck) {
        // The flash is drawn first so that the body covers its middle and only the points show
        // around it.
        setSourceRgb(cr, 0xffffff, 0.55);
        star(cr, cx, 52, 46, -PI / 2);
    }
    // The flame: a drop with three tongues on top.
    cairo_move_to(cr, cx - 34, base - 26);
    // The curves climb the left side to the first tongue at y = 26, go on to the middle one at 14
    // and the right one at 24, then descend and close along the bottom. The bottom curve reaches
    // only three quarters of the way to its control points: from 96 towards 118, so to 112.5.
    cairo_curve_to(cr, cx - 40, base - 60, cx - 26, base - 78, cx - 20, base - 96);
    cairo_curve_to(cr, cx - 12, base - 80, cx - 8, base - 84, cx - 2, base - 108);
    cairo_curve_to(cr, cx + 6, base - 86, cx + 12, base - 82, cx + 22, base - 98);
    cairo_curve_to(cr, cx + 26, base - 76, cx + 42, base - 60, cx + 34, base - 26);
    cairo_curve_to(cr, cx + 30, base - 4, cx - 30, base - 4, cx - 34, base - 26);
    cairo_close_path(cr);
    auto body = cairo_pattern_create_radial(cx, base - 30, 6, cx, base - 50, 64);
    addColorStop(body, 0, struck ? 0xffffe0 : inner);
    addColorStop(body, 1, struck ? 0xffa060 : outer);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    setSourceRgb(cr, 0x5a1a04);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Face.
    setSourceRgb(cr, 0x2a0a00);
    if (struck) {
        cairo_set_line_width(cr, 3);
        // Each shut eye is a cross of two strokes. Both eyes go into one path, which is stroked
        // once after the loop.
        for (double ex : {cx - 12.0, cx + 12.0}) {
            cairo_move_to(cr, ex - 6, base - 52);
            cairo_line_to(cr, ex + 6, base - 44);
            cairo_move_to(cr, ex + 6, base - 52);
            cairo_line_to(cr, ex - 6, base - 44);
        }
        cairo_stroke(cr);
        cairo_arc(cr, cx, base - 26, 7, 0, 2 * PI);
        cairo_fill(cr);
    } else {
        for (double ex : {cx - 12.0, cx + 12.0}) {
            cairo_arc(cr, ex, base - 48, second ? 6 : 5, 0, 2 * PI);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, 3);
        // Angles grow clockwise on screen, so 0.15 to 0.85 of PI is the lower part of the circle
        // and reads as a smile.
        cairo_arc(cr, cx, base - 34, 10, 0.15 * PI, 0.85 * PI);
        cairo_stroke(cr);
    }
    return c.png(f);
}

// The blade pointer: a sword from the bottom-left corner (its grip, where
// the pointer is) to the top right; striking, it glows with a swish arc.
bool blade(const fs::path& f, bool striking) {
    constexpr int S = 72;
    Canvas c(S, S, true);
    auto* cr = c.cr;
    if (striking) {
        setSourceRgb(cr, 0xfff0a0, 0.7);
        cairo_set_line_width(cr, 5);
        // The swish is centred on (6, 66), near the grip, with radius 58. It sweeps from about -86
        // to -4 degrees, almost a quarter circle, and lies under the blade drawn next.
        cairo_arc(cr, 6, S - 6, 58, -0.48 * PI, -0.02 * PI);
        cairo_stroke(cr);
    }
    // Blade from (20, 52) to (66, 6).
    cairo_move_to(cr, 18, 48);
    cairo_line_to(cr, 62, 4);
    cairo_line_to(cr, 68, 10);
    cairo_line_to(cr, 24, 54);
    cairo_close_path(cr);
    setSourceRgb(cr, striking ? 0xffffff : 0xd8e0ea);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0x3a4452);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Guard and grip, the grip ending in the bottom-left corner.
    setSourceRgb(cr, 0xc09030);
    cairo_set_line_width(cr, 6);
    // The guard crosses the blade at a right angle. Its middle is (20, 52), the point where the
    // grip starts.
    cairo_move_to(cr, 10, 42);
    cairo_line_to(cr, 30, 62);
    cairo_stroke(cr);
    setSourceRgb(cr, 0x6a3a1a);
    cairo_set_line_width(cr, 7);
    cairo_move_to(cr, 20, 52);
    cairo_line_to(cr, 4, S - 4);
    cairo_stroke(cr);
    return c.png(f);
}

// Reads the file unchanged, without newline translation. A file that cannot be opened yields an
// empty string, not an error.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The style archive: one entry per sheet, in name order (the order of set-up).
bool styleArchive(const fs::path& file, const std::vector<fs::path>& sheets) {
    fs::remove(file);
    int error = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    std::vector<std::string> contents;
    // libzip reads these buffers only in zip_close, so the strings must live until then and must
    // not move. Without the reserve, a growing vector would move them, and a short string keeps
    // its characters inside itself, so its address would change.
    contents.reserve(sheets.size());
    for (const auto& sheet : sheets) {
        contents.push_back(readAll(sheet));
        zip_source_t* src = zip_source_buffer(z, contents.back().data(), contents.back().size(), 0);
        // A successful add hands the source over to the archive. After a failed one it is still
        // ours to free, and the archive is then discarded without being written.
        if (!src || zip_file_add(z, sheet.filename().c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // The compressing and writing happen here, so a full disk or an unwritable folder shows up in
    // this result and not in the adds above.
    return zip_close(z) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTDIR STYLES\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1], styles = argv[2];
    const fs::path art = out / "loadingnovo";
    // This also creates the output folder itself, which the background below needs. Failures of
    // the filesystem calls here throw and do not go through `ok`.
    fs::create_directories(art);
    bool ok = true;
    {
        Canvas c(kBackgroundWidth, 600, false);
        landscape(c.cr, kBackgroundWidth, 600, 0x0b0a1a, 0xb07a3e, 0x2a1a12, 1);
        // The write stands before `&& ok`, so every picture is still attempted after an earlier
        // one has failed. The same order is kept in all the lines below.
        ok = c.jpeg(out / "background.jpg") && ok;
    }
    const std::uint32_t tops[] = {0x101a30, 0x1a0f24, 0x0a1a14, 0x24100a};
    const std::uint32_t horizons[] = {0x5a7aa0, 0xa05a6a, 0x5a9a6a, 0xd08a3a};
    const std::uint32_t hills[] = {0x1a2a3a, 0x2a1a2a, 0x1a3a22, 0x3a220e};
    for (int n = 2; n <= 5; ++n) {
        Canvas c(985, 600, false);
        // The colour tables start at slide 2, hence n - 2. The seeds are 14, 21, 28 and 35, so no
        // slide shares its stars or ridges with another or with the background, which uses 1.
        landscape(c.cr, 985, 600, tops[n - 2], horizons[n - 2], hills[n - 2], static_cast<unsigned>(n * 7));
        ok = c.jpeg(art / ("fundo_" + std::to_string(n) + ".jpg")) && ok;
    }
    ok = barFrame(art / "barra.png") && ok;
    ok = icon(art / "icone_ajuda.png", 38, true) && ok;
    ok = icon(art / "icone_avisos.png", 40, false) && ok;
    ok = logo(art / "logo.png") && ok;
    for (const char* code : kLanguages) ok = flag(art / ("bandeira_" + std::string(code) + ".png"), code) && ok;
    ok = creature(art / "monstro_a.png", false, false) && ok;
    ok = creature(art / "monstro_a_golpe.png", false, true) && ok;
    ok = creature(art / "monstro_b.png", true, false) && ok;
    ok = creature(art / "monstro_b_golpe.png", true, true) && ok;
    ok = blade(art / "espada.png", false) && ok;
    ok = blade(art / "espada_golpe.png", true) && ok;

    std::vector<fs::path> sheets;
    for (const auto& e : fs::directory_iterator(styles)) {
        if (e.path().extension() == ".xml") sheets.push_back(e.path());
    }
    // A directory is listed in no particular order. Sorting fixes the order of the entries, which
    // follow the order in which they are added.
    std::sort(sheets.begin(), sheets.end());
    for (const char* code : kLanguages) {
        // Each language gets its own archive, but all are packed from the same sheets.
        const fs::path folder = out / "ui" / code / "xml";
        fs::create_directories(folder);
        ok = styleArchive(folder / "xml.png", sheets) && ok;
    }
    if (!ok) std::fprintf(stderr, "ambrel-game-files: cannot write into %s\n", out.c_str());
    return ok ? 0 : 1;
}
