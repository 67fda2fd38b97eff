#include "framework/loader/UiConfigAnalyzer.h"

#include "platform/core/Record.h"
#include "platform/util/Errors.h"
#include "platform/util/Xml.h"
#include "platform/util/XmlObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace com::quillsen::loader {

using namespace ambrel;

UiConfigAnalyzer::UiConfigAnalyzer(FunctionRef onCompleteCall) : DataAnalyzer(std::move(onCompleteCall)) {}

std::int32_t UiConfigAnalyzer::sizeOf(const std::optional<std::string>& text) {
    if (!text) return 0;
    const double size = std::trunc(parseNumber(*text));
    if (!(size >= std::numeric_limits<std::int32_t>::min() && size <= std::numeric_limits<std::int32_t>::max()))
        return 0; // not a number, or outside 32 bits
    return static_cast<std::int32_t>(size);
}

void UiConfigAnalyzer::analyze(const Value& data) {
    util::XmlElement root;
    if (auto xml = data.as<XmlObject>()) {
        root = xml->element();
        if (!root) throw AnalyzeError(kFormat, "the XML value holds no element");
    } else {
        const std::string text = textOf(data, kFormat, kMaxTextBytes);
        try {
            // The document is held by every handle of it, the root's too.
            root = util::Xml::parse(text).root();
        } catch (const util::XmlError& e) {
            throw AnalyzeError(kFormat, std::string("not XML: ") + e.what());
        }
    }

    SizeTable table;
    std::size_t items = 0;
    bool tooMany = false;
    auto take = [&](const util::XmlElement& element) {
        if (tooMany || element.name() != "Item") return;
        if (++items > kMaxItems) {
            tooMany = true;
            return;
        }
        table[element.attribute("name").value_or("")] = sizeOf(element.attribute("size"));
    };
    take(root);
    root.walk([&](const util::XmlElement& element, std::size_t) { take(element); });
    if (tooMany) throw AnalyzeError(kFormat, "more than " + std::to_string(kMaxItems) + " Item elements");

    data_ = std::move(table);
    onAnalyzeComplete();
}

ClassRef UiConfigAnalyzer::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<UiConfigAnalyzer>(kClassName)
        .base(DataAnalyzer::kClassName)
        .constructor<FunctionRef>()
        // A copy as a record (null before the first analysis), names in order.
        .staticProperty(
            "data",
            +[]() -> Value {
                if (!data_) return Value::null();
                std::vector<std::string> names;
                names.reserve(data_->size());
                for (auto& [name, size] : *data_) names.push_back(name);
                std::sort(names.begin(), names.end());
                auto table = std::make_shared<Record>();
                for (auto& n : names) table->set(n, Value(data_->at(n)));
                return Value(table);
            })
        .registerIn(domain);
}

} // namespace com::quillsen::loader
