#pragma once
// The word list "zip_dirty.txt": lower-cased and split at LF (nothing
// trimmed, so a CR before an LF stays in its line); line 1 is the characters
// forbidden in names, line 2 the words forbidden in names, line 3 the words
// filtered out of chat, both split at "|" (empty words stay: the word filter
// drops them). A text of fewer than three lines is malformed.
#include "framework/loader/DataAnalyzer.h"
#include "platform/core/Record.h"

#include <cstddef>
#include <string>
#include <vector>

namespace com::quillsen::loader {

class FilterWordAnalyzer : public DataAnalyzer {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.FilterWordAnalyzer";
    static constexpr const char* kFormat = "zip_dirty.txt";
    static constexpr std::size_t kMaxTextBytes = 4u << 20;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    explicit FilterWordAnalyzer(ambrel::FunctionRef onCompleteCall = nullptr);

    void analyze(const ambrel::Value& data) override;

    std::string unableChar;
    std::vector<std::string> nickNames;
    std::vector<std::string> words;

    // The lists as code reads and writes them by name (a copy each way).
    ambrel::ArrayRef nickNamesList() const;
    void setNickNamesList(ambrel::ArrayRef list);
    ambrel::ArrayRef wordsList() const;
    void setWordsList(ambrel::ArrayRef list);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace com::quillsen::loader
