#pragma once
// A deep copy of an object-model value, as writing it with the runtime's
// object serialisation and reading it back gives: records, arrays, bytes and
// dates are copied; a value reached twice (shared or in a cycle) is copied
// once and the copy keeps the same sharing; functions are left out
// (undefined), and instances of other classes are kept by reference.
// Iterative, so nesting depth costs no stack.
#include "platform/core/Value.h"

namespace ambrel {

Value deepCopy(const Value& v);

} // namespace ambrel
