#pragma once
// The creation service's check of a new character's name, made from the
// world's served word list (template/zip_dirty.txt, devserver/GameTexts.h)
// so that it refuses what the client's own check refuses: a name is cut of
// its outer blanks, then it must be valid UTF-8 of 4 to 12 bytes and hold no
// character of the list's line 1 and no word of its line 2. Whether the name
// is taken is the service's own question.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::devserver {

class NameRules {
public:
    static constexpr std::size_t kMinBytes = 4;
    static constexpr std::size_t kMaxBytes = 12;

    // The refusals, in the order the checks run.
    static constexpr const char* kEmpty = "Digite o nome do personagem.";
    static constexpr const char* kNotUtf8 = "O nome tem caracteres inválidos.";
    static constexpr const char* kTooShort = "O nome é curto demais (mínimo de 4 bytes).";
    static constexpr const char* kTooLong = "O nome é longo demais (máximo de 12 bytes).";
    static constexpr const char* kForbiddenChar = "O nome contém caracteres proibidos.";
    static constexpr const char* kForbiddenWord = "O nome contém palavras proibidas.";

    NameRules() = default;
    // Of the inflated word list, lower-cased as the client's analyzer reads
    // it and split at every LF: line 1 the forbidden characters, line 2 the
    // forbidden words at every "|" (empty ones dropped). A shorter list
    // gives what it has.
    static NameRules fromWordList(std::string_view text);

    // Without the blanks the client's trim cuts (space, tab, LF, VT, FF, CR)
    // at either end.
    static std::string trimmed(std::string_view name);
    // Letters of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic in
    // lower case; other characters, and bytes that are no UTF-8, as they are
    // (as U+FFFD when replaceInvalid).
    static std::string lowerCased(std::string_view text, bool replaceInvalid = false);

    // Empty when the name (already trimmed) passes, else the refusal.
    std::string refusal(std::string_view name) const;

    const std::u32string& chars() const { return chars_; }
    const std::vector<std::string>& words() const { return words_; }

private:
    std::u32string chars_;
    std::vector<std::string> words_;
};

} // namespace ambrel::devserver
