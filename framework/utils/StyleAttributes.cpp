#include "framework/utils/StyleAttributes.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace com::quillsen::utils {

std::shared_ptr<const StyleAttributes> styleAttributesOf(const ambrel::util::XmlElement& element) {
    // The handle kept holds its document, so no other element can take the
    // place of one kept; a full store starts again.
    struct Kept {
        ambrel::util::XmlElement element;
        std::uint64_t edits;
        std::shared_ptr<const StyleAttributes> attributes;
    };
    constexpr std::size_t kKeptElements = 512;
    thread_local std::unordered_multimap<std::size_t, Kept> kept;
    const std::size_t hash = element.hashCode();
    const std::uint64_t edits = element.editCount();
    auto [first, last] = kept.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (!(it->second.element == element)) continue;
        if (it->second.edits == edits) return it->second.attributes;
        kept.erase(it);
        break;
    }
    auto read = std::make_shared<const StyleAttributes>(element.attributes());
    if (kept.size() >= kKeptElements) kept.clear();
    kept.emplace(hash, Kept{element, edits, read});
    return read;
}

} // namespace com::quillsen::utils
