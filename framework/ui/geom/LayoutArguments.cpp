/*
 * Checks the item count of a layout rule and converts its items to 32-bit integers.
 */
#include "framework/ui/geom/LayoutArguments.h"

#include "platform/core/Errors.h"
#include "platform/core/Object.h"

#include <string>

namespace com::quillsen::geom {

using namespace ambrel;

void requireArgumentCount(const char* className, const std::vector<Value>& args, std::size_t min, std::size_t max) {
    if (args.size() >= min && args.size() <= max) return;
    // Reports the bound that was broken: for 4 to 5 items, three give "Expected 4, got 3" and six
    // give "Expected 5, got 6".
    std::size_t expected = args.size() < min ? min : max;
    throw ArgumentError("Argument count mismatch on " + toReportedName(className) + "(). Expected " +
                            std::to_string(expected) + ", got " + std::to_string(args.size()) + ".",
                        1063);
}

std::int32_t layoutNumber(const Value& item) { return item.toInt32(); }

} // namespace com::quillsen::geom
