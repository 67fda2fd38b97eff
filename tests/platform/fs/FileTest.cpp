/*
 * Exercises file handles that name a path under one of two roots, a writable storage folder and a
 * read-only package. The tests set up files on disk, act through File, then often look at the disk
 * again, so that a refused call is checked for side effects as well as for its IOError. Handles
 * are made with resolvePath or fromUrl and stay tied to their root: listing, deleting and moving
 * do not reach outside it.
 */
#include "support/TempStorage.h"

#include "platform/core/Errors.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <utime.h>

using namespace ambrel;
namespace fs = std::filesystem;

namespace {
struct FileTest : ambrel::testsupport::StorageTest {
    void SetUp() override { write(app / "assets" / "idiomas.json", "{\"pt\":{}}"); } // a package with one file
};
} // namespace

TEST_F(FileTest, RootsAndAddressesNameTheRightFolders) {
    auto storageRoot = File::applicationStorageDirectory();
    EXPECT_EQ(storageRoot->nativePath(), storage.string());
    EXPECT_EQ(storageRoot->url(), "app-storage:/");
    // A root has no parent, so walking upwards from a file ends with a null here.
    EXPECT_EQ(storageRoot->parent(), nullptr);

    auto table = File::applicationDirectory()->resolvePath("assets/idiomas.json");
    EXPECT_EQ(table->nativePath(), (app / "assets" / "idiomas.json").string());
    EXPECT_EQ(table->url(), "app:/assets/idiomas.json");
    EXPECT_EQ(table->name(), "idiomas.json");
    EXPECT_EQ(table->extension(), "json");
    EXPECT_EQ(table->parent()->url(), "app:/assets");
    EXPECT_EQ(readText(*File::fromUrl("app:/assets/idiomas.json")), "{\"pt\":{}}");

    auto odd = storageRoot->resolvePath("#SharedObjects/a b?.d");
    // Characters with a meaning in an address are escaped: '#' to %23, the space to %20 and '?' to
    // %3F. fromUrl must undo this exactly, or the address would name another file.
    EXPECT_EQ(odd->url(), "app-storage:/%23SharedObjects/a%20b%3F.d");
    EXPECT_EQ(File::fromUrl(odd->url())->nativePath(), odd->nativePath());
    // The extension is the text after the last dot even when the name starts with it;
    // std::filesystem would give none for ".nomedia".
    EXPECT_EQ(storageRoot->resolvePath("cache_jogo/.nomedia")->extension(), "nomedia");
    EXPECT_EQ(storageRoot->resolvePath("uso")->extension(), "");
}

TEST_F(FileTest, SizesTimesAndListings) {
    auto dir = File::applicationStorageDirectory()->resolvePath("cache_jogo");
    dir->resolvePath("ui/deep")->createDirectory();
    writeFileAtomic(*dir->resolvePath("b.d"), std::string_view("12345"));
    writeFileAtomic(*dir->resolvePath("a.d"), std::string_view(""));
    struct utimbuf times {
        1600000000, 1600000000
    };
    ASSERT_EQ(::utime(dir->resolvePath("b.d")->path().c_str(), &times), 0);

    EXPECT_TRUE(dir->isDirectory());
    EXPECT_EQ(dir->resolvePath("b.d")->size(), 5u);
    // Dates are in milliseconds while utime takes seconds: 1600000000 becomes 1600000000000.
    EXPECT_EQ(dir->resolvePath("b.d")->modificationDate(), 1600000000000.0);
    EXPECT_THROW(dir->resolvePath("missing")->size(), IOError);
    EXPECT_THROW(dir->resolvePath("missing")->modificationDate(), IOError);

    std::vector<std::string> names;
    for (auto& f : dir->getDirectoryListing()) names.push_back(f->url());
    // Names come back sorted, though b.d was written before a.d. The listing is one level deep, so
    // ui appears and ui/deep does not.
    EXPECT_EQ(names, (std::vector<std::string>{"app-storage:/cache_jogo/a.d", "app-storage:/cache_jogo/b.d",
                                               "app-storage:/cache_jogo/ui"}));
    EXPECT_THROW(dir->resolvePath("b.d")->getDirectoryListing(), IOError);
}

TEST_F(FileTest, ListingLeavesOutLinksThatLeaveTheRoot) {
    fs::create_directories(root / "outside");
    fs::create_directories(storage / "d");
    fs::create_symlink(root / "outside", storage / "d" / "escape");
    write(storage / "d" / "kept", "x");
    auto listing = File::applicationStorageDirectory()->resolvePath("d")->getDirectoryListing();
    // The link out of the root is left out rather than making the whole listing fail.
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0]->name(), "kept");
}

TEST_F(FileTest, DeletingFilesAndFolders) {
    auto base = File::applicationStorageDirectory();
    auto dir = base->resolvePath("cache_jogo");
    writeFileAtomic(*dir->resolvePath("ui/x.d"), std::string_view("x"));

    EXPECT_THROW(dir->deleteDirectory(false), IOError); // not empty
    EXPECT_THROW(dir->deleteFile(), IOError);           // a folder
    EXPECT_THROW(dir->resolvePath("nothing")->deleteFile(), IOError);
    EXPECT_THROW(base->deleteDirectory(true), IOError); // the root stays

    dir->resolvePath("ui/x.d")->deleteFile();
    EXPECT_FALSE(dir->resolvePath("ui/x.d")->exists());
    // Deleting x.d left ui empty; a new file in it gives the recursive delete a nested folder with
    // content.
    writeFileAtomic(*dir->resolvePath("ui/y.d"), std::string_view("y"));
    dir->deleteDirectory(true);
    EXPECT_FALSE(dir->exists());
    EXPECT_TRUE(base->exists());
}

TEST_F(FileTest, RecursiveDeleteRemovesLinksWithoutFollowingThem) {
    fs::create_directories(root / "outside");
    write(root / "outside" / "keep.txt", "keep");
    fs::create_directories(storage / "d");
    fs::create_symlink(root / "outside", storage / "d" / "link");
    // Had the delete followed the link, keep.txt outside the root would be gone; it has to remove
    // the link itself.
    File::applicationStorageDirectory()->resolvePath("d")->deleteDirectory(true);
    EXPECT_FALSE(fs::exists(storage / "d"));
    EXPECT_EQ(read(root / "outside" / "keep.txt"), "keep");
}

TEST_F(FileTest, ThePackageIsReadOnly) {
    auto pkg = File::applicationDirectory();
    auto table = pkg->resolvePath("assets/idiomas.json");
    EXPECT_TRUE(table->exists());
    EXPECT_THROW(table->deleteFile(), IOError);
    EXPECT_THROW(pkg->resolvePath("assets")->deleteDirectory(true), IOError);
    EXPECT_THROW(pkg->resolvePath("new")->createDirectory(), IOError);
    EXPECT_THROW(writeFileAtomic(*table, std::string_view("overwritten")), IOError);
    EXPECT_EQ(read(app / "assets" / "idiomas.json"), "{\"pt\":{}}");
    EXPECT_FALSE(fs::exists(app / "new"));
}

TEST_F(FileTest, MoveRenamesWithinTheRootAndReplacesOnlyWhenAsked) {
    auto base = File::applicationStorageDirectory();
    write(storage / "c" / "a.tmp", "new bytes");
    write(storage / "c" / "a.d", "old");
    auto tmp = base->resolvePath("c/a.tmp");
    auto entry = base->resolvePath("c/a.d");

    // Overwriting is off by default, and the refused move must leave both files as they were.
    EXPECT_THROW(tmp->moveTo(*entry), IOError); // exists, no overwrite
    EXPECT_EQ(read(storage / "c" / "a.d"), "old");
    EXPECT_TRUE(fs::exists(storage / "c" / "a.tmp"));

    tmp->moveTo(*entry, true);
    EXPECT_EQ(read(storage / "c" / "a.d"), "new bytes");
    EXPECT_FALSE(fs::exists(storage / "c" / "a.tmp"));

    entry->moveTo(*base->resolvePath("c/b.d"));
    EXPECT_EQ(read(storage / "c" / "b.d"), "new bytes");
    // The handle still names c/a.d after its file went to c/b.d, because moveTo does not repoint
    // it. The source is therefore missing.
    EXPECT_THROW(entry->moveTo(*base->resolvePath("c/z.d")), IOError); // moved away: missing
}

TEST_F(FileTest, AReaderOfTheReplacedFileKeepsReadingTheOldOne) {
    auto base = File::applicationStorageDirectory();
    write(storage / "old.d", "old content");
    write(storage / "new.tmp", "replacement");
    // Opened before the move and read after it. Renaming over a file swaps the directory entry,
    // and on POSIX an open descriptor keeps the old data; copying into old.d would show the reader
    // the new bytes.
    std::ifstream reader(storage / "old.d", std::ios::binary);
    base->resolvePath("new.tmp")->moveTo(*base->resolvePath("old.d"), true);
    std::string seen((std::istreambuf_iterator<char>(reader)), {});
    EXPECT_EQ(seen, "old content");
    EXPECT_EQ(read(storage / "old.d"), "replacement");
}

TEST_F(FileTest, MoveRefusesOtherRootsFoldersInTheWayAndMissingFolders) {
    auto base = File::applicationStorageDirectory();
    write(storage / "f.tmp", "x");
    fs::create_directories(storage / "dir.d");
    auto f = base->resolvePath("f.tmp");
    EXPECT_THROW(f->moveTo(*File::applicationDirectory()->resolvePath("f.tmp"), true), IOError);
    EXPECT_THROW(
        File::applicationDirectory()->resolvePath("assets/idiomas.json")->moveTo(*base->resolvePath("t"), true),
        IOError);
    // The overwrite flag does not extend to a folder in the way, and a missing target folder is
    // not created.
    EXPECT_THROW(f->moveTo(*base->resolvePath("dir.d"), true), IOError);
    EXPECT_THROW(f->moveTo(*base->resolvePath("no/such/folder/f"), true), IOError);
    EXPECT_THROW(base->moveTo(*base->resolvePath("elsewhere"), true), IOError);
    EXPECT_EQ(read(storage / "f.tmp"), "x");
    EXPECT_TRUE(fs::is_directory(storage / "dir.d"));
    EXPECT_TRUE(fs::exists(app / "assets" / "idiomas.json"));
}
