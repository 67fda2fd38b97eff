#pragma once
// The UI size table: file name to its size in bytes, none until the first
// analysis of the size list (each analysis replaces it with a new table).
// The module loader's size test reads it.
#include "platform/core/ClassDef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace com::quillsen::loader {

class UiConfigAnalyzer {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.UiConfigAnalyzer";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    using SizeTable = std::unordered_map<std::string, std::int32_t>;

    static const std::optional<SizeTable>& data() { return data_; }
    static void setData(std::optional<SizeTable> table) { data_ = std::move(table); }

private:
    static inline std::optional<SizeTable> data_;
};

} // namespace com::quillsen::loader
