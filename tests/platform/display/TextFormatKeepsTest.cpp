// A format told to keep a character's format (so a field set to it again
// changes nothing) keeps it exactly when applying it gives the same format.
#include "platform/display/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace ambrel;

// Tests the answer in two ways: against the expected value in the table, and against really
// applying the format and comparing the result. The second check catches a table entry that is
// itself mistaken.
TEST(TextFormatKeeps, AFormatKeepsACharactersFormatExactlyWhenApplyingItChangesNothing) {
    CharFormat base;
    base.font = "_sans";
    base.size = 14;
    base.color = 0xFFFFFF;
    base.bold = true;
    base.align = "center";
    base.leading = 2;
    // One function fills in the format under test. The other adjusts the character's format first,
    // which only the not-a-number cases need.
    struct Case {
        const char* name;
        std::function<void(TextFormat&)> fields;
        std::function<void(CharFormat&)> character;
        bool keeps;
    };
    const auto none = [](CharFormat&) {};
    // Bits above the 24 colour bits are dropped, so 0xFFFFFFFF still matches 0xFFFFFF, and an
    // unknown alignment changes nothing. A not-a-number value never equals itself, so the last two
    // cases cannot be kept: even setting the size to the same 14 gives a format that compares
    // unequal through its indent.
    const Case cases[] = {
        {"nothing present", [](TextFormat&) {}, none, true},
        {"the same fields", [](TextFormat& f) { f.font = "_sans"; f.size = 14; f.bold = true; }, none, true},
        {"another font", [](TextFormat& f) { f.font = "Arial"; }, none, false},
        {"another size", [](TextFormat& f) { f.size = 15; }, none, false},
        {"the colour with bits above it", [](TextFormat& f) { f.color = 0xFFFFFFFF; }, none, true},
        {"another colour", [](TextFormat& f) { f.color = 0xFFFFFE; }, none, false},
        {"not bold", [](TextFormat& f) { f.bold = false; }, none, false},
        {"underlined", [](TextFormat& f) { f.underline = true; }, none, false},
        {"a link", [](TextFormat& f) { f.url = "http://x"; }, none, false},
        {"a target", [](TextFormat& f) { f.target = "_blank"; }, none, false},
        {"the same alignment", [](TextFormat& f) { f.align = std::string("center"); }, none, true},
        {"another alignment", [](TextFormat& f) { f.align = std::string("right"); }, none, false},
        {"an alignment that is none", [](TextFormat& f) { f.align = std::string("middle"); }, none, true},
        {"margins", [](TextFormat& f) { f.leftMargin = 3; }, none, false},
        {"the same leading", [](TextFormat& f) { f.leading = 2; }, none, true},
        {"letter spacing", [](TextFormat& f) { f.letterSpacing = 1; }, none, false},
        {"a size that is not a number", [](TextFormat& f) { f.size = std::nan(""); },
         [](CharFormat& c) { c.size = std::nan(""); }, false},
        {"a character whose indent is not a number", [](TextFormat& f) { f.size = 14; },
         [](CharFormat& c) { c.indent = std::nan(""); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextFormat f;
        c.fields(f);
        // Each case starts from a fresh copy, so changes made for one never carry over.
        CharFormat character = base;
        c.character(character);
        EXPECT_EQ(f.keeps(character), c.keeps);
        EXPECT_EQ(f.keeps(character), f.applyTo(character) == character);
    }
}
