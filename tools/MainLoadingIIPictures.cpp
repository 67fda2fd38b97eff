// The character creation screen's pictures for the demo world's UI module
// "mainloadingii". Every picture is drawn at the size its style sheet entry
// shows it at, so nothing is stretched; texts are fitted to their pictures.
//
//   MainFigureBack   1000 x 600  the screen's night backdrop, a lit floor where the portrait stands
//   ChooseBack        658 x 260  the choice panel with the six heroes in their slanted cards
//   RoleIconMask      120 x 200  a tile's veil over its hero: a slanted card, corners transparent
//   RoleIcon_1..6     480 x 600  the portraits, drawn right of x 158 (the sheet shifts them left by 158)
//   JobIcon_1..3     218 x 36, 166 x 44, 213 x 44   ribbons naming the three callings
//   SelectRoleAlert   190 x 28   the choice panel's hint
//   EnterBack         221 x 67   the back of the enter and confirm buttons
//   EnterTxt, ConfirmTxt   191 x 35, 148 x 31   their labels
//   BackBTn, BackTxt  40 x 40, 39 x 14   the back button and its label
//   InputBack          73 x 28   the name field's back, 10-pixel corners for its 9-slice grid
//   RoleNameBack       86 x 26   the label plate left of the name field
#include "tools/MainLoadingIIPictures.h"

#include "platform/render/CairoUtil.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

using ambrel::addColorStop;
using ambrel::roundedRectPath;
using ambrel::setSourceRgb;

namespace mainloadingii {
namespace {

constexpr double PI = 3.14159265358979323846;

// The texts drawn into the pictures, per language.
struct Words {
    const char* back;
    const char* confirm;
    const char* enter;
    const char* name;
    const char* chooseHero;
    const char* jobs[3];
};

const Words& wordsFor(const std::string& language) {
    static const std::map<std::string, Words> table = {
        {"zh_cn",
         {"Voltar", "Confirmar", "Entrar no jogo", "Nome", "Escolha seu herói", {"Guardião", "Arcanista", "Caçador"}}},
        {"es",
         {"Volver", "Confirmar", "Entrar al juego", "Nombre", "Elige tu héroe", {"Guardián", "Arcanista", "Cazador"}}},
        {"tr", {"Geri", "Onayla", "Oyuna gir", "İsim", "Kahramanını seç", {"Muhafız", "Büyücü", "Avcı"}}},
        {"en", {"Back", "Confirm", "Enter the game", "Name", "Choose your hero", {"Guardian", "Arcanist", "Hunter"}}},
    };
    auto it = table.find(language);
    return it == table.end() ? table.at("en") : it->second;
}

// One picture being drawn; written as a PNG with its transparency.
class Picture {
public:
    Picture(int w, int h) : w(w), h(h) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface_);
    }
    ~Picture() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool save(const std::filesystem::path& dir, const std::string& name) {
        cairo_surface_flush(surface_);
        return cairo_surface_write_to_png(surface_, (dir / (name + ".png")).string().c_str()) == CAIRO_STATUS_SUCCESS;
    }

    const int w, h;
    cairo_t* cr;

private:
    cairo_surface_t* surface_;
};

// The tile's slanted card with its box at (ox, oy).
void tilePath(cairo_t* cr, double ox, double oy) {
    cairo_move_to(cr, ox + kTileSlant, oy + kTileTop);
    cairo_line_to(cr, ox + kTileWidth, oy + kTileTop);
    cairo_line_to(cr, ox + kTileWidth - kTileSlant, oy + kTileHeight);
    cairo_line_to(cr, ox, oy + kTileHeight);
    cairo_close_path(cr);
}

// A text in the pictures' gold, outlined, centred on (cx, cy) and made
// smaller until it fits maxWidth.
void goldText(cairo_t* cr, const std::string& text, double size, double cx, double cy, double maxWidth,
              std::uint32_t face = 0xF2CE7A, double outline = 3) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    int w = 0, h = 0;
    for (;; size -= 0.5) {
        PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans Bold");
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        pango_layout_set_text(layout, text.c_str(), -1);
        pango_layout_get_pixel_size(layout, &w, &h);
        if (w <= maxWidth - outline || size <= 6) break;
    }
    const double x = cx - w / 2.0, y = cy - h / 2.0;
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    if (outline > 0) {
        setSourceRgb(cr, 0x1A0D05, 0.92);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    auto* g = cairo_pattern_create_linear(0, y, 0, y + h);
    addColorStop(g, 0, 0xFFF4D0);
    addColorStop(g, 0.55, face);
    addColorStop(g, 1, 0xA8742E);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    g_object_unref(layout);
}

// --- the heroes ---

struct Hero {
    int job; // 0 guardian, 1 arcanist, 2 hunter
    bool male;
    std::uint32_t skin, hair, main, dark, accent;
};

// Roles 1 to 6: two per calling, odd roles male (the creation request's sex 1).
Hero heroOf(int role) {
    static const Hero heroes[6] = {
        {0, true, 0xE2B08A, 0x3A2416, 0x8FA3B8, 0x3A4858, 0xB0282A},
        {0, false, 0xEEC39E, 0xD9B45A, 0x9DB0C4, 0x3F4D5E, 0xB0282A},
        {1, true, 0xD6A27C, 0xD8D8E0, 0x6A3A9A, 0x2A1245, 0x62E0FF},
        {1, false, 0xF0C8A6, 0x141018, 0x7A40A8, 0x2E1450, 0x62E0FF},
        {2, true, 0xC99068, 0x8A3A1E, 0x5E7E36, 0x26361A, 0x9A6A3A},
        {2, false, 0xE6B896, 0xB8401E, 0x6A8A3E, 0x2A3C1C, 0x9A6A3A},
    };
    return heroes[std::clamp(role, 1, 6) - 1];
}

void fillVertical(cairo_t* cr, double y0, double y1, std::uint32_t top, std::uint32_t bottom, double alpha = 1) {
    auto* g = cairo_pattern_create_linear(0, y0, 0, y1);
    addColorStop(g, 0, top, alpha);
    addColorStop(g, 1, bottom, alpha);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A hero from the head down to the waist: 520 units tall at scale 1, its
// axis at cx, its top at top.
void drawHero(cairo_t* cr, int role, double cx, double top, double s) {
    const Hero h = heroOf(role);
    auto X = [&](double u) { return cx + u * s; };
    auto Y = [&](double u) { return top + u * s; };
    const double shoulder = h.male ? 128 : 108, waist = h.male ? 92 : 78;

    // Behind the body: the guardian's cape, the hunter's bow, long hair.
    if (h.job == 0) {
        cairo_move_to(cr, X(-shoulder + 10), Y(150));
        cairo_curve_to(cr, X(-shoulder - 40), Y(300), X(-shoulder - 30), Y(460), X(-shoulder - 10), Y(520));
        cairo_line_to(cr, X(shoulder + 10), Y(520));
        cairo_curve_to(cr, X(shoulder + 30), Y(460), X(shoulder + 40), Y(300), X(shoulder - 10), Y(150));
        cairo_close_path(cr);
        fillVertical(cr, Y(150), Y(520), h.accent, 0x4A0E10);
    } else if (h.job == 2) {
        cairo_set_line_width(cr, 7 * s);
        const double r = 180 * s, a = PI * 0.42;
        cairo_arc(cr, X(-60), Y(260), r, -a, a);
        setSourceRgb(cr, 0x6A4A22);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1.5 * s);
        cairo_move_to(cr, X(-60) + r * std::cos(-a), Y(260) + r * std::sin(-a));
        cairo_line_to(cr, X(-60) + r * std::cos(a), Y(260) + r * std::sin(a));
        setSourceRgb(cr, 0xE8DCC0, 0.8);
        cairo_stroke(cr);
    }
    if (!h.male) {
        cairo_move_to(cr, X(-52), Y(60));
        cairo_curve_to(cr, X(-80), Y(160), X(-70), Y(240), X(-40), Y(290));
        cairo_line_to(cr, X(40), Y(290));
        cairo_curve_to(cr, X(70), Y(240), X(80), Y(160), X(52), Y(60));
        cairo_close_path(cr);
        setSourceRgb(cr, h.hair);
        cairo_fill(cr);
    }

    // Body: shoulders to waist.
    cairo_move_to(cr, X(-26), Y(122));
    cairo_curve_to(cr, X(-shoulder + 20), Y(130), X(-shoulder), Y(150), X(-shoulder), Y(190));
    cairo_line_to(cr, X(-waist), Y(520));
    cairo_line_to(cr, X(waist), Y(520));
    cairo_line_to(cr, X(shoulder), Y(190));
    cairo_curve_to(cr, X(shoulder), Y(150), X(shoulder - 20), Y(130), X(26), Y(122));
    cairo_close_path(cr);
    fillVertical(cr, Y(122), Y(520), h.main, h.dark);

    // Neck and head.
    cairo_rectangle(cr, X(-16), Y(96), 32 * s, 34 * s);
    setSourceRgb(cr, h.skin);
    cairo_fill(cr);
    cairo_arc(cr, X(0), Y(66), 44 * s, 0, 2 * PI);
    auto* face = cairo_pattern_create_radial(X(-12), Y(52), 6 * s, X(0), Y(66), 46 * s);
    addColorStop(face, 0, 0xFFE6CC);
    addColorStop(face, 1, h.skin);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    for (int side : {-1, 1}) {
        cairo_arc(cr, X(side * 15), Y(68), 4.5 * s, 0, 2 * PI);
        setSourceRgb(cr, 0x1E140E);
        cairo_fill(cr);
    }
    cairo_move_to(cr, X(-10), Y(88));
    cairo_curve_to(cr, X(-4), Y(93), X(4), Y(93), X(10), Y(88));
    cairo_set_line_width(cr, 2.2 * s);
    setSourceRgb(cr, 0x8A4A3A);
    cairo_stroke(cr);
    // Hair over the brow (or the arcanist's hood).
    if (h.job == 1) {
        cairo_move_to(cr, X(-60), Y(120));
        cairo_curve_to(cr, X(-70), Y(40), X(-40), Y(6), X(0), Y(2));
        cairo_curve_to(cr, X(40), Y(6), X(70), Y(40), X(60), Y(120));
        cairo_curve_to(cr, X(48), Y(70), X(30), Y(36), X(0), Y(34));
        cairo_curve_to(cr, X(-30), Y(36), X(-48), Y(70), X(-60), Y(120));
        cairo_close_path(cr);
        fillVertical(cr, Y(2), Y(120), h.main, h.dark);
        cairo_move_to(cr, X(-30), Y(40));
        cairo_curve_to(cr, X(-20), Y(30), X(20), Y(30), X(30), Y(40));
        cairo_line_to(cr, X(30), Y(48));
        cairo_curve_to(cr, X(10), Y(40), X(-10), Y(40), X(-30), Y(48));
        cairo_close_path(cr);
        setSourceRgb(cr, h.hair);
        cairo_fill(cr);
    } else {
        cairo_move_to(cr, X(-46), Y(64));
        cairo_curve_to(cr, X(-48), Y(26), X(-22), Y(16), X(0), Y(18));
        cairo_curve_to(cr, X(24), Y(16), X(48), Y(26), X(46), Y(64));
        cairo_curve_to(cr, X(30), Y(42), X(-20), Y(36), X(-46), Y(64));
        cairo_close_path(cr);
        setSourceRgb(cr, h.hair);
        cairo_fill(cr);
    }

    // Calling details over the body.
    if (h.job == 0) {
        for (int side : {-1, 1}) {
            cairo_arc(cr, X(side * (shoulder - 18)), Y(172), 40 * s, 0, 2 * PI);
            fillVertical(cr, Y(132), Y(212), 0xD8E2EE, h.dark);
            cairo_arc(cr, X(side * (shoulder - 18)), Y(172), 40 * s, 0, 2 * PI);
            cairo_set_line_width(cr, 3 * s);
            setSourceRgb(cr, 0xF2CE7A);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, X(0), Y(200));
        cairo_line_to(cr, X(34), Y(240));
        cairo_line_to(cr, X(0), Y(330));
        cairo_line_to(cr, X(-34), Y(240));
        cairo_close_path(cr);
        setSourceRgb(cr, 0xF2CE7A);
        cairo_fill(cr);
    } else if (h.job == 1) {
        cairo_move_to(cr, X(0), Y(130));
        cairo_line_to(cr, X(0), Y(520));
        cairo_set_line_width(cr, 6 * s);
        setSourceRgb(cr, 0xF2CE7A, 0.85);
        cairo_stroke(cr);
        const double ox = X(h.male ? 70 : -70), oy = Y(360);
        auto* orb = cairo_pattern_create_radial(ox, oy, 2 * s, ox, oy, 60 * s);
        addColorStop(orb, 0, 0xFFFFFF, 1);
        addColorStop(orb, 0.35, h.accent, 0.9);
        addColorStop(orb, 1, h.accent, 0);
        cairo_set_source(cr, orb);
        cairo_arc(cr, ox, oy, 60 * s, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_destroy(orb);
    } else {
        cairo_move_to(cr, X(-shoulder + 20), Y(170));
        cairo_line_to(cr, X(waist - 4), Y(470));
        cairo_set_line_width(cr, 18 * s);
        setSourceRgb(cr, h.accent);
        cairo_stroke(cr);
        cairo_rectangle(cr, X(-waist), Y(430), 2 * waist * s, 22 * s);
        setSourceRgb(cr, 0x3A2614);
        cairo_fill(cr);
        cairo_arc(cr, X(0), Y(441), 13 * s, 0, 2 * PI);
        setSourceRgb(cr, 0xF2CE7A);
        cairo_fill(cr);
    }
}

std::uint32_t jobGlow(int job) {
    static const std::uint32_t glow[3] = {0x6A8AC8, 0xA060E0, 0x80B050};
    return glow[std::clamp(job, 0, 2)];
}

// --- the pictures ---

void mainFigureBack(cairo_t* cr, int W, int H) {
    auto* sky = cairo_pattern_create_linear(0, 0, 0, H);
    addColorStop(sky, 0, 0x0B0A1C);
    addColorStop(sky, 0.55, 0x24183A);
    addColorStop(sky, 0.82, 0x3A2034);
    addColorStop(sky, 1, 0x140A12);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // Faint stars; the clip of twinkling ones plays above them.
    std::uint32_t seed = 0x51ED27u;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 180; ++i) {
        const double x = next() * W, y = next() * H * 0.6, t = next();
        setSourceRgb(cr, 0xFFF4D8, 0.15 + 0.45 * t);
        cairo_arc(cr, x, y, 0.5 + t, 0, 2 * PI);
        cairo_fill(cr);
    }
    // Far hills, then the lit floor where the portrait stands.
    cairo_move_to(cr, 0, H);
    for (int x = 0; x <= W; x += 10)
        cairo_line_to(cr, x, H * 0.74 - 30 * std::sin(x * 0.006 + 1.1) - 14 * std::sin(x * 0.017));
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    setSourceRgb(cr, 0x1A0F1E);
    cairo_fill(cr);
    auto* floor = cairo_pattern_create_radial(190, 560, 10, 190, 560, 260);
    addColorStop(floor, 0, 0xF2B45A, 0.55);
    addColorStop(floor, 0.5, 0xA05A2A, 0.2);
    addColorStop(floor, 1, 0x000000, 0);
    cairo_set_source(cr, floor);
    cairo_paint(cr);
    cairo_pattern_destroy(floor);
    // A darker vignette at the edges.
    auto* edge = cairo_pattern_create_radial(W / 2.0, H / 2.0, H * 0.4, W / 2.0, H / 2.0, W * 0.7);
    addColorStop(edge, 0, 0x000000, 0);
    addColorStop(edge, 1, 0x000000, 0.55);
    cairo_set_source(cr, edge);
    cairo_paint(cr);
    cairo_pattern_destroy(edge);
}

// Where the sheet puts the six tiles on the choice panel.
constexpr double kTileX[6] = {13, 112, 211, 309, 406, 504};
constexpr double kTileY[6] = {26, 26, 14, 15, 24, 24};

void chooseBack(cairo_t* cr, int W, int H) {
    roundedRectPath(cr, 1.5, 1.5, W - 3, H - 3, 16);
    fillVertical(cr, 0, H, 0x241830, 0x120A16, 0.94);
    roundedRectPath(cr, 1.5, 1.5, W - 3, H - 3, 16);
    setSourceRgb(cr, 0xC8A25A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
        const int role = i + 1;
        const double ox = kTileX[i], oy = kTileY[i];
        cairo_save(cr);
        tilePath(cr, ox, oy);
        cairo_clip(cr);
        const double cx = ox + 64, cy = oy + 120;
        auto* g = cairo_pattern_create_radial(cx, cy - 30, 6, cx, cy, 140);
        addColorStop(g, 0, jobGlow(heroOf(role).job), 0.9);
        addColorStop(g, 1, 0x0C0810, 1);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        drawHero(cr, role, ox + 62, oy + 34, 0.33);
        cairo_restore(cr);
        tilePath(cr, ox, oy);
        setSourceRgb(cr, 0x6A5030);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

void roleIconMask(cairo_t* cr, int, int) {
    tilePath(cr, 0, 0);
    auto* g = cairo_pattern_create_linear(0, kTileTop, 0, kTileHeight);
    addColorStop(g, 0, 0x0A0814, 0.5);
    addColorStop(g, 1, 0x0A0814, 0.72);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setSourceRgb(cr, 0xC8A25A, 0.55);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void roleIcon(cairo_t* cr, int role) {
    // The hero's axis at x 320: the sheet's shift of 158 puts it at x 192
    // of the screen, over the backdrop's lit floor.
    const double cx = 320;
    auto* glow = cairo_pattern_create_radial(cx, 300, 20, cx, 320, 155);
    addColorStop(glow, 0, jobGlow(heroOf(role).job), 0.55);
    addColorStop(glow, 1, jobGlow(heroOf(role).job), 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, 320, 155, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // The hero ends at the waist: it fades out there instead of ending on a
    // straight edge.
    cairo_push_group(cr);
    drawHero(cr, role, cx, 70, 0.9);
    cairo_pop_group_to_source(cr);
    auto* fade = cairo_pattern_create_linear(0, 420, 0, 540);
    addColorStop(fade, 0, 0x000000, 1);
    addColorStop(fade, 1, 0x000000, 0);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
}

// A ribbon of width w centred on cx, 30 units high in the middle of the
// picture, its text fitted inside; the three ribbons look alike whatever
// their pictures' heights.
void ribbonPath(cairo_t* cr, double x0, double x1, double top, double bottom, double notch) {
    cairo_move_to(cr, x0, top);
    cairo_line_to(cr, x1, top);
    cairo_line_to(cr, x1 - notch, (top + bottom) / 2);
    cairo_line_to(cr, x1, bottom);
    cairo_line_to(cr, x0, bottom);
    cairo_line_to(cr, x0 + notch, (top + bottom) / 2);
    cairo_close_path(cr);
}

void ribbon(cairo_t* cr, int H, double cx, double w, const std::string& text) {
    const double x0 = cx - w / 2, x1 = cx + w / 2, top = (H - 30) / 2.0, bottom = top + 30, notch = 10;
    ribbonPath(cr, x0, x1, top, bottom, notch);
    fillVertical(cr, top, bottom, 0x8A2A20, 0x4A1010);
    ribbonPath(cr, x0, x1, top, bottom, notch);
    setSourceRgb(cr, 0xF2CE7A);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    goldText(cr, text, 18, cx, H / 2.0, w - 2 * notch - 12, 0xF2CE7A, 2.5);
}

void enterBack(cairo_t* cr, int W, int H) {
    roundedRectPath(cr, 3, 3, W - 6, H - 6, 18);
    fillVertical(cr, 3, H - 3, 0xC08A38, 0x5A3010);
    roundedRectPath(cr, 3, 3, W - 6, H - 6, 18);
    setSourceRgb(cr, 0xFFE3A0);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    roundedRectPath(cr, 8, 7, W - 16, H / 2.0 - 6, 12);
    setSourceRgb(cr, 0xFFFFFF, 0.16);
    cairo_fill(cr);
}

// The sheet lays the button's label over its lower part (y 31 to 45), so
// the round button keeps to the upper 30 units.
void backButton(cairo_t* cr, int W, int) {
    const double cx = W / 2.0, cy = 15, r = 13.5;
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    fillVertical(cr, cy - r, cy + r, 0x4A2C18, 0x1E100A);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    setSourceRgb(cr, 0xF2CE7A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, cx + 5, cy - 7);
    cairo_line_to(cr, cx - 4, cy);
    cairo_line_to(cr, cx + 5, cy + 7);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void inputBack(cairo_t* cr, int W, int H) {
    roundedRectPath(cr, 1, 1, W - 2, H - 2, 8);
    setSourceRgb(cr, 0x1A100A, 0.92);
    cairo_fill_preserve(cr);
    setSourceRgb(cr, 0xC8A25A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRectPath(cr, 4, 4, W - 8, H - 8, 5);
    setSourceRgb(cr, 0x000000, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void roleNameBack(cairo_t* cr, int W, int H, const std::string& text) {
    roundedRectPath(cr, 1, 1, W - 2, H - 2, 7);
    fillVertical(cr, 1, H - 1, 0x7A2A1E, 0x3A100C);
    roundedRectPath(cr, 1, 1, W - 2, H - 2, 7);
    setSourceRgb(cr, 0xE8C277);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    goldText(cr, text, 15, W / 2.0, H / 2.0, W - 10, 0xF2CE7A, 2);
}

} // namespace

bool drawPictures(const std::filesystem::path& dir, const std::string& language) {
    const Words& words = wordsFor(language);
    bool ok = true;
    auto draw = [&](const std::string& name, int w, int h, auto&& paint) {
        Picture p(w, h);
        paint(p.cr, w, h);
        ok = p.save(dir, name) && ok;
    };
    draw("MainFigureBack", 1000, 600, mainFigureBack);
    draw("ChooseBack", 658, 260, chooseBack);
    draw("RoleIconMask", kTileWidth, kTileHeight, roleIconMask);
    for (int role = 1; role <= 6; ++role)
        draw("RoleIcon_" + std::to_string(role), 480, 600, [role](cairo_t* cr, int, int) { roleIcon(cr, role); });
    // Each ribbon is centred over its pair of tiles, which the pictures'
    // places in the sheet do not centre.
    draw("JobIcon_1", 218, 36, [&](cairo_t* cr, int, int h) { ribbon(cr, h, 77, 150, words.jobs[0]); });
    draw("JobIcon_2", 166, 44, [&](cairo_t* cr, int, int h) { ribbon(cr, h, 87, 158, words.jobs[1]); });
    draw("JobIcon_3", 213, 44, [&](cairo_t* cr, int, int h) { ribbon(cr, h, 76, 150, words.jobs[2]); });
    draw("SelectRoleAlert", 190, 28,
         [&](cairo_t* cr, int w, int h) { goldText(cr, words.chooseHero, 18, w / 2.0, h / 2.0, w, 0xFFE186, 3); });
    draw("EnterBack", 221, 67, enterBack);
    draw("EnterTxt", 191, 35,
         [&](cairo_t* cr, int w, int h) { goldText(cr, words.enter, 24, w / 2.0, h / 2.0, w, 0xFFF0C0, 3); });
    draw("ConfirmTxt", 148, 31,
         [&](cairo_t* cr, int w, int h) { goldText(cr, words.confirm, 22, w / 2.0, h / 2.0, w, 0xFFF0C0, 3); });
    draw("BackBTn", 40, 40, backButton);
    draw("BackTxt", 39, 14,
         [&](cairo_t* cr, int w, int h) { goldText(cr, words.back, 11, w / 2.0, h / 2.0, w, 0xF2CE7A, 1.5); });
    draw("InputBack", 73, 28, inputBack);
    draw("RoleNameBack", 86, 26, [&](cairo_t* cr, int w, int h) { roleNameBack(cr, w, h, words.name); });
    return ok;
}

} // namespace mainloadingii
