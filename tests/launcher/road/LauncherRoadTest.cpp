// The launcher's road against the development server on loopback: the
// login screen, sign-in, and the stand-in shell loaded into its own code
// domain, on the headless host with the accelerated clock.
#include "launcher/Armazem.h"
#include "launcher/Botao.h"
#include "launcher/BotaoConexao.h"
#include "launcher/Configuracao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/Idiomas.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/TelaLogin.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"

#include "LauncherOnStage.h"
#include "support/DevServer.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ambrel;
using launcher::LauncherAndroid;

namespace {

const char* kTimeout = "O servidor não respondeu. Pode estar em manutenção; tente de novo em alguns minutos.";

// The server is a member of the derived fixture, so it is destroyed before the base destructor
// calls stop(): the launcher is taken down with the server already gone, and nothing in that
// teardown may count on an answer.
struct LauncherRoad : ambrel::testsupport::LauncherOnStage {
    ambrel::testing::DevServer server;

    void SetUp() override {
        // Set before start(), because the start itself already sends its silent update check to
        // whatever portal is configured.
        launcher::Configuracao::atual().portal = server.baseUrl();
        start();
    }
    // Counts from the server's log since it was last cleared. A request the server leaves hanging
    // is counted too, which the timeout test relies on to know the request has arrived.
    int signInRequests() {
        int n = 0;
        for (auto& r : server.log())
            if (r["path"] == "/api/launcher" && r["method"] == "POST") ++n;
        return n;
    }
};

} // namespace

TEST_F(LauncherRoad, LoginScreenStartsInPortugueseAndIsRebuiltInTheChosenLanguage) {
    auto first = app->tela();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->modo(), "novo");
    EXPECT_EQ(first->titulo()->text(), "Entrar na sua conta");
    EXPECT_EQ(launcher::Idiomas::codigo(), "pt");

    // The list belongs to the first screen, which `first` keeps alive after the launcher has
    // replaced it.
    const auto& botoes = first->botoesIdioma();
    ASSERT_EQ(botoes.size(), 5u);
    tapOn(*botoes[1]); // Español
    auto second = app->tela();
    ASSERT_TRUE(second);
    // A language change builds another screen instead of changing texts in place, so a pointer
    // taken before the tap refers to a screen that is off the stage.
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->parent());
    EXPECT_EQ(launcher::Idiomas::codigo(), "es");
    EXPECT_EQ(second->titulo()->text(), "Entra en tu cuenta");
    EXPECT_EQ(launcher::Armazem::leTexto("launcher_idioma", "codigo").value_or(""), "es");
}

TEST_F(LauncherRoad, SignInStartsTheShellInANewChildDomainWithExactlySixParameters) {
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado()) << (app->tela() ? app->tela()->textoMensagem() : "") << app->ultimoErroJogo();
    host->step(1);

    auto info = app->jogo()->contentLoaderInfo();
    auto domain = info->applicationDomain();
    ASSERT_TRUE(domain);
    // The shell's domain hangs below the test's own: the child may see the parent's classes, but
    // `Loading` must not become visible in the parent.
    EXPECT_EQ(domain->parentDomain(), ApplicationDomain::current());
    ASSERT_TRUE(domain->hasDefinition("Loading"));
    EXPECT_FALSE(ApplicationDomain::current()->hasDefinition("Loading"));
    auto loading = domain->getDefinition("Loading");
    // The whole joined string is compared, so an extra, missing or reordered name fails here, not
    // just a wrong value.
    EXPECT_EQ(loading->callStatic("parametrosRecebidos").toString(), "config,http,key,playfb,site,user");
    auto param = [&](const char* n) { return loading->callStatic("parametro", {Value(n)}).toString(); };
    EXPECT_EQ(param("user"), "demo");
    EXPECT_FALSE(param("key").empty());
    EXPECT_EQ(param("site"), "local");
    EXPECT_EQ(param("config"), server.baseUrl() + "/config.xml");
    EXPECT_EQ(param("playfb"), "0");
    EXPECT_EQ(param("http"), "http:");

    EXPECT_FALSE(app->tela());
    ASSERT_TRUE(app->botao());
    EXPECT_EQ(app->botao()->parent(), host->stage());
    // The account was saved: the player asked for it (the box starts ticked).
    auto contas = launcher::ContasSalvas::lista();
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0].login, "demo");
}

TEST_F(LauncherRoad, WithTheTestBridgeSetTheShellAlsoGetsDbg) {
    launcher::Configuracao::atual().ponteTeste = 0;
    signIn("demo", "ambrel123");
    // The outcome is kept in a variable so the setting can be reset before any ASSERT returns from
    // the test; otherwise a failure here would leave the bridge set for the tests after it.
    const bool settled = settle();
    launcher::Configuracao::atual().ponteTeste.reset();
    ASSERT_TRUE(settled);
    ASSERT_TRUE(app->jogoIniciado());
    host->step(1);
    auto loading = app->jogo()->contentLoaderInfo()->applicationDomain()->getDefinition("Loading");
    EXPECT_EQ(loading->callStatic("parametrosRecebidos").toString(), "config,dbg,http,key,playfb,site,user");
    // The setting holds 0 and the shell still receives "1": what counts is that the optional has a
    // value, not which one.
    EXPECT_EQ(loading->callStatic("parametro", {Value("dbg")}).toString(), "1");
}

TEST(PonteTeste, ThePortIsAutoOrAWholeNumberOfAPort) {
    struct Case {
        const char* text;
        std::optional<int> port;
    } cases[] = {{"auto", 0}, {"1", 1}, {"8123", 8123}, {"65535", 65535}, {"0", std::nullopt},
                 {"65536", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"80a", std::nullopt},
                 {"AUTO", std::nullopt}, {"999999999999", std::nullopt}};
    // Since the text "0" is refused, a result of 0 can only come from "auto". The upper edge lies
    // between 65535 and 65536, and a number too long for an int gives no port instead of a wrapped
    // one.
    for (const auto& c : cases) EXPECT_EQ(launcher::lePonteTeste(c.text), c.port) << c.text;
}

TEST_F(LauncherRoad, AWrongPasswordShowsThePortalsText) {
    signIn("demo", "errada");
    ASSERT_TRUE(settle());
    auto tela = app->tela();
    ASSERT_TRUE(tela);
    EXPECT_FALSE(app->jogoIniciado());
    EXPECT_FALSE(tela->ocupado());
    EXPECT_EQ(tela->textoMensagem(), "Login ou senha incorretos.");
    // The save box starts ticked, so this shows that an account is kept only once the portal has
    // accepted it.
    EXPECT_TRUE(launcher::ContasSalvas::lista().empty());
}

TEST_F(LauncherRoad, AServerThatDoesNotAnswerTimesOutAfterTwentySeconds) {
    server.setFault({{"path", "/api/launcher"}, {"hang", true}});
    // Held: the sign-in starts with the tap on ENTRAR, and the request
    // reaches the server on frames that leave the clock where it is; then
    // the test moves the clock over the hang by hand.
    testsupport::HeldClock parado(*clock);
    // The steps of signIn() are written out here so that the start time can be read between the
    // typing and the tap that begins the request.
    auto tela = app->tela();
    tapOn(*tela->campoLogin());
    host->type("demo");
    tapOn(*tela->campoSenha());
    host->type("ambrel123");
    const double start = Runtime::instance().nowMs();
    tapOn(*tela->botaoEnviar());
    ASSERT_TRUE(testsupport::runFramesUntil([&] { return signInRequests() == 1; }));
    // Moves to one millisecond before the limit, less whatever has already passed. With a limit of
    // 20000 and the clock still at `start`, this advances 19999; the 2 that follow end at 20001,
    // just past it.
    Runtime::instance().advance(start + LauncherAndroid::LIMITE_LOGIN_MS - 1 - Runtime::instance().nowMs());
    EXPECT_TRUE(app->tela()->ocupado());
    Runtime::instance().advance(2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(app->tela()->textoMensagem(), kTimeout);
}

TEST_F(LauncherRoad, AnEditWhileSigningInDoesNotChangeWhatIsSaved) {
    signIn("demo", "ambrel123");
    auto tela = app->tela();
    // The request must still be running at this point; with the sign-in already over, the edit
    // below would prove nothing.
    ASSERT_TRUE(tela->ocupado());
    // The player keeps typing into the login field while the request runs.
    tapOn(*tela->campoLogin());
    host->type("-typo");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado());
    auto contas = launcher::ContasSalvas::lista();
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0].login, "demo");
    EXPECT_EQ(contas[0].senha, "ambrel123");
}

TEST_F(LauncherRoad, WhileReconnectingFailuresAreRetriedSixtyTimesFiveSecondsApart) {
    // Seventy failures are more than the 61 requests expected, so the list cannot run out and let
    // a retry succeed.
    server.setFault({{"path", "/api/launcher"}, {"statuses", std::vector<int>(70, 500)}});
    server.clearLog();
    std::vector<std::string> mensagens;
    double start = Runtime::instance().nowMs();
    app->retomaLogin("demo", "ambrel123");
    bool done = host->runUntil(
        [&] {
        auto t = app->tela();
        if (!t) return true;
        auto m = t->textoMensagem();
        // The condition is evaluated again and again while the clock runs, so a text is recorded
        // only when it differs from the last one.
        if (mensagens.empty() || mensagens.back() != m) mensagens.push_back(m);
        return !t->ocupado();
        },
        400000, 60000);
    ASSERT_TRUE(done);
    // One first attempt plus 60 retries. Their pauses add up to 60 * 5000 = 300000 ms of virtual
    // time, which is why the wait above allows 400000.
    EXPECT_EQ(signInRequests(), 61);
    EXPECT_GE(Runtime::instance().nowMs() - start, 60 * 5000.0);
    auto has = [&](const std::string& m) {
        return std::find(mensagens.begin(), mensagens.end(), m) != mensagens.end();
    };
    EXPECT_TRUE(has("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo 1/60..."));
    EXPECT_TRUE(has("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo 60/60..."));
    EXPECT_FALSE(has("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo 61/60..."));
    // Once the retries are used up, the last failure shows its own message in place of the
    // counter.
    EXPECT_EQ(app->tela()->textoMensagem(), "O servidor respondeu com erro (500). Tente de novo.");
    EXPECT_FALSE(app->reconectando());
}

TEST_F(LauncherRoad, ARefusedPasswordEndsAReconnectAtOnce) {
    app->retomaLogin("demo", "velha");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(app->reconectando());
    EXPECT_EQ(app->tela()->textoMensagem(), "Login ou senha incorretos.");
    // A refusal is an answer, not a failed connection, so it ends the reconnect without counting
    // as a retry.
    EXPECT_EQ(app->tentativas(), 0);
}

TEST_F(LauncherRoad, AShellThatFailsToLoadIsRemovedBeforeTheFailureShows) {
    // A package whose shell movie has one byte of its code changed: the
    // signature no longer holds, so the load fails.
    auto pkg = storage.dir() / "pkg";
    std::filesystem::copy(std::string(AMBREL_OUT_DIR) + "/app-standin", pkg, std::filesystem::copy_options::recursive);
    {
        // The copy is changed, not the build's package, which other tests load. The inner block
        // closes the stream, so the changed byte is on disk before the sign-in reads the file.
        std::fstream f(pkg / "Loading_android", std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        auto size = static_cast<long>(f.tellg());
        f.seekp(size - 100);
        char c = 0;
        f.read(&c, 1);
        // Reading moved the position one byte on, so it is set back to overwrite the same byte; a
        // file stream also needs a seek between a read and a write.
        f.seekp(size - 100);
        // XOR with a nonzero value changes any byte: 0x00 becomes 0x5A, and 0x5A becomes 0x00.
        c = static_cast<char>(c ^ 0x5A);
        f.write(&c, 1);
    }
    // The launcher is already running from the usual package; the shell is looked up only at
    // sign-in, so switching here is early enough. The next fixture's constructor sets the folder
    // back.
    Paths::setApplicationDirectory(pkg);
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(app->jogoIniciado());
    EXPECT_FALSE(app->jogo());
    // An empty jogo() alone would not show that the loader left the display list, so the children
    // are searched as well.
    for (int i = 0; i < app->numChildren(); ++i) EXPECT_FALSE(std::dynamic_pointer_cast<Loader>(app->getChildAt(i)));
    EXPECT_EQ(app->tela()->textoMensagem(), "Não foi possível abrir o jogo. Tente de novo.");
    // The player sees the general text, while the cause of the failure is kept apart in
    // ultimoErroJogo().
    EXPECT_FALSE(app->ultimoErroJogo().empty());
}
