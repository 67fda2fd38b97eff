// The most memory reading a ZIP entry holds at once: an entry's size is a
// claim, so the buffer grows as the bytes arrive instead of being sized by it.
#include "platform/util/Errors.h"
#include "platform/util/Zip.h"

#include "support/ZipArchive.h"
#include "tests/platform/memory/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>

using ambrel::memorytest::peakOf;
using namespace ambrel::util;

namespace {

// Bytes no compression makes smaller.
std::string noise(std::size_t size) {
    std::string out(size, '\0');
    std::uint64_t state = 88172645463325252ull;
    for (auto& c : out) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state);
    }
    return out;
}

Zip archiveOf(const std::string& data, std::uint32_t claimed) {
    std::string bytes = ambrel::testsupport::zipArchive({{"entry.bin", data}});
    if (claimed != data.size()) bytes = ambrel::testsupport::withClaimedSize(bytes, "entry.bin", claimed);
    return Zip(Bytes(bytes.begin(), bytes.end()), {10, 1ull << 30});
}

} // namespace

TEST(ZipPeak, AnEntryHoldsWhatArrivesNotWhatItClaims) {
    const long long MiB = 1 << 20;
    struct Case {
        const char* what;
        std::string data;
        std::uint32_t claimed;
        long long bound;
    } cases[] = {
        // An update package's 241 bytes that claim 1,000 MiB once cost it all.
        {"4 bytes claiming 1,000 MiB", "abcd", 1000u << 20, MiB / 4},
        {"4 bytes claiming 64 MiB", "abcd", 64u << 20, MiB / 4},
        // Growth within the claim costs at most a few times what arrived.
        {"1 MiB claiming 48 MiB", noise(1u << 20), 48u << 20, 6 * MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Zip zip = archiveOf(c.data, c.claimed);
        const long long held = peakOf([&] { EXPECT_THROW((void)zip.read(0), ZipError); });
        EXPECT_LE(held, c.bound);
    }
}

TEST(ZipPeak, AnEntryOfItsClaimedSizeIsReadWholeWithinOneAndAHalfTimesItsSize) {
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{3} << 20, (std::size_t{8} << 20) + 12345}) {
        SCOPED_TRACE(size);
        const std::string data = noise(size);
        Zip zip = archiveOf(data, static_cast<std::uint32_t>(size));
        Bytes back;
        const long long held = peakOf([&] { back = zip.read(0); });
        EXPECT_EQ(toString(back), data);
        EXPECT_LE(held, static_cast<long long>(size) * 3 / 2 + (256 << 10));
    }
}
