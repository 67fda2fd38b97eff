// A field whose box is set (auto-size "none", or settled already) reports
// its bounds without laying its text out: only a measure of the text or a
// drawing does. An auto-sized field still settles its box when it is read.
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ambrel;

namespace {
std::uint64_t layouts() { return TextLayout::buildCount(); }

TextFormat labelFormat() {
    TextFormat f;
    f.font = "_sans";
    f.size = 14;
    f.bold = true;
    return f;
}
} // namespace

TEST(FixedBoxBounds, AFieldOfASetSizeReportsItsBoundsWithoutALayout) {
    auto holder = std::make_shared<Sprite>();
    auto t = std::make_shared<TextField>();
    holder->addChild(t);
    const auto before = layouts();
    t->setAutoSize("none");
    t->setWidth(70);
    t->setHeight(22);
    t->setDefaultTextFormat(labelFormat());
    t->setText("Play");
    t->setTextFormat(labelFormat());
    t->setX(26);
    EXPECT_DOUBLE_EQ(t->width(), 70);
    EXPECT_DOUBLE_EQ(t->height(), 22);
    EXPECT_DOUBLE_EQ(t->boxWidth(), 70);
    EXPECT_TRUE(t->hitTestPoint(30, 5, false));
    const Rectangle r = holder->getBounds(*holder);
    EXPECT_DOUBLE_EQ(r.x, 26);
    EXPECT_DOUBLE_EQ(r.width, 70);
    EXPECT_EQ(layouts() - before, 0u) << "bounds of a set box need no layout";
    EXPECT_GT(t->textWidth(), 0);
    EXPECT_EQ(layouts() - before, 1u) << "a measure of the text lays it out once";
    EXPECT_DOUBLE_EQ(t->width(), 70);
    EXPECT_EQ(layouts() - before, 1u);
}

TEST(FixedBoxBounds, AnAutoSizedFieldStillSettlesItsBoxWhenItIsRead) {
    for (const char* autoSize : {"left", "center", "right"}) {
        TextField t;
        t.setDefaultTextFormat(labelFormat());
        t.setAutoSize(autoSize);
        t.setText("A longer label");
        const double w = t.width();
        EXPECT_NEAR(w, t.textWidth() + 4, 1e-9) << autoSize;
        EXPECT_NEAR(t.height(), t.textHeight() + 4, 1e-9) << autoSize;
        t.setText("Hi");
        EXPECT_LT(t.width(), w) << autoSize;
    }
}

TEST(FixedBoxBounds, AnEmptyTextOfAFormatMeasuredBeforeIsNotLaidOutAgainAndMeasuresTheSame) {
    auto field = [](double size, double width) {
        auto t = std::make_unique<TextField>();
        TextFormat f = labelFormat();
        f.size = size;
        f.leftMargin = 3;
        t->setDefaultTextFormat(f);
        t->setWidth(width);
        t->setText("");
        return t;
    };
    auto first = field(14, 70);
    const double w = first->textWidth(), h = first->textHeight();
    EXPECT_DOUBLE_EQ(w, 3);
    EXPECT_GT(h, 10);
    const auto before = layouts();
    auto second = field(14, 70);
    EXPECT_DOUBLE_EQ(second->textWidth(), w);
    EXPECT_DOUBLE_EQ(second->textHeight(), h);
    EXPECT_EQ(layouts() - before, 0u);
    // What the field then lays out for itself measures the same.
    EXPECT_EQ(second->numLines(), 1);
    EXPECT_DOUBLE_EQ(second->layout().textHeight(), h);
    // Another size is measured by a layout of its own; another box without
    // wrapping only places the line, and measures the same without one.
    {
        auto other = field(28, 70);
        const auto at = layouts();
        EXPECT_GT(other->textHeight(), h);
        EXPECT_EQ(layouts() - at, 1u);
    }
    {
        auto other = field(14, 90);
        const auto at = layouts();
        EXPECT_DOUBLE_EQ(other->textHeight(), h);
        EXPECT_EQ(layouts() - at, 0u);
    }
    // A text not measured before is laid out.
    second->setText("Play, measured once");
    const auto at = layouts();
    EXPECT_GT(second->textWidth(), w);
    EXPECT_EQ(layouts() - at, 1u);
}

// A text measured once is measured again from what its layout gave, in
// another field as in the same one, and gives what a layout of its own
// gives; a change of anything the lines depend on lays it out anew.
TEST(FixedBoxBounds, ATextMeasuredBeforeMeasuresWhatItsOwnLayoutGives) {
    struct Case {
        const char* name;
        std::function<void(TextField&)> setUp;
        bool wrapped;
    };
    auto format = [](double size, bool bold, const char* align) {
        TextFormat f = labelFormat();
        f.size = size;
        f.bold = bold;
        f.align = std::string(align);
        return f;
    };
    const Case cases[] = {
        {"plain label", [&](TextField& t) { t.setDefaultTextFormat(format(14, true, "left")); t.setText("Jogar agora"); },
         false},
        {"centred, another size",
         [&](TextField& t) { t.setDefaultTextFormat(format(21, false, "center")); t.setText("Jogar agora"); }, false},
        {"two lines", [&](TextField& t) { t.setText("linha um\nlinha dois mais longa"); }, false},
        {"wrapped in 60",
         [&](TextField& t) {
             t.setWordWrap(true);
             t.setWidth(60);
             t.setText("uma frase que quebra em linhas na caixa");
         },
         true},
        {"wrapped in 160",
         [&](TextField& t) {
             t.setWordWrap(true);
             t.setWidth(160);
             t.setText("uma frase que quebra em linhas na caixa");
         },
         true},
        {"masked", [&](TextField& t) { t.setDisplayAsPassword(true); t.setText("segredo"); }, false},
        {"right to left", [&](TextField& t) { t.setTextDirection(TextDirection::RightToLeft); t.setText("abc def"); },
         false},
        {"formats per run",
         [&](TextField& t) {
             t.setText("metade grande");
             t.setTextFormat(format(30, false, "left"), 0, 6);
         },
         false},
    };
    std::vector<std::pair<double, double>> measured;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextField first;
        c.setUp(first);
        const double w = first.textWidth(), h = first.textHeight();
        EXPECT_DOUBLE_EQ(first.layout().textWidth(), w);
        for (const auto& [otherW, otherH] : measured) EXPECT_FALSE(otherW == w && otherH == h) << "a distinct measure";
        measured.emplace_back(w, h);

        TextField again;
        c.setUp(again);
        const auto before = layouts();
        EXPECT_DOUBLE_EQ(again.textWidth(), w);
        EXPECT_DOUBLE_EQ(again.textHeight(), h);
        EXPECT_EQ(layouts() - before, 0u);
        EXPECT_DOUBLE_EQ(again.layout().textWidth(), w);
        EXPECT_DOUBLE_EQ(again.layout().textHeight(), h);
        EXPECT_EQ(layouts() - before, 1u) << "what is drawn or read line by line is laid out";

        // A new box width re-breaks wrapped lines, so it is laid out anew.
        TextField resized;
        c.setUp(resized);
        resized.setWidth(resized.width() + 37);
        const auto beforeResize = layouts();
        (void)resized.textWidth();
        EXPECT_EQ(layouts() - beforeResize, c.wrapped ? 1u : 0u);
        EXPECT_DOUBLE_EQ(resized.textHeight(), resized.layout().textHeight());
    }
}
