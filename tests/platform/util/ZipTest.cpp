/*
 * Checks reading ZIP archives from memory: listing, lookup by name or index, limits, and damaged
 * or dishonest input. Archives are built by the test support code, turned into Bytes and handed to
 * Zip. Some faults must surface when the Zip is constructed, others only when the affected entry
 * is read, and then the other entries must remain readable.
 */
#include "platform/util/Zip.h"

#include "platform/util/Errors.h"

#include "support/ZipArchive.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ambrel::util;

namespace {

using FileSpec = ambrel::testsupport::ZipEntry;

// Writes an archive into memory, entries in the given order.
Bytes buildZip(const std::vector<FileSpec>& files) {
    const std::string archive = ambrel::testsupport::zipArchive(files);
    return Bytes(archive.begin(), archive.end());
}

// The three entries cover long repetitive data, an entry stored without compression (the true
// flag), and an empty file with a non-ASCII name.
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
    // The entry count is the first index out of range.
    EXPECT_THROW(zip.read(kFiles.size()), ZipError);
    EXPECT_THROW(zip.read("missing.xml"), ZipError);
}

TEST(Zip, LimitsOnEntriesAndTotalSizeAreEnforced) {
    const Bytes archive = buildZip(kFiles);
    std::uint64_t total = 0;
    // The sizes add up to 5006 + 10 + 0 = 5016. Both limits are inclusive: exactly three entries
    // and 5016 bytes pass, and one less of either is refused by the constructor.
    for (const auto& f : kFiles) total += f.data.size();

    EXPECT_NO_THROW(Zip(archive, {kFiles.size(), total}));
    EXPECT_THROW(Zip(archive, {kFiles.size() - 1, total}), ZipError);
    EXPECT_THROW(Zip(archive, {kFiles.size(), total - 1}), ZipError);
}

TEST(Zip, CorruptArchivesAreErrors) {
    const Bytes archive = buildZip(kFiles);
    // Tried in turn: no bytes, a local header signature with no directory, a cut tail, where a ZIP
    // keeps its end record, and a cut front, which shifts the offsets.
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

TEST(Zip, AnEntryWhoseDataDoesNotMatchItsClaimedSizeIsRefusedWhenRead) {
    const std::string data = "abcd";
    struct Case {
        const char* what;
        std::uint32_t claimed;
        bool stored;
    } cases[] = {
        {"claims 1,000 MiB, holds 4 bytes", 1000u << 20, false},
        {"claims 64 MiB, holds 4 bytes, stored", 64u << 20, true},
        {"claims one byte more", 5, false},
        {"claims one byte less", 3, false},
        {"claims one byte less, stored", 3, true},
        {"claims nothing", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = ambrel::testsupport::withClaimedSize(
            ambrel::testsupport::zipArchive({{"claim.bin", data, c.stored}, {"next.xml", "<next/>"}}), "claim.bin",
            c.claimed);
        // The total limit of 1024 MiB lies above the largest claim, 1000 MiB plus 7 bytes, so
        // opening succeeds and the mismatch is left for read to find.
        Zip zip(Bytes(archive.begin(), archive.end()), {10, 1ull << 30});
        ASSERT_EQ(zip.entries().at(0).size, c.claimed);
        try {
            (void)zip.read(0);
            ADD_FAILURE() << "read";
        } catch (const ZipError& e) {
            // Short data is libzip's own finding ("inconsistent"), long data ours.
            EXPECT_NE(std::string(e.what()).find("\"claim.bin\""), std::string::npos) << e.what();
        }
        EXPECT_EQ(toString(zip.read("next.xml")), "<next/>");
    }
}
