/*
 * Turns the text of a word list into a string of characters and two lists of words. analyze gets
 * the text from textOf, cuts out three lines, fills the public fields and then calls
 * onAnalyzeComplete; a text with too few lines throws before any field is changed. The list
 * accessors convert between the vectors and arrays.
 */
#include "framework/loader/FilterWordAnalyzer.h"

#include "platform/util/Text.h"

#include <string_view>

namespace com::quillsen::loader {

using namespace ambrel;

FilterWordAnalyzer::FilterWordAnalyzer(FunctionRef onCompleteCall) : DataAnalyzer(std::move(onCompleteCall)) {}

void FilterWordAnalyzer::analyze(const Value& data) {
    const std::string text = textOf(data, kFormat, kMaxTextBytes);
    // Only the first three lines are read, so only they are lower-cased.
    std::string_view lines[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // After a last line without LF, start is one past the size. "ab\ncd" has size 5 and start
        // goes 0, 3, 6, so the third line is refused; "ab\ncd\n" has size 6 and yields an empty
        // third line.
        if (start > text.size())
            throw AnalyzeError(kFormat, "the word list has fewer than three lines (" + std::to_string(i) + ")");
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines[i] = std::string_view(text).substr(start, end - start);
        start = end + 1;
    }
    unableChar = util::toLower(lines[0]);
    nickNames = splitWords(util::toLower(lines[1]), '|', "zip_dirty.txt line 2");
    words = splitWords(util::toLower(lines[2]), '|', "zip_dirty.txt line 3");
    onAnalyzeComplete();
}

ArrayRef FilterWordAnalyzer::nickNamesList() const { return wordsToValue(nickNames).as<Array>(); }
void FilterWordAnalyzer::setNickNamesList(ArrayRef list) { nickNames = wordsFromValue(Value(list)); }
ArrayRef FilterWordAnalyzer::wordsList() const { return wordsToValue(words).as<Array>(); }
void FilterWordAnalyzer::setWordsList(ArrayRef list) { words = wordsFromValue(Value(list)); }

ClassRef FilterWordAnalyzer::declareClass(ApplicationDomain& domain) {
    using F = FilterWordAnalyzer;
    return ClassBuilder<F>(kClassName)
        .base(DataAnalyzer::kClassName)
        .constructor<FunctionRef>()
        .variable("unableChar", &F::unableChar)
        .property("nickNames", &F::nickNamesList, &F::setNickNamesList)
        .property("words", &F::wordsList, &F::setWordsList)
        .registerIn(domain);
}

} // namespace com::quillsen::loader
