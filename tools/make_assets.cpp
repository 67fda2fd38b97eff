// Draws the launcher's own pictures into the package folder:
//   fundo.jpg  1600 x 900  the login screen's background (a dusk valley)
//   logo.png    440 x 300  the emblem with the name "Ambrel Online"
//   qte/legenda_<code>.png  440 x 120  the quick-time legend per game language
//                           (zh_cn carries Portuguese, es, tr, ar): a finger
//                           over four arrows and "swipe the way the arrow points"
// Everything is drawn here from gradients and paths, so the package carries
// no picture taken from elsewhere. Usage: ambrel-make-assets <assets folder>
//
// With --gallery it draws the UI gallery movie's pictures instead (PNG, with
// transparency), sized for the 9-slice grids the gallery's style sheet gives:
//   button-back.png  120 x 40  a button back with rounded, transparent corners
//   input-back.png    73 x 28  an input field background with 10-pixel corners
//   window-back.png   96 x 96  a window back with 32-pixel corners
//   icon-star.png, icon-close.png, icon-gem.png   small icons
//
// With --mainloadingii <folder> <language> it draws the pictures of the demo
// world's UI module "mainloadingii" in that language (MainLoadingIIPictures).
#include "platform/render/CairoUtil.h"
#include "tools/MainLoadingIIPictures.h"

#include <cstdio> // before jpeglib.h, which uses FILE

#include <cairo.h>
#include <jpeglib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using ambrel::addColorStop;
using ambrel::roundedRectPath;
using ambrel::setSourceRgb;

namespace {

constexpr double PI = 3.14159265358979323846;

// A small fixed-seed generator: the same pictures on every build.
struct Semente {
    std::uint32_t s = 0x1234567u;
    double proximo() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1u << 24);
    }
};

// A ridge line across the picture: a sum of sines gives a hand-drawn look.
void serra(cairo_t* cr, double largura, double altura, double base, double amplitude, double f1, double f2,
           double fase) {
    cairo_move_to(cr, 0, altura);
    for (int x = 0; x <= static_cast<int>(largura); x += 8) {
        double y = base - amplitude * (0.6 * std::sin(x * f1 + fase) + 0.4 * std::sin(x * f2 + fase * 1.7));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, largura, altura);
    cairo_close_path(cr);
}

void desenhaTorre(cairo_t* cr, double kx, double ky, double H) {
    setSourceRgb(cr, 0x0C0608);
    cairo_rectangle(cr, kx, ky - 120, 46, H - ky + 120);
    cairo_rectangle(cr, kx - 40, ky - 70, 130, H - ky + 70);
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) cairo_rectangle(cr, kx - 2 + i * 14, ky - 132, 8, 12);
    cairo_fill(cr);
    setSourceRgb(cr, 0xF2B45A, 0.9);
    cairo_rectangle(cr, kx + 18, ky - 96, 8, 14);
    cairo_rectangle(cr, kx - 20, ky - 50, 8, 12);
    cairo_rectangle(cr, kx + 60, ky - 50, 8, 12);
    cairo_fill(cr);
}

void desenhaFundo(cairo_t* cr, int W, int H) {
    // Sky: deep night at the top to a warm amber glow at the horizon.
    auto ceu = cairo_pattern_create_linear(0, 0, 0, H * 0.72);
    addColorStop(ceu, 0.0, 0x0B0A1A);
    addColorStop(ceu, 0.45, 0x2A1B33);
    addColorStop(ceu, 0.8, 0x7A4526);
    addColorStop(ceu, 1.0, 0xC98A3E);
    cairo_set_source(cr, ceu);
    cairo_paint(cr);
    cairo_pattern_destroy(ceu);

    // Stars in the upper sky.
    Semente r;
    for (int i = 0; i < 260; ++i) {
        double x = r.proximo() * W, y = r.proximo() * H * 0.45, t = r.proximo();
        setSourceRgb(cr, 0xFFF4D8, 0.25 + 0.6 * t * (1 - y / (H * 0.45)));
        cairo_arc(cr, x, y, 0.6 + 1.2 * t * t, 0, 2 * PI);
        cairo_fill(cr);
    }

    // A low moon with a soft halo, at the right, clear of the logo (the
    // login panel covers the middle of the right half).
    double mx = W * 0.9, my = H * 0.3;
    auto halo = cairo_pattern_create_radial(mx, my, 30, mx, my, 260);
    addColorStop(halo, 0, 0xFFD9A0, 0.35);
    addColorStop(halo, 1, 0xFFD9A0, 0.0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    setSourceRgb(cr, 0xFBE7C0);
    cairo_arc(cr, mx, my, 46, 0, 2 * PI);
    cairo_fill(cr);

    // Three ranges of hills, lighter far away, darker near; a small keep
    // with lit windows stands between the middle and the near range, left
    // of where the logo sits.
    struct Faixa {
        double base, amplitude, f1, f2, fase;
        std::uint32_t cor;
    } faixas[] = {
        {H * 0.62, 60, 0.004, 0.011, 0.5, 0x4A2E34},
        {H * 0.72, 48, 0.006, 0.017, 2.1, 0x2B1A22},
        {H * 0.84, 36, 0.003, 0.021, 4.0, 0x150B0E},
    };
    for (int i = 0; i < 3; ++i) {
        if (i == 2) desenhaTorre(cr, W * 0.085, H * 0.8, H);
        auto& f = faixas[i];
        serra(cr, W, H, f.base, f.amplitude, f.f1, f.f2, f.fase);
        setSourceRgb(cr, f.cor);
        cairo_fill(cr);
    }

    // Mist on the valley floor.
    auto nevoa = cairo_pattern_create_linear(0, H * 0.7, 0, H);
    addColorStop(nevoa, 0, 0xC98A3E, 0.0);
    addColorStop(nevoa, 0.5, 0xC98A3E, 0.12);
    addColorStop(nevoa, 1, 0x000000, 0.5);
    cairo_set_source(cr, nevoa);
    cairo_paint(cr);
    cairo_pattern_destroy(nevoa);
}

void texto(cairo_t* cr, const char* fonte, const std::string& s, double cx, double y, std::uint32_t cor,
           double contorno) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    PangoFontDescription* d = pango_font_description_from_string(fonte);
    pango_layout_set_font_description(l, d);
    pango_layout_set_text(l, s.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    cairo_move_to(cr, cx - w / 2.0, y);
    pango_cairo_layout_path(cr, l);
    if (contorno > 0) {
        setSourceRgb(cr, 0x1A0D05, 0.9);
        cairo_set_line_width(cr, contorno);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    auto ouro = cairo_pattern_create_linear(0, y, 0, y + h);
    addColorStop(ouro, 0, 0xFFF0C0);
    addColorStop(ouro, 0.55, cor);
    addColorStop(ouro, 1, 0x9A6A2A);
    cairo_set_source(cr, ouro);
    cairo_fill(cr);
    cairo_pattern_destroy(ouro);
    pango_font_description_free(d);
    g_object_unref(l);
}

void desenhaLogo(cairo_t* cr, int W, int /*H*/) {
    double cx = W / 2.0;
    // Emblem: a gold diamond holding an amber gem, between two wings of rays.
    setSourceRgb(cr, 0xE8C277, 0.5);
    cairo_set_line_width(cr, 3);
    for (int lado : {-1, 1}) {
        for (int i = 0; i < 5; ++i) {
            double y = 60 + i * 11;
            cairo_move_to(cr, cx + lado * 62, y);
            cairo_line_to(cr, cx + lado * (150 - i * 18), y - 10 + i * 3);
        }
    }
    cairo_stroke(cr);

    auto losango = [&](double r) {
        cairo_move_to(cr, cx, 82 - r);
        cairo_line_to(cr, cx + r * 0.8, 82);
        cairo_line_to(cr, cx, 82 + r);
        cairo_line_to(cr, cx - r * 0.8, 82);
        cairo_close_path(cr);
    };
    losango(64);
    setSourceRgb(cr, 0x1A0D05);
    cairo_fill(cr);
    losango(58);
    auto borda = cairo_pattern_create_linear(0, 20, 0, 150);
    addColorStop(borda, 0, 0xFFF0C0);
    addColorStop(borda, 0.5, 0xE8C277);
    addColorStop(borda, 1, 0x8A5A22);
    cairo_set_source(cr, borda);
    cairo_fill(cr);
    cairo_pattern_destroy(borda);
    losango(40);
    auto gema = cairo_pattern_create_radial(cx - 8, 70, 4, cx, 82, 44);
    addColorStop(gema, 0, 0xFFE3A0);
    addColorStop(gema, 0.4, 0xE08A2A);
    addColorStop(gema, 1, 0x6B2A0A);
    cairo_set_source(cr, gema);
    cairo_fill(cr);
    cairo_pattern_destroy(gema);

    texto(cr, "DejaVu Serif Bold 64px", "Ambrel", cx, 150, 0xE8C277, 6);
    texto(cr, "DejaVu Sans Bold 30px", "O N L I N E", cx, 238, 0xE8C277, 4);
}

bool gravaJpeg(cairo_surface_t* s, const std::string& caminho, int qualidade) {
    FILE* f = std::fopen(caminho.c_str(), "wb");
    if (!f) return false;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* px = cairo_image_surface_get_data(s);

    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, qualidade, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> linha(static_cast<std::size_t>(w) * 3);
    while (c.next_scanline < c.image_height) {
        auto* src = reinterpret_cast<const std::uint32_t*>(px + static_cast<std::size_t>(c.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = src[x]; // opaque, so premultiplication is moot
            linha[x * 3 + 0] = (p >> 16) & 255;
            linha[x * 3 + 1] = (p >> 8) & 255;
            linha[x * 3 + 2] = p & 255;
        }
        JSAMPROW row = linha.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// Gallery pictures: the parts a 9-slice grid stretches (between the corners)
// are flat along the stretch, so a stretched picture keeps its look.
void desenhaBotao(cairo_t* cr, int W, int H) {
    roundedRectPath(cr, 1, 1, W - 2, H - 2, 11);
    auto* g = cairo_pattern_create_linear(0, 0, 0, H);
    addColorStop(g, 0, 0xB07A2E);
    addColorStop(g, 0.5, 0x7A4A18);
    addColorStop(g, 1, 0x4E2C0C);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setSourceRgb(cr, 0xF2CE7A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRectPath(cr, 4, 4, W - 8, H / 2.0 - 3, 8);
    setSourceRgb(cr, 0xFFFFFF, 0.16);
    cairo_fill(cr);
}

void desenhaCampo(cairo_t* cr, int W, int H) {
    roundedRectPath(cr, 1, 1, W - 2, H - 2, 8);
    setSourceRgb(cr, 0x1A100A);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0xC8A25A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRectPath(cr, 4, 4, W - 8, H - 8, 5);
    setSourceRgb(cr, 0x000000, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void desenhaJanela(cairo_t* cr, int W, int H) {
    roundedRectPath(cr, 2, 2, W - 4, H - 4, 16);
    setSourceRgb(cr, 0x24160E);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0xE8C277);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRectPath(cr, 8, 8, W - 16, H - 16, 10);
    setSourceRgb(cr, 0x8A6430);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A small diamond in each corner, inside the 32-pixel corners.
    const double c[4][2] = {{16, 16}, {W - 16.0, 16}, {16, H - 16.0}, {W - 16.0, H - 16.0}};
    for (auto& p : c) {
        cairo_move_to(cr, p[0], p[1] - 5);
        cairo_line_to(cr, p[0] + 5, p[1]);
        cairo_line_to(cr, p[0], p[1] + 5);
        cairo_line_to(cr, p[0] - 5, p[1]);
        cairo_close_path(cr);
    }
    setSourceRgb(cr, 0xF2CE7A);
    cairo_fill(cr);
}

void desenhaEstrela(cairo_t* cr, int W, int H) {
    const double cx = W / 2.0, cy = H / 2.0 + 1, R = W / 2.0 - 1, r = R * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double a = -PI / 2 + i * PI / 5, raio = i % 2 ? r : R;
        if (i == 0) cairo_move_to(cr, cx + raio * std::cos(a), cy + raio * std::sin(a));
        else cairo_line_to(cr, cx + raio * std::cos(a), cy + raio * std::sin(a));
    }
    cairo_close_path(cr);
    setSourceRgb(cr, 0xFFD24A);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0x8A5A10);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void desenhaFechar(cairo_t* cr, int W, int H) {
    cairo_arc(cr, W / 2.0, H / 2.0, W / 2.0 - 1, 0, 2 * PI);
    setSourceRgb(cr, 0xB0302A);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0xF2CE7A);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double m = W * 0.32;
    cairo_move_to(cr, m, m);
    cairo_line_to(cr, W - m, H - m);
    cairo_move_to(cr, W - m, m);
    cairo_line_to(cr, m, H - m);
    setSourceRgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void desenhaGema(cairo_t* cr, int W, int H) {
    cairo_move_to(cr, W / 2.0, 1);
    cairo_line_to(cr, W - 2, H * 0.38);
    cairo_line_to(cr, W / 2.0, H - 1);
    cairo_line_to(cr, 2, H * 0.38);
    cairo_close_path(cr);
    auto* g = cairo_pattern_create_linear(0, 0, W, H);
    addColorStop(g, 0, 0x9FE0FF);
    addColorStop(g, 1, 0x1C5AB0);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setSourceRgb(cr, 0xE8F6FF);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

bool gravaPng(const std::filesystem::path& dir, const char* nome, int W, int H, void (*desenho)(cairo_t*, int, int)) {
    auto* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    auto* cr = cairo_create(s);
    desenho(cr, W, H);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const bool ok = cairo_surface_write_to_png(s, (dir / nome).string().c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool desenhaGaleria(const std::filesystem::path& dir) {
    bool ok = gravaPng(dir, "button-back.png", 120, 40, desenhaBotao);
    ok = gravaPng(dir, "input-back.png", 73, 28, desenhaCampo) && ok;
    ok = gravaPng(dir, "window-back.png", 96, 96, desenhaJanela) && ok;
    ok = gravaPng(dir, "icon-star.png", 28, 28, desenhaEstrela) && ok;
    ok = gravaPng(dir, "icon-close.png", 24, 24, desenhaFechar) && ok;
    return gravaPng(dir, "icon-gem.png", 32, 32, desenhaGema) && ok;
}

// The quick-time legend: a finger over the four arrows beside the text.
struct Legenda {
    const char* codigo;
    const char* texto;
};
constexpr Legenda LEGENDAS[] = {
    {"zh_cn", "Deslize o dedo na direção da seta"},
    {"es", "Desliza el dedo en la dirección de la flecha"},
    {"tr", "Parmağınızı ok yönünde kaydırın"},
    {"ar", "اسحب إصبعك في اتجاه السهم"},
};

void seta(cairo_t* cr, double cx, double cy, double angulo) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angulo);
    // Pointing right: a shaft and a head.
    cairo_move_to(cr, -9, -4);
    cairo_line_to(cr, 2, -4);
    cairo_line_to(cr, 2, -10);
    cairo_line_to(cr, 13, 0);
    cairo_line_to(cr, 2, 10);
    cairo_line_to(cr, 2, 4);
    cairo_line_to(cr, -9, 4);
    cairo_close_path(cr);
    cairo_restore(cr);
    auto g = cairo_pattern_create_linear(cx, cy - 12, cx, cy + 12);
    addColorStop(g, 0, 0xFFF0C0);
    addColorStop(g, 1, 0xC8923A);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setSourceRgb(cr, 0x1A0D05, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void dedo(cairo_t* cr, double cx, double cy) {
    // A raised index finger, leaning right, its tip on the centre of the cross.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.5);
    cairo_new_path(cr);
    roundedRectPath(cr, -6, -4, 12, 30, 6);
    roundedRectPath(cr, -11, 18, 24, 20, 8);
    setSourceRgb(cr, 0xF2D2B0);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0x5A3418);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRectPath(cr, -4, -2, 8, 8, 3);
    setSourceRgb(cr, 0xFFF2E4);
    cairo_fill(cr);
    cairo_restore(cr);
}

void desenhaLegenda(cairo_t* cr, int W, int H, const char* texto) {
    roundedRectPath(cr, 2, 2, W - 4, H - 4, 18);
    setSourceRgb(cr, 0x1A0E08, 0.84);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0xE8C277);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);

    const double cx = 66, cy = 60;
    seta(cr, cx, cy - 36, -PI / 2);
    seta(cr, cx + 38, cy, 0);
    seta(cr, cx, cy + 36, PI / 2);
    seta(cr, cx - 38, cy, PI);
    dedo(cr, cx + 2, cy + 2);

    PangoLayout* l = pango_cairo_create_layout(cr);
    PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans Bold 24px");
    pango_layout_set_font_description(l, d);
    pango_layout_set_width(l, 290 * PANGO_SCALE);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD);
    pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
    pango_layout_set_text(l, texto, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    cairo_move_to(cr, 132, (H - h) / 2.0);
    pango_cairo_layout_path(cr, l);
    setSourceRgb(cr, 0x1A0D05, 0.9);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setSourceRgb(cr, 0xFFF2C8);
    cairo_fill(cr);
    pango_font_description_free(d);
    g_object_unref(l);
}

bool desenhaLegendas(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir / "qte", ec);
    bool ok = true;
    for (const auto& legenda : LEGENDAS) {
        auto* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 440, 120);
        auto* cr = cairo_create(s);
        desenhaLegenda(cr, 440, 120, legenda.texto);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const auto caminho = dir / "qte" / (std::string("legenda_") + legenda.codigo + ".png");
        ok = cairo_surface_write_to_png(s, caminho.string().c_str()) == CAIRO_STATUS_SUCCESS && ok;
        cairo_surface_destroy(s);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--gallery") {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        if (desenhaGaleria(argv[2])) return 0;
        std::fprintf(stderr, "ambrel-make-assets: cannot write into %s\n", argv[2]);
        return 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--mainloadingii") {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        if (mainloadingii::drawPictures(argv[2], argv[3])) return 0;
        std::fprintf(stderr, "ambrel-make-assets: cannot write into %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder> | --gallery <folder> | --mainloadingii <folder> <language>\n",
                     argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    auto* fundo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 900);
    auto* cr = cairo_create(fundo);
    desenhaFundo(cr, 1600, 900);
    cairo_destroy(cr);
    cairo_surface_flush(fundo);
    bool ok = gravaJpeg(fundo, (dir / "fundo.jpg").string(), 88);
    cairo_surface_destroy(fundo);

    auto* logo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 440, 300);
    cr = cairo_create(logo);
    desenhaLogo(cr, 440, 300);
    cairo_destroy(cr);
    ok = cairo_surface_write_to_png(logo, (dir / "logo.png").string().c_str()) == CAIRO_STATUS_SUCCESS && ok;
    cairo_surface_destroy(logo);
    ok = desenhaLegendas(dir) && ok;

    if (!ok) {
        std::fprintf(stderr, "ambrel-make-assets: cannot write into %s\n", dir.string().c_str());
        return 1;
    }
    return 0;
}
