#pragma once
// ZIP archives written into memory with libzip, for tests that need an
// archive of their own making. A target that includes this links libzip.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace ambrel::testsupport {

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false; // kept uncompressed
};

// An archive of these entries, in the given order.
inline std::string zipArchive(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!out) throw std::runtime_error("no buffer source");
    zip_source_keep(out);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("cannot create archive");
    for (const auto& e : entries) {
        zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("cannot add entry");
        if (e.stored) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(za) != 0) throw std::runtime_error("cannot close archive");

    std::string bytes;
    if (zip_source_open(out) == 0) {
        zip_source_seek(out, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(zip_source_tell(out)));
        zip_source_seek(out, 0, SEEK_SET);
        zip_source_read(out, bytes.data(), bytes.size());
        zip_source_close(out);
    }
    zip_source_free(out);
    return bytes;
}

// The archive with the uncompressed size of the entry `name` changed to
// `claimed` in both its local header and the central directory, as a hostile
// archive would claim it: the data and its checksum stay as they were.
inline std::string withClaimedSize(std::string archive, const std::string& name, std::uint32_t claimed) {
    auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(archive[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(archive[at + 1])) << 8;
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) archive[at + i] = static_cast<char>(v >> (8 * i));
    };
    // Local header: signature, name length at 26, name at 30, size at 22.
    // Central entry: signature, name length at 28, name at 46, size at 24.
    const struct {
        std::string signature;
        std::size_t nameLength, nameAt, sizeAt;
    } records[] = {{std::string("PK\x03\x04", 4), 26, 30, 22}, {std::string("PK\x01\x02", 4), 28, 46, 24}};
    int patched = 0;
    for (const auto& r : records) {
        for (std::size_t at = archive.find(r.signature); at != std::string::npos;
             at = archive.find(r.signature, at + 4)) {
            if (at + r.nameAt > archive.size()) break;
            if (archive.compare(at + r.nameAt, u16(at + r.nameLength), name) != 0 ||
                u16(at + r.nameLength) != name.size())
                continue;
            put32(at + r.sizeAt, claimed);
            ++patched;
        }
    }
    if (patched != 2) throw std::runtime_error("no entry " + name + " to patch");
    return archive;
}

} // namespace ambrel::testsupport
