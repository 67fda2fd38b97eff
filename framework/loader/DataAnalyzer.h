#pragma once
// The base of the analyzers that turn downloaded text into the tables of the
// text services (translations, word lists, UI sizes). An analyzer is made
// with the completion callback of the service it fills; `analyze` parses and,
// when the text was good, calls it with the analyzer, whose public fields the
// service then takes over.
//
// A text that cannot be analyzed (not text, over its size cap, not of its
// format) throws AnalyzeError, which names the format and the reason; the
// completion callback is not called and nothing of the text is kept.
// `onAnalyzeError` exists for the game client's analyzers: no analyzer of the
// framework calls it.
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Function.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace com::quillsen::loader {

class AnalyzeError : public ambrel::ScriptError {
public:
    AnalyzeError(std::string_view format, std::string_view reason)
        : ambrel::ScriptError("Error", std::string(format) + ": " + std::string(reason)) {}
};

class DataAnalyzer : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.DataAnalyzer";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // The most words an analyzer keeps of one list; the rest are dropped.
    static constexpr std::size_t kMaxWords = 50000;

    explicit DataAnalyzer(ambrel::FunctionRef onCompleteCall = nullptr);

    // Does nothing here; each analyzer parses its own format.
    virtual void analyze(const ambrel::Value& data);

    std::string message; // not used by the framework
    ambrel::FunctionRef analyzeCompleteCall;
    ambrel::FunctionRef analyzeErrorCall;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    // The completion callback with this analyzer, then analyzeCompleteCall.
    void onAnalyzeComplete();
    void onAnalyzeError();

    ambrel::FunctionRef onCompleteCall_;
};

// The data as UTF-8 text (invalid sequences as U+FFFD); throws AnalyzeError,
// naming the format, when it is no text or longer than maxBytes.
std::string textOf(const ambrel::Value& data, std::string_view format, std::size_t maxBytes);

// Splits at every `separator`, keeping empty pieces, and stops after
// DataAnalyzer::kMaxWords of them; a list that had more says so on the trace
// channel, naming `what`.
std::vector<std::string> splitWords(std::string_view text, char separator, std::string_view what);

// Texts as the list value code reads by name, and back.
ambrel::Value wordsToValue(const std::vector<std::string>& words);
std::vector<std::string> wordsFromValue(const ambrel::Value& list);

} // namespace com::quillsen::loader
