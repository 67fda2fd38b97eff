/*
 * Uses TextFormat and TextField by name, through the class definitions they register in an
 * ApplicationDomain. declareClass has to run before getDefinition can find a class; construct,
 * set, get and call then pass loosely typed values. The typed C++ members are read afterwards to
 * see how those values were converted.
 */
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Runtime.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(TextClasses, AStyleSheetTextFormatLeavesItsEmptyArgumentsUnset) {
    auto domain = std::make_shared<ApplicationDomain>();
    TextFormat::declareClass(*domain);
    TextField::declareClass(*domain);
    auto cls = domain->getDefinition("flash.text.TextFormat");
    // Arguments go by position: "18" becomes a number, "0xfddf50" is read as hexadecimal, and the
    // ninth one is the alignment. An empty string means unset, not false or zero. Leading comes
    // after the nine given here and stays unset too.
    auto f = std::dynamic_pointer_cast<TextFormat>(
        cls->construct({"Arial", "18", "0xfddf50", "", "", "", "", "", "center"}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->font, std::optional<std::string>("Arial"));
    EXPECT_EQ(f->size, std::optional<double>(18));
    EXPECT_EQ(f->color, std::optional<std::uint32_t>(0xFDDF50));
    EXPECT_FALSE(f->bold.has_value());
    EXPECT_FALSE(f->url.has_value());
    EXPECT_EQ(f->align, std::optional<std::string>("center"));
    EXPECT_FALSE(f->leading.has_value());

    // Zero is a value of its own and must not be taken for unset. Italic, given as an empty string
    // above, reads back as null.
    cls->set(*f, "letterSpacing", Value(0));
    cls->set(*f, "bold", Value("true"));
    EXPECT_EQ(f->letterSpacing, std::optional<double>(0));
    EXPECT_EQ(f->bold, std::optional<bool>(true));
    EXPECT_TRUE(cls->get(*f, "italic").isNull());
}

TEST(TextClasses, ATextFieldIsDrivenByPropertyAndMethodNames) {
    // Declared first, so it is destroyed last, after the domain and the field.
    testsupport::FreshPlatform fresh;
    auto domain = std::make_shared<ApplicationDomain>();
    TextFormat::declareClass(*domain);
    TextField::declareClass(*domain);
    auto cls = domain->getDefinition("flash.text.TextField");
    auto field = std::dynamic_pointer_cast<TextField>(cls->construct());
    ASSERT_TRUE(field);
    // The lookup uses a dot before the class name, the reported name a double colon.
    EXPECT_EQ(field->qualifiedClassName(), "flash.text::TextField");

    auto fmtClass = domain->getDefinition("flash.text.TextFormat");
    cls->set(*field, "defaultTextFormat", Value(fmtClass->construct({"_sans", "20"})));
    cls->set(*field, "width", Value(300));
    cls->set(*field, "type", Value("input"));
    cls->set(*field, "text", Value("hello\nworld"));
    // Width resizes the box and leaves the scale at one.
    EXPECT_EQ(field->boxWidth(), 300);
    EXPECT_EQ(field->scaleX(), 1);
    // A line feed is stored as a carriage return. It is still one character, so "world" starts at
    // index 6.
    EXPECT_EQ(cls->get(*field, "text").toString(), "hello\rworld");
    EXPECT_EQ(cls->get(*field, "numLines").toInt32(), 2);
    EXPECT_GT(cls->get(*field, "textWidth").toNumber(), 20);

    cls->call(*field, "setSelection", {1, 3});
    EXPECT_EQ(cls->get(*field, "selectionEndIndex").toInt32(), 3);
    auto whole = cls->call(*field, "getTextFormat").as<TextFormat>();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size, std::optional<double>(20));
    // Only bold is set in this format. The end of the range is exclusive: 0 to 5 covers "hello",
    // and "world" at 6 to 11 stays plain.
    auto bold = fmtClass->construct({});
    fmtClass->set(*bold, "bold", Value(true));
    cls->call(*field, "setTextFormat", {Value(bold), 0, 5});
    EXPECT_EQ(field->getTextFormat(0, 5).bold, std::optional<bool>(true));
    EXPECT_EQ(field->getTextFormat(6, 11).bold, std::optional<bool>(false));
    // Line numbers start at zero.
    EXPECT_EQ(cls->call(*field, "getLineText", {1}).toString(), "world");
}
