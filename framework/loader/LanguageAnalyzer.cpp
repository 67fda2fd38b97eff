/*
 * Parses lines of an id, a colon and a text into a record. analyze walks the text through views
 * and copies a line for unescape only when it holds a backslash. The record is created with the
 * analyzer and filled in place, so a second analyze adds to it; onAnalyzeComplete runs once the
 * lines are done.
 */
#include "framework/loader/LanguageAnalyzer.h"

#include <algorithm>
#include <string_view>

namespace com::quillsen::loader {

using namespace ambrel;

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The line with its first "\r" as a CR and then every "\n" as an LF. Neither
// replacement makes a ":" or a "##", so the line splits as it would have
// before.
std::string unescape(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    bool crDone = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Other backslashes are kept, and the character after one is looked at afresh: two
        // backslashes and an n give one backslash and an LF.
        if (line[i] == '\\' && i + 1 < line.size()) {
            const char next = line[i + 1];
            if (next == 'r' && !crDone) {
                crDone = true;
                out += '\r';
                ++i;
                continue;
            }
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

} // namespace

LanguageAnalyzer::LanguageAnalyzer(FunctionRef onCompleteCall)
    : DataAnalyzer(std::move(onCompleteCall)), languages_(std::make_shared<Record>()) {}

void LanguageAnalyzer::analyze(const Value& data) {
    const std::string text = textOf(data, kFormat, kMaxTextBytes);
    const std::string_view all(text);
    // At most one text a line.
    languages_->reserve(languages_->size() + static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
    // Declared outside the loop body's line handling because line becomes a view into it and is
    // read until the entry is stored.
    std::string unescaped;
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;

        if (!line.empty() && line[0] == '#') continue;
        if (line.find('\\') != std::string_view::npos) {
            // Done after the text is split into lines, so an LF made from an escape stays inside
            // its entry.
            unescaped = unescape(line);
            line = unescaped;
        }
        // The first colon separates, so "12:a:b  ## note" stores "a:b" under "12". White space in
        // the id or before the text is kept, and "7:" stores an empty text.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        if (const std::size_t note = value.find("##"); note != std::string_view::npos) value = value.substr(0, note);
        while (!value.empty() && isWhite(value.back())) value.remove_suffix(1);
        languages_->set(std::string(line.substr(0, colon)), Value(value));
    }
    onAnalyzeComplete();
}

ClassRef LanguageAnalyzer::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<LanguageAnalyzer>(kClassName)
        .base(DataAnalyzer::kClassName)
        .constructor<FunctionRef>()
        .property("languages", &LanguageAnalyzer::languages)
        .registerIn(domain);
}

} // namespace com::quillsen::loader
