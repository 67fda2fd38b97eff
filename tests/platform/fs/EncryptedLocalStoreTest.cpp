/*
 * Checks a store that keeps named byte values encrypted on disk, with a key file in each storage
 * folder. The tests go through static calls, so the state they share is the folder set by
 * Paths::setStorageDirectory plus the files in it; the fixture helpers read and overwrite those
 * files directly to imitate damage, copying and another installation. A write makes the key when
 * none exists, and a read that cannot open its item answers nullopt instead of throwing. Pointing
 * the store at a different folder makes it take its key from disk again.
 */
#include "support/TempStorage.h"

#include "platform/core/Errors.h"
#include "platform/fs/EncryptedLocalStore.h"
#include "platform/fs/FileIO.h"

#include <algorithm>
#include <sys/stat.h>

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

struct EncryptedLocalStoreTest : ambrel::testsupport::StorageTest {
    const std::string accounts = "[{\"login\":\"ana\",\"senha\":\"s3gr3d0\"}]";
    util::Bytes bytes(const std::string& s) { return util::toBytes(s); }
    util::Bytes fileBytes(const fs::path& p) { return *readFile(p); }
    void putBytes(const fs::path& p, const util::Bytes& b) { writeFileAtomic(p, util::ByteView(b), 0600); }
};

} // namespace

TEST_F(EncryptedLocalStoreTest, ItemsRoundTripAndCanBeRemoved) {
    EXPECT_TRUE(EncryptedLocalStore::isSupported());
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), std::nullopt);
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes(accounts)));
    // An empty value is stored as a real item: it reads back as empty bytes, while a name with no
    // item reads as nullopt.
    EncryptedLocalStore::setItem("tav_relogar", util::ByteView(util::Bytes{}));
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes(accounts));
    EXPECT_EQ(EncryptedLocalStore::getItem("tav_relogar"), util::Bytes{});
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes("[]")));
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes("[]"));
    EncryptedLocalStore::removeItem("ambrel_contas_v1");
    EncryptedLocalStore::removeItem("never_written");
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), std::nullopt);
    EXPECT_EQ(EncryptedLocalStore::getItem("tav_relogar"), util::Bytes{});
    EXPECT_THROW(EncryptedLocalStore::setItem("", util::ByteView(bytes("x"))), ArgumentError);
}

TEST_F(EncryptedLocalStoreTest, ReadingAFreshStorageMakesNoKeyAndTheFirstWriteDoes) {
    // A first start: is there a saved account? Nothing is created to answer.
    EXPECT_TRUE(EncryptedLocalStore::isSupported());
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), std::nullopt);
    EXPECT_TRUE(EncryptedLocalStore::isSupported());
    // Neither the key nor its folder may appear from reading, so these checks have to come before
    // the first setItem.
    EXPECT_FALSE(fs::exists(EncryptedLocalStore::keyFilePath()));
    EXPECT_FALSE(fs::exists(EncryptedLocalStore::keyFilePath().parent_path()));

    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes(accounts)));
    EXPECT_TRUE(fs::exists(EncryptedLocalStore::keyFilePath()));
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes(accounts));
    // And from disk, as the next start reads it.
    fs::rename(storage, root / "restarted");
    // The store has to be told of the new folder. The item still opens there because the key file
    // and the item file moved together.
    Paths::setStorageDirectory(root / "restarted");
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes(accounts));
}

TEST_F(EncryptedLocalStoreTest, TheItemFileHoldsNoPlainText) {
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes(accounts)));
    auto raw = fileBytes(EncryptedLocalStore::itemFilePath("ambrel_contas_v1"));
    auto needle = bytes("s3gr3d0");
    // std::search returns raw.end() when the needle is nowhere in the file, so equality means the
    // password does not appear as plain bytes.
    EXPECT_EQ(std::search(raw.begin(), raw.end(), needle.begin(), needle.end()), raw.end());
}

TEST_F(EncryptedLocalStoreTest, TheKeyFileIsPrivateRandomAndSeparateFromTheItems) {
    EncryptedLocalStore::setItem("tav_tel_fichas", util::ByteView(bytes("{}")));
    auto keyPath = EncryptedLocalStore::keyFilePath();
    struct stat st {};
    ASSERT_EQ(::stat(keyPath.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: read
    // and write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(::stat(EncryptedLocalStore::itemFilePath("tav_tel_fichas").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another installation makes another key: its items do not open here.
    auto firstKey = fileBytes(keyPath);
    auto item = fileBytes(EncryptedLocalStore::itemFilePath("tav_tel_fichas"));
    Paths::setStorageDirectory(root / "other-install");
    // This write gives the new folder its own key. Without it the foreign item could read as
    // absent merely for lack of a key.
    EncryptedLocalStore::setItem("tav_tel_fichas", util::ByteView(bytes("{\"x\":1}")));
    EXPECT_NE(fileBytes(EncryptedLocalStore::keyFilePath()), firstKey);
    putBytes(EncryptedLocalStore::itemFilePath("tav_tel_fichas"), item);
    EXPECT_EQ(EncryptedLocalStore::getItem("tav_tel_fichas"), std::nullopt);
}

TEST_F(EncryptedLocalStoreTest, TamperedOrTruncatedItemsReadAsAbsent) {
    EncryptedLocalStore::setItem("tav_relogar", util::ByteView(bytes("{\"login\":\"ana\",\"ate\":180000}")));
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes(accounts)));
    auto path = EncryptedLocalStore::itemFilePath("tav_relogar");
    const auto original = fileBytes(path);
    const std::size_t n = original.size();
    struct Damage {
        std::string what;
        util::Bytes bytes;
    };
    auto flip = [&](std::size_t at) {
        auto b = original;
        b[at] ^= 0x01;
        return b;
    };
    // The offsets follow the file layout: mark at 0, nonce from 4, cipher text from 16, and a 16
    // byte tag at the end. With n at 60, the tag would fill 44 to 59, so n - 17 gives 43, the last
    // cipher byte. A change to the layout must move these offsets too, or the labels stop matching
    // what is damaged.
    const std::vector<Damage> damages =
        {
            {"format mark", flip(0)},
            {"nonce", flip(4)},
            {"cipher text", flip(16)},
            {"last cipher byte", flip(n - 17)},
            {"tag", flip(n - 1)},
            {"tag cut off", util::Bytes(original.begin(), original.end() - 16)},
            {"one byte short", util::Bytes(original.begin(), original.end() - 1)},
            {"header only", util::Bytes(original.begin(), original.begin() + 16)},
            {"byte added",
             [&] {
        auto b = original;
        b.push_back(0);
        return b;
             }()},
            {"empty", {}},
    };
    for (const auto& d : damages) {
        putBytes(path, d.bytes);
        EXPECT_EQ(EncryptedLocalStore::getItem("tav_relogar"), std::nullopt) << d.what;
    }
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes(accounts));
    // Putting the good bytes back makes the item readable again, which shows that the refusals
    // came from the damage and left nothing behind.
    putBytes(path, original);
    EXPECT_TRUE(EncryptedLocalStore::getItem("tav_relogar").has_value());
}

TEST_F(EncryptedLocalStoreTest, AnItemFileMovedToAnotherNameReadsAsAbsent) {
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes(accounts)));
    EncryptedLocalStore::setItem("tav_relogar", util::ByteView(bytes("{}")));
    auto accountsFile = fileBytes(EncryptedLocalStore::itemFilePath("ambrel_contas_v1"));
    // The copied file is intact and made with the same key, so just the name it is read under is
    // different. The store must tie the name to the encrypted data for this read to fail.
    putBytes(EncryptedLocalStore::itemFilePath("tav_relogar"), accountsFile);
    EXPECT_EQ(EncryptedLocalStore::getItem("tav_relogar"), std::nullopt);
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes(accounts));
}

TEST_F(EncryptedLocalStoreTest, ItemsSurviveARestartAndADamagedKeyLosesThemSafely) {
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes(accounts)));
    // A new process reads the key from disk (the storage folder is moved to force it).
    fs::rename(storage, root / "moved");
    Paths::setStorageDirectory(root / "moved");
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes(accounts));

    // The store is not asked for an item between this call and the damage, so its first look for a
    // key in moved2 finds the short file.
    Paths::setStorageDirectory(root / "moved2");
    fs::rename(root / "moved", root / "moved2");
    putBytes(EncryptedLocalStore::keyFilePath(), bytes("short"));
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), std::nullopt);
    EXPECT_TRUE(EncryptedLocalStore::isSupported()); // the next write replaces the damaged key
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes("[]")));
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), bytes("[]"));
}

TEST_F(EncryptedLocalStoreTest, ResetForgetsEveryItem) {
    EncryptedLocalStore::setItem("ambrel_contas_v1", util::ByteView(bytes(accounts)));
    EncryptedLocalStore::setItem("tav_tel_fichas", util::ByteView(bytes("{}")));
    EncryptedLocalStore::reset();
    EXPECT_EQ(EncryptedLocalStore::getItem("ambrel_contas_v1"), std::nullopt);
    EXPECT_EQ(EncryptedLocalStore::getItem("tav_tel_fichas"), std::nullopt);
    // A reset leaves the store usable: a later write and read work without any other setup.
    EncryptedLocalStore::setItem("tav_tel_fichas", util::ByteView(bytes("{}")));
    EXPECT_EQ(EncryptedLocalStore::getItem("tav_tel_fichas"), bytes("{}"));
}
