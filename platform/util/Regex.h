#pragma once
// Regular expressions with the runtime's dialect on PCRE2: UTF-8 patterns and
// subjects, ASCII classes (\w, \d, \s and \b do not extend to other scripts),
// `$` only at the very end (or at line ends with Multiline), backreferences
// to unset groups matching nothing, and \uHHHH escapes. Positions are byte
// offsets into the subject; Text.h converts them to UTF-16 indexes.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::util {

class Regex {
public:
    enum Flags : unsigned {
        None = 0,
        Global = 1u << 0, // replace every match instead of the first
        IgnoreCase = 1u << 1,
        Multiline = 1u << 2, // ^ and $ also at line starts and ends
    };

    struct Match {
        std::size_t index = 0; // byte offset of the match in the subject
        // groups[0] is the whole match; a group that took no part is none.
        std::vector<std::optional<std::string>> groups;

        const std::string& text() const { return *groups[0]; }
        std::size_t end() const { return index + groups[0]->size(); }
    };
    using Replacer = std::function<std::string(const Match&)>;

    // Throws RegexError with PCRE2's message and the offset of the fault.
    explicit Regex(std::string_view pattern, unsigned flags = None);

    const std::string& pattern() const { return pattern_; }
    unsigned flags() const { return flags_; }

    bool test(std::string_view subject, std::size_t start = 0) const;
    // The first match at or after byte offset `start`.
    std::optional<Match> exec(std::string_view subject, std::size_t start = 0) const;
    // Every match from left to right, whatever the Global flag says. After an
    // empty match the search resumes one character further on.
    std::vector<Match> matchAll(std::string_view subject) const;

    // The first match, or every match with Global, replaced by `replacement`
    // taken literally ("$1" stays "$1").
    std::string replace(std::string_view subject, std::string_view replacement) const;
    std::string replace(std::string_view subject, const Replacer& replacer) const;

    // The pieces between matches, with the groups of each match in between
    // (a group that took no part gives an empty text). An empty match at the
    // start of a piece or at the end of the subject does not split.
    std::vector<std::string> split(std::string_view subject) const;

private:
    struct Code;
    std::optional<Match> matchAt(std::string_view subject, std::size_t start) const;
    std::string replaceImpl(std::string_view subject, const Replacer& replacer) const;

    std::string pattern_;
    unsigned flags_;
    std::shared_ptr<const Code> code_;
};

} // namespace ambrel::util
