/*
 * Keeps one process-wide translation table and answers lookups by id, filling numbered
 * placeholders on the way out. setup stores the script object that holds the texts, GetTranslation
 * reads a member of it and passes the text to fillPlaceholders when there are arguments. Lookups
 * before setup give an empty text instead of failing.
 */
#include "shell/manager/LanguageMgr.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

#include <cctype>
#include <limits>

namespace manager {

using namespace ambrel;

namespace {
struct Table {
    ObjectRef dic;
    bool hasSetup = false;
};
// A function-local static, so the table is created at first use, whatever the start-up order of
// other statics.
Table& table() {
    static Table t;
    return t;
}
} // namespace

bool LanguageMgr::hasSetup() { return table().hasSetup; }

void LanguageMgr::setup(const Value& analyzer) {
    ObjectRef languages;
    if (auto o = analyzer.toObject()) languages = getMember(o, "languages").toObject();
    table().dic = languages;
    // Set even when the analyzer held no table: hasSetup then reports true while lookups still
    // return "".
    table().hasSetup = true;
}

void LanguageMgr::reset() { table() = Table{}; }

std::string fillPlaceholders(const std::string& text, const std::vector<Value>& args) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            std::size_t j = i + 1;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            // At least one digit and a closing brace are required, so "{}" and "{a}" stay as plain
            // text.
            if (j > i + 1 && j < text.size() && text[j] == '}') {
                // Digits past what an index can be never name an argument.
                std::size_t index = std::numeric_limits<std::size_t>::max();
                // Nine digits give at most 999999999, which stoul can hold, so it cannot throw
                // here.
                if (j - (i + 1) <= 9) index = std::stoul(text.substr(i + 1, j - i - 1));
                out += index < args.size() ? args[index].toString() : std::string("{}");
                // Continues behind the brace in the source text, so braces inside an inserted
                // argument are not expanded.
                i = j + 1;
                continue;
            }
        }
        // Copies just one character of a failed match: in "{{0}" the first brace stays and "{0}"
        // is still filled.
        out += text[i++];
    }
    return out;
}

std::string LanguageMgr::GetTranslation(const std::string& id, const std::vector<Value>& args) {
    const auto& t = table();
    if (!t.hasSetup || !t.dic) return {};
    Value v = getMember(t.dic, id);
    if (v.isNullish()) return {};
    std::string text = v.toString();
    // Filling with an empty list would turn "{0}" into "{}".
    if (args.empty()) return text;
    return fillPlaceholders(text, args);
}

ClassRef LanguageMgr::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Object>(kClassName)
        .staticProperty("hasSetup", &LanguageMgr::hasSetup)
        .staticMethodRaw(
            "setup",
            [](const Args& a) {
        LanguageMgr::setup(argAt(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "GetTranslation",
            [](const Args& a) {
        // The arguments after the id. With none passed the range is empty, as begin() + 1 would
        // lie past the end.
        std::vector<Value> rest(a.size() > 1 ? a.begin() + 1 : a.end(), a.end());
        return Value(LanguageMgr::GetTranslation(argAt(a, 0).toString(), rest));
            })
        .registerIn(domain);
}

} // namespace manager
