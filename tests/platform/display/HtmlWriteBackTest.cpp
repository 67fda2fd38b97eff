// What the HTML of a field reads back to: line breaks inside unterminated
// markup, a break's own format and a link target without a link survive a
// write and a read; closing tags find the tag they close.
#include "platform/display/HtmlText.h"
#include "platform/display/TextField.h"

#include "platform/util/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ambrel;

namespace {

std::string plain(const FormattedText& t) { return util::toUtf8(t.text()); }

CharFormat base() {
    CharFormat b;
    b.font = "_sans";
    b.size = 14;
    b.color = 0x123456;
    return b;
}

// Writes `t` and reads it back, and checks every character and its format.
void expectSameAfterWriteBack(const FormattedText& t) {
    const std::string written = formatHtmlText(t, base());
    const FormattedText again = parseHtmlText(written, base());
    ASSERT_EQ(plain(again), plain(t)) << written;
    for (std::size_t i = 0; i < t.length(); ++i) {
        EXPECT_EQ(again.formatAt(i).size, t.formatAt(i).size) << i << " in " << written;
        EXPECT_TRUE(again.formatAt(i) == t.formatAt(i)) << i << " in " << written;
    }
}

FormattedText built(const std::u16string& text, const std::function<void(FormattedText&)>& formats) {
    FormattedText t;
    t.assign(text, base());
    formats(t);
    return t;
}

TextFormat sized(double px) {
    TextFormat f;
    f.size = px;
    return f;
}

} // namespace

TEST(HtmlWriteBack, AnUnterminatedTagIsTextWhoseLineBreaksAreStoredAsBreaks) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"a<b\nc", "a<b\rc"},
        {"x<font\r\ny &amp; z", "x<font\ry & z"},
        {"<b>bold</b> then <i\n<u\nend", "bold then <i\r<u\rend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const FormattedText t = parseHtmlText(c.html, base());
        EXPECT_EQ(plain(t), c.text);
        expectSameAfterWriteBack(t);
    }
}

TEST(HtmlWriteBack, ALineBreakKeepsItsOwnFormat) {
    const FormattedText cases[] =
        {
            // The break after "ab" is larger than the characters before it.
            built(u"ab\rcd", [](FormattedText& t) { t.setFormat(2, 3, sized(30)); }),
            // An empty paragraph whose break differs from the break before it.
            built(u"a\r\rb", [](FormattedText& t) { t.setFormat(2, 3, sized(40)); }),
            // A break in bold after plain text, in a centred paragraph.
            built(
                u"plain\rnext",
                [](FormattedText& t) {
        TextFormat f;
        f.bold = true;
        f.align = "center";
        t.setFormat(5, 6, f);
                }),
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(plain(t));
        expectSameAfterWriteBack(t);
    }
}

TEST(HtmlWriteBack, ALinkTargetWithoutALinkIsKept) {
    TextFormat f;
    f.target = "_blank";
    const FormattedText t = built(u"no link", [&](FormattedText& x) { x.setFormat(0, 2, f); });
    ASSERT_EQ(t.formatAt(0).target, "_blank");
    ASSERT_EQ(t.formatAt(0).url, "");
    expectSameAfterWriteBack(t);
}

TEST(HtmlWriteBack, AFieldsHtmlTextSetBackChangesNothing) {
    TextField field;
    field.setHtmlText("<p><font size='20'>big</font></p><p align='right'>small</p>");
    TextFormat f;
    f.size = 33;
    f.target = "_top";
    field.setTextFormat(f, 3, 4); // the break after "big"
    const std::string once = field.htmlText();
    field.setHtmlText(once);
    EXPECT_EQ(field.htmlText(), once);
    EXPECT_DOUBLE_EQ(*field.getTextFormat(3, 4).size, 33);
    EXPECT_EQ(*field.getTextFormat(3, 4).target, "_top");
}

TEST(HtmlWriteBack, AClosingTagClosesTheInnermostTagOfItsName) {
    const FormattedText t = parseHtmlText("<b><i><b>x</b>y</i>z</b>w<i>v</b>u</i>t", base());
    ASSERT_EQ(plain(t), "xyzwvut");
    struct Expect {
        bool bold, italic;
    };
    // "</b>" inside the last <i> finds no <b> open and changes nothing.
    const Expect e[] = {{true, true},  {true, true},  {true, false}, {false, false},
                        {false, true}, {false, true}, {false, false}};
    for (std::size_t i = 0; i < t.length(); ++i) {
        EXPECT_EQ(t.formatAt(i).bold, e[i].bold) << i;
        EXPECT_EQ(t.formatAt(i).italic, e[i].italic) << i;
    }
}

TEST(HtmlWriteBack, ManyAmpersandsWithoutSemicolonsStayText) {
    std::string html(5000, '&');
    html += "x;";
    EXPECT_EQ(plain(parseHtmlText(html, base())), html);
}
