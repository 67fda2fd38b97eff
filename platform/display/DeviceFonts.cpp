#include "platform/display/DeviceFonts.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>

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

namespace {

struct ContextHolder {
    PangoContext* ctx;
    explicit ContextHolder(PangoDirection base) {
        ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(ctx, opts);
        cairo_font_options_destroy(opts);
        pango_context_set_round_glyph_positions(ctx, FALSE);
        pango_context_set_base_dir(ctx, base);
    }
    ~ContextHolder() { g_object_unref(ctx); }
};

} // namespace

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
