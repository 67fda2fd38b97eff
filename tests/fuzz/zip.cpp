// A ZIP archive: its directory and every entry.
#include "FuzzInput.h"

#include "platform/util/Errors.h"
#include "platform/util/Zip.h"

#include <exception>

using namespace ambrel::util;

// Opens a copy of the input with maxTotalBytes at 16 MiB, then reads the entries by index. The
// inner handler lets the loop go on after an entry that fails with ZipError.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Zip::Limits limits;
        limits.maxTotalBytes = 16u << 20;
        Zip zip(Bytes(data, data + size), limits);
        for (std::size_t i = 0; i < zip.entries().size(); ++i) {
            try {
                (void)zip.read(i);
            } catch (const ZipError&) {
            }
        }
    } catch (const ZipError&) {
    }
    return 0;
}
