// Device fonts loaded ahead for a thread: the thread that asked lays its text
// out in the font map filled for it, and measures every text as a font map
// of its own would; a thread that did not ask, or asked after its first
// text, keeps the map it has.
#include "platform/display/DeviceFonts.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace ambrel;

namespace {

struct Sample {
    std::string text;
    double size;
    bool bold;
};

// Latin, Arabic and a size the preparation below does not cover.
const std::vector<Sample> kSamples = {
    {"Entrar na sua conta", 30, true},
    {"Login ou e-mail: ação", 17, false},
    {"\u0627\u0644\u0639\u0631\u0628\u064a\u0629 PT-BR", 19, false},
    {"Limpar cache do jogo", 13, false},
};

const std::vector<DeviceFontUse> kUses = {
    {"_sans", 30, true, "Entrar"},
    {"_sans", 17, false, "Login"},
    {"_sans", 19, false, "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"},
};

// What one thread sees: the default font map it had before its first text
// context, the maps its three contexts are made in, and each sample's size
// in Pango units. The maps are held, so that a map freed with its thread is
// never mistaken for a new one at the same address.
struct Seen {
    PangoFontMap* before = nullptr;
    PangoFontMap* text = nullptr;
    PangoFontMap* leftToRight = nullptr;
    PangoFontMap* rightToLeft = nullptr;
    std::vector<std::pair<int, int>> sizes;

    Seen() = default;
    Seen(const Seen&) = delete;
    Seen& operator=(const Seen&) = delete;
    ~Seen() {
        for (auto* m : {before, text, leftToRight, rightToLeft})
            if (m) g_object_unref(m);
    }
};

PangoFontMap* held(PangoFontMap* m) { return PANGO_FONT_MAP(g_object_ref(m)); }

// On the calling thread; `ask` is called before the first context is made.
void look(Seen& s, const std::function<void()>& ask) {
    s.before = held(pango_cairo_font_map_get_default());
    if (ask) ask();
    for (const auto& sample : kSamples) {
        PangoLayout* layout = pango_layout_new(textPangoContext());
        PangoFontDescription* d = describeDeviceFont("_sans", sample.size, sample.bold, false);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        pango_layout_set_text(layout, sample.text.c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        s.sizes.emplace_back(w, h);
        g_object_unref(layout);
    }
    s.text = held(pango_context_get_font_map(textPangoContext()));
    s.leftToRight = held(pango_context_get_font_map(leftToRightPangoContext()));
    s.rightToLeft = held(pango_context_get_font_map(rightToLeftPangoContext()));
}

} // namespace

TEST(DeviceFontsAhead, TheThreadThatAskedUsesThePreparedMapAndMeasuresAsAnyMapWould) {
    Seen asked, other, plain;
    std::thread([&] {
        look(asked, [&] {
            prepareDeviceFontsInBackground(kUses);
            // Another thread, meanwhile, is not given what was prepared here.
            std::thread([&] { look(other, nullptr); }).join();
        });
    }).join();
    std::thread([&] { look(plain, nullptr); }).join();

    EXPECT_NE(asked.text, asked.before);
    EXPECT_EQ(asked.leftToRight, asked.text);
    EXPECT_EQ(asked.rightToLeft, asked.text);
    EXPECT_EQ(other.text, other.before);
    EXPECT_NE(other.text, asked.text);
    EXPECT_EQ(plain.text, plain.before);
    EXPECT_EQ(asked.sizes, plain.sizes);
    EXPECT_EQ(other.sizes, plain.sizes);
}

TEST(DeviceFontsAhead, AskingAfterTheFirstTextOrTwiceChangesNothing) {
    Seen late, twice, plain;
    std::thread([&] {
        textPangoContext();
        prepareDeviceFontsInBackground(kUses);
        look(late, nullptr);
    }).join();
    std::thread([&] {
        look(twice, [] {
            prepareDeviceFontsInBackground(kUses);
            prepareDeviceFontsInBackground({{"_sans", 40, false, "x"}});
        });
    }).join();
    std::thread([&] { look(plain, nullptr); }).join();

    EXPECT_EQ(late.text, late.before);
    EXPECT_EQ(late.rightToLeft, late.before);
    EXPECT_NE(twice.text, twice.before);
    EXPECT_EQ(late.sizes, plain.sizes);
    EXPECT_EQ(twice.sizes, plain.sizes);
}
