#include "platform/util/Regex.h"

#include "platform/util/Errors.h"
#include "platform/util/Utf8.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace ambrel::util {

struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

namespace {

std::string pcreMessage(int code) {
    PCRE2_UCHAR buf[256];
    if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buf);
}

// One character on from pos (an ill-formed byte sequence counts as one), so
// that an empty match never makes a search stand still or land inside a character.
std::size_t nextCharacter(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return pos + 1;
    char32_t cp;
    return pos + decodeUtf8(s, pos, cp);
}

struct MatchData {
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
        if (!data) throw std::bad_alloc();
    }
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

} // namespace

Regex::Regex(std::string_view pattern, unsigned flags) : pattern_(pattern), flags_(flags) {
    // The runtime's dialect on PCRE2 (see the header). PCRE2_UCP stays off so
    // that the character classes stay ASCII; invalid UTF-8 in a subject simply
    // never matches instead of failing the whole search.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                       PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
    if (flags & IgnoreCase) options |= PCRE2_CASELESS;
    if (flags & Multiline) options |= PCRE2_MULTILINE;

    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context) throw std::bad_alloc();
    // CR, LF and CRLF end lines, so that `.` and a multiline `$` treat CRLF
    // texts as the runtime does.
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), options, &error,
                                     &offset, context);
    pcre2_compile_context_free(context);
    if (!code)
        throw RegexError("invalid regular expression /" + pattern_ + "/: " + pcreMessage(error) + " at offset " +
                         std::to_string(offset));
    auto holder = std::make_shared<Code>();
    holder->code = code;
    code_ = std::move(holder);
}

std::optional<Regex::Match> Regex::matchAt(std::string_view subject, std::size_t start) const {
    if (start > subject.size()) return std::nullopt;
    MatchData md(code_->code);
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                               md.data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
    // Other failures are limits (runaway backtracking) or faults: report
    // them rather than pretend there was no match.
    if (rc < 0) throw RegexError("regular expression /" + pattern_ + "/ failed: " + pcreMessage(rc));

    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
    const uint32_t pairs = pcre2_get_ovector_count(md.data);
    Match m;
    m.index = ov[0];
    m.groups.reserve(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        if (ov[2 * i] == PCRE2_UNSET) m.groups.emplace_back(std::nullopt);
        else m.groups.emplace_back(std::string(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i])));
    }
    return m;
}

bool Regex::test(std::string_view subject, std::size_t start) const { return matchAt(subject, start).has_value(); }

std::optional<Regex::Match> Regex::exec(std::string_view subject, std::size_t start) const {
    return matchAt(subject, start);
}

std::vector<Regex::Match> Regex::matchAll(std::string_view subject) const {
    std::vector<Match> out;
    std::size_t pos = 0;
    while (auto m = matchAt(subject, pos)) {
        pos = m->groups[0]->empty() ? nextCharacter(subject, m->index) : m->end();
        out.push_back(std::move(*m));
    }
    return out;
}

std::string Regex::replaceImpl(std::string_view subject, const Replacer& replacer) const {
    std::string out;
    std::size_t copied = 0; // subject bytes already in out
    std::size_t pos = 0;
    while (auto m = matchAt(subject, pos)) {
        out.append(subject.substr(copied, m->index - copied));
        out += replacer(*m);
        copied = m->end();
        if (!(flags_ & Global)) break;
        pos = m->groups[0]->empty() ? nextCharacter(subject, m->index) : m->end();
    }
    out.append(subject.substr(copied));
    return out;
}

std::string Regex::replace(std::string_view subject, std::string_view replacement) const {
    return replaceImpl(subject, [&](const Match&) { return std::string(replacement); });
}

std::string Regex::replace(std::string_view subject, const Replacer& replacer) const {
    return replaceImpl(subject, replacer);
}

std::vector<std::string> Regex::split(std::string_view subject) const {
    std::vector<std::string> out;
    if (subject.empty()) {
        if (!matchAt(subject, 0)) out.emplace_back();
        return out;
    }
    std::size_t pieceStart = 0, pos = 0;
    while (pos < subject.size()) {
        auto m = matchAt(subject, pos);
        if (!m || m->index >= subject.size()) break;
        if (m->groups[0]->empty() && m->index == pieceStart) { // does not split
            pos = nextCharacter(subject, m->index);
            continue;
        }
        out.emplace_back(subject.substr(pieceStart, m->index - pieceStart));
        for (std::size_t g = 1; g < m->groups.size(); ++g) out.push_back(m->groups[g].value_or(std::string()));
        pieceStart = pos = m->end();
    }
    out.emplace_back(subject.substr(pieceStart));
    return out;
}

} // namespace ambrel::util
