#pragma once
// The word filter of the shell and of the game client ("manager.FilterWordManager",
// all static): the characters and words forbidden in names, the words
// filtered out of chat, and the masking of both in player text. The client
// finds the shell's class first in the shared code domain, so whichever of
// the two sets a list up first fills it.
//
// Texts are UTF-8; positions and lengths count UTF-16 units as the runtime
// does, so a letter whose lower case has another UTF-8 length ("İ") never
// moves a mask. The channel names are the translation table's at each
// masking: the table is often set up after the filter is first used.
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {
class ApplicationDomain;
}
namespace com::quillsen::loader {
class FilterWordAnalyzer;
}

namespace manager {

class FilterWordManager {
public:
    static constexpr const char* kClassName = "manager.FilterWordManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // The filler that masks are cut from (52 characters).
    static constexpr const char* REPLACEWORD = "~!@#$@#$%~!@#$@#%^&@~!@#$@##$%*~!@#$$@#%^&@~!@#$@#@#";
    // The translation ids of the seven channel names, in masking order.
    static const std::vector<std::string>& channelIds();

    static bool filterTrim();
    static void setFilterTrim(bool on);
    static const std::string& unableChar();
    static void setUnableChar(std::string_view chars);
    static bool hasSetup();
    // The channel names as the translation table has them now ("" for an id
    // it lacks, or all before it is set up).
    static std::vector<std::string> CHANNEL_WORDS();
    static const std::vector<std::string>& NICKADDWORDS();
    static void setNICKADDWORDS(std::vector<std::string> words);
    static const std::vector<std::string>& WORDS();
    static void setWORDS(std::vector<std::string> words);

    // Takes the analyzer's lists and characters, without the empty words.
    static void setup(const com::quillsen::loader::FilterWordAnalyzer& analyzer);
    // The same from any object with `nickNames`, `words` and `unableChar`
    // (another module's analyzer is read by those members).
    static void setup(const ambrel::Value& analyzer);

    static bool containUnableChar(std::string_view text);
    static bool containSpecificChar(std::string_view text, std::string_view chars);
    // "chat": a word of WORDS or of the agent words; "name": a word of
    // NICKADDWORDS; any other level: false.
    static bool isGotForbiddenWords(std::string_view text, std::string_view level = "chat");
    // The text masked, or the text itself when nothing was masked.
    static std::string filterWrod(std::string_view text);
    static bool IsNullorEmpty(std::string_view text);

    // The steps of filterWrod.
    static std::string checkFilterTrim(std::string_view text);
    static std::optional<std::string> formatChannelWords(std::string_view text);
    // The text (trimmed as checkFilterTrim does) with every occurrence of each
    // word masked; none when nothing was.
    static std::optional<std::string> formatForbiddenWords(std::string_view text,
                                                           const std::vector<std::string>& words);
    // A mask of n characters cut from REPLACEWORD at a random start of 0 to
    // 13 (fewer characters when the filler ends first).
    static std::string getXXX(std::int32_t n);

    static void reset(); // a fresh code domain in tests
};

} // namespace manager
