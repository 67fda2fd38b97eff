#include "platform/display/DeviceFonts.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace ambrel {

namespace {

// Arabic in Naskh, as the phone's own system font shows it (and with a
// lower line than the Noto Sans Arabic cut); Chinese in the simplified cut.
constexpr const char* kSans = "Liberation Sans,Noto Naskh Arabic,DejaVu Sans,Noto Sans CJK SC";
constexpr const char* kSerif = "Liberation Serif,Noto Naskh Arabic,DejaVu Serif,Noto Serif CJK SC,Noto Sans CJK SC";
constexpr const char* kMono = "Liberation Mono,Noto Naskh Arabic,DejaVu Sans Mono,Noto Sans CJK SC";

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string deviceFontFamilies(const std::string& fontName) {
    const std::string n = lower(fontName);
    if (n.empty() || n == "_sans" || n == "arial" || n == "tahoma" || n == "verdana" || n == "helvetica" ||
        n == "sans" || n == "sans-serif")
        return kSans;
    if (n == "_serif" || n == "times new roman" || n == "times" || n == "serif") return kSerif;
    if (n == "_typewriter" || n == "courier new" || n == "courier" || n == "monospace") return kMono;
    // Another name: the font itself when installed, else our sans. Commas
    // would split the name into a family list of its own.
    std::string own = fontName;
    std::replace(own.begin(), own.end(), ',', ' ');
    return own + "," + kSans;
}

PangoFontDescription* describeDeviceFont(const std::string& fontName, double size, bool bold, bool italic) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, deviceFontFamilies(fontName).c_str());
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

namespace {

// Every context is made alike, so that a font loaded through one of them
// (Pango keys its fonts on these options) serves the others.
PangoContext* newContext(PangoFontMap* map, PangoDirection base) {
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    pango_context_set_base_dir(ctx, base);
    return ctx;
}

// Font maps being filled for the thread that asked, each on a thread of its
// own. A Pango font map serves one thread at a time: the filling thread is
// done with it before the asking thread takes it as its default.
struct Preparations {
    struct Preparation {
        std::thread filler;
        PangoFontMap* map = nullptr;
    };
    std::mutex mutex;
    std::map<std::thread::id, Preparation> pending;

    // A run that ends before its first text waits for the fillers: fonts
    // are not being loaded while the process unwinds.
    ~Preparations() { finish(); }

    void finish() {
        std::map<std::thread::id, Preparation> all;
        {
            std::lock_guard lock(mutex);
            all.swap(pending);
        }
        for (auto& [id, p] : all) {
            if (p.filler.joinable()) p.filler.join();
            g_object_unref(p.map);
        }
    }
};

Preparations& preparations() {
    static Preparations p;
    return p;
}

// Whether this thread has made its contexts (its font map is then fixed).
thread_local bool contextsMade = false;

// Lays each use's sample out once: fontconfig's set-up, the matching of
// the family list at each size and the loading of each face then lie
// behind the asking thread's first text.
void fill(PangoFontMap* map, const std::vector<DeviceFontUse>& uses) {
    PangoContext* ctx = newContext(map, PANGO_DIRECTION_WEAK_LTR);
    PangoLayout* layout = pango_layout_new(ctx);
    for (const auto& use : uses) {
        PangoFontDescription* d = describeDeviceFont(use.font, use.size, use.bold, false);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        pango_layout_set_text(layout, use.sample.c_str(), -1);
        int width = 0, height = 0;
        pango_layout_get_size(layout, &width, &height);
    }
    g_object_unref(layout);
    g_object_unref(ctx);
}

// Before this thread's first context: the font map prepared for it, if
// any, becomes its default (waiting for its filler to finish).
void takePreparedFontMap() {
    if (contextsMade) return;
    contextsMade = true;
    Preparations::Preparation mine;
    {
        auto& all = preparations();
        std::lock_guard lock(all.mutex);
        auto it = all.pending.find(std::this_thread::get_id());
        if (it == all.pending.end()) return;
        mine = std::move(it->second);
        all.pending.erase(it);
    }
    mine.filler.join();
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(mine.map));
    g_object_unref(mine.map);
}

struct ContextHolder {
    PangoContext* ctx;
    explicit ContextHolder(PangoDirection base) {
        takePreparedFontMap();
        ctx = newContext(pango_cairo_font_map_get_default(), base);
    }
    ~ContextHolder() { g_object_unref(ctx); }
};

} // namespace

void finishDeviceFontPreparations() { preparations().finish(); }

void prepareDeviceFontsInBackground(std::vector<DeviceFontUse> uses) {
    if (contextsMade || uses.empty()) return;
    auto& all = preparations();
    std::lock_guard lock(all.mutex);
    const auto me = std::this_thread::get_id();
    if (all.pending.count(me)) return;
    Preparations::Preparation p;
    p.map = pango_cairo_font_map_new();
    try {
        p.filler = std::thread([map = p.map, uses = std::move(uses)] { fill(map, uses); });
    } catch (const std::system_error&) {
        // No thread to spare: the fonts load as the first texts need them.
        g_object_unref(p.map);
        return;
    }
    all.pending.emplace(me, std::move(p));
}

PangoContext* textPangoContext() {
    static thread_local ContextHolder holder(PANGO_DIRECTION_WEAK_LTR);
    return holder.ctx;
}

PangoContext* leftToRightPangoContext() {
    static thread_local ContextHolder holder(PANGO_DIRECTION_LTR);
    return holder.ctx;
}

PangoContext* rightToLeftPangoContext() {
    static thread_local ContextHolder holder(PANGO_DIRECTION_RTL);
    return holder.ctx;
}

} // namespace ambrel
