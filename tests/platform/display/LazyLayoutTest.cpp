// A field lays its text out when a size or metric is read or it is drawn,
// not on every property change, and what it then reports is what it would
// report had each change been laid out at once.
#include "platform/core/Runtime.h"
#include "platform/display/TextField.h"
#include "platform/display/TextLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// A running total that is not reset between tests, so they compare it with a value taken
// beforehand.
std::uint64_t layouts() { return TextLayout::buildCount(); }

TextFormat labelFormat(const char* align) {
    TextFormat f;
    f.font = "_sans";
    f.size = 17;
    f.align = std::string(align);
    return f;
}

struct Box {
    double x, y, width, height;
    int lines;
};

// Braced values are evaluated from left to right, so x() is the first thing read and has to bring
// out a pending move by itself.
Box boxOf(const TextField& t) { return {t.x(), t.y(), t.width(), t.height(), t.numLines()}; }

using Step = std::function<void(TextField&)>;

} // namespace

TEST(LazyLayout, ALabelSetUpPropertyByPropertyIsLaidOutOnceWhenMeasured) {
    TextField t;
    const auto before = layouts();
    t.setDefaultTextFormat(labelFormat("center"));
    t.setSelectable(false);
    t.setWordWrap(true);
    t.setMultiline(true);
    t.setWidth(460);
    t.setAutoSize("left");
    t.setText("Preencha o login e a senha.");
    // Seven setters, several of which affect the layout, have cost nothing so far; the height read
    // next pays for them all.
    EXPECT_EQ(layouts() - before, 0u);
    EXPECT_GT(t.height(), 4);
    EXPECT_EQ(layouts() - before, 1u);
    // With word wrap on, automatic sizing leaves the width as it was set.
    EXPECT_DOUBLE_EQ(t.boxWidth(), 460);
    EXPECT_EQ(t.numLines(), 1);
    EXPECT_EQ(layouts() - before, 1u) << "reading again lays nothing out";
    t.setText("Conectando...");
    // Text and colour changes stay pending together, and the textWidth read below settles them
    // with a single layout.
    t.setTextColor(0xFF0000);
    EXPECT_EQ(layouts() - before, 1u);
    EXPECT_GT(t.textWidth(), 0);
    EXPECT_EQ(layouts() - before, 2u);
}

TEST(LazyLayout, AnEmptyFieldThatGrowsAboutItsCentreMovesWithoutALayout) {
    TextField t;
    t.setX(100);
    const auto before = layouts();
    t.setDefaultTextFormat(labelFormat("left"));
    t.setAutoSize("center");
    EXPECT_EQ(layouts() - before, 0u);
    // The empty field shrinks from its width of 100 to its two gutters, and x moves by half the
    // loss to keep the centre in place. With a gutter of 2, for instance, x would become 100 + 96
    // / 2 = 148.
    EXPECT_DOUBLE_EQ(t.x(), 100 + (100 - 2 * TextLayout::kGutter) / 2);
}

// Each sequence of changes gives the same box whether every step is laid out
// at once (a size read after each) or only the end is.
TEST(LazyLayout, SettlingLateGivesTheBoxOfSettlingAtEachStep) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The step keeps the pointer, not a copy of the characters, so it must be given a string that
    // outlives it, such as a literal.
    auto text = [](const char* s) { return Step([s](TextField& t) { t.setText(s); }); };
    auto autoSize = [](const char* a) { return Step([a](TextField& t) { t.setAutoSize(a); }); };
    auto width = [](double w) { return Step([w](TextField& t) { t.setWidth(w); }); };
    auto height = [](double h) { return Step([h](TextField& t) { t.setHeight(h); }); };
    auto wrap = [](bool v) { return Step([v](TextField& t) { t.setWordWrap(v); }); };
    auto format = [](const char* a) { return Step([a](TextField& t) { t.setDefaultTextFormat(labelFormat(a)); }); };
    const std::string longText = "uma frase bem mais longa que a largura da caixa, para quebrar em linhas";
    // Captures its own copy of the string. It is a plain lambda, so the table wraps it in Step to
    // list it beside the others.
    auto longer = [longText](TextField& t) { t.setText(longText); };
    const Case cases[] = {
        {"left, then text", {format("left"), autoSize("left"), text("abc def")}},
        {"text, then a width that wins", {autoSize("left"), text("abc def"), width(300)}},
        {"width, then text that wins", {autoSize("left"), width(300), text("abc def")}},
        {"text, then a height that wins", {autoSize("left"), text("abc"), height(80)}},
        {"left then centre", {autoSize("left"), text("abcdefgh"), autoSize("center")}},
        {"left then right", {autoSize("left"), text("abcdefgh"), autoSize("right"), text("a")}},
        {"centre, text, shorter text", {autoSize("center"), text("abcdefgh"), text("ab")}},
        {"wrapped label", {format("center"), wrap(true), width(120), autoSize("left"), Step(longer)}},
        {"wrapped, narrower", {wrap(true), autoSize("left"), Step(longer), width(60)}},
        {"wrap off after text", {wrap(true), autoSize("center"), Step(longer), wrap(false)}},
        {"wrap on after text", {autoSize("left"), width(40), Step(longer), wrap(true)}},
        {"password", {autoSize("left"), text("secret"), Step([](TextField& t) { t.setDisplayAsPassword(true); })}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields get the same steps in the same order; they differ only in when they are
        // read.
        TextField eager, lazy;
        // Starting away from 0 leaves room to see the field move left or right as centred and
        // right-aligned sizing shift it.
        eager.setX(50);
        lazy.setX(50);
        for (const auto& step : c.steps) {
            step(eager);
            (void)eager.height(); // settles, as laying out at once did
            (void)eager.width();
            // Nothing is read from this field between steps, so its changes pile up until boxOf
            // below.
            step(lazy);
        }
        // The eager field is the reference. Comparing x and y besides the size catches a late
        // layout that grows the box from the wrong edge.
        const Box a = boxOf(eager), b = boxOf(lazy);
        EXPECT_DOUBLE_EQ(b.x, a.x);
        EXPECT_DOUBLE_EQ(b.y, a.y);
        EXPECT_DOUBLE_EQ(b.width, a.width);
        EXPECT_DOUBLE_EQ(b.height, a.height);
        EXPECT_EQ(b.lines, a.lines);
    }
}
