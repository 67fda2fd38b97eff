#pragma once
// The translation text "language.txt" as the translation table: one
// "id:text" line each, "#" lines are comments, "\r" (once) and "\n" escapes,
// a "##" note after the text, trailing white space dropped, a later line
// replacing an earlier one of the same id. The table is the analyzer's own,
// new for each analyzer; the translation service keeps it as it is.
#include "framework/loader/DataAnalyzer.h"
#include "platform/core/Record.h"

#include <cstddef>

namespace com::quillsen::loader {

class LanguageAnalyzer : public DataAnalyzer {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.LanguageAnalyzer";
    static constexpr const char* kFormat = "language.txt";
    static constexpr std::size_t kMaxTextBytes = 16u << 20;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    explicit LanguageAnalyzer(ambrel::FunctionRef onCompleteCall = nullptr);

    void analyze(const ambrel::Value& data) override;

    const ambrel::RecordRef& languages() const { return languages_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    ambrel::RecordRef languages_;
};

} // namespace com::quillsen::loader
