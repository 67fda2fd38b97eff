// An encrypted item's file as it is found on disk.
#include "FuzzInput.h"

#include "platform/fs/EncryptedLocalStore.h"

#include <fstream>

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::storage();
    static const bool keyed = [] {
        // The key is made by the first write.
        EncryptedLocalStore::setItem("fuzz", util::Bytes{1, 2, 3});
        return true;
    }();
    (void)keyed;
    {
        std::ofstream out(EncryptedLocalStore::itemFilePath("fuzz"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        (void)EncryptedLocalStore::getItem("fuzz");
    } catch (const std::exception&) {
    }
    return 0;
}
