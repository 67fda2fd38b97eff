// The text files the world builder writes for a game world, in the forms the
// shell reads: the word lists below template/, a translation table per game
// language below res/ui/<code>/, and the configuration's site nodes with
// their switches and the partners' notification addresses.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "devserver/World.h"
#include "devserver/WorldError.h"

namespace {

namespace fs = std::filesystem;
using ambrel::devserver::buildWorld;
using ambrel::devserver::WorldError;
using nlohmann::json;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string inflated(const std::string& z) {
    std::string out(1 << 20, '\0');
    uLongf n = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.data()), z.size()) !=
        Z_OK)
        return "<not zlib>";
    out.resize(n);
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// "language.txt" read as the shell's analyzer reads it (comments, the first
// ":", the escaped line break, trailing blanks).
std::map<std::string, std::string> translations(const std::string& text) {
    std::map<std::string, std::string> out;
    for (auto line : lines(text)) {
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        for (auto at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1))
            value.replace(at, 2, "\n");
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
        out[line.substr(0, colon)] = value;
    }
    return out;
}

std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const char* n : {"01", "02", "03", "04", "05", "09"})
        out.push_back(std::string("noviceII.node.AddUserNameFrame.describt") + n);
    for (const char* id :
         {"brevan.manager.FilterWordManager.Current", "chatII.datas.getChatChannelName.consortiaChannel",
          "chat.datas.getChatChannelName.TEAM", "chat.view.PrivateChatFrame.title",
          "chat.datas.getChatChannelName.SMALLBUGLE", "chat.datas.getChatChannelName.BIGBUGLE",
          "brevan.manager.FilterWordManager.OutAreaBigBugle", "brevan.manager.BaseManager.content01",
          "brevan.lunch.Brevan.welcome", "brevan.lunch.Brevan.server"})
        out.push_back(id);
    return out;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class GameFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ambrel-game-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& path) { return readAll(dir / "www" / path); }
    fs::path dir;
};

TEST_F(GameFiles, BothWordListsComeFromTheDescriptionsOneEntry) {
    buildWorld(json::parse(R"({"game": {}})"), dir);
    EXPECT_EQ(inflated(file("template/zip_dirty.txt")),
              "~!@#$%^&*()+=[]{}<>|\\/:;\"',.?`\nadmin|gm|moderador|suporte|sistema\nidiota|otário|imbecil\n");
    EXPECT_EQ(file("template/proxy_dirty.txt"), "vendo ouro|compro conta|ouro barato\n") << "plain text";

    buildWorld(json::parse(R"({"game": {"words": {"chars": "<>", "names": ["Rei", "GM"], "chat": [],
                                                   "agent": ["ouro", ""]}}})"),
               dir);
    const auto words = lines(inflated(file("template/zip_dirty.txt")));
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words[0], "<>");
    EXPECT_EQ(words[1], "Rei|GM");
    EXPECT_EQ(words[2], "");
    EXPECT_EQ(file("template/proxy_dirty.txt"), "ouro|\n");
    // Word lists are no resources: the check list does not name them.
    EXPECT_EQ(inflated(file("res/resouececheck.sq")).find("dirty"), std::string::npos);
}

TEST_F(GameFiles, EachGameLanguageGetsATranslationTableWithTheCreationAndChatTexts) {
    buildWorld(json::parse(R"({"game": {}})"), dir);
    std::map<std::string, std::map<std::string, std::string>> tables;
    for (const char* code : {"zh_cn", "es", "tr", "en"}) {
        SCOPED_TRACE(code);
        const std::string text = inflated(file(std::string("res/ui/") + code + "/language.txt"));
        ASSERT_NE(text, "<not zlib>");
        tables[code] = translations(text);
        for (const auto& id : ids()) EXPECT_FALSE(tables[code][id].empty()) << id;
        EXPECT_EQ(tables[code]["noviceII.node.AddUserNameFrame.describt09"].front(), ' ')
            << "said right after another alert";
        EXPECT_NE(tables[code]["brevan.lunch.Brevan.welcome"].find("{0}"), std::string::npos);
    }
    const auto& pt = tables["zh_cn"];
    EXPECT_EQ(pt.at("noviceII.node.AddUserNameFrame.describt02"), "Digite um nome.") << "zh_cn carries Portuguese";
    EXPECT_EQ(pt.at("chat.datas.getChatChannelName.TEAM"), "Equipe");
    EXPECT_EQ(pt.at("brevan.manager.BaseManager.content01"), "A ligação ao servidor foi perdida.");
    EXPECT_EQ(tables["en"]["brevan.manager.BaseManager.content01"], "The connection to the server was lost.");
    EXPECT_EQ(tables["tr"]["chat.datas.getChatChannelName.TEAM"], "Takım");
    EXPECT_EQ(tables["es"]["noviceII.node.AddUserNameFrame.describt05"], "Este nombre no está permitido.");
    for (const char* a : {"zh_cn", "es", "tr", "en"}) {
        for (const char* b : {"zh_cn", "es", "tr", "en"}) {
            if (std::string(a) >= b) continue;
            EXPECT_NE(tables[a]["noviceII.node.AddUserNameFrame.describt01"],
                      tables[b]["noviceII.node.AddUserNameFrame.describt01"])
                << a << " " << b;
        }
    }
    // The tables are resources: listed, their md5 in the version part.
    const std::string list = inflated(file("res/resouececheck.sq"));
    EXPECT_NE(list.find("\"ui/zh_cn/language.txt\""), std::string::npos);
}

TEST_F(GameFiles, TheDescriptionAddsLanguagesAndTextsAndGivenFilesWin) {
    buildWorld(json::parse(R"({"game": {"languages": "zh_cn,xx", "language": "yy",
                 "texts": {"zh_cn": {"noviceII.node.AddUserNameFrame.describt02": "",
                                     "demo.linhas": "Linha 1\nLinha 2"}}},
               "files": {"res/ui/en/language.txt": {"zlib": "a:b"}, "template/proxy_dirty.txt": "x|y"}})"),
               dir);
    const auto pt = translations(inflated(file("res/ui/zh_cn/language.txt")));
    EXPECT_EQ(pt.at("noviceII.node.AddUserNameFrame.describt02"), "") << "an empty text stays an entry";
    EXPECT_EQ(pt.at("demo.linhas"), "Linha 1\nLinha 2");
    EXPECT_NE(inflated(file("res/ui/zh_cn/language.txt")).find("demo.linhas:Linha 1\\nLinha 2\n"), std::string::npos);
    EXPECT_EQ(pt.at("noviceII.node.AddUserNameFrame.describt03"), "Nome curto demais.") << "the rest stays";
    for (const char* code : {"xx", "yy"}) {
        EXPECT_EQ(translations(inflated(file(std::string("res/ui/") + code + "/language.txt")))
                      .at("noviceII.node.AddUserNameFrame.describt02"),
                  "Please type a name.")
            << "a code without texts of its own gets English";
    }
    EXPECT_EQ(inflated(file("res/ui/en/language.txt")), "a:b");
    EXPECT_EQ(file("template/proxy_dirty.txt"), "x|y");
    EXPECT_FALSE(fs::exists(dir / "www/res/ui/es/language.txt")) << "only the world's languages";
}

TEST_F(GameFiles, SiteNodesCarryTheKeyAndTheSwitchesAndTheConfigurationThePartners) {
    buildWorld(json::parse(R"({"game": {}})"), dir);
    const std::string plain = file("config.xml");
    EXPECT_EQ(count(plain, "<NODE "), 1u);
    EXPECT_NE(plain.find("<SWITCHS FILTER_TRIM=\"false\"/>"), std::string::npos);
    EXPECT_TRUE(std::regex_search(plain, std::regex("<PARTNER_NOTIFY>\\s*</PARTNER_NOTIFY>"))) << plain;

    buildWorld(json::parse(R"({"game": {"sites": ["kelvia_12"], "filterTrim": true,
                 "partners": {"12": "{BASE}/parceiro/12/", "7": "https://parceiro.example/notifica/"}}})"),
               dir);
    const std::string xml = file("config.xml");
    std::smatch m;
    std::vector<std::string> nodes;
    const std::regex node("<NODE site=\"([^\"]*)\">([\\s\\S]*?)</NODE>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), node); it != std::sregex_iterator(); ++it) {
        nodes.push_back((*it)[1]);
        const std::string body = (*it)[2];
        EXPECT_NE(body.find("<SWITCHS FILTER_TRIM=\"true\"/>"), std::string::npos) << (*it)[1];
        EXPECT_NE(body.find("<RSAKey PublicKeyModulus="), std::string::npos);
        EXPECT_NE(body.find("<SITE value=\"{BASE}/site\"/>"), std::string::npos);
    }
    EXPECT_EQ(nodes, (std::vector<std::string>{"local", "kelvia_12"}));
    ASSERT_TRUE(std::regex_search(xml, m, std::regex("<RSAKey PublicKeyModulus=\"([^\"]*)\"")));
    EXPECT_EQ(count(xml, m[1]), 2u) << "one key for every node";
    ASSERT_TRUE(std::regex_search(xml, m, std::regex("<PARTNER_NOTIFY>([\\s\\S]*?)</PARTNER_NOTIFY>")));
    EXPECT_EQ(std::regex_replace(m[1].str(), std::regex("\\s+"), " "),
              " <Item k=\"7\" value=\"https://parceiro.example/notifica/\"/> <Item k=\"12\" "
              "value=\"{BASE}/parceiro/12/\"/> ");
    // A direct child of config, beside the nodes.
    EXPECT_LT(xml.find("</NODE>", xml.find("kelvia_12")), xml.find("<PARTNER_NOTIFY>"));
    EXPECT_LT(xml.find("<PARTNER_NOTIFY>"), xml.find("</config>"));
}

TEST_F(GameFiles, DescriptionsThatCannotMakeTheGameFilesAreRefusedAndNothingIsWritten) {
    const char* bad[] = {
        R"({"game": {"partners": {"x": "http://a/"}}})",
        R"({"game": {"partners": {"12": "http://a/sem-barra"}}})",
        R"({"game": {"partners": {"12": 5}}})",
        R"({"game": {"partners": {"1234567890": "http://a/"}}})",
        R"({"game": {"words": {"names": ["a|b"]}}})",
        R"({"game": {"words": {"chat": ["linha\nquebrada"]}}})",
        R"({"game": {"words": {"chars": "a\nb"}}})",
        R"({"game": {"words": {"names": "admin"}}})",
        R"({"game": {"words": {"outras": []}}})",
        R"({"game": {"sites": ["local"]}})",
        R"({"game": {"sites": [""]}})",
        R"({"game": {"sites": "kelvia_12"}})",
        R"({"game": {"filterTrim": "false"}})",
        R"({"game": {"texts": {"en": {"a:b": "x"}}}})",
        R"({"game": {"texts": {"en": {"#comentario": "x"}}}})",
        R"({"game": {"texts": {"en": "x"}}})",
        R"({"game": {"texts": {"en": {"a": 1}}}})",
        R"({"game": {"languages": "zh_cn,../fora"}})",
        R"({"accounts": [{"login": "a", "senha": "b", "game": {"userId": 1, "creation": [{"valor": "true"}]}}]})",
        R"({"accounts": [{"login": "a", "senha": "b", "game": {"userId": 1, "creation": [{"type": "3"}]}}]})",
        R"({"accounts": [{"login": "a", "senha": "b", "game": {"userId": 1, "creation": {"value": "true"}}}]})",
        R"({"files": {"a.txt": {"zlib": 5}}})",
        R"({"files": {"a.txt": {"zlib": "t", "check": true}}})",
    };
    for (const char* description : bad) {
        SCOPED_TRACE(description);
        fs::remove_all(dir);
        EXPECT_THROW(buildWorld(json::parse(description), dir), WorldError);
        EXPECT_FALSE(fs::exists(dir / "www"));
    }
}

} // namespace
