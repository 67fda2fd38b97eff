#pragma once
// Shared by the fuzz targets: the input as text or bytes, and a storage
// folder of the process's own for the readers that read files.
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"
#include "platform/util/Bytes.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline ambrel::util::ByteView bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }

// One temporary storage folder for the whole run, removed at exit; in memory
// where the system offers a folder there, since the stores write each file
// whole and sync it, which a disk makes slow.
inline const std::filesystem::path& storage() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "ambrel-fuzz-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        std::filesystem::path p = made ? std::filesystem::path(made) : base / "ambrel-fuzz";
        std::filesystem::create_directories(p);
        ambrel::Paths::setStorageDirectory(p);
        static struct Remove {
            std::filesystem::path p;
            ~Remove() {
                std::error_code ec;
                std::filesystem::remove_all(p, ec);
            }
        } remove{p};
        return p;
    }();
    return dir;
}

} // namespace fuzz
