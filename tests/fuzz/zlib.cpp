// zlib and raw deflate streams, with a cap and with a declared length.
#include "FuzzInput.h"

#include "platform/util/Errors.h"
#include "platform/util/Zlib.h"

using namespace ambrel::util;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto in = fuzz::bytes(data, size);
    const std::size_t cap = 4u << 20;
    // The first byte picks a declared length, as a container would give one.
    const std::size_t declared = size ? (std::size_t{data[0]} << 12) : 0;
    using Inflater = Bytes (*)(ByteView, std::size_t, std::size_t);
    for (Inflater inflater : {Inflater(&inflate), Inflater(&inflateRaw)}) {
        try {
            (void)inflater(in, cap, 0);
        } catch (const ZlibError&) {
        }
        try {
            (void)inflater(in, declared, declared);
        } catch (const ZlibError&) {
        }
    }
    return 0;
}
