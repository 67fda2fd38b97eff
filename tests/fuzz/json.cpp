// JSON text, parsed and written back.
#include "FuzzInput.h"

#include "platform/util/Json.h"

using namespace ambrel::util;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto doc = Json::parse(fuzz::text(data, size))) {
        auto text = Json::dump(*doc);
        if (!Json::parse(text)) __builtin_trap(); // what it writes it must read
    }
    return 0;
}
