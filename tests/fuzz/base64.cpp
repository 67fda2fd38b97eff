// Base64 text: what decodes encodes back to the canonical form of itself.
#include "FuzzInput.h"

#include "platform/util/Base64.h"

using namespace ambrel::util;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto decoded = base64Decode(fuzz::text(data, size))) {
        auto again = base64Decode(base64Encode(*decoded));
        if (!again || *again != *decoded) __builtin_trap();
    }
    return 0;
}
