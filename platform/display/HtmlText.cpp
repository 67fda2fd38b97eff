/*
 * Turns a small set of HTML tags into formatted text, and writes formatted text back as the same
 * kind of markup. Reading is one pass from left to right: the input is split into tags, entities,
 * line breaks and plain text, tags change a current format, and the text that follows is appended
 * in that format. A stack of open tags lets a closing tag bring back the format from before it
 * opened. Writing goes paragraph by paragraph and, within one, run by run. Both directions share
 * one convention: an empty run at the end of a paragraph carries the format of its break.
 */
#include "platform/display/HtmlText.h"

#include "platform/core/Value.h"
#include "platform/util/Text.h"
#include "platform/util/Utf8.h"
#include "platform/util/XmlEscape.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ambrel {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of non-ASCII UTF-8 text are where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// Declared ahead because decodeAttr calls it before its definition. On failure it returns 0 and
// leaves out untouched, so the caller can treat the '&' as plain text.
std::size_t decodeEntity(std::string_view s, std::size_t pos, std::u16string& out);

// Attribute values may hold entities too ("a=1&amp;b=2").
std::string decodeAttr(std::string_view v) {
    std::u16string out;
    std::size_t i = 0;
    while (i < v.size()) {
        std::size_t amp = v.find('&', i);
        if (amp == std::string_view::npos) amp = v.size();
        out += util::toUtf16(v.substr(i, amp - i));
        if (amp == v.size()) break;
        std::size_t n = decodeEntity(v, amp, out);
        if (!n) {
            // An '&' that starts no entity stays as written and one character is consumed, so
            // "a&b=1" comes through unchanged and the loop still advances.
            out += u'&';
            n = 1;
        }
        i = amp + n;
    }
    return util::toUtf8(out);
}

struct Tag {
    std::string name; // lower case
    bool closing = false;
    std::map<std::string, std::string> attrs; // lower-case names
};

// Takes the text between '<' and '>', without the brackets, and does not fail: a body without a
// leading name, such as that of a doctype, gives an empty name, which handleTag ignores.
Tag parseTag(std::string_view body) {
    Tag t;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    };
    skipSpace();
    if (i < body.size() && body[i] == '/') {
        t.closing = true;
        ++i;
    }
    std::size_t n = i;
    while (i < body.size() && isNameChar(body[i])) ++i;
    t.name = lower(body.substr(n, i - n));
    while (i < body.size()) {
        skipSpace();
        std::size_t a = i;
        while (i < body.size() && isNameChar(body[i])) ++i;
        if (i == a) {
            // Stepping over it keeps the loop moving. It also covers trailing spaces: with i
            // already at the end, the increment ends the loop.
            ++i; // stray character ('/', quotes without a name...)
            continue;
        }
        std::string name = lower(body.substr(a, i - a));
        skipSpace();
        // An attribute without '=' is stored with an empty value, so a lookup finds it, unlike one
        // that is absent.
        std::string value;
        if (i < body.size() && body[i] == '=') {
            ++i;
            skipSpace();
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                char q = body[i++];
                std::size_t v = i;
                while (i < body.size() && body[i] != q) ++i;
                value = std::string(body.substr(v, i - v));
                if (i < body.size()) ++i;
            } else {
                std::size_t v = i;
                while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
                value = std::string(body.substr(v, i - v));
            }
        }
        // emplace does not overwrite, so the first of two attributes with the same name wins:
        // size="1" size="2" gives 1.
        t.attrs.emplace(std::move(name), decodeAttr(value));
    }
    return t;
}

// "&...;" at s[pos]: the decoded text and the length consumed, or 0.
std::size_t decodeEntity(std::string_view s, std::size_t pos, std::u16string& out) {
    // No entity is longer than this: look no further, or a text of many '&'
    // and no ';' is read in quadratic time.
    constexpr std::size_t kLongest = 12;
    // The search covers the 12 characters after the '&', so at most 11 can stand before the ';'.
    // That is enough for "&#x10FFFF;".
    std::size_t semi = s.substr(0, std::min(s.size(), pos + kLongest + 1)).find(';', pos + 1);
    if (semi == std::string_view::npos) return 0;
    std::string name = std::string(s.substr(pos + 1, semi - pos - 1));
    char32_t cp = 0;
    if (!name.empty() && name[0] == '#') {
        bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        // Each digit is checked first because strtoul would accept a sign or leading space and
        // stop quietly at a wrong character. A number too large for unsigned long comes back as
        // its maximum, which the range check below refuses.
        for (char c : digits)
            if (hex ? !std::isxdigit(static_cast<unsigned char>(c)) : !std::isdigit(static_cast<unsigned char>(c)))
                return 0;
        unsigned long v = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
        // Zero, values beyond Unicode and lone surrogate halves are no characters; the entity then
        // stays in the text as typed.
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        cp = static_cast<char32_t>(v);
    } else {
        static const std::map<std::string, char32_t> named = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                                              {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
        auto it = named.find(lower(name));
        if (it == named.end()) return 0;
        cp = it->second;
    }
    // Code points above 0xFFFF need two UTF-16 units. For 0x1F600 the rest is 0xF600: its upper
    // bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
    // Counts both the '&' and the ';': for "&lt;" the distance is 3 and the result 4.
    return semi - pos + 1;
}

// Accepts "#FF8800", "0xFF8800" and "FF8800". Up to eight digits pass, but the mask keeps the low
// 24 bits, so "80FF8800" gives the same colour. Anything else yields no value and the caller
// leaves its colour alone.
std::optional<std::uint32_t> parseColor(std::string_view v) {
    std::string s = util::trim(v);
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
    if (s.empty() || s.size() > 8) return std::nullopt;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 16)) & 0xFFFFFF;
}

// A NaN or infinite result counts as no value, so the format keeps what it had.
std::optional<double> parseNumberAttr(std::string_view v) {
    double d = parseNumber(v);
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Good for one run, which moves the result out. It holds a view of the markup, so the caller's
// text must outlive it. cur_ is the format the next character gets; stack_ and openAt_ describe
// the same open tags and must change together.
class Reader {
public:
    Reader(std::string_view html, const CharFormat& base) : s_(html), cur_(base) {}

    FormattedText run() {
        std::size_t pos = 0;
        while (pos < s_.size()) {
            char c = s_[pos];
            if (c == '<' && !noMoreTags_ && startsTag(pos)) {
                std::size_t gt = s_.find('>', pos + 1);
                if (gt == std::string_view::npos) {
                    // An unterminated tag is text, read as the text around
                    // it (line breaks and entities too). No '>' follows, so
                    // no later '<' opens a tag either.
                    noMoreTags_ = true;
                    emit(u"<");
                    ++pos;
                    continue;
                }
                // A comment may contain '>', so its end is searched for separately and the '>'
                // found above is not used. If "-->" is missing, the rest of the input is dropped.
                if (s_.substr(pos, 4) == "<!--") {
                    std::size_t end = s_.find("-->", pos + 4);
                    pos = end == std::string_view::npos ? s_.size() : end + 3;
                    continue;
                }
                handleTag(parseTag(s_.substr(pos + 1, gt - pos - 1)));
                pos = gt + 1;
            } else if (c == '&') {
                std::u16string ent;
                std::size_t n = decodeEntity(s_, pos, ent);
                if (n) {
                    emit(ent);
                    pos += n;
                } else {
                    emit(u"&");
                    ++pos;
                }
            } else if (c == '\r' || c == '\n') {
                lineBreak();
                // A carriage return followed by a line feed is one break, so both are consumed
                // together.
                pos += (c == '\r' && pos + 1 < s_.size() && s_[pos + 1] == '\n') ? 2 : 1;
            } else {
                std::size_t end = pos;
                while (end < s_.size() && s_[end] != '<' && s_[end] != '&' && s_[end] != '\r' && s_[end] != '\n') ++end;
                // Without this step the run would be empty and pos would stay put, looping for
                // ever.
                if (end == pos) end = pos + 1; // a '<' that opens no tag
                literal(pos, end);
                pos = end;
            }
        }
        // A break still pending here is dropped, so a single p element holding "a" gives just "a",
        // with no empty paragraph after it.
        out_.normalizeParagraphs();
        return std::move(out_);
    }

private:
    struct Open {
        std::string name;
        CharFormat before;
        std::size_t emittedAt; // emitted_ when the tag opened
    };

    // The character after '<' decides: "a < b" stays text because a space follows. '!' and '?'
    // count as openings so that declarations and comments are swallowed instead of shown.
    bool startsTag(std::size_t pos) const {
        if (pos + 1 >= s_.size()) return false;
        char n = s_[pos + 1];
        return std::isalpha(static_cast<unsigned char>(n)) || n == '/' || n == '!' || n == '?';
    }

    void literal(std::size_t from, std::size_t to) { emit(util::toUtf16(s_.substr(from, to - from))); }

    void emit(std::u16string_view u) {
        // Must come before the flush: empty text is no content and may not bring out a pending
        // break.
        if (u.empty()) return;
        flushPendingBreak();
        out_.append(u, cur_);
        emitted(cur_);
    }

    void lineBreak() {
        flushPendingBreak();
        out_.append(u"\r", cur_);
        emitted(cur_);
    }

    // Bookkeeping for content that came from the input. emitted_ goes up once per call, not per
    // character, which suffices because close just compares it for equality. Breaks written on
    // behalf of p tags bypass this, so they do not make a tag count as filled.
    void emitted(const CharFormat& f) {
        last_ = f;
        haveLast_ = true;
        ++emitted_;
        emptyRun_.reset();
    }

    // The break after a closed paragraph waits until more content or another p tag follows. Two p
    // elements, the first empty and the second holding "b", thus give a break and then "b".
    void flushPendingBreak() {
        if (!pendingBreak_) return;
        pendingBreak_ = false;
        out_.append(u"\r", breakFormat_);
    }

    // Call this before changing cur_: the saved copy is what the closing tag restores.
    void push(const std::string& name) {
        openAt_[name].push_back(stack_.size());
        stack_.push_back({name, cur_, emitted_});
    }

    void handleTag(const Tag& t) {
        if (t.name.empty()) return;
        if (t.closing) {
            close(t.name);
            return;
        }
        auto attr = [&](const char* n) -> const std::string* {
            auto it = t.attrs.find(n);
            return it == t.attrs.end() ? nullptr : &it->second;
        };
        // Nothing is pushed for br, so a closing br tag finds no match and is ignored.
        if (t.name == "br") {
            lineBreak();
        } else if (t.name == "b" || t.name == "i" || t.name == "u") {
            push(t.name);
            (t.name == "b" ? cur_.bold : t.name == "i" ? cur_.italic : cur_.underline) = true;
        } else if (t.name == "font") {
            push(t.name);
            if (auto v = attr("color"))
                if (auto col = parseColor(*v)) cur_.color = *col;
            if (auto v = attr("size")) {
                std::string sv = util::trim(*v);
                // A sign makes the size relative to the current one: at 12, "+2" gives 14 and "-2"
                // gives 10. The plus is cut off before parsing, while the minus stays as part of
                // the number. A result of zero or less leaves the size unchanged.
                bool relative = !sv.empty() && (sv[0] == '+' || sv[0] == '-');
                if (auto n = parseNumberAttr(relative && sv[0] == '+' ? sv.substr(1) : sv)) {
                    double size = relative ? cur_.size + *n : *n;
                    if (size > 0) cur_.size = size;
                }
            }
            if (auto v = attr("face"))
                if (!util::trim(*v).empty()) cur_.font = util::trim(*v);
            if (auto v = attr("letterspacing"))
                if (auto n = parseNumberAttr(*v)) cur_.letterSpacing = *n;
        } else if (t.name == "a") {
            push(t.name);
            if (auto v = attr("href")) cur_.url = *v;
            if (auto v = attr("target")) cur_.target = *v;
        } else if (t.name == "p") {
            // A paragraph starts on a line of its own.
            if (pendingBreak_) flushPendingBreak();
            else if (!out_.empty() && out_.text().back() != u'\r') out_.append(u"\r", last_);
            emptyRun_.reset(); // one before the paragraph says nothing of its break
            push(t.name);
            if (auto v = attr("align")) {
                // An unknown alignment is ignored and the inherited one stays.
                std::string a = lower(util::trim(*v));
                if (isTextAlign(a)) cur_.align = a;
            }
        } else if (t.name == "textformat") {
            push(t.name);
            if (auto v = attr("leftmargin"))
                if (auto n = parseNumberAttr(*v)) cur_.leftMargin = *n;
            if (auto v = attr("rightmargin"))
                if (auto n = parseNumberAttr(*v)) cur_.rightMargin = *n;
            if (auto v = attr("indent"))
                if (auto n = parseNumberAttr(*v)) cur_.indent = *n;
            if (auto v = attr("leading"))
                if (auto n = parseNumberAttr(*v)) cur_.leading = *n;
        }
        // Every other tag is dropped; its closing tag finds nothing to close.
    }

    // The innermost open tag of that name, found without a search, so that
    // closing tags cost the same however many tags are open.
    void close(const std::string& name) {
        auto at = openAt_.find(name);
        if (at == openAt_.end() || at->second.empty()) return;
        // Everything that depends on the tag's entry is read before the stack is cut back.
        // Restoring its saved format also undoes tags left open inside: with b opened, then i,
        // closing b ends both, and a later closing i finds nothing.
        const std::size_t k = at->second.back();
        const CharFormat inside = cur_;
        const bool wasEmpty = stack_[k].emittedAt == emitted_;
        cur_ = stack_[k].before;
        while (stack_.size() > k) { // also closes tags left open inside it
            // The top of the stack was pushed last, so its place is the last one listed under its
            // name; popping both keeps them in step.
            openAt_[stack_.back().name].pop_back();
            stack_.pop_back();
        }
        if (name == "p") {
            // The break that ends a paragraph takes the format of an empty
            // run just before it (that is how a break's own format is
            // written), else that of the paragraph's last character.
            pendingBreak_ = true;
            // Example: a paragraph with "a" followed by an empty b element gets a bold break,
            // although "a" is not bold. Without the empty element the break takes the format of
            // "a". writeParagraph produces this same form.
            breakFormat_ = emptyRun_ ? *emptyRun_ : wasEmpty || !haveLast_ ? inside : last_;
            emptyRun_.reset();
        } else if (wasEmpty && !emptyRun_) {
            emptyRun_ = inside; // the innermost of nested empty tags
        }
    }

    std::string_view s_;
    CharFormat cur_;
    CharFormat last_;
    bool haveLast_ = false;
    std::vector<Open> stack_;
    std::unordered_map<std::string, std::vector<std::size_t>> openAt_; // name -> its places in stack_
    std::size_t emitted_ = 0;                                          // characters and breaks emitted so far
    std::optional<CharFormat> emptyRun_; // a tag closed with nothing inside, since the last character
    bool noMoreTags_ = false;
    bool pendingBreak_ = false;
    // Meaningful just while pendingBreak_ is set.
    CharFormat breakFormat_;
    FormattedText out_;
};

std::string escapeText(std::u16string_view u) { return util::xmlEscaped(util::toUtf8(u)); }

std::string attrText(const std::string& v) { return escapeText(util::toUtf16(v)); }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string colorText(std::uint32_t c) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "#";
    // Writes six digits from the highest down, keeping leading zeros: 0x00FF00 gives "#00FF00".
    // Bits above the low 24 are left out.
    for (int shift = 20; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
    return out;
}

void openRun(std::string& out, const CharFormat& f) {
    out += "<FONT FACE=\"" + attrText(f.font) + "\" SIZE=\"" + numberToString(f.size) + "\" COLOR=\"" +
           colorText(f.color) + "\" LETTERSPACING=\"" + numberToString(f.letterSpacing) + "\" KERNING=\"0\">";
    // A target is kept even without a link, as the format holds it.
    if (!f.url.empty() || !f.target.empty())
        out += "<A HREF=\"" + attrText(f.url) + "\" TARGET=\"" + attrText(f.target) + "\">";
    if (f.bold) out += "<B>";
    if (f.italic) out += "<I>";
    if (f.underline) out += "<U>";
}

// Mirrors openRun in reverse order and with the same conditions. Pass both the same format and
// change them together, or the tags no longer nest.
void closeRun(std::string& out, const CharFormat& f) {
    if (f.underline) out += "</U>";
    if (f.italic) out += "</I>";
    if (f.bold) out += "</B>";
    if (!f.url.empty() || !f.target.empty()) out += "</A>";
    out += "</FONT>";
}

// Writes the characters from begin up to end, which excludes the paragraph's closing break. para
// supplies alignment, margins, indent and leading for the whole paragraph; the runs bring their
// own character formats.
void writeParagraph(std::string& out, const FormattedText& t, std::size_t begin, std::size_t end,
                    const CharFormat& para) {
    // The outer TEXTFORMAT is written when at least one of these values differs from zero, and the
    // same flag decides on its closing tag.
    const bool block = para.leftMargin != 0 || para.rightMargin != 0 || para.indent != 0 || para.leading != 0;
    if (block)
        out += "<TEXTFORMAT LEFTMARGIN=\"" + numberToString(para.leftMargin) + "\" RIGHTMARGIN=\"" +
               numberToString(para.rightMargin) + "\" INDENT=\"" + numberToString(para.indent) + "\" LEADING=\"" +
               numberToString(para.leading) + "\">";
    out += "<P ALIGN=\"" + upper(para.align) + "\">";
    std::size_t i = begin;
    while (i < end) {
        const std::size_t j = t.runEnd(i, end);
        openRun(out, t.formatAt(i));
        out += escapeText(std::u16string_view(t.text()).substr(i, j - i));
        closeRun(out, t.formatAt(i));
        i = j;
    }
    if (begin == end) {
        // An empty paragraph still shows the format a typed character would take.
        openRun(out, para);
        closeRun(out, para);
    } else if (end < t.length() && t.text()[end] == u'\r' && !(t.formatAt(end) == t.formatAt(end - 1))) {
        // The closing break has a format of its own: an empty run says it.
        openRun(out, t.formatAt(end));
        closeRun(out, t.formatAt(end));
    }
    out += "</P>";
    if (block) out += "</TEXTFORMAT>";
}

} // namespace

// Text outside any tag gets the base format, and tags change it from there.
FormattedText parseHtmlText(std::string_view html, const CharFormat& base) { return Reader(html, base).run(); }

std::string formatHtmlText(const FormattedText& t, const CharFormat& emptyFormat) {
    std::string out;
    // Empty text still yields one empty paragraph, so its markup shows emptyFormat.
    if (t.empty()) {
        writeParagraph(out, t, 0, 0, emptyFormat);
        return out;
    }
    std::size_t start = 0;
    // For "a", break, "b", break this writes three paragraphs: "a", "b" and an empty one.
    while (true) {
        auto [s, e] = t.paragraphAt(start);
        const bool hasBreak = e > s && t.text()[e - 1] == u'\r';
        const std::size_t textEnd = hasBreak ? e - 1 : e;
        // A paragraph takes its format from its first character, which is the break itself when
        // the paragraph is otherwise empty.
        writeParagraph(out, t, s, textEnd, s < t.length() ? t.formatAt(s) : emptyFormat);
        if (!hasBreak) break;
        start = e;
        // No character is left here to take a format from, so the last paragraph uses that of the
        // break before it.
        if (start == t.length()) {
            // A final break opens an empty last paragraph.
            writeParagraph(out, t, start, start, t.formatAt(start - 1));
            break;
        }
    }
    return out;
}

} // namespace ambrel
