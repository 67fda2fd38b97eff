// PNG and JPEG files, decoded into bitmaps.
#include "FuzzInput.h"

#include "platform/display/ImageCodec.h"

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)imagecodec::decode(data, size);
    } catch (const ImageCodecError&) {
    }
    return 0;
}
