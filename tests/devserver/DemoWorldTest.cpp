// The demo world as the shell's resource server: every resource it names is
// served, the check list lists what it should, and config.xml points below
// res/ on this server.

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <regex>
#include <string>
#include <vector>

#include "support/DevServer.h"

namespace {

using ambrel::testing::DevServer;

// Starts a development server without a description of its own and walks through it as a client
// would: config.xml first, then single resources, then the compressed check list. What is served
// and what is listed are finally held against each other through the md5 of one module. The helper
// inflate() unpacks the list and returns an empty text when it does not unpack or exceeds 65536
// bytes.
std::string inflate(const std::string& z) {
    std::string out(1 << 16, '\0');
    uLongf n = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.data()), z.size()) !=
        Z_OK)
        return {};
    out.resize(n);
    return out;
}

TEST(DemoWorld, ServesTheShellsResourcesBelowTheResourcePathOfItsConfiguration) {
    DevServer server;
    httplib::Client client("127.0.0.1", server.port());

    auto config = client.Get("/config.xml");
    ASSERT_TRUE(config && config->status == 200);
    EXPECT_NE(config->body.find("<ResourcePath value=\"" + server.baseUrl() + "/res/\"/>"), std::string::npos)
        << config->body;

    struct Case {
        const char* path;
        const char* startsWith; // empty: any
    };
    const Case cases[] = {{"/res/7.png", "wave9"},
                          {"/res/8.png", "CWS"},
                          {"/res/avatar/hero01.bswf", ""},
                          {"/res/loadingnovo/fundo1.jpg", "\xff\xd8"},
                          {"/res/imagens/selo.png", "\x89PNG"},
                          {"/res/demo/ola.txt", "Olá"},
                          // The tip resources, scrambled code modules.
                          {"/res/16.png", ""},
                          {"/res/ui/zh_cn/swf/tips.swf", ""}};
    for (const auto& c : cases) {
        auto res = client.Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 200) << c.path;
        EXPECT_EQ(res->body.rfind(c.startsWith, 0), 0u) << c.path;
    }
    for (const char* module : {"/res/16.png", "/res/ui/zh_cn/swf/tips.swf"}) {
        auto res = client.Get(module);
        ASSERT_TRUE(res && res->status == 200) << module;
        EXPECT_GT(res->body.size(), 16u + 64u) << module;
        EXPECT_NE(res->body.substr(0, 3), "CWS") << module << " is sent scrambled";
    }

    auto list = client.Get("/res/resouececheck.sq");
    ASSERT_TRUE(list && list->status == 200);
    const std::string xml = inflate(list->body);
    const auto versionPart = xml.substr(0, xml.find("<check>"));
    const auto checkPart = xml.substr(xml.find("<check>"));
    for (const char* listed : {"\"7.png\"", "\"avatar/hero01.bswf\"", "\"demo/ola.txt\"", "\"imagens/selo.png\"",
                               "\"loadingnovo/fundo1.jpg\""})
        EXPECT_NE(versionPart.find(listed), std::string::npos) << listed << "\n" << xml;
    EXPECT_EQ(xml.find("\"8.png\""), std::string::npos) << "8.png is left out of the list";
    EXPECT_NE(checkPart.find("\"7.png\""), std::string::npos) << xml;

    // The built game files: code, UI modules and style archives checked, pictures listed.
    std::vector<std::string> checked{"2.png", "5.png", "18.png"};
    for (const char* lang : {"zh_cn", "es", "tr", "en"}) {
        checked.push_back(std::string("ui/") + lang + "/swf/mainloading.swf");
        checked.push_back(std::string("ui/") + lang + "/swf/core.swf");
        checked.push_back(std::string("ui/") + lang + "/swf/army.swf");
        checked.push_back(std::string("ui/") + lang + "/xml/xml.png");
        // The translation tables are listed, without the header.
        EXPECT_NE(versionPart.find(std::string("\"ui/") + lang + "/language.txt\""), std::string::npos) << lang;
        EXPECT_EQ(checkPart.find(std::string("\"ui/") + lang + "/language.txt\""), std::string::npos) << lang;
    }
    for (const auto& name : checked) EXPECT_NE(checkPart.find("\"" + name + "\""), std::string::npos) << name;
    // The character creation module of each language (devserver/demo/):
    // checked and scrambled, as the game's UI modules are served.
    for (const char* lang : {"zh_cn", "es", "tr", "en"}) {
        const std::string name = std::string("ui/") + lang + "/swf/mainloadingii.swf";
        EXPECT_NE(checkPart.find("\"" + name + "\""), std::string::npos) << name;
        auto res = client.Get("/res/" + name);
        ASSERT_TRUE(res && res->status == 200) << name;
        EXPECT_EQ(res->body.rfind("wave9", 0), 0u) << name;
        EXPECT_NE(res->body.substr(5 + 32, 3), "CWS") << name << " is sent scrambled";
    }
    for (const char* picture :
         {"background.jpg", "loadingnovo/barra.png", "loadingnovo/fundo_2.jpg", "loadingnovo/fundo_5.jpg",
          "loadingnovo/icone_ajuda.png", "loadingnovo/icone_avisos.png", "loadingnovo/logo.png",
          "loadingnovo/bandeira_zh_cn.png", "loadingnovo/bandeira_en.png"}) {
        EXPECT_NE(versionPart.find(std::string("\"") + picture + "\""), std::string::npos) << picture;
        EXPECT_EQ(checkPart.find(std::string("\"") + picture + "\""), std::string::npos) << picture;
    }
    for (const char* module : {"/res/2.png", "/res/5.png", "/res/ui/tr/swf/core.swf", "/res/ui/en/swf/army.swf"}) {
        auto res = client.Get(module);
        ASSERT_TRUE(res && res->status == 200) << module;
        EXPECT_EQ(res->body.rfind("wave9", 0), 0u) << module;
        EXPECT_NE(checkPart.find("md5=\"" + res->body.substr(5, 32) + "\""), std::string::npos) << module;
        EXPECT_NE(res->body.substr(37, 3), "CWS") << module << " is sent scrambled";
    }
    // The new-account path's texts: both word lists and a table per language.
    for (const char* text : {"/template/zip_dirty.txt", "/template/proxy_dirty.txt", "/res/ui/zh_cn/language.txt",
                             "/res/ui/es/language.txt", "/res/ui/tr/language.txt", "/res/ui/en/language.txt"}) {
        auto res = client.Get(text);
        ASSERT_TRUE(res && res->status == 200) << text;
        EXPECT_FALSE(res->body.empty()) << text;
    }
    EXPECT_NE(inflate(client.Get("/template/zip_dirty.txt")->body).find("admin|gm"), std::string::npos);
    EXPECT_NE(inflate(client.Get("/res/ui/zh_cn/language.txt")->body).find("TEAM:Equipe\n"), std::string::npos);
}

TEST(DemoWorld, ConfigurationHasThePartnersSiteNodeAndItsNotificationAddress) {
    DevServer server;
    httplib::Client client("127.0.0.1", server.port());
    auto config = client.Get("/config.xml");
    ASSERT_TRUE(config && config->status == 200);
    const std::string& xml = config->body;
    for (const char* site : {"local", "kelvia_12"}) {
        std::smatch m;
        const std::regex node(std::string("<NODE site=\"") + site + "\">([\\s\\S]*?)</NODE>");
        ASSERT_TRUE(std::regex_search(xml, m, node)) << site;
        EXPECT_NE(m[1].str().find("<SWITCHS FILTER_TRIM=\"false\"/>"), std::string::npos) << site;
    }
    EXPECT_NE(xml.find("<Item k=\"12\" value=\"" + server.baseUrl() + "/parceiro/12/\"/>"), std::string::npos) << xml;
    // The account without a character, for the new-account path.
    auto roles = client.Get("/game/loginselectlist?username=teste&site=local");
    ASSERT_TRUE(roles && roles->status == 200);
    EXPECT_NE(roles->body.find("ID=\"1002\" Active=\"false\""), std::string::npos) << roles->body;
}

} // namespace
