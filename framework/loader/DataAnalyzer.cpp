/*
 * Gives analyzers their shared steps: textOf checks and cleans the input, splitWords cuts it into
 * a bounded list, and wordsToValue and wordsFromValue carry such lists to and from script values.
 * A derived analyzer overrides analyze and calls onAnalyzeComplete once its fields are filled,
 * because the callback reads them from the analyzer it is handed.
 */
#include "framework/loader/DataAnalyzer.h"

#include "platform/core/Record.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"

namespace com::quillsen::loader {

using namespace ambrel;

DataAnalyzer::DataAnalyzer(FunctionRef onCompleteCall) : onCompleteCall_(std::move(onCompleteCall)) {}

void DataAnalyzer::analyze(const Value&) {}

void DataAnalyzer::onAnalyzeComplete() {
    // The analyzer and both callbacks are held for the calls: either may
    // drop the analyzer.
    const auto self = weak_from_this().lock();
    const auto complete = onCompleteCall_;
    const auto extra = analyzeCompleteCall;
    if (complete) complete->call({Value(self)});
    if (extra) extra->call();
}

void DataAnalyzer::onAnalyzeError() {
    if (auto call = analyzeErrorCall) call->call();
}

std::string textOf(const Value& data, std::string_view format, std::size_t maxBytes) {
    if (!data.isString()) throw AnalyzeError(format, "the data is not text but " + data.typeName());
    const std::string& text = data.stringRef();
    // The limit applies to the bytes as received. The returned text can be longer, since U+FFFD
    // takes three bytes and may replace a single bad one.
    if (text.size() > maxBytes)
        throw AnalyzeError(format, "the text has " + std::to_string(text.size()) + " bytes, more than the " +
                                       std::to_string(maxBytes) + " allowed");
    return util::sanitizeUtf8(text);
}

std::vector<std::string> splitWords(std::string_view text, char separator, std::string_view what) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // Checked only when another piece is due, so a list of exactly kMaxWords ends at the break
        // below without a trace.
        if (words.size() == DataAnalyzer::kMaxWords) {
            util::trace(std::string(what) + ": more than " + std::to_string(DataAnalyzer::kMaxWords) +
                        " words, the rest are dropped");
            break;
        }
        // "a,,b" gives "a", "" and "b", "a," gives "a" and "", and an empty text gives one empty
        // word, so the result is never empty.
        words.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return words;
}

Value wordsToValue(const std::vector<std::string>& words) {
    std::vector<Value> items;
    items.reserve(words.size());
    for (const auto& w : words) items.emplace_back(w);
    return Value(std::make_shared<Array>(std::move(items)));
}

std::vector<std::string> wordsFromValue(const Value& list) {
    std::vector<std::string> words;
    if (auto array = list.as<Array>()) {
        words.reserve(array->length());
        // A null item becomes an empty text instead of being skipped, which keeps the later words
        // at their index. A value that is no list gives no words.
        for (const auto& item : array->items()) words.push_back(item.isNullish() ? std::string() : item.toString());
    }
    return words;
}

ClassRef DataAnalyzer::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<DataAnalyzer>(kClassName)
        .constructor<FunctionRef>()
        .variable("message", &DataAnalyzer::message)
        .variable("analyzeCompleteCall", &DataAnalyzer::analyzeCompleteCall)
        .variable("analyzeErrorCall", &DataAnalyzer::analyzeErrorCall)
        .method("analyze", &DataAnalyzer::analyze)
        .registerIn(domain);
}

} // namespace com::quillsen::loader
