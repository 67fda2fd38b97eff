#pragma once
// The text form of a key-value store on disk: JSON in which every value
// keeps its type, so that what is read back is what was stored (an int stays
// an int, a Number a Number, bytes stay bytes, record keys keep their order).
//
//   {"ambrelStore":1,"data":{"record":[["key",<value>],...]}}
//   <value>: null | true/false | "text" | {"int":n} | {"uint":n}
//          | {"num":x or "NaN"/"Infinity"/"-Infinity"} | {"bytes":"<base64>"}
//          | {"record":[[k,v],...]} | {"array":[v,...]} | {"undefined":true}
//
// Record keys holding undefined are not stored (undefined means deleted);
// functions and objects of other classes are not storable and are left out
// (as undefined inside arrays, so that indices keep their place).
#include "platform/core/Record.h"

#include <string>
#include <string_view>

namespace ambrel {

class StoreCodec {
public:
    // Deeper nesting is refused on both sides, so that a hostile file cannot
    // exhaust the stack.
    static constexpr int kMaxDepth = 100;

    // Raises ScriptError (errorID 2130) for a cycle or nesting beyond kMaxDepth.
    static std::string encode(const Record& data);
    // nullptr when the text is not a store of this form.
    static RecordRef decode(std::string_view text);
};

} // namespace ambrel
