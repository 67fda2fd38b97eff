// Static files of the world over HTTP: validators, conditional answers,
// lower-cased lookup, refused traversal, types and lengths.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>

#include "Answers.h"
#include "RawHttp.h"
#include "devserver/World.h"
#include "support/DevServer.h"

namespace {

using ambrel::testing::DevServer;
namespace raw = ambrel::devserver::test;
using ambrel::devserver::test::answered;
using ambrel::devserver::test::field;
using ambrel::devserver::test::jsonBody;

const char* kWorld = R"({
  "accounts": [{"login": "demo", "senha": "ambrel123"}],
  "files": {
    "Dados/Texto.TXT": "hello world",
    "d.json": "{\"a\": 1}",
    "c.xml": "<a/>",
    "p.png": 300,
    "j.jpg": 200,
    "h.html": "<p>oi</p>",
    "b.bin": 70000,
    "noext": "plain"
  }
})";

class StaticFiles : public ::testing::Test {
protected:
    DevServer server{kWorld};
    httplib::Client client{"127.0.0.1", server.port()};
};

TEST_F(StaticFiles, AnswersWithStrongEtagAndLastModified) {
    auto res = client.Get("/dados/texto.txt");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "hello world");
    const std::string etag = res->get_header_value("ETag");
    ASSERT_GE(etag.size(), 2u);
    EXPECT_EQ(etag.front(), '"');
    EXPECT_EQ(etag.back(), '"');
    EXPECT_NE(etag.rfind("W/", 0), 0u) << "must be a strong validator";
    struct stat info {};
    ASSERT_EQ(stat((server.worldDir() / "www/dados/texto.txt").c_str(), &info), 0);
    char expected[64];
    std::tm tm{};
    gmtime_r(&info.st_mtim.tv_sec, &tm);
    std::strftime(expected, sizeof expected, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    EXPECT_EQ(res->get_header_value("Last-Modified"), expected);
}

TEST_F(StaticFiles, MatchingIfNoneMatchGets304WithoutBody) {
    auto first = client.Get("/dados/texto.txt");
    ASSERT_TRUE(answered(first, 200));
    const std::string etag = first->get_header_value("ETag");
    struct Case {
        std::string ifNoneMatch;
        int status;
    };
    const Case cases[] = {
        {etag, 304}, {"W/" + etag, 304}, {"\"other\", " + etag, 304},
        {"*", 304},  {"\"other\"", 200}, {etag.substr(0, etag.size() - 2) + "\"", 200},
    };
    for (const auto& c : cases) {
        auto res = client.Get("/dados/texto.txt", {{"If-None-Match", c.ifNoneMatch}});
        ASSERT_TRUE(res) << c.ifNoneMatch;
        EXPECT_EQ(res->status, c.status) << c.ifNoneMatch;
        EXPECT_EQ(res->get_header_value("ETag"), etag) << c.ifNoneMatch;
        EXPECT_EQ(res->body, c.status == 304 ? "" : "hello world") << c.ifNoneMatch;
    }
}

TEST_F(StaticFiles, IfModifiedSinceGets304OnlyWhenNotModifiedSince) {
    auto first = client.Get("/dados/texto.txt");
    ASSERT_TRUE(answered(first, 200));
    const std::string lastModified = first->get_header_value("Last-Modified");
    struct Case {
        std::string since;
        int status;
    };
    const Case cases[] = {
        {lastModified, 304},
        {"Fri, 01 Jan 2100 00:00:00 GMT", 304},
        {"Thu, 01 Jan 2004 00:00:00 GMT", 200},
        {"not a date", 200},
    };
    for (const auto& c : cases) {
        auto res = client.Get("/dados/texto.txt", {{"If-Modified-Since", c.since}});
        ASSERT_TRUE(res) << c.since;
        EXPECT_EQ(res->status, c.status) << c.since;
        EXPECT_EQ(res->body, c.status == 304 ? "" : "hello world") << c.since;
    }
}

TEST_F(StaticFiles, IfNoneMatchDecidesWhenBothConditionsAreSent) {
    auto res = client.Get("/dados/texto.txt",
                          {{"If-None-Match", "\"other\""}, {"If-Modified-Since", "Fri, 01 Jan 2100 00:00:00 GMT"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(StaticFiles, EtagFollowsTheContent) {
    auto first = client.Get("/d.json");
    ASSERT_TRUE(answered(first, 200));
    const std::string before = first->get_header_value("ETag");
    std::ofstream(server.worldDir() / "www/d.json", std::ios::trunc) << "{\"a\": 2}";
    auto res = client.Get("/d.json", {{"If-None-Match", before}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "{\"a\": 2}");
    EXPECT_NE(res->get_header_value("ETag"), before);
}

TEST_F(StaticFiles, MissingFilesAre404) {
    for (const char* path : {"/nada.txt", "/dados", "/dados/", "/dados/texto.txt/x", "/d.json.bak"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST_F(StaticFiles, PathsAreLowerCasedBeforeLookup) {
    for (const char* path : {"/DADOS/TEXTO.TXT", "/Dados/Texto.txt", "/dados//texto.txt", "/./dados/texto.txt"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->body, "hello world") << path;
    }
}

TEST_F(StaticFiles, PathsNeverLeaveTheWwwFolder) {
    // accounts.json sits next to www/, one level up.
    for (const char* target : {"/../accounts.json", "/dados/../../accounts.json", "/%2e%2e/accounts.json",
                               "/%2E%2E%2Faccounts.json", "/dados/..%2f..%2faccounts.json", "/a%00b"}) {
        const std::string answer = raw::rawGet(server.port(), target);
        EXPECT_EQ(raw::statusOf(answer), 400) << target;
        EXPECT_EQ(answer.find("ambrel123"), std::string::npos) << target;
    }
}

TEST_F(StaticFiles, VeryLongPathsAreAnsweredNotFatal) {
    const std::pair<size_t, int> cases[] = {{2000, 404}, {2049, 414}, {8000, 414}};
    for (const auto& [length, status] : cases) {
        auto res = client.Get("/" + std::string(length - 1, 'a'));
        ASSERT_TRUE(res) << length;
        EXPECT_EQ(res->status, status) << length;
    }
    EXPECT_TRUE(answered(client.Get("/d.json"), 200));
}

TEST_F(StaticFiles, SymlinkOutOfWwwIsNotFollowed) {
    std::filesystem::create_symlink(server.worldDir() / "accounts.json", server.worldDir() / "www/fora.json");
    auto res = client.Get("/fora.json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body.find("ambrel123"), std::string::npos);
}

TEST_F(StaticFiles, ContentTypeByExtensionAndExactLength) {
    struct Case {
        const char* path;
        const char* type;
        size_t length;
    };
    const Case cases[] = {
        {"/dados/texto.txt", "text/plain; charset=utf-8", 11},
        {"/d.json", "application/json; charset=utf-8", 8},
        {"/c.xml", "application/xml; charset=utf-8", 4},
        {"/p.png", "image/png", 300},
        {"/j.jpg", "image/jpeg", 200},
        {"/h.html", "text/html; charset=utf-8", 9},
        {"/b.bin", "application/octet-stream", 70000},
        {"/noext", "application/octet-stream", 5},
    };
    for (const auto& c : cases) {
        // A client offering compression still gets the stored bytes.
        auto res = client.Get(c.path, {{"Accept-Encoding", "gzip, deflate"}});
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 200) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(c.length)) << c.path;
        EXPECT_FALSE(res->has_header("Content-Encoding")) << c.path;
        EXPECT_EQ(res->body.size(), c.length) << c.path;
    }
    auto whole = client.Get("/b.bin");
    ASSERT_TRUE(answered(whole, 200));
    EXPECT_EQ(whole->body, ambrel::devserver::generatedContent("b.bin", 70000));
}

TEST_F(StaticFiles, PortalPagesOfTheWorldAreServed) {
    auto config = client.Get("/config.xml");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, 200);
    EXPECT_NE(config->body.find("<config>"), std::string::npos);

    auto page = client.Get("/criar-conta?lang=es");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("Criar conta"), std::string::npos);
}

TEST(StaticFilesDemo, ManifestIsServedWhateverTheQuery) {
    DevServer server;
    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Get("/android/versao.json?rnd=0.123456789");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const auto manifest = jsonBody(res);
    EXPECT_EQ(field(manifest, "versao"), "1.0.0");
    EXPECT_TRUE(field(manifest, "arquivo").is_string());
}

} // namespace
