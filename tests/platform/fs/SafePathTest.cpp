/*
 * Checks that a relative path, an address or a handle cannot lead out of its root folder, and that
 * arbitrary names can be turned into single file names. The fixture builds symbolic links that
 * leave the root, stay in it or lead nowhere. The path tests go through safeJoin and File, which
 * throw IOError on refusal; the safeFileName tests need no storage.
 */
#include "support/TempStorage.h"

#include "platform/core/Errors.h"
#include "platform/fs/File.h"
#include "platform/fs/SafePath.h"

#include <set>

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

struct SafePathTest : ambrel::testsupport::StorageTest {
    void SetUp() override {
        StorageTest::SetUp();
        fs::create_directories(root / "outside");
        write(root / "outside" / "secret.txt", "secret");
        fs::create_directories(storage / "sub");
        fs::create_symlink(root / "outside", storage / "out");
        fs::create_symlink(root / "nowhere" / "x", storage / "dangling");
        fs::create_symlink(storage / "sub", storage / "inner");
        // Leads out in two steps: from sub to ../out, which is itself the link to the outside
        // folder. Checking one link target alone would miss it.
        fs::create_symlink("../out", storage / "sub" / "relOut");
    }
};

} // namespace

TEST_F(SafePathTest, HostilePathsAreRefused) {
    const std::string storageName = storage.filename().string();
    const std::vector<std::string> hostile = {
        "..",
        "../x",
        "./../x",
        "a/../../x",
        "sub/../../storage/x",
        "../" + storageName + "/x", // climbs out and back in: still refused
        "/etc/passwd",
        "//etc/passwd",
        std::string("a\0b", 3),
        "out",
        "out/secret.txt",
        "inner/../out/secret.txt",
        "sub/relOut/secret.txt",
        "dangling",
        "dangling/below",
    };
    for (const auto& rel : hostile) {
        EXPECT_THROW(safeJoin(storage, rel), IOError) << rel;
        EXPECT_THROW(File::applicationStorageDirectory()->resolvePath(rel), IOError) << rel;
    }
}

TEST_F(SafePathTest, PathsThatStayInsideAreJoinedNormalised) {
    // Dot parts are resolved, so a/./b/../c gives a/c, and targets need not exist. A link that
    // stays inside is kept by name and not replaced by its target.
    const std::vector<std::pair<std::string, fs::path>> cases = {
        {"", storage},
        {"a/b.txt", storage / "a" / "b.txt"},
        {"a/./b/../c", storage / "a" / "c"},
        {"sub/../sub/x", storage / "sub" / "x"},
        {"inner/x", storage / "inner" / "x"}, // a link that stays inside
        {"new/folder/file", storage / "new" / "folder" / "file"},
    };
    for (const auto& [rel, expected] : cases) EXPECT_EQ(safeJoin(storage, rel), expected) << rel;
}

TEST_F(SafePathTest, DotDotFromASubfolderMayClimbBackToTheRootButNotAbove) {
    auto sub = File::applicationStorageDirectory()->resolvePath("sub");
    EXPECT_EQ(sub->resolvePath("..")->nativePath(), storage.string());
    EXPECT_THROW(sub->resolvePath("../.."), IOError);
}

TEST_F(SafePathTest, HostileAddressesAreRefused) {
    // Escapes count in their decoded form: %2E%2E is "..", %00 is a NUL byte, and %zz is no valid
    // escape.
    const std::vector<std::string> hostile = {
        "app-storage:/../x",       "app-storage:/%2E%2E/x",       "app-storage:/a/%2e%2e/%2e%2e/x",
        "app:/../storage/x",       "app-storage:/out/secret.txt", "app-storage:/x%00y",
        "app-storage:/bad%zzname", "file:///etc/passwd",          "http://example.com/x",
    };
    for (const auto& url : hostile) EXPECT_THROW(File::fromUrl(url), IOError) << url;
}

TEST_F(SafePathTest, ALinkPlantedAfterTheFileWasMadeIsRefusedAtUse) {
    // The folder "later" does not exist yet, so this path is accepted. The link made next turns it
    // into a way out, which is why exists and size must check again at use.
    auto f = File::applicationStorageDirectory()->resolvePath("later/secret.txt");
    fs::create_symlink(root / "outside", storage / "later");
    EXPECT_THROW(f->exists(), IOError);
    EXPECT_THROW(f->size(), IOError);
}

TEST(SafeFileName, MapsNamesToOneHarmlessComponent) {
    // '%' is escaped as well, and the names "." and ".." are escaped whole, while the dots in
    // "../../etc" stay since its slashes are gone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"9wave/files", "9wave%2Ffiles"},
        {"tavenmoor_prefs", "tavenmoor_prefs"},
        {"launcher-idioma.v1", "launcher-idioma.v1"},
        {"/", "%2F"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"../../etc", "..%2F..%2Fetc"},
        {"a b%", "a%20b%25"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xc3\xa9", "%C3%A9"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(safeFileName(name), expected) << name;
}

TEST(SafeFileName, DistinctNamesNeverShareAFileAndLongNamesStayShort) {
    std::string longA(400, 'a'), longB = longA;
    // The two names differ in their last byte alone, so plain cutting would give them one file
    // name.
    longB.back() = 'b';
    std::string longSlashes(300, '/');
    // "a/b" becomes a%2Fb, so the literal "a%2Fb" must map elsewhere.
    const std::vector<std::string> names = {"a/b", "a%2Fb",     "a_2Fb",           "A",   "a", longA,
                                            longB, longSlashes, longSlashes + "x", "%2E", "."};
    std::set<std::string> seen;
    for (const auto& n : names) {
        auto safe = safeFileName(n);
        EXPECT_TRUE(seen.insert(safe).second) << n;
        EXPECT_LE(safe.size(), 230u) << n;
        EXPECT_EQ(safe.find('/'), std::string::npos) << n;
        EXPECT_NO_THROW(normalizeRelativePath(safe));
    }
}
