#pragma once
// Maps the bytes of a verified native module as a fresh copy of its code.
// Each load goes through its own anonymous in-memory file, so two loads of
// the same bytes never share statics.
#include "platform/movie/ModuleHost.h"
#include "platform/util/Bytes.h"

#include <string>

namespace ambrel {

class NativeModule {
public:
    // Maps the module (the caller has verified its signature) and returns
    // its registration function. Throws MovieError when the bytes are not a
    // shared object, cannot be mapped or export no registration function.
    static ModuleRegisterFn map(util::ByteView module, const std::string& name);
};

} // namespace ambrel
