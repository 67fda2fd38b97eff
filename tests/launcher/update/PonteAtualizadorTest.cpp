// The updater extension through the launcher's bridge, against the
// development server: a good package is downloaded, checked and swapped in;
// every fault ends in "erro" with the installed package as it was.
#include "Pacotes.h"

#include "launcher/Configuracao.h"
#include "launcher/PonteAtualizador.h"

#include "platform/app/ExtensionRegistry.h"
#include "platform/app/Updater.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/fs/Paths.h"
#include "platform/util/Digest.h"
#include "platform/util/Json.h"
#include "support/DevServer.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;
namespace fs = std::filesystem;
using ambrel::testsupport::TempStorage;

namespace {

// One status event as the listener received it, with the three values parsed out of the JSON in
// its level.
struct Fase {
    std::string fase, mensagem;
    int progresso;
};

// Gives each test an installed 1.0.0 package in temporary storage, a development server to
// download from and the real updater behind the bridge. The tests then compare the package on disk
// with what this constructor wrote.
class PonteAtualizadorTest : public ::testing::Test {
protected:
    // The body runs after the members below are built, so the storage and the key are ready to
    // use. The public half of chave goes into the installed package, which is what lets a movie
    // signed with chave pass while one signed by another key is refused.
    PonteAtualizadorTest() {
        ExtensionRegistry::add(Configuracao::atual().atualizador, Updater::factory());
        TempStorage::write(armazem.app() / "application.xml", descritor("1.0.0"));
        TempStorage::write(armazem.app() / "assets" / "velho.txt", "velho");
        TempStorage::write(armazem.app() / CodeTrust::KEY_FILE, chave.publicKey().toHex() + "\n");
    }
    // The registry is static and outlives the test, so the updater is taken out again before the
    // next one starts.
    ~PonteAtualizadorTest() override { ExtensionRegistry::clear(); }

    // Serves the package below "android/" of the development server.
    std::string publica(const std::string& nome, const std::string& bytes) {
        TempStorage::write(servidor.worldDir() / "www" / "android" / nome, bytes);
        return servidor.baseUrl() + "/android/" + nome;
    }

    // Runs until the extension reports a phase that is not busy.
    std::vector<Fase> instala(const std::string& url, double tamanho, const std::string& hash) {
        // The listener is attached before iniciar, so that a phase sent during that call is
        // recorded too. The list is shared because the listener may live longer than this call,
        // and a reference to a local would then dangle.
        auto ponte = PonteAtualizador::cria();
        auto fases = std::make_shared<std::vector<Fase>>();
        ponte->addEventListener("status", listener<StatusEvent>([fases](StatusEvent& e) {
                                    auto j = nlohmann::json::parse(e.level);
                                    fases->push_back({j["fase"], j["mensagem"], j["progresso"]});
                                }));
        ponte->iniciar(url, tamanho, hash, 2, "pt");
        // The emptiness test has to come first, as back() on an empty vector is undefined. The
        // result of runUntil is not looked at: if no final phase arrives, the list is returned as
        // it stands, and the callers' checks on it fail.
        Runtime::instance().runUntil(
            [&] { return !fases->empty() && (fases->back().fase == "instalada" || fases->back().fase == "erro"); });
        return *fases;
    }

    // Compares the descriptor and an old asset by content, so a half-done swap shows up either as
    // a changed descriptor or as a lost or altered asset.
    bool pacoteAntigoIntacto() const {
        return TempStorage::read(armazem.app() / "application.xml") == descritor("1.0.0") &&
               TempStorage::read(armazem.app() / "assets" / "velho.txt") == "velho";
    }
    // The two folders beside the installed one and the downloaded archive are working files of an
    // update; they must be gone after a success as well as after a failure.
    bool nadaSobrou() const {
        return !fs::exists(armazem.root() / "app.novo") && !fs::exists(armazem.root() / "app.antigo") &&
               !fs::exists(armazem.dir() / "atualizacao" / "pacote.zip");
    }

    // Members are built in this order and destroyed in reverse, so the launcher's state is fresh
    // before the storage and the server exist and is released after them.
    testsupport::FreshLauncher limpo{std::make_shared<VirtualClock>(true)};
    testsupport::TempStorage armazem;
    ambrel::testing::DevServer servidor;
    SigningKey chave = SigningKey::generate();
};

TEST_F(PonteAtualizadorTest, AGoodPackageGoesFromDownloadToInstalledAndIsInPlace) {
    // The archive brings a directory entry, a correctly signed movie and a key file of its own, so
    // that one install covers all three.
    auto zip = zipCom({{"application.xml", descritor("1.0.1")},
                       {"assets/", ""},
                       {"assets/novo.txt", "novo"},
                       {"Loading_android", filmeCom(&chave)},
                       {CodeTrust::KEY_FILE, "# a package cannot bring its own keys\n"}});
    auto fases = instala(publica("ambrel-1.0.1.zip", zip), zip.size(), util::sha256Hex(std::string_view(zip)));

    ASSERT_FALSE(fases.empty());
    EXPECT_EQ(fases.front().fase, "baixando");
    EXPECT_EQ(fases.back().fase, "instalada") << fases.back().mensagem;
    // Collapses repeats, since the number of progress events may vary: "baixando", "baixando",
    // "conferindo" becomes "baixando", "conferindo".
    std::vector<std::string> ordem;
    for (auto& f : fases)
        if (ordem.empty() || ordem.back() != f.fase) ordem.push_back(f.fase);
    EXPECT_EQ(ordem, (std::vector<std::string>{"baixando", "conferindo", "instalando", "instalada"}));
    // Starts at 1 because each entry is compared with the one before it. The order checked above
    // has a single run of "baixando" at the front, so that earlier entry is a download step too.
    for (std::size_t i = 1; i < fases.size(); ++i)
        if (fases[i].fase == "baixando") {
            EXPECT_GE(fases[i].progresso, fases[i - 1].progresso);
        }

    EXPECT_EQ(TempStorage::read(armazem.app() / "application.xml"), descritor("1.0.1"));
    EXPECT_EQ(TempStorage::read(armazem.app() / "assets" / "novo.txt"), "novo");
    // The new package replaces the folder instead of being merged into it: a file that only the
    // old version had is gone.
    EXPECT_FALSE(fs::exists(armazem.app() / "assets" / "velho.txt"));
    // The installed key file is carried over and the archive's own is dropped; otherwise a package
    // could choose the keys that the next one is checked with.
    EXPECT_EQ(TempStorage::read(armazem.app() / CodeTrust::KEY_FILE), chave.publicKey().toHex() + "\n");
    EXPECT_TRUE(nadaSobrou());
}

TEST_F(PonteAtualizadorTest, EveryFaultEndsInErroWithTheInstalledPackageUntouched) {
    // This archive is sound, so the first seven rows can fail only through the size or hash
    // announced for it.
    const auto bom = zipCom({{"application.xml", descritor("1.0.1")}, {"assets/novo.txt", "novo"}});
    const auto hashBom = util::sha256Hex(std::string_view(bom));
    // A sound key that the installed package does not list: the signature is well formed and only
    // its signer is wrong.
    auto outra = SigningKey::generate();
    struct Caso {
        const char* nome;
        std::string zip;
        // Optional rather than 0 for "not given", because zero is itself a case and has to reach
        // the updater.
        std::optional<double> tamanho; // none: the archive's own size
        std::string hash;              // "": the archive's own hash
    } casos[] = {
        {"wrong hash", bom, {}, std::string(64, 'a')},
        {"more bytes than announced", bom, double(bom.size() - 1), ""},
        {"fewer bytes than announced", bom, double(bom.size() + 1), ""},
        {"hash not of 64 hex digits", bom, {}, hashBom.substr(0, 63) + "g"},
        {"size not a whole number", bom, 10.5, ""},
        {"size zero", bom, 0.0, ""},
        {"size above 1 GiB", bom, double(Updater::kMaxPackageBytes + 1), ""},
        {"an entry climbing out", zipCom({{"application.xml", descritor("1.0.1")}, {"../fora.txt", "x"}}), {}, ""},
        {"an absolute entry", zipCom({{"application.xml", descritor("1.0.1")}, {"/tmp/fora.txt", "x"}}), {}, ""},
        {"no application.xml", zipCom({{"assets/novo.txt", "novo"}}), {}, ""},
        {"not a ZIP", std::string(300, 'z'), {}, ""},
        {"an unsigned movie",
         zipCom({{"application.xml", descritor("1.0.1")}, {"Loading_android", filmeCom(nullptr)}}),
         {},
         ""},
        {"a movie signed by another key",
         zipCom({{"application.xml", descritor("1.0.1")}, {"Loading_android", filmeCom(&outra)}}),
         {},
         ""},
    };
    // Ties each row to its own message, so a package refused for the wrong reason fails the test.
    // An archive one byte longer than announced is reported as a failed download; one byte shorter
    // is reported as a failed check, with the same text as a wrong hash.
    const std::map<std::string, std::string> motivo{
        {"wrong hash", "O pacote baixado não confere. Tente de novo."},
        {"more bytes than announced", "Não foi possível baixar a atualização. Confira a internet e tente de novo."},
        {"fewer bytes than announced", "O pacote baixado não confere. Tente de novo."},
        {"hash not of 64 hex digits", "A assinatura informada da atualização é inválida."},
        {"size not a whole number", "O tamanho informado da atualização é inválido."},
        {"size zero", "O tamanho informado da atualização é inválido."},
        {"size above 1 GiB", "O tamanho informado da atualização é inválido."},
        {"an entry climbing out", "O pacote contém um nome de arquivo inválido."},
        {"an absolute entry", "O pacote contém um nome de arquivo inválido."},
        {"no application.xml", "O pacote não contém application.xml."},
        {"not a ZIP", "O pacote baixado está danificado."},
        {"an unsigned movie", "Um arquivo do pacote não tem uma assinatura válida."},
        {"a movie signed by another key", "Um arquivo do pacote não tem uma assinatura válida."},
    };
    // Gives each row its own file name, "caso0.zip", "caso1.zip" and so on, so no row can be
    // served the archive of an earlier one.
    int n = 0;
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const double tamanho = c.tamanho.value_or(double(c.zip.size()));
        const std::string hash = c.hash.empty() ? util::sha256Hex(std::string_view(c.zip)) : c.hash;
        auto fases = instala(publica("caso" + std::to_string(n++) + ".zip", c.zip), tamanho, hash);
        ASSERT_FALSE(fases.empty());
        EXPECT_EQ(fases.back().fase, "erro");
        EXPECT_FALSE(fases.back().mensagem.empty());
        // A row added to casos without an entry in motivo makes at() throw, which fails the test
        // instead of passing unnoticed.
        EXPECT_EQ(fases.back().mensagem, motivo.at(c.nome));
        // The rows share one fixture, so these checks also establish that the next row starts from
        // the same installed package.
        EXPECT_TRUE(pacoteAntigoIntacto());
        EXPECT_TRUE(nadaSobrou());
        // Unpacked below "app.novo", the entry "../fora.txt" would land exactly here, in the
        // folder that holds the package.
        EXPECT_FALSE(fs::exists(armazem.root() / "fora.txt"));
    }
}

TEST_F(PonteAtualizadorTest, APlainHttpAddressElsewhereIsRefusedBeforeAnyRequest) {
    // The size is a whole number and the hash has 64 hex digits, so only the address can be the
    // cause. A single phase, with no "baixando" before it, shows that the refusal comes before the
    // download begins.
    auto fases = instala("http://example.invalid/android/x.zip", 100, std::string(64, 'a'));
    ASSERT_EQ(fases.size(), 1u);
    EXPECT_EQ(fases[0].fase, "erro");
    EXPECT_TRUE(pacoteAntigoIntacto());
}

TEST_F(PonteAtualizadorTest, AReadOnlyPackageIsLeftAsItWas) {
    auto zip = zipCom({{"application.xml", descritor("1.0.1")}});
    auto url = publica("ro.zip", zip);
    // Takes the permission from the folder itself, not from the files in it: on POSIX systems that
    // is what creating, removing or renaming its entries depends on.
    fs::permissions(armazem.app(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    auto fases = instala(url, zip.size(), util::sha256Hex(std::string_view(zip)));
    // Given back before the first check, because a failing ASSERT leaves the test at once and the
    // folder could then not be emptied during cleanup.
    fs::permissions(armazem.app(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_FALSE(fases.empty());
    EXPECT_EQ(fases.back().fase, "erro");
    EXPECT_EQ(fases.back().mensagem, "A pasta do aplicativo não pode ser alterada.");
    EXPECT_TRUE(pacoteAntigoIntacto());
    EXPECT_TRUE(nadaSobrou());
}

TEST_F(PonteAtualizadorTest, ACancelDuringTheDownloadEndsInErroAndKeepsThePackage) {
    auto zip = zipCom({{"application.xml", descritor("1.0.1")}});
    auto url = publica("lento.zip", zip);
    // Set before iniciar, so the request is held from its start and the download cannot finish
    // ahead of the cancel.
    servidor.setFault({{"path", "/android/lento.zip"}, {"hang", true}});
    auto ponte = PonteAtualizador::cria();
    auto fases = std::make_shared<std::vector<std::string>>();
    ponte->addEventListener("status", listener<StatusEvent>([fases](StatusEvent& e) {
                                fases->push_back(nlohmann::json::parse(e.level)["fase"]);
                            }));
    ponte->iniciar(url, zip.size(), util::sha256Hex(std::string_view(zip)), 2, "pt");
    // Waits until the server has logged the request, so the cancel meets a download under way and
    // not one still to begin.
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return servidor.log().size() == 1; }, 60000, 20000));
    ponte->cancelar();
    testsupport::runFramesUntil([&] { return !fases->empty() && fases->back() == "erro"; });
    // A cancel has no phase of its own and ends as "erro". The exact list also shows that the held
    // download reported no further progress.
    EXPECT_EQ(*fases, (std::vector<std::string>{"baixando", "erro"}));
    EXPECT_TRUE(pacoteAntigoIntacto());
    servidor.clearFaults();
}

TEST_F(PonteAtualizadorTest, RestartIsRefusedHeadlessAndDeviceFactsAreOneObject) {
    auto ponte = PonteAtualizador::cria();
    // With no restart handler set there is nothing to carry out the request, and the bridge
    // answers false; the next test sets one.
    EXPECT_FALSE(ponte->reiniciar());
    auto dados = PonteAtualizador::aparelho();
    ASSERT_TRUE(dados);
    auto j = nlohmann::json::parse(*dados);
    // Inside this loop chave is a key of the JSON object and hides the fixture's signing key of
    // the same name.
    for (auto chave : {"fabricante", "modelo", "sistema"}) EXPECT_TRUE(j[chave].is_string()) << chave;
    EXPECT_GE(j["nucleos"].get<int>(), 1);
    EXPECT_GT(j["memoriaMiB"].get<double>(), 0);
}

TEST_F(PonteAtualizadorTest, InAWindowRunRestartEndsTheLoopAndMarksTheProgramToRunAgain) {
    Updater::setRestartHandler(ProcessRestart::request);
    auto ponte = PonteAtualizador::cria();
    EXPECT_FALSE(ProcessRestart::requested());
    EXPECT_TRUE(ponte->reiniciar());
    EXPECT_TRUE(ProcessRestart::requested());
    // A restart is an ordinary exit of the loop plus a mark to run again, so both have to be set.
    EXPECT_TRUE(Runtime::instance().exitRequested());
    // The handler and the mark belong to the whole process, so both are undone here; a later test
    // could otherwise find a restart accepted or already requested.
    Updater::setRestartHandler(nullptr);
    ProcessRestart::resetForTests();
}

// Does without the fixture, whose constructor would register the extension that has to be absent
// here.
TEST(PonteAtualizadorSemExtensao, CreatingTheBridgeFailsWithItsTextAndThereAreNoDeviceFacts) {
    testsupport::FreshLauncher limpo;
    ExtensionRegistry::clear();
    // Caught by hand because the text is checked as well as the throw. FAIL() returns from the
    // test and does not throw, so the handler below cannot swallow it.
    try {
        PonteAtualizador::cria();
        FAIL() << "no extension, yet a bridge";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Atualizador indisponível neste aparelho.");
    }
    // Asking for the device facts without the extension gives an empty result, whereas creating
    // the bridge throws.
    EXPECT_FALSE(PonteAtualizador::aparelho());
}

} // namespace
