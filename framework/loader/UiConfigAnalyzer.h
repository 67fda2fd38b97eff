#pragma once
// The UI size list: an XML document whose `Item` elements, at any depth,
// give file names (`name`) their sizes in bytes (`size`, a whole number; a
// size missing, not a number or outside 32 bits counts as 0, a fraction is
// cut off; a later item of a name replaces the earlier one). The table is
// static, none until the first analysis, and each analysis replaces it; a
// list that is not XML, or is over its caps, keeps the table there was. The
// module loader's size test reads it.
#include "framework/loader/DataAnalyzer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace com::quillsen::loader {

class UiConfigAnalyzer : public DataAnalyzer {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.UiConfigAnalyzer";
    static constexpr const char* kFormat = "UI size list";
    static constexpr std::size_t kMaxTextBytes = 4u << 20;
    static constexpr std::size_t kMaxItems = 100000;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    using SizeTable = std::unordered_map<std::string, std::int32_t>;

    explicit UiConfigAnalyzer(ambrel::FunctionRef onCompleteCall = nullptr);

    // A text, or an XML value.
    void analyze(const ambrel::Value& data) override;

    static const std::optional<SizeTable>& data() { return data_; }
    static void setData(std::optional<SizeTable> table) { data_ = std::move(table); }

    // The `size` attribute's text as a table size.
    static std::int32_t sizeOf(const std::optional<std::string>& text);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    static inline std::optional<SizeTable> data_;
};

} // namespace com::quillsen::loader
