// The world builder: what a description turns into, and what it refuses.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "Answers.h"
#include "devserver/Accounts.h"
#include "devserver/World.h"
#include "devserver/WorldError.h"

namespace {

namespace fs = std::filesystem;
using ambrel::devserver::buildWorld;
using ambrel::devserver::WorldError;
using ambrel::devserver::test::field;
using nlohmann::json;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sha256OfText(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

class WorldBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ambrel-world-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(WorldBuilder, WritesAccountsManifestAndLowerCasedFiles) {
    buildWorld(json::parse(R"({
    "accounts": [{"login": "Demo", "senha": "a"}, {"login": "b", "senha": "c", "blocked": true, "erro": "E"}],
    "manifest": {"versao": "1.2.0", "arquivo": "x.apk"},
    "files": {"/Pasta/Arquivo.TXT": "conteúdo", "gerado.bin": 1000, "vazio.txt": 0}
  })"),
               dir);
    const auto accounts = ambrel::devserver::Accounts::load(dir / "accounts.json");
    ASSERT_EQ(accounts.list().size(), 2u);
    EXPECT_EQ(accounts.list()[0].login, "Demo");
    EXPECT_FALSE(accounts.list()[0].blocked);
    EXPECT_TRUE(accounts.list()[1].blocked);
    EXPECT_EQ(accounts.list()[1].erro, "E");

    EXPECT_EQ(json::parse(readAll(dir / "www/android/versao.json")),
              json::parse(R"({"versao": "1.2.0", "arquivo": "x.apk"})"));
    EXPECT_EQ(readAll(dir / "www/pasta/arquivo.txt"), "conteúdo");
    EXPECT_FALSE(fs::exists(dir / "www/Pasta"));
    const std::string generated = readAll(dir / "www/gerado.bin");
    EXPECT_EQ(generated.size(), 1000u);
    EXPECT_EQ(generated, ambrel::devserver::generatedContent("gerado.bin", 1000));
    EXPECT_NE(generated, ambrel::devserver::generatedContent("outro.bin", 1000));
    EXPECT_EQ(fs::file_size(dir / "www/vazio.txt"), 0u);
    EXPECT_TRUE(fs::exists(dir / "www/config.xml"));
    EXPECT_TRUE(fs::exists(dir / "www/criar-conta.html"));
}

TEST_F(WorldBuilder, GivenFilesReplaceThePlaceholdersAndNoManifestMeansNone) {
    buildWorld(json::parse(R"({"files": {"config.xml": "<config><site name=\"x\"/></config>"}})"), dir);
    EXPECT_EQ(readAll(dir / "www/config.xml"), "<config><site name=\"x\"/></config>");
    EXPECT_FALSE(fs::exists(dir / "www/android/versao.json"));
    EXPECT_EQ(readAll(dir / "accounts.json"), "[]\n");
}

TEST_F(WorldBuilder, RebuildingRemovesFilesOfThePreviousWorld) {
    buildWorld(json::parse(R"({"files": {"velho.txt": "v"}})"), dir);
    buildWorld(json::parse(R"({"files": {"novo.txt": "n"}})"), dir);
    EXPECT_FALSE(fs::exists(dir / "www/velho.txt"));
    EXPECT_TRUE(fs::exists(dir / "www/novo.txt"));
}

TEST_F(WorldBuilder, RefusesBadDescriptionsWithoutWritingAnything) {
    const char* bad[] = {
        R"([])",
        R"({"contas": []})",
        R"({"accounts": {}})",
        R"({"accounts": [{"senha": "x"}]})",
        R"({"accounts": [{"login": "a"}]})",
        R"({"accounts": [{"login": "a", "senha": "x", "blocked": "yes"}]})",
        R"({"accounts": [{"login": "a", "senha": "x"}, {"login": "A", "senha": "y"}]})",
        R"({"files": {"../fora.txt": "x"}})",
        R"({"files": {"a/../../fora.txt": "x"}})",
        R"({"files": {"/": "x"}})",
        R"({"files": {"A.txt": "x", "a.TXT": "y"}})",
        R"({"files": {"a": "x", "a/b": "y"}})",
        R"({"files": {"a.bin": -1}})",
        R"({"files": {"a.bin": 1.5}})",
        R"({"files": {"a.bin": true}})",
        R"({"manifest": {}, "files": {"Android/Versao.json": "{}"}})",
        R"({"game": []})",
        R"({"game": {"sitio": "local"}})",
        R"({"game": {"site": ""}})",
        R"({"game": {"socket": {"port": 70000}}})",
        R"({"game": {"startup": {"files": [1]}}})",
        R"({"game": {"startup": {"pauseMs": -1}}})",
        R"({"accounts": [{"login": "a", "senha": "x", "game": {"active": true}}]})",
        R"({"accounts": [{"login": "a", "senha": "x", "game": {"userId": 0}}]})",
        R"({"accounts": [{"login": "a", "senha": "x", "game": {"userId": 1, "queue": [[1, 2]]}}]})",
        R"({"accounts": [{"login": "a", "senha": "x", "game": {"userId": 1, "queue": [["1", 2, 3]]}}]})",
        R"({"accounts": [{"login": "a", "senha": "x", "game": {"userId": 1, "fila": []}}]})",
    };
    for (const char* description : bad) {
        EXPECT_THROW(buildWorld(json::parse(description), dir / "out"), WorldError) << description;
        EXPECT_FALSE(fs::exists(dir / "out")) << description;
    }
}

TEST_F(WorldBuilder, GameBlockMakesAKeyPairOutsideWwwAndAConfigurationThatNamesItsPublicHalf) {
    buildWorld(json::parse(R"({"game": {"site": "s1", "languages": "en,tr", "language": "en",
        "startup": {"files": ["a.bin"], "pauseMs": 5}},
        "accounts": [{"login": "a", "senha": "x", "game": {"userId": 7, "queue": [[1, -2, 3]]}}]})"),
               dir / "out");
    const std::string config = readAll(dir / "out/www/config.xml");
    EXPECT_NE(config.find("<NODE site=\"s1\">"), std::string::npos) << config;
    EXPECT_NE(config.find("<IDIOMAS value=\"en,tr\"/>"), std::string::npos);
    EXPECT_NE(config.find("<STARTUP pauseMs=\"5\">"), std::string::npos);
    EXPECT_NE(config.find("<FILE value=\"a.bin\"/>"), std::string::npos);
    EXPECT_NE(config.find("publicExponent=\"AQAB\""), std::string::npos) << "65537";
    const std::string pem = readAll(dir / "out/game-key.pem");
    EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ((fs::status(dir / "out/game-key.pem").permissions() & fs::perms::others_read), fs::perms::none);
    EXPECT_TRUE(fs::exists(dir / "out/www/site.html"));
    const auto accounts = json::parse(readAll(dir / "out/accounts.json"));
    EXPECT_EQ(accounts[0]["game"]["userId"], 7);
    EXPECT_EQ(accounts[0]["game"]["queue"][0][1], -2);

    // Each build draws a new pair; a world without a game keeps none.
    buildWorld(json::parse(R"({"game": {}})"), dir / "out");
    EXPECT_NE(readAll(dir / "out/game-key.pem"), pem);
    buildWorld(json::parse("{}"), dir / "out");
    EXPECT_FALSE(fs::exists(dir / "out/game-key.pem"));
    EXPECT_FALSE(fs::exists(dir / "out/game.json"));
}

TEST_F(WorldBuilder, CommandLineBuildsTheDemoWorld) {
    const std::string tool = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-world";
    const std::string demo = std::string(AMBREL_SOURCE_DIR) + "/devserver/worlds/demo.json";
    auto run = [](const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run(tool + " build --inputs " + std::string(AMBREL_OUT_DIR) + "/demo" + " " + demo + " " +
                  (dir / "demo").string()),
              0);
    const auto accounts = ambrel::devserver::Accounts::load(dir / "demo/accounts.json");
    for (const char* login : {"demo", "teste", "bloqueado"}) ASSERT_NE(accounts.find(login), nullptr) << login;
    EXPECT_EQ(accounts.find("demo")->senha, "ambrel123");
    EXPECT_EQ(accounts.find("teste")->senha, "senha2");
    EXPECT_TRUE(accounts.find("bloqueado")->blocked);
    // The demo offers an optional 1.0.1 whose package is a file of the world.
    const auto manifest = json::parse(readAll(dir / "demo/www/android/versao.json"), nullptr, false);
    EXPECT_EQ(field(manifest, "versao"), "1.0.1");
    EXPECT_EQ(field(manifest, "obrigatoria"), false);
    EXPECT_EQ(field(manifest, "tamanho"),
              fs::file_size(dir / "demo/www/android" / field(manifest, "arquivo").get<std::string>()));
    EXPECT_EQ(field(manifest, "sha256").get<std::string>().size(), 64u);
    for (const char* idioma : {"pt", "es", "en", "tr", "ar"})
        EXPECT_TRUE(field(manifest, "notasIdiomas")[idioma].is_string()) << idioma;

    std::ofstream(dir / "bad.json") << "{not json";
    EXPECT_EQ(run(tool + " build " + (dir / "bad.json").string() + " " + (dir / "bad").string() + " 2>/dev/null"), 1);
    EXPECT_EQ(run(tool + " 2>/dev/null"), 2);
}

} // namespace

TEST_F(WorldBuilder, AManifestWhosePackageIsAWorldFileGetsItsSizeAndSha256) {
    struct Caso {
        const char* arquivo;
        bool filled;
    } casos[] = {{"Pacote-1.0.1.zip", true}, {"outro.zip", false}, {"../pacote-1.0.1.zip", false}, {"", false}};
    for (auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        json description = {{"manifest", {{"versao", "1.0.1"}, {"arquivo", c.arquivo}, {"tamanho", 1}}},
                            {"files", {{"android/pacote-1.0.1.zip", 5000u}}}};
        buildWorld(description, dir);
        const auto manifest = json::parse(readAll(dir / "www/android/versao.json"));
        const std::string package = readAll(dir / "www/android/pacote-1.0.1.zip");
        ASSERT_EQ(package.size(), 5000u);
        if (c.filled) {
            EXPECT_EQ(manifest["tamanho"], 5000);
            EXPECT_EQ(manifest["sha256"], sha256OfText(package));
        } else {
            EXPECT_EQ(manifest["tamanho"], 1);
            EXPECT_FALSE(manifest.contains("sha256"));
        }
        EXPECT_EQ(manifest["versao"], "1.0.1");
    }
}
