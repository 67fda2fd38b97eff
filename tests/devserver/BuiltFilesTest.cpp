// Built files of a world: scrambled code modules, the md5-tagged header,
// asset packages and the resource check list.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "devserver/BuiltFiles.h"
#include "devserver/World.h"
#include "devserver/WorldError.h"
#include "support/DevServer.h"

namespace {

namespace fs = std::filesystem;
using namespace ambrel::devserver;
using nlohmann::json;

// Builds small worlds from JSON descriptions in a temporary folder and compares the written files
// byte for byte with what the description asks for. The fixture lays out the inputs, movie() makes
// their content again for the comparison, and unscrambled() and inflated() undo what the build did
// to a module or to the check list. Tests read results through served(), which looks below out/www
// and yields an empty text for a file that cannot be opened. One further test starts a real
// server, since the address in config.xml is known only there.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The buffer holds 65536 bytes. uncompress takes size as the room available and returns the true
// length in it, so a list that grows beyond the buffer fails the expectation instead of being cut
// silently.
std::string inflated(const std::string& z) {
    std::string out(1 << 16, '\0');
    uLongf size = out.size();
    EXPECT_EQ(
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(z.data()), z.size()),
        Z_OK);
    out.resize(size);
    return out;
}

// Stands for a compressed movie: only its signature matters here.
std::string movie(char fill, std::size_t n = 200) {
    // The filler depends on the position, so a moved or lost byte shows up in a comparison. With
    // fill 'a' the bytes after the signature run d, e, f, g, a, b and so on, and n counts the
    // signature too.
    std::string m = "CWS";
    for (std::size_t i = 3; i < n; ++i) m += static_cast<char>(fill + i % 7);
    return m;
}

// Reverses the scrambling: the first kScrambleHead bytes are dropped, the last kScrambleTail bytes
// go back to the front, and the missing signature is put before them. The input must hold at least
// head and tail together, and any "wave9" header has to be cut off first.
std::string unscrambled(const std::string& s) {
    return "CWS" + s.substr(s.size() - kScrambleTail) +
           s.substr(kScrambleHead, s.size() - kScrambleHead - kScrambleTail);
}

// Gives each test its own folder with ready inputs below "in". The "out" folder is left to
// buildWorld, and the test of refused entries depends on its absence.
class BuiltFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string, and it
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "ambrel-built-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "in/mods");
        std::ofstream(dir / "in/mods/seven.movie", std::ios::binary) << movie('a');
        std::ofstream(dir / "in/mods/eight.movie", std::ios::binary) << movie('k');
        // 90 bytes long, the length that the asset package test expects in its last tag.
        std::ofstream(dir / "in/hero.movie", std::ios::binary) << movie('p', 90);
        std::ofstream(dir / "in/pic.bin", std::ios::binary) << "not a movie";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string served(const std::string& path) { return readAll(dir / "out/www" / path); }
    fs::path dir;
};

TEST_F(BuiltFiles, ModulesGoScrambledBehindTheirHeaderAndTheCheckListNamesThem) {
    buildWorld(json::parse(R"({"files": {
        "res/7.png": {"from": "mods/seven.movie", "check": true},
        "res/8.png": {"from": "mods/eight.movie", "scramble": false, "listed": false},
        "res/pic.bin": {"from": "pic.bin"},
        "res/demo/ola.txt": "olá",
        "other.txt": "not below res"}})"),
               dir / "out", dir / "in");

    const auto seven = served("res/7.png");
    // The header is 5 characters of "wave9" and 32 hex digits of md5, so the payload starts at 37.
    // The assertion stops a shorter file before the substr calls below could throw.
    ASSERT_GT(seven.size(), 37u);
    EXPECT_EQ(seven.substr(0, 5), "wave9");
    const auto payload = seven.substr(37);
    EXPECT_EQ(seven.substr(5, 32), md5Hex(payload)) << "the header names the md5 of what follows it";
    EXPECT_NE(payload.substr(0, 3), "CWS");
    // Scrambling takes away the 3 signature bytes and puts kScrambleHead others in front, so a
    // 200-byte movie gives 197 plus the head.
    EXPECT_EQ(payload.size(), movie('a').size() - 3 + kScrambleHead);
    EXPECT_EQ(unscrambled(payload), movie('a'));
    EXPECT_EQ(served("res/8.png"), movie('k')) << "scramble false: sent as built";
    EXPECT_EQ(served("res/pic.bin"), "not a movie") << "only movies are scrambled";

    const auto list = inflated(served("res/resouececheck.sq"));
    const auto item = [](const std::string& name, const std::string& md5) {
        return "<Item name=\"" + name + "\" md5=\"" + md5 + "\"/>";
    };
    // The list has two parts, and a file may stand in one without the other. Cutting them apart
    // lets the checks below tell "listed" from "checked".
    const auto version = list.substr(list.find("<version>"), list.find("</version>") - list.find("<version>"));
    const auto check = list.substr(list.find("<check>"), list.find("</check>") - list.find("<check>"));
    // The listed md5 is that of the payload without its header, the same digest the header
    // carries.
    EXPECT_NE(version.find(item("7.png", md5Hex(payload))), std::string::npos) << list;
    EXPECT_NE(version.find(item("pic.bin", md5Hex("not a movie"))), std::string::npos) << list;
    EXPECT_NE(version.find(item("demo/ola.txt", md5Hex("olá"))), std::string::npos) << list;
    EXPECT_NE(check.find(item("7.png", md5Hex(payload))), std::string::npos) << list;
    // Listing is the default below res/, but the check part takes a file only when its entry asks
    // for it.
    EXPECT_EQ(check.find("pic.bin"), std::string::npos) << list;
    EXPECT_EQ(list.find("8.png"), std::string::npos) << "listed false";
    EXPECT_EQ(list.find("other.txt"), std::string::npos);
}

TEST_F(BuiltFiles, AnAssetPackageIsItsTaggedValuesThenItsMovie) {
    buildWorld(json::parse(R"({"files": {"res/avatar/hero01.bswf":
        {"bswf": {"sizeType": -2, "showNamePosY": 300, "standsPara": "ab", "noShadow": true}, "from": "hero.movie"}}})"),
               dir / "out", dir / "in");
    const auto m = movie('p', 90);
    // The values stand in the order of their tags, not of the JSON keys. Tag 1 holds -2 in one
    // byte, tag 2 a two-byte length and "ab", tag 4 the flag, and tag 5 the number 300 as 0, 0, 1,
    // 44, since 1 * 256 + 44 = 300. Tag 16 gives the movie's length, 90, in four bytes, high byte
    // first, and the movie follows unscrambled.
    std::string expected = {1, static_cast<char>(-2), 2, 0, 2, 'a', 'b', 4, 1, 5, 0, 0, 1, 44, 16, 0, 0, 0, 90};
    expected += m;
    EXPECT_EQ(served("res/avatar/hero01.bswf"), expected);
}

TEST_F(BuiltFiles, ABuildOutputNamedByBuildIsServedAsOneNamedByFrom) {
    buildWorld(json::parse(R"({"files": {
        "res/a.png": {"build": "mods/seven.movie"},
        "res/b.png": {"from": "mods/seven.movie"},
        "res/c.png": {"build": "mods/eight.movie", "scramble": false, "check": true}}})"),
               dir / "out", dir / "in");
    EXPECT_EQ(served("res/a.png"), served("res/b.png"));
    // Without "check" there is no md5 header, so the whole file goes to unscrambled().
    EXPECT_EQ(unscrambled(served("res/a.png")), movie('a'));
    // "check" and "scramble" work independently: this file gets the header, with its movie
    // unchanged behind it.
    EXPECT_EQ(served("res/c.png"), "wave9" + md5Hex(movie('k')) + movie('k'));
}

TEST_F(BuiltFiles, BadBuiltEntriesAreRefusedAndNothingIsWritten) {
    // Most entries spoil one thing in an otherwise good description. "../in/mods/seven.movie"
    // leads to a file that exists, so its refusal is about the path leaving the inputs folder. A
    // sizeType of 300 does not fit the single byte it is written to.
    const char* bad[] = {
        R"({"files": {"a.png": {"from": "missing.movie"}}})",
        R"({"files": {"a.png": {"from": "../in/mods/seven.movie"}}})",
        R"({"files": {"a.png": {"from": "/etc/passwd"}}})",
        R"({"files": {"a.png": {"from": 7}}})",
        R"({"files": {"a.png": {"check": true}}})",
        R"({"files": {"a.png": {"from": "mods/seven.movie", "check": "yes"}}})",
        R"({"files": {"a.png": {"from": "mods/seven.movie", "colour": 1}}})",
        R"({"files": {"a.png": {"from": "pic.bin", "scramble": true}}})",
        R"({"files": {"a.bswf": {"bswf": {"sizeType": 300}, "from": "hero.movie"}}})",
        R"({"files": {"a.bswf": {"bswf": {"flight": 1.5}, "from": "hero.movie"}}})",
        R"({"files": {"a.bswf": {"bswf": {"other": 1}, "from": "hero.movie"}}})",
        R"({"files": {"a.bswf": {"bswf": [], "from": "hero.movie"}}})",
        R"({"files": {"a.bswf": {"bswf": {}, "from": "hero.movie", "check": true}}})",
        R"({"files": {"a.png": {"build": "mods/seven.movie", "from": "mods/seven.movie"}}})",
        R"({"files": {"a.png": {"build": "../in/mods/seven.movie"}}})",
        R"({"files": {"a.png": {"build": ""}}})",
    };
    for (const char* description : bad) {
        EXPECT_THROW(buildWorld(json::parse(description), dir / "out", dir / "in"), WorldError) << description;
        // The same output folder is used for the whole table, so a refusal has to come before even
        // the folder is made.
        EXPECT_FALSE(fs::exists(dir / "out")) << description;
    }
    // The entry itself is good here; what is left out is the third argument, without which "from"
    // has nothing to be resolved against.
    EXPECT_THROW(buildWorld(json::parse(R"({"files": {"a.png": {"from": "mods/seven.movie"}}})"), dir / "out"),
                 WorldError)
        << "no inputs folder";
}

TEST_F(BuiltFiles, CommandLineTakesTheInputsFolder) {
    const std::string tool = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-world";
    std::ofstream(dir / "w.json") << R"({"files": {"res/8.png": {"from": "mods/eight.movie", "scramble": false}}})";
    // std::system returns a wait status, not the exit code, so it has to be unpacked; -1 stands
    // for a tool that did not exit normally.
    const auto run = [](const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run(tool + " build --inputs " + (dir / "in").string() + " " + (dir / "w.json").string() + " " +
                  (dir / "out").string()),
              0);
    EXPECT_EQ(served("res/8.png"), movie('k'));
    // The same description without --inputs must end with exit code 1. It gets a fresh output
    // folder, and the expected error text is kept out of the test log.
    EXPECT_EQ(run(tool + " build " + (dir / "w.json").string() + " " + (dir / "out2").string() + " 2>/dev/null"), 1);
}

} // namespace

namespace {

TEST(ServedConfig, TheServerWritesItsOwnAddressIntoConfigXml) {
    ambrel::testing::DevServer server(R"({"files": {
        "config.xml": "<config><ResourcePath value=\"{{BASE}}/res/\"/><x a=\"{{BASE}}\"/></config>",
        "other.xml": "<a v=\"{{BASE}}\"/>"}})");
    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Get("/config.xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "<config><ResourcePath value=\"" + server.baseUrl() + "/res/\"/><x a=\"" + server.baseUrl() +
                             "\"/></config>");
    // Sends the first answer's ETag back. A 304 needs a validator that stays the same between
    // requests although the text is filled in by the server.
    auto again = client.Get("/config.xml", {{"If-None-Match", res->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304) << "the validator is that of the served text";
    auto other = client.Get("/other.xml");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "<a v=\"{{BASE}}\"/>") << "only config.xml is filled";
}

} // namespace

namespace {

// Passes the game folder as the fourth argument and no inputs folder, so these files need no entry
// in the description to be built.
TEST_F(BuiltFiles, GameFolderGoesBelowResWithModulesAndStyleArchivesChecked) {
    fs::create_directories(dir / "game/ui/en/swf");
    fs::create_directories(dir / "game/ui/en/xml");
    fs::create_directories(dir / "game/LoadingNovo");
    std::ofstream(dir / "game/2.png", std::ios::binary) << movie('c');
    std::string stored = movie('d');
    stored[0] = 'F'; // a movie without code, stored: checked, not scrambled
    std::ofstream(dir / "game/ui/en/swf/mainloading.swf", std::ios::binary) << stored;
    // An archive under a .png name: it gets the md5 header like a module but is not scrambled.
    std::ofstream(dir / "game/ui/en/xml/xml.png", std::ios::binary) << "PK\x03\x04 an archive";
    std::ofstream(dir / "game/LoadingNovo/Barra.png", std::ios::binary) << "a picture";
    std::ofstream(dir / "game/background.jpg", std::ios::binary) << "built background";
    // Names a file that the game folder has as well, to show which of the two is served.
    buildWorld(json::parse(R"({"files": {"res/background.jpg": "given background"}})"), dir / "out", {}, dir / "game");

    const auto core = served("res/2.png");
    ASSERT_GT(core.size(), 37u);
    EXPECT_EQ(core.substr(0, 5), "wave9");
    EXPECT_EQ(core.substr(5, 32), md5Hex(core.substr(37)));
    EXPECT_EQ(unscrambled(core.substr(37)), movie('c'));
    EXPECT_EQ(served("res/ui/en/swf/mainloading.swf"), "wave9" + md5Hex(stored) + stored);
    EXPECT_EQ(served("res/ui/en/xml/xml.png"), "wave9" + md5Hex("PK\x03\x04 an archive") + "PK\x03\x04 an archive");
    EXPECT_EQ(served("res/loadingnovo/barra.png"), "a picture") << "lower-cased, as it is";
    EXPECT_EQ(served("res/background.jpg"), "given background") << "the description wins";

    const auto list = inflated(served("res/resouececheck.sq"));
    // Yields an empty text when a tag is missing, so the searches below fail with the list printed
    // instead of throwing from substr.
    const auto part = [&](const std::string& name) {
        const auto from = list.find("<" + name + ">"), to = list.find("</" + name + ">");
        return from == std::string::npos || to == std::string::npos ? std::string() : list.substr(from, to - from);
    };
    const std::string version = part("version"), check = part("check");
    for (const char* name : {"2.png", "ui/en/swf/mainloading.swf", "ui/en/xml/xml.png"}) {
        EXPECT_NE(check.find(std::string("name=\"") + name + "\""), std::string::npos) << name << "\n" << list;
    }
    EXPECT_NE(version.find("<Item name=\"loadingnovo/barra.png\" md5=\"" + md5Hex("a picture") + "\"/>"),
              std::string::npos)
        << list;
    // Plain pictures belong to the version part alone, and the file from the description stays out
    // of the check part too.
    EXPECT_EQ(check.find("barra.png"), std::string::npos);
    EXPECT_EQ(check.find("background.jpg"), std::string::npos);

    // A missing game folder is an error even when the description is empty; it is not treated as a
    // folder without files.
    EXPECT_THROW(buildWorld(json::parse("{}"), dir / "out2", {}, dir / "no-such-folder"), WorldError);
}

} // namespace
