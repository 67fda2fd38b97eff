// The preload list the portal offers the launcher: written by the world
// builder from the description's "preload" key, served at
// "/android/precarga.json" for every language, and subject to the fault table.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Answers.h"
#include "devserver/BuiltFiles.h"
#include "devserver/World.h"
#include "devserver/WorldError.h"
#include "support/DevServer.h"

namespace {

namespace fs = std::filesystem;
using ambrel::devserver::buildWorld;
using ambrel::devserver::md5Hex;
using ambrel::devserver::WorldError;
using ambrel::devserver::test::answered;
using ambrel::devserver::test::jsonBody;
using ambrel::testing::DevServer;
using nlohmann::json;

// A file that cannot be opened reads as an empty string, on which json::parse then throws.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the high four bits of each byte first, so 0xa7 becomes "a7"; the 32 bytes of a SHA-256
// digest give 64 characters.
std::string sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

class PreloadWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ambrel-preload-world-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Parses the file on every call, so after a second build it shows the new list.
    json list() { return json::parse(readAll(dir / "www" / "android" / "precarga.json")); }
    fs::path dir;
};

TEST_F(PreloadWorld, ListsTheNamedFilesInOrderWithTheirMd5AndSizeAndSignsTheItems) {
    // Names are matched without regard to case or a leading slash: "/Res/A.TXT" finds "res/a.txt".
    // A number as content asks for a file of that many bytes. "outro.maps" is built but not named
    // under "preload", so the list must hold two items and not three.
    buildWorld(json::parse(R"({
      "files": {"res/B.png": 5000, "res/a.txt": "olá", "outro.maps": 10},
      "preload": ["res/b.png", "/Res/A.TXT"]
    })"),
               dir);
    const auto l = list();
    EXPECT_EQ(l["formato"], 2);
    ASSERT_TRUE(l["itens"].is_array());
    ASSERT_EQ(l["itens"].size(), 2u);
    const std::string b = readAll(dir / "www" / "res" / "b.png");
    const std::string a = readAll(dir / "www" / "res" / "a.txt");
    // An item is path, md5 and size, in that order. The path is the lower-case one on disk, not
    // the spelling of the description.
    EXPECT_EQ(l["itens"][0], json::array({"res/b.png", md5Hex(b), 5000}));
    EXPECT_EQ(l["itens"][1], json::array({"res/a.txt", md5Hex(a), a.size()}));
    // The signature covers the compact dump of the items alone, so a change in spacing or order of
    // the items' text would change it.
    EXPECT_EQ(l["assinatura"], sha256Hex(l["itens"].dump()));

    // Any change of a listed file is a new signature.
    const std::string before = l["assinatura"];
    // Builds again into the same directory. The added "!" takes a.txt from 4 bytes to 5, since "á"
    // is two bytes in UTF-8, so both its md5 and its size differ.
    buildWorld(json::parse(R"({
      "files": {"res/B.png": 5000, "res/a.txt": "olá!", "outro.maps": 10},
      "preload": ["res/b.png", "/Res/A.TXT"]
    })"),
               dir);
    EXPECT_NE(list()["assinatura"], before);
}

TEST_F(PreloadWorld, AFileBehindTheMd5HeaderIsListedWithTheMd5OfTheCheckList) {
    // The shell asks for a checked file with the md5 of what follows the
    // header; the preload must store it under the same version.
    buildWorld(json::parse(R"({"files": {"res/7.png": {"from": "7.swf", "check": true}}, "preload": ["res/7.png"]})"),
               dir, DevServer::demoInputs());
    const std::string served = readAll(dir / "www" / "res" / "7.png");
    // The file starts with 5 characters of mark and 32 of md5, and the content follows at offset
    // 37. The assertion stops the test before substr is used on a file without that header.
    ASSERT_EQ(served.rfind("wave9", 0), 0u);
    const auto item = list()["itens"][0];
    EXPECT_EQ(item[1], served.substr(5, 32));
    EXPECT_EQ(item[1], md5Hex(served.substr(5 + 32)));
    // The size, unlike the md5, counts the whole file with its 37 header bytes, as that is what a
    // download delivers.
    EXPECT_EQ(item[2], served.size());
}

TEST_F(PreloadWorld, RefusesBadPreloadKeysWithoutWritingAnything) {
    // In order: not an array, an entry that is no string, a file the world lacks, a duplicate that
    // differs only in case, a path that leaves the root, and a description that itself supplies
    // the list's path.
    const char* bad[] = {
        R"({"files": {"a.png": 1}, "preload": "a.png"})",
        R"({"files": {"a.png": 1}, "preload": [1]})",
        R"({"files": {"a.png": 1}, "preload": ["b.png"]})",
        R"({"files": {"a.png": 1}, "preload": ["a.png", "A.PNG"]})",
        R"({"files": {"a.png": 1}, "preload": ["../a.png"]})",
        R"({"files": {"a.png": 1, "android/precarga.json": "{}"}, "preload": ["a.png"]})",
    };
    for (const char* description : bad) {
        EXPECT_THROW(buildWorld(json::parse(description), dir), WorldError) << description;
        // All rows share one directory, so this holds only if every description is refused before
        // the first write.
        EXPECT_FALSE(fs::exists(dir / "www")) << description;
    }
}

TEST(PreloadList, TheDemoServesTwentyGeneratedFilesOfEightMibForEveryLanguage) {
    DevServer server(DevServer::demoWithoutUpdate().dump());
    httplib::Client client("127.0.0.1", server.port());
    auto zh = client.Get("/android/precarga.json?formato=2&idioma=zh_cn&rnd=0.25");
    ASSERT_TRUE(answered(zh, 200));
    auto es = client.Get("/android/precarga.json?formato=2&idioma=es&rnd=0.5");
    ASSERT_TRUE(answered(es, 200));
    // The language and "rnd" differ between the two requests, yet the bodies must be the same byte
    // for byte.
    EXPECT_EQ(zh->body, es->body);
    const auto l = jsonBody(zh);
    ASSERT_TRUE(l.contains("itens") && l["itens"].is_array());
    EXPECT_EQ(l["itens"].size(), 20u);
    unsigned long long total = 0;
    for (const auto& item : l["itens"]) {
        const std::string path = item[0];
        // Listed paths have no leading slash, so one is added; the md5 goes along as the "rnd"
        // value.
        auto file = client.Get(("/" + path + "?rnd=" + item[1].get<std::string>()).c_str());
        ASSERT_TRUE(answered(file, 200)) << path;
        EXPECT_EQ(file->body.size(), item[2].get<unsigned long long>()) << path;
        EXPECT_EQ(md5Hex(file->body), item[1]) << path;
        total += item[2].get<unsigned long long>();
    }
    // The 8 MiB, 8388608 bytes, are the sum over the 20 files, not the size of each.
    EXPECT_EQ(total, 8ull << 20);
    EXPECT_EQ(l["assinatura"], sha256Hex(l["itens"].dump()));

    // The plain demo of the other tests has no list.
    DevServer plain;
    httplib::Client other("127.0.0.1", plain.port());
    EXPECT_TRUE(answered(other.Get("/android/precarga.json?formato=2&idioma=zh_cn"), 404));
}

TEST(PreloadList, FaultsApplyToTheListAsToAnyPath) {
    DevServer server(DevServer::demoWithoutUpdate().dump());
    // The statuses are used up one per request: the first gets 500, the second 200.
    server.setFault({{"path", "/android/precarga.json"}, {"statuses", {500, 200}}});
    httplib::Client client("127.0.0.1", server.port());
    EXPECT_TRUE(answered(client.Get("/android/precarga.json?formato=2&idioma=zh_cn"), 500));
    EXPECT_TRUE(answered(client.Get("/android/precarga.json?formato=2&idioma=zh_cn"), 200));
    server.setFault({{"path", "/android/precarga.json"}, {"drop", true}});
    // A dropped connection gives no response at all, so the result itself is false and there is no
    // status to compare.
    EXPECT_FALSE(client.Get("/android/precarga.json?formato=2&idioma=zh_cn"));
    const auto log = server.log();
    // The dropped request is counted too. Entries are in order of arrival, and the query is kept
    // without its question mark.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0]["query"], "formato=2&idioma=zh_cn");
}

} // namespace
