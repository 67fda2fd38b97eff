#pragma once
// Reads ZIP archives held in memory. Limits on the number of entries and on
// their total uncompressed size keep a hostile archive from exhausting memory;
// every fault (corrupt data, a limit, a missing entry) throws ZipError.
#include "platform/util/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ambrel::util {

class Zip {
public:
    struct Limits {
        std::size_t maxEntries = 10000;
        std::uint64_t maxTotalBytes = 256ull << 20;
    };
    struct Entry {
        std::string name;
        std::uint64_t size = 0; // uncompressed
    };

    explicit Zip(Bytes archive) : Zip(std::move(archive), Limits{}) {}
    Zip(Bytes archive, Limits limits);
    ~Zip();
    Zip(Zip&&) noexcept;
    Zip& operator=(Zip&&) noexcept;

    const std::vector<Entry>& entries() const { return entries_; } // in archive order
    Bytes read(std::size_t index) const;
    Bytes read(std::string_view name) const; // the first entry of that name

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::vector<Entry> entries_;
};

} // namespace ambrel::util
