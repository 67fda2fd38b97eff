/*
 * Checks the conversion between HTML markup and formatted text in both directions. parseHtmlText
 * turns markup into characters that each carry a format, starting from a given base format, and
 * formatHtmlText writes such text back as markup. Tables of small inputs cover tags, entities,
 * breaks and malformed markup, and a round trip ties the two functions together. PrintTo sits in
 * the namespace of CharFormat because GoogleTest finds it there by argument lookup when a
 * comparison fails.
 */
#include "platform/display/HtmlText.h"

#include "platform/util/Text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace ambrel;

namespace ambrel {
// Readable failure messages.
void PrintTo(const CharFormat& f, std::ostream* os) {
    *os << "{font=" << f.font << " size=" << f.size << " color=" << f.color << " b=" << f.bold << " i=" << f.italic
        << " u=" << f.underline << " url=" << f.url << " target=" << f.target << " align=" << f.align
        << " margins=" << f.leftMargin << "," << f.rightMargin << " indent=" << f.indent << " leading=" << f.leading
        << " spacing=" << f.letterSpacing << "}";
}
} // namespace ambrel

namespace {

// Converts to UTF-8 so that the text can be compared with the literals in the tables.
std::string plain(const FormattedText& t) { return util::toUtf8(t.text()); }

// The colour and size differ from what the markup in the tables sets, so a check can tell an
// inherited value from a parsed one.
CharFormat base() {
    CharFormat b;
    b.font = "_sans";
    b.size = 14;
    b.color = 0x123456;
    return b;
}

} // namespace

// The index counts characters of the resulting text, not of the markup. In "x\ry" the paragraph
// break is character 1, so index 2 inspects the y.
TEST(HtmlText, MarkupGivesTheTextAndTheFormatOfEachCharacter) {
    struct Case {
        const char* html;
        const char* text;
        std::size_t at;                   // a character to inspect
        void (*check)(const CharFormat&); // its expected format
    };
    // A signed size is relative to the size in force: 14 with '+4' gives 18. A colour may start
    // with # or 0x, and one that cannot be read, such as '#zzz', keeps the inherited 0x123456. Tag
    // and attribute names match in either case, and so does the align value 'RIGHT', which is
    // stored in lower case.
    const Case cases[] =
        {
            {"plain", "plain", 0,
             [](const CharFormat& f) {
        EXPECT_EQ(f, base());
             }},
            {"<b>bold</b> x", "bold x", 3, [](const CharFormat& f) { EXPECT_TRUE(f.bold); }},
            {"<b>bold</b> x", "bold x", 5, [](const CharFormat& f) { EXPECT_FALSE(f.bold); }},
            {"<i>it</i>", "it", 1, [](const CharFormat& f) { EXPECT_TRUE(f.italic); }},
            {"<u>&lt; Voltar</u>", "< Voltar", 0, [](const CharFormat& f) { EXPECT_TRUE(f.underline); }},
            {"<FONT COLOR=\"#FF7B6B\" SIZE=\"30\" FACE=\"Arial\">R</FONT>", "R", 0,
             [](const CharFormat& f) {
        EXPECT_EQ(f.color, 0xFF7B6Bu);
        EXPECT_EQ(f.size, 30);
        EXPECT_EQ(f.font, "Arial");
             }},
               {"<font size='+4'>s</font>", "s", 0, [](const CharFormat& f) { EXPECT_EQ(f.size, 18); }},
               {"<font color='0x00ff00'>g</font>", "g", 0, [](const CharFormat& f) { EXPECT_EQ(f.color, 0x00FF00u); }},
               {"<font color='#zzz'>k</font>", "k", 0, [](const CharFormat& f) { EXPECT_EQ(f.color, 0x123456u); }},
               {"<font face='Tahoma'><b>x</b>y</font>z", "xyz", 1,
                [](const CharFormat& f) {
        // Character 1 is the y, after </b> but still inside the font tag: the outer face stays
        // while the bold has ended.
        EXPECT_EQ(f.font, "Tahoma");
        EXPECT_FALSE(f.bold);
                }},
        {"<font face='Tahoma'><b>x</b>y</font>z", "xyz", 2, [](const CharFormat& f) { EXPECT_EQ(f.font, "_sans"); }},
        {"<p align='center'>x</p><p>y</p>", "x\ry", 0, [](const CharFormat& f) { EXPECT_EQ(f.align, "center"); }},
        {"<p align='center'>x</p><p>y</p>", "x\ry", 2, [](const CharFormat& f) { EXPECT_EQ(f.align, "left"); }},
        {"<p align='RIGHT'>r</p>", "r", 0, [](const CharFormat& f) { EXPECT_EQ(f.align, "right"); }},
        {"<a href='http://x/' target='_blank'>l</a>", "l", 0,
         [](const CharFormat& f) {
        EXPECT_EQ(f.url, "http://x/");
        EXPECT_EQ(f.target, "_blank");
         }},
        {"<textformat leftmargin='5' leading='3'><p>m</p></textformat>", "m", 0,
         [](const CharFormat& f) {
        EXPECT_EQ(f.leftMargin, 5);
        EXPECT_EQ(f.leading, 3);
         }},
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        FormattedText t = parseHtmlText(c.html, base());
        EXPECT_EQ(plain(t), c.text);
        // Stops before formatAt when the text came out shorter than expected, as the index would
        // then be past its end.
        ASSERT_LT(c.at, t.length());
        c.check(t.formatAt(c.at));
    }
}

TEST(HtmlText, BreaksEntitiesAndMalformedMarkupGiveTheseTexts) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Breaks of whatever form are stored as a single \r, and \r\n counts as one. A paragraph adds
    // a break only between it and its neighbours, so "<p>a</p>" is just "a" while "x<p>y</p>z"
    // gets two. A tag without its closing > stays as text, whereas a complete unknown tag is
    // dropped and its content kept. Character references that name no valid character, such as a
    // surrogate, zero or a number past the Unicode range, stay as written. Bytes that are not
    // valid UTF-8 become U+FFFD, one for each here.
    const Case cases[] = {
        {"a<br>b<BR/>c<Br />d", "a\rb\rc\rd"},
        {"a\nb\r\nc\rd", "a\rb\rc\rd"},
        {"<p>a</p><p>b</p>", "a\rb"},
        {"<p>a</p>", "a"},
        {"x<p>y</p>z", "x\ry\rz"},
        {"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&nbsp;", "&<>\"'AB\u00A0"},
        {"&#128512;", "\U0001F600"},
        // malformed or unknown markup
        {"<b>unclosed", "unclosed"},
        {"a < b and c > d", "a < b and c > d"},
        {"<b", "<b"},
        {"text<", "text<"},
        {"</i>stray close", "stray close"},
        {"<font color=>x</font>", "x"},
        {"<font size='big' color='#12'>x</font>", "x"},
        {"<unknown attr='1'>t</unknown>", "t"},
        {"<img src='a.png'/>after", "after"},
        {"<!-- note -->z", "z"},
        {"<!-- never closed", "<!-- never closed"},
        {"&unknown; &amp", "&unknown; &amp"},
        {"&#xD800;&#0;&#99999999;", "&#xD800;&#0;&#99999999;"},
        {"<p align='sideways'>q</p>", "q"},
        {"<b attr=\"unterminated>x", "x"},
        {"<<>>", "<<>>"},
        {"\xff\xfe", "\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(plain(parseHtmlText(c.html, base())), c.text);
    }
}

TEST(HtmlText, ClosingATagClosesTheTagsLeftOpenInsideIt) {
    // </i> also ends the <b> opened inside it, so x is bold and italic and y is neither. The later
    // </b> then finds nothing to close and adds no text.
    FormattedText t = parseHtmlText("<i><b>x</i>y</b>", base());
    ASSERT_EQ(plain(t), "xy");
    EXPECT_TRUE(t.formatAt(0).bold);
    EXPECT_TRUE(t.formatAt(0).italic);
    EXPECT_FALSE(t.formatAt(1).bold);
    EXPECT_FALSE(t.formatAt(1).italic);
}

TEST(HtmlText, DeeplyNestedMarkupIsReadWithoutTrouble) {
    std::string html;
    // Leaves 40000 tags open at once. A parser that called itself for each level could run out of
    // stack here, so keep the nesting in heap storage if this code changes.
    for (int i = 0; i < 20000; ++i) html += "<b><font size='+1'>";
    html += "deep";
    FormattedText t = parseHtmlText(html, base());
    EXPECT_EQ(plain(t), "deep");
    EXPECT_TRUE(t.formatAt(0).bold);
}

TEST(HtmlText, WrittenMarkupReadsBackToTheSameCharactersAndFormats) {
    // The inputs include cases a writer easily loses: a trailing break, an empty paragraph, and
    // ampersands or quotes inside attribute values, which must be escaped to read back unchanged.
    const char* inputs[] = {
        "",
        "plain",
        ("<p align='center'><font color='#FF0000' size='20'>red <b>bold</b></font></p><p align='right'><i>x</i> &amp; "
         "&lt;y&gt;</p>"),
        "line<br>break<br>",
        "<u>&lt; Voltar</u>",
        "<textformat indent='4' rightmargin='2'><p>para</p></textformat><p></p><p>after an empty one</p>",
        "<a href='http://h/?a=1&amp;b=\"2\"' target='_self'>link</a>",
        "<font face='Noto &amp; Co' letterspacing='1.5'>spaced</font>",
    };
    for (const char* html : inputs) {
        SCOPED_TRACE(html);
        FormattedText first = parseHtmlText(html, base());
        std::string written = formatHtmlText(first, base());
        // Reads back from a default format rather than base(), so the markup itself has to carry
        // the font, size and colour. With base() here, a value the writer left out would be filled
        // in and go unnoticed.
        FormattedText again = parseHtmlText(written, CharFormat{});
        // Equal texts have equal lengths, which the loop below needs before it indexes both.
        ASSERT_EQ(plain(again), plain(first)) << written;
        for (std::size_t i = 0; i < first.length(); ++i) EXPECT_EQ(again.formatAt(i), first.formatAt(i)) << i;
    }
}

TEST(HtmlText, EmptyTextIsWrittenWithTheFormatATypedCharacterWouldTake) {
    CharFormat f = base();
    f.bold = true;
    // With no characters to take a format from, the writer uses its second argument. The checks
    // look for separate pieces, so the order of tags and attributes is left open.
    std::string html = formatHtmlText(FormattedText{}, f);
    EXPECT_NE(html.find("FACE=\"_sans\""), std::string::npos) << html;
    EXPECT_NE(html.find("SIZE=\"14\""), std::string::npos) << html;
    EXPECT_NE(html.find("COLOR=\"#123456\""), std::string::npos) << html;
    EXPECT_NE(html.find("<B>"), std::string::npos) << html;
}
