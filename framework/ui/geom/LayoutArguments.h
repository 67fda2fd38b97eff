#pragma once
// Argument rules shared by the layout rules built by name from a style
// sheet's comma list.
#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace com::quillsen::geom {

// Raises ArgumentError (the runtime's argument-count mismatch) unless the
// list has min to max items, so that an owner's setter keeps its old rule.
void requireArgumentCount(const char* className, const std::vector<ambrel::Value>& args, std::size_t min,
                          std::size_t max);

// One item of a comma list as a whole number: blanks around it ignored, a
// fraction cut toward zero, a text that is no number 0.
std::int32_t layoutNumber(const ambrel::Value& item);

} // namespace com::quillsen::geom
