#include "platform/util/Zip.h"

#include "platform/util/Errors.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <stdexcept>

using namespace ambrel::util;

namespace {

struct FileSpec {
    std::string name;
    std::string data;
    bool stored = false;
};

// Writes an archive into memory with libzip, entries in the given order.
Bytes buildZip(const std::vector<FileSpec>& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!out) throw std::runtime_error("no buffer source");
    zip_source_keep(out);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("cannot create archive");
    for (const auto& f : files) {
        zip_source_t* s = zip_source_buffer(za, f.data.data(), f.data.size(), 0);
        const zip_int64_t index = zip_file_add(za, f.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("cannot add entry");
        if (f.stored) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(za) != 0) throw std::runtime_error("cannot close archive");

    Bytes bytes;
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

const std::vector<FileSpec> kFiles = {
    {"sets.xml", std::string(5000, 's') + "<end/>"},
    {"a/bitmaps.xml", "<bitmaps/>", true},
    {"\xE4\xB8\xAD.txt", ""},
};

} // namespace

TEST(Zip, EntriesComeInArchiveOrderAndReadByNameOrIndex) {
    Zip zip(buildZip(kFiles));
    ASSERT_EQ(zip.entries().size(), kFiles.size());
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        EXPECT_EQ(zip.entries()[i].name, kFiles[i].name);
        EXPECT_EQ(zip.entries()[i].size, kFiles[i].data.size());
        EXPECT_EQ(toString(zip.read(i)), kFiles[i].data);
        EXPECT_EQ(toString(zip.read(kFiles[i].name)), kFiles[i].data);
    }
    EXPECT_THROW(zip.read(kFiles.size()), ZipError);
    EXPECT_THROW(zip.read("missing.xml"), ZipError);
}

TEST(Zip, LimitsOnEntriesAndTotalSizeAreEnforced) {
    const Bytes archive = buildZip(kFiles);
    std::uint64_t total = 0;
    for (const auto& f : kFiles) total += f.data.size();

    EXPECT_NO_THROW(Zip(archive, {kFiles.size(), total}));
    EXPECT_THROW(Zip(archive, {kFiles.size() - 1, total}), ZipError);
    EXPECT_THROW(Zip(archive, {kFiles.size(), total - 1}), ZipError);
}

TEST(Zip, CorruptArchivesAreErrors) {
    const Bytes archive = buildZip(kFiles);
    EXPECT_THROW(Zip(Bytes{}), ZipError);
    EXPECT_THROW(Zip(toBytes("PK\x03\x04 but nothing else")), ZipError);
    EXPECT_THROW(Zip(Bytes(archive.begin(), archive.end() - 10)), ZipError);
    EXPECT_THROW(Zip(Bytes(archive.begin() + 4, archive.end())), ZipError);

    // Damage inside the compressed data of the first entry shows when it is read.
    Bytes damaged = archive;
    for (std::size_t i = 60; i < 70; ++i) damaged[i] ^= 0x5A;
    Zip zip(std::move(damaged));
    EXPECT_THROW(zip.read(0), ZipError);
    EXPECT_EQ(toString(zip.read(1)), kFiles[1].data);
}
