/*
 * Registers the class with a static property whose getter builds a fresh record from the size
 * table on each read.
 */
#include "framework/loader/UiConfigAnalyzer.h"

#include "platform/core/Record.h"

#include <algorithm>
#include <vector>

namespace com::quillsen::loader {

ambrel::ClassRef UiConfigAnalyzer::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<UiConfigAnalyzer>(kClassName)
        // A copy as a record (null before the first analysis), names in order.
        .staticProperty(
            "data",
            +[]() -> ambrel::Value {
                if (!data_) return ambrel::Value::null();
                std::vector<std::string> names;
                for (auto& [name, size] : *data_) names.push_back(name);
                // The hash map's iteration order is unspecified, so the names are sorted to fill
                // the record in the same order for the same table.
                std::sort(names.begin(), names.end());
                auto table = std::make_shared<ambrel::Record>();
                for (auto& n : names) table->set(n, ambrel::Value(data_->at(n)));
                return ambrel::Value(table);
            })
        .registerIn(domain);
}

} // namespace com::quillsen::loader
