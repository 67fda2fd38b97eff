/*
 * Converts and compares dynamically typed values, and holds the text and number routines behind
 * those conversions. The Value methods switch on the stored kind and pass text to parseNumber and
 * doubles to numberToString or the 32-bit wrapping functions. parseNumber demands that the whole
 * trimmed text is a number, while parseIntText and parseFloatText accept the longest valid prefix;
 * bad text gives NaN in all three, not an exception.
 */
#include "platform/core/Value.h"

#include "platform/core/Function.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ambrel {

Value::Value(FunctionRef f) {
    // An empty reference is stored as Null, not as Function, because strictEquals dereferences the
    // pointer of a Function value.
    if (f) v_ = std::move(f);
    else v_ = NullT{};
}

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text, so that text must outlive it. Multi-byte spaces are
// matched as whole sequences, so a character that merely shares one of their bytes is not cut.
std::string_view trimView(std::string_view s) {
    // ASCII white space plus the UTF-8 forms of NBSP, BOM and line/paragraph separators.
    auto strip = [](std::string_view& v, bool front) {
        for (;;) {
            if (v.empty()) return;
            if (front) {
                if (isSpace(static_cast<unsigned char>(v.front()))) {
                    v.remove_prefix(1);
                    continue;
                }
                if (v.starts_with("\xC2\xA0")) {
                    v.remove_prefix(2);
                    continue;
                }
                if (v.starts_with("\xEF\xBB\xBF") || v.starts_with("\xE2\x80\xA8") || v.starts_with("\xE2\x80\xA9")) {
                    v.remove_prefix(3);
                    continue;
                }
            } else {
                if (isSpace(static_cast<unsigned char>(v.back()))) {
                    v.remove_suffix(1);
                    continue;
                }
                if (v.ends_with("\xC2\xA0")) {
                    v.remove_suffix(2);
                    continue;
                }
                if (v.ends_with("\xEF\xBB\xBF") || v.ends_with("\xE2\x80\xA8") || v.ends_with("\xE2\x80\xA9")) {
                    v.remove_suffix(3);
                    continue;
                }
            }
            return;
        }
    };
    strip(s, true);
    strip(s, false);
    return s;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Validates the decimal literal grammar and converts it with from_chars
// (locale-independent, correctly rounded).
double parseDecimal(std::string_view s) {
    bool neg = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus; it is put
    // back at the end, so "-0" yields negative zero.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s == "Infinity") return neg ? -kInf : kInf;
    std::size_t i = 0;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++intDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++fracDigits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, a lone "." or sign does
    // not.
    if (intDigits + fracDigits == 0) return kNaN;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++expDigits;
        }
        // An exponent mark without digits, as in "1e+", spoils the whole literal here;
        // parseFloatText cuts such a tail off before it calls this.
        if (expDigits == 0) return kNaN;
        i = j;
    }
    // Anything left over, as in "12px", makes the text no number at all.
    if (i != s.size()) return kNaN;
    std::string buf(s);
    if (buf.front() == '.') buf.insert(buf.begin(), '0');
    double out = 0;
    auto res = std::from_chars(buf.data(), buf.data() + buf.size(), out);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero.
        bool big = buf.find_first_of("eE") == std::string::npos || buf[buf.find_first_of("eE") + 1] != '-';
        out = big ? kInf : 0.0;
    } else if (res.ec != std::errc()) {
        return kNaN;
    }
    return neg ? -out : out;
}

} // namespace

double parseNumber(std::string_view text) {
    auto s = trimView(text);
    if (s.empty()) return 0.0;
    // "0x1F" gives 1 * 16 + 15 = 31. A bare "0x" or a signed "-0x10" does not enter this branch
    // and ends as NaN in parseDecimal, which stops at the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        double v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            int d = hexDigit(s[i]);
            if (d < 0) return kNaN;
            v = v * 16 + d;
        }
        return v;
    }
    return parseDecimal(s);
}

// Shares the wrapping of toUInt32 and reinterprets the upper half as negative: 4294967295 becomes
// -1.
std::int32_t toInt32(double d) { return static_cast<std::int32_t>(toUInt32(d)); }

std::uint32_t toUInt32(double d) {
    if (!std::isfinite(d)) return 0;
    double t = std::trunc(d);
    // Casting a double outside the target range is undefined, so the value is first reduced modulo
    // 2^32. fmod keeps the sign of its operand, hence the correction below: -1 becomes 4294967295,
    // and 4294967298.7 becomes 2.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

std::string numberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to 0 too, so its sign is dropped.
    if (d == 0) return "0";
    std::string out;
    if (d < 0) {
        out = "-";
        d = -d;
    }
    char buf[64];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // double. Only digits and exponent are taken from it; the layout is decided below.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    auto epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    int exp10 = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int k = static_cast<int>(digits.size());
    // n is the position of the decimal point counted from the first digit, k the number of digits.
    // For 123.45 the scientific form is 1.2345e+02, so k is 5, n is 3, and the point goes after
    // the third digit.
    int n = exp10 + 1;
    // An integer whose trailing zeros were stripped gets them back: 1500 has digits "15" and n =
    // 4, so two zeros are added.
    if (k <= n && n <= 21) {
        out += digits + std::string(n - k, '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, n) + "." + digits.substr(n);
    } else if (-6 < n && n <= 0) {
        // For 0.00015 n is -3, which puts three zeros between the point and "15". The smallest
        // power of ten written this way is 0.000001 with n = -5.
        out += "0." + std::string(-n, '0') + digits;
    } else {
        // Exponent form puts the point after the first digit, so the exponent is n - 1: 1.5e21 has
        // n = 22 and becomes "1.5e+21", and 1e-7 becomes "1e-7".
        out += digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += "e";
        out += (n - 1 >= 0) ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

double parseIntText(std::string_view text, int radix) {
    auto s = trimView(text);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // The prefix must be looked at before radix 0 turns into 10. With radix 10 given explicitly,
    // "0x1F" is read as the single digit 0 and stops at the x.
    if ((radix == 0 || radix == 16) && s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        radix = 16;
    }
    if (radix == 0) radix = 10;
    if (radix < 2 || radix > 36) return kNaN;
    double v = 0;
    std::size_t used = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
        else break;
        // A digit too large for the radix ends the number like any other character: "129" in radix
        // 8 reads "12" and gives 10.
        if (d >= radix) break;
        v = v * radix + d;
        ++used;
    }
    // No digit was read, as for "px" or a bare "0x" whose prefix was removed, which must differ
    // from a real 0.
    if (used == 0) return kNaN;
    return neg ? -v : v;
}

double parseFloatText(std::string_view text) {
    auto s = trimView(text);
    // Longest prefix that is a decimal literal.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // The cut after eight letters drops any tail, since parseDecimal accepts the word only when
    // nothing follows it.
    if (s.substr(i).starts_with("Infinity")) return parseDecimal(s.substr(0, i + 8));
    std::size_t start = i, digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1, f = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++f;
        }
        // The point joins the prefix only if a digit stands on one of its sides; otherwise i stays
        // put and the text ends as NaN.
        if (digits + f > 0) {
            i = j;
            digits += f;
        }
    }
    if (digits == 0) return kNaN;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t e = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++e;
        }
        // An incomplete exponent is left out of the prefix, so "2e+" reads as 2.
        if (e > 0) i = j;
    }
    (void)start;
    return parseDecimal(s.substr(0, i));
}

// Text is judged by length alone, so "0" and "false" are true; NaN and both zeros are false.
bool Value::toBoolean() const {
    switch (kind()) {
    case Kind::Undefined:
    case Kind::Null: return false;
    case Kind::Boolean: return std::get<bool>(v_);
    case Kind::Number: {
        double d = std::get<double>(v_);
        return !(d == 0 || std::isnan(d));
    }
    case Kind::Int: return std::get<std::int32_t>(v_) != 0;
    case Kind::UInt: return std::get<std::uint32_t>(v_) != 0;
    case Kind::String: return !std::get<std::string>(v_).empty();
    case Kind::Object: return std::get<ObjectRef>(v_) != nullptr;
    case Kind::Function: return std::get<FunctionRef>(v_) != nullptr;
    }
    return false;
}

double Value::toNumber() const {
    switch (kind()) {
    case Kind::Undefined: return kNaN;
    case Kind::Null: return 0.0;
    case Kind::Boolean: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Number: return std::get<double>(v_);
    case Kind::Int: return std::get<std::int32_t>(v_);
    case Kind::UInt: return std::get<std::uint32_t>(v_);
    case Kind::String: return parseNumber(std::get<std::string>(v_));
    case Kind::Object:
    case Kind::Function: return kNaN;
    }
    return kNaN;
}

std::int32_t Value::toInt32() const {
    if (kind() == Kind::Int) return std::get<std::int32_t>(v_);
    // A double holds each 32-bit integer exactly, so going through toNumber() loses nothing for
    // UInt values and only wraps them.
    return ambrel::toInt32(toNumber());
}

std::uint32_t Value::toUInt32() const {
    if (kind() == Kind::UInt) return std::get<std::uint32_t>(v_);
    return ambrel::toUInt32(toNumber());
}

std::string Value::toString() const {
    switch (kind()) {
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "null";
    case Kind::Boolean: return std::get<bool>(v_) ? "true" : "false";
    case Kind::Number: return numberToString(std::get<double>(v_));
    case Kind::Int: return std::to_string(std::get<std::int32_t>(v_));
    case Kind::UInt: return std::to_string(std::get<std::uint32_t>(v_));
    case Kind::String: return std::get<std::string>(v_);
    case Kind::Object: {
        auto& o = std::get<ObjectRef>(v_);
        // The package part is cut off: "flash.events::TimerEvent" gives "[object TimerEvent]".
        return "[object " + [&] {
            auto n = o->qualifiedClassName();
            auto p = n.rfind("::");
            return p == std::string::npos ? n : n.substr(p + 2);
        }() + "]";
    }
    case Kind::Function: return "function Function() {}";
    }
    return {};
}

const std::string& Value::stringRef() const {
    // Static, so the reference returned for other kinds stays valid after the call. A reference to
    // a stored string lasts only as long as this value keeps that string.
    static const std::string empty;
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return empty;
}

ObjectRef Value::toObject() const {
    if (auto* o = std::get_if<ObjectRef>(&v_)) return *o;
    return nullptr;
}

FunctionRef Value::toFunction() const {
    if (auto* f = std::get_if<FunctionRef>(&v_)) return *f;
    return nullptr;
}

bool Value::strictEquals(const Value& o) const {
    // Comes before the kind check because Int 1 and Number 1.0 must be equal. NaN differs from
    // itself, as in plain double comparison.
    if (isNumeric() && o.isNumeric()) return toNumber() == o.toNumber();
    if (kind() != o.kind()) return false;
    switch (kind()) {
    case Kind::Undefined:
    case Kind::Null: return true;
    case Kind::Boolean: return std::get<bool>(v_) == std::get<bool>(o.v_);
    case Kind::String: return std::get<std::string>(v_) == std::get<std::string>(o.v_);
    case Kind::Object: return std::get<ObjectRef>(v_) == std::get<ObjectRef>(o.v_);
    case Kind::Function: return std::get<FunctionRef>(v_)->sameAs(*std::get<FunctionRef>(o.v_));
    default: return false;
    }
}

bool Value::looseEquals(const Value& o) const {
    if (isNullish() && o.isNullish()) return true;
    // Must precede the conversion below: null converts to 0, yet it does not equal 0 or false.
    if (isNullish() || o.isNullish()) return false;
    // Two strings are compared as text, so "1.0" and "1" differ, while the string "1.0" equals the
    // number 1 through the conversion below.
    if (kind() == o.kind() || (isNumeric() && o.isNumeric())) return strictEquals(o);
    bool primA = isNumeric() || isString() || isBoolean();
    bool primB = o.isNumeric() || o.isString() || o.isBoolean();
    if (primA && primB) return toNumber() == o.toNumber();
    return false;
}

std::string Value::typeName() const {
    switch (kind()) {
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "object";
    case Kind::Boolean: return "boolean";
    case Kind::Number:
    case Kind::Int:
    case Kind::UInt: return "number";
    case Kind::String: return "string";
    case Kind::Object: return "object";
    case Kind::Function: return "function";
    }
    return "undefined";
}

} // namespace ambrel
