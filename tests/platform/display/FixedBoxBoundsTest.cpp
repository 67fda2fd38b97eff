// A field whose box is set (auto-size "none", or settled already) reports
// its bounds without laying its text out: only a measure of the text or a
// drawing does. An auto-sized field still settles its box when it is read.
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextLayout.h"

#include <gtest/gtest.h>

#include <memory>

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
    // Another size or box is measured by a layout of its own.
    for (auto [size, width] : {std::pair{28.0, 70.0}, std::pair{14.0, 90.0}}) {
        auto other = field(size, width);
        const auto at = layouts();
        const double otherHeight = other->textHeight();
        EXPECT_EQ(layouts() - at, 1u) << size << " " << width;
        if (size != 14) {
            EXPECT_GT(otherHeight, h);
        }
    }
    // Text in the field is always laid out.
    second->setText("Play");
    const auto at = layouts();
    EXPECT_GT(second->textWidth(), w);
    EXPECT_EQ(layouts() - at, 1u);
}
