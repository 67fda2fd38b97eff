// URL variables (a query string or form body), decoded and encoded back.
#include "FuzzInput.h"

#include "platform/core/Errors.h"
#include "platform/net/URLVariables.h"

#include <exception>

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string source(fuzz::text(data, size));
    try {
        URLVariables vars(source);
        (void)vars.toString();
    } catch (const std::exception&) {
        // Malformed escapes are an error the caller sees.
    }
    (void)URLVariables::decodeComponent(source);
    (void)URLVariables::encodeComponent(source);
    return 0;
}
