// Translation tables and their placeholders: the launcher's table (key ->
// [es, en, tr, ar]) through every language, numbered keys and the Arabic
// re-wrap, and the same texts as the shell's manager.LanguageMgr table,
// filled with arguments that hold placeholders themselves.
#include "FuzzInput.h"

#include "launcher/Idiomas.h"
#include "platform/core/Record.h"
#include "platform/util/Json.h"
#include "shell/manager/LanguageMgr.h"

using namespace ambrel;
using launcher::Idiomas;

// One parsed document feeds both tables in turn. Each is static state, so it is reset after use
// and the next input does not see this one's texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::storage();
    auto table = util::Json::parse(fuzz::text(data, size));
    // Returns before either table is installed, so there is nothing to reset.
    if (!table || !table->is_object()) return 0;
    Idiomas::usaTabela(*table);
    auto texts = std::make_shared<Record>();
    std::vector<std::string> keys;
    for (auto& [key, entry] : table->items()) {
        // Bounds the work, since each key is run through every language.
        if (keys.size() == 64) break;
        keys.push_back(key);
        // An array gives its first text, so ["x","y"] stores "x". A key with a number or an empty
        // array still enters keys but not texts, which exercises lookups of an absent text.
        if (entry.is_array() && !entry.empty() && entry[0].is_string()) texts->set(key, Value(entry[0].get<std::string>()));
        else if (entry.is_string()) texts->set(key, Value(entry.get<std::string>()));
    }
    // Arguments that look like placeholders show whether filling rescans what it inserted.
    const std::vector<std::string> values = {"{1}", "7", "{0}{0}"};
    for (auto& o : Idiomas::OPCOES()) {
        // The choice is static and applies to the lookups below.
        Idiomas::escolher(o.codigo);
        for (auto& key : keys) {
            const std::string shown = Idiomas::t(key);
            (void)Idiomas::f(key, values);
            (void)Idiomas::f(key + " 12 de 345", values);
            auto [numbered, runs] = Idiomas::chaveNumerada(Idiomas::chave(key));
            (void)numbered;
            (void)Idiomas::reparte(shown, 40, [](const std::string& s) { return static_cast<double>(s.size()); });
        }
    }
    Idiomas::redefine();

    auto analyzer = std::make_shared<Record>();
    analyzer->set("languages", Value(texts));
    manager::LanguageMgr::setup(Value(analyzer));
    const std::vector<Value> args = {Value("{0}"), Value(2.5), Value(), Value("{1}")};
    for (auto& key : keys) {
        const std::string plain = manager::LanguageMgr::GetTranslation(key);
        // Without arguments a stored text must come back unchanged, placeholders included; absent
        // keys are exempt.
        if (plain != texts->get(key).toString() && texts->has(key)) __builtin_trap();
        (void)manager::LanguageMgr::GetTranslation(key, args);
        (void)manager::fillPlaceholders(key, args);
    }
    manager::LanguageMgr::reset();
    return 0;
}
