// A store's file (SharedObject data): decoded, and what decodes written back
// and read again.
#include "FuzzInput.h"

#include "platform/fs/StoreCodec.h"

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto record = StoreCodec::decode(fuzz::text(data, size))) {
        auto again = StoreCodec::encode(*record);
        if (!StoreCodec::decode(again)) __builtin_trap(); // what it writes it must read
    }
    return 0;
}
