#pragma once
// Static text operations shared by the frameworks, the shell and the game
// client. Texts are UTF-8; lengths, indexes and widths count UTF-16 units as
// the runtime does. Where the absent text and the empty text answer alike the
// C++ operations take a plain text; the registered class maps the absent text
// (null or undefined) where it answers differently.
//
// Every operation terminates on any input: an empty search text, an empty
// fill, a block length below 1 and a value that holds its own placeholder
// are answered without looping.
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace com::quillsen::utils {

class StringUtils final {
public:
    static constexpr const char* kClassName = "com.quillsen.utils.StringUtils";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    StringUtils() = delete;

    // --- trimming, tests and path names ---
    static std::string trim(std::string_view s);
    static std::string trimLeft(std::string_view s);
    static std::string trimRight(std::string_view s);
    static std::string trimAll(std::string_view s);
    static bool isEmpty(std::string_view s) { return s.empty(); }
    static bool isNullOrEmpty(std::string_view s) { return s.empty(); }
    // Bytes in the default code page (UTF-8).
    static std::int32_t checkStringLength(std::string_view s);
    static std::string substrLastFolder(std::string_view path);
    static std::string substrBswfName(std::string_view path);
    // The same for the UI modules' movie extension.
    static std::string substrSwfName(std::string_view path);

    // --- searching and slicing ---
    static std::string afterFirst(std::string_view s, std::string_view c);
    static std::string afterLast(std::string_view s, std::string_view c);
    static std::string beforeFirst(std::string_view s, std::string_view c);
    static std::string beforeLast(std::string_view s, std::string_view c);
    static std::string between(std::string_view s, std::string_view start, std::string_view end);
    static bool beginsWith(std::string_view s, std::string_view b);
    // e is a pattern; an invalid one matches nothing.
    static bool endsWith(std::string_view s, std::string_view e);
    static bool contains(std::string_view s, std::string_view c);
    static std::int32_t countOf(std::string_view s, std::string_view c, bool caseSensitive = true);
    static std::string remove(std::string_view s, std::string_view r, bool caseSensitive = true);
    static std::vector<std::string> block(std::string_view s, std::int32_t len, std::string_view delim = ".");
    static std::string substr(std::string_view s, std::int32_t limit);

    // --- case, layout and tests ---
    static std::string capitalize(std::string_view s, bool flag = false);
    static std::string properCase(std::string_view s);
    static std::string swapCase(std::string_view s);
    static std::string ljust(std::string_view s, std::int32_t width, std::string_view pad = " ");
    static std::string rjust(std::string_view s, std::int32_t width, std::string_view pad = " ");
    static std::string center(std::string_view s, std::int32_t width, std::string_view pad = " ");
    static std::string padLeft(std::string_view s, std::string_view fill, std::int32_t length);
    static std::string padRight(std::string_view s, std::string_view fill, std::int32_t length);
    static std::string repeat(std::string_view s, std::uint32_t count = 1);
    static std::string quote(std::string_view s);
    static std::string stripTags(std::string_view s);
    static std::string removeExtraWhitespace(std::string_view s);
    static std::string reverse(std::string_view s);
    static std::string reverseWords(std::string_view s);
    static std::string truncate(std::string_view s, std::uint32_t len, std::string_view suffix = "...");
    static std::int32_t wordCount(std::string_view s);
    static bool hasText(std::string_view s);
    static bool isNumeric(std::string_view s);
    static bool converBoolean(std::string_view v) { return v == "true"; }

    // --- measures, encodings and templates ---
    static std::int32_t editDistance(std::string_view s, std::string_view t);
    static double similarity(std::string_view s, std::string_view t);
    static std::string base64Encode(std::string_view s);
    // One pass: a replacement is never searched for placeholders again.
    static std::string supplant(std::string_view s, const ambrel::Record& values);
    static std::string supplant(std::string_view s, const std::vector<std::string>& values);
    static std::string relativePath(std::string_view base, std::string_view path, std::string_view delim = "/");
};

} // namespace com::quillsen::utils
