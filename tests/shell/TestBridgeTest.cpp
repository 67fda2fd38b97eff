// The shell's test bridge over the real loopback port: a second thread asks
// while the frame loop serves, as the headless road does.
#include "shell/Loading.h"

#include "framework/loader/DisplayLoader.h"

#include "platform/app/ExternalInterface.h"
#include "platform/app/LoopbackCallbackPort.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/LoaderContext.h"
#include "platform/util/Json.h"
#include "platform/util/Trace.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;

namespace {

// One connection: sends `raw` (nothing when empty), reads until the port closes.
std::string exchange(int port, const std::string& raw, bool send = true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // The text returned on failure is not JSON, so a caller that parses the answer sees a bad one
    // and does not mistake it for an empty reply.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "<no connection>";
    }
    if (send) {
        std::size_t at = 0;
        // send() may take part of the data, so the loop goes on from where it stopped. The port
        // may close before it has read everything, as with the request that is too long;
        // MSG_NOSIGNAL turns that into an error return instead of a signal that would end the test
        // process.
        while (at < raw.size()) {
            const ssize_t n = ::send(fd, raw.data() + at, raw.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
    }
    std::string out;
    char buf[65536];
    // Blocks until the port closes the connection, which needs the frame loop to keep running. It
    // must therefore not be called on the thread that runs the frames.
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// A filled box with a name. The rectangle is drawn from the local origin and the sprite is then
// moved, so its bounds on the stage are x, y, w, h when its parents stand at 0, 0.
class Simple : public Sprite {
public:
    explicit Simple(std::string name, double x, double y, double w, double h) {
        setName(std::move(name));
        graphics()->beginFill(0x446688);
        graphics()->drawRect(0, 0, w, h);
        graphics()->endFill();
        setX(x);
        setY(y);
    }
};

// Opens a real port for each test, with its token file in a temporary directory, and offers
// helpers on several levels: raw() sends bytes as given, line() builds a request and answer()
// reduces the reply to one text.
class TestBridge : public testsupport::FrameworkTest {
protected:
    TestBridge() : FrameworkTest(testsupport::FrameworkHome::Child) {
        host = testsupport::headlessScreen();
        stage = host->stage();
        // Port 0 lets the system pick a free one, so tests running side by side do not collide.
        // The number chosen is then read from the file and compared with the port's own.
        port = LoopbackCallbackPort::open(0, storage.dir() / "ponte-teste.json");
        std::ifstream in(storage.dir() / "ponte-teste.json");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto doc = util::Json::parse(text);
        token = (*doc)["ficha"].get<std::string>();
        EXPECT_EQ((*doc)["porta"].get<int>(), port->port());
    }
    ~TestBridge() override {
        port->close();
        // The loader's context is static and one test sets it, so it is reset here and does not
        // reach the next test.
        DisplayLoader::setContext(nullptr);
    }
    // A shell on the stage whose bridge is registered in its own movie context.
    std::shared_ptr<shell::Loading> shellIn(const std::shared_ptr<ExecutionContext>& ctx) {
        auto l = std::make_shared<shell::Loading>();
        stage->addChild(l);
        // The callbacks are registered while ctx is the current context and belong to it: stopping
        // ctx later makes them refuse.
        ExecutionContext::Scope scope(ctx);
        l->tavSetup();
        return l;
    }
    std::string line(const std::string& chamada, const std::vector<std::string>& args = {}, std::string ficha = "") {
        // An empty ficha stands for the fixture's valid token, so a request with a missing or
        // empty token has to be written by hand and sent through raw().
        nlohmann::json r{{"ficha", ficha.empty() ? token : ficha}, {"chamada", chamada}, {"args", args}};
        return raw(r.dump() + "\n");
    }
    // Sends from a second thread while this one runs frames.
    std::string raw(const std::string& text, bool send = true) {
        // The async policy is needed: a deferred task would never report ready, and the loop below
        // would not end. The port number is copied, so the thread does not touch the fixture.
        auto f = std::async(std::launch::async, [p = port->port(), text, send] { return exchange(p, text, send); });
        while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            Runtime::instance().runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return f.get();
    }
    std::string answer(const std::string& chamada, const std::vector<std::string>& args = {}) {
        // A refusal comes back with "ERRO " in front and a reply that is not a JSON object as
        // "<bad>", so neither can pass for an answer. A callback's own text such as "erro: ..." is
        // an ordinary answer and has no such prefix.
        auto doc = util::Json::parse(line(chamada, args));
        if (!doc || !doc->is_object()) return "<bad>";
        if (doc->contains("resposta")) return (*doc)["resposta"].get<std::string>();
        return "ERRO " + (*doc)["erro"].get<std::string>();
    }
    static std::vector<std::string> split(const std::string& s) {
        std::vector<std::string> out;
        // An empty answer means no lines, not one empty line. Otherwise there is one part more
        // than there are separators: "a~~~b" gives "a" and "b".
        if (s.empty()) return out;
        std::size_t at = 0;
        for (;;) {
            auto n = s.find("~~~", at);
            out.push_back(s.substr(at, n == std::string::npos ? std::string::npos : n - at));
            if (n == std::string::npos) break;
            at = n + 3;
        }
        return out;
    }

    // Declared first and so destroyed last, after the port whose token file lies in this
    // directory.
    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
    std::shared_ptr<LoopbackCallbackPort> port;
    std::string token;
};

} // namespace

TEST_F(TestBridge, TheTokenFileIsPrivateAndGoesWithThePort) {
    struct stat st {};
    ASSERT_EQ(::stat((storage.dir() / "ponte-teste.json").c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions; 0600 lets the owner read and
    // write and gives nobody else access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_FALSE(Runtime::instance().busy()) << "an idle port is no pending work";
    // The fixture's destructor closes the port again, so close() has to accept a second call.
    port->close();
    EXPECT_FALSE(std::filesystem::exists(storage.dir() / "ponte-teste.json"));
    EXPECT_FALSE(ExternalInterface::available()) << "the port offers callbacks only";
}

TEST_F(TestBridge, BadRequestsAreRefusedAndTheNextGoodOneIsAnswered) {
    auto movie = std::make_shared<ExecutionContext>("shell", ExecutionContext::root());
    auto l = shellIn(movie);
    // The token, the call and the JSON are all valid, so the size is the one reason left to refuse
    // it: the argument alone has 5000 bytes and the limit is 4096.
    const std::string tooLong = "{\"ficha\":\"" + token + "\",\"chamada\":\"tavPing\",\"args\":[\"" +
                                std::string(5000, 'a') + "\"]}\n";
    struct Case {
        const char* what;
        std::string raw;
        std::string erro; // the beginning of the error text
    } cases[] = {
        {"not JSON", "hello\n", "pedido invalido"},
        {"over 4096 bytes", tooLong, "pedido grande demais"},
        {"no token", "{\"chamada\":\"tavPing\"}\n", "ficha invalida"},
        {"a wrong token", "{\"ficha\":\"" + std::string(32, '0') + "\",\"chamada\":\"tavPing\"}\n", "ficha invalida"},
        {"a token one character short", "{\"ficha\":\"" + token.substr(1) + "\",\"chamada\":\"tavPing\"}\n",
         "ficha invalida"},
        {"an unregistered call", "{\"ficha\":\"" + token + "\",\"chamada\":\"eval\"}\n", "chamada desconhecida"},
        {"args not a list", "{\"ficha\":\"" + token + "\",\"chamada\":\"tavPing\",\"args\":\"x\"}\n", "pedido invalido"},
        {"nine args", "{\"ficha\":\"" + token + "\",\"chamada\":\"tavPing\",\"args\":[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\"]}\n",
         "pedido invalido"},
        {"an arg not a text", "{\"ficha\":\"" + token + "\",\"chamada\":\"tavPing\",\"args\":[1]}\n", "pedido invalido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = util::Json::parse(raw(c.raw));
        ASSERT_TRUE(doc && doc->contains("erro"));
        EXPECT_EQ((*doc)["erro"].get<std::string>().rfind(c.erro, 0), 0u) << (*doc)["erro"];
        // A good request follows each bad one, which shows that a refusal leaves the port working.
        EXPECT_EQ(answer("tavPing"), "pong");
    }
    // Extra arguments are ignored.
    EXPECT_EQ(answer("tavPing", {"a", "b"}), "pong");
    // A fifth connection is closed at once; the four stay until they send.
    std::vector<std::future<std::string>> quiet;
    for (int i = 0; i < 4; ++i)
        quiet.push_back(std::async(std::launch::async, [p = port->port()] { return exchange(p, "", false); }));
    // Connections are accepted while frames run, so frames are run until all four are counted,
    // with an upper limit of 200 rounds. The assertion after the loop tells a timeout from
    // success.
    for (int i = 0; i < 200 && port->openConnections() < 4; ++i) {
        Runtime::instance().runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(port->openConnections(), 4u);
    EXPECT_EQ(raw("", false), "") << "the fifth is closed unanswered";
    // Silence closes them after 5000 ms of real time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (port->openConnections() > 0 && std::chrono::steady_clock::now() < giveUp) {
        Runtime::instance().runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(port->openConnections(), 0u);
    // get() also waits for the four threads. Each must have read nothing, as the port closes a
    // silent connection without an answer.
    for (auto& f : quiet) EXPECT_EQ(f.get(), "");
    EXPECT_EQ(answer("tavPing"), "pong");
}

TEST_F(TestBridge, TheTreeListsEveryVisibleOnStageObjectAndKeepsSecretsAndSeparatorsOut) {
    auto movie = std::make_shared<ExecutionContext>("shell", ExecutionContext::root());
    auto l = shellIn(movie);
    auto root = std::make_shared<Simple>("raiz", 0, 0, 400, 300);
    stage->addChild(root);
    auto shown = std::make_shared<Simple>("visivel", 10, 10, 50, 50);
    auto hidden = std::make_shared<Simple>("escondido", 10, 10, 50, 50);
    hidden->setVisible(false);
    // The child is visible itself and is there to show that a hidden parent takes its whole
    // subtree out of the list.
    hidden->addChild(std::make_shared<Simple>("filhoEscondido", 0, 0, 10, 10));
    auto faint = std::make_shared<Simple>("apagado", 10, 10, 50, 50);
    // These five are visible by their flag but are not to be listed: nearly transparent, under one
    // pixel wide, ending at x -10, starting at x 1000 and starting at y 600.
    faint->setAlpha(0.01);
    auto thin = std::make_shared<Simple>("fino", 10, 10, 0.9, 50);
    auto left = std::make_shared<Simple>("foraEsquerda", -60, 10, 50, 50);
    auto right = std::make_shared<Simple>("foraDireita", 1000, 10, 50, 50);
    auto below = std::make_shared<Simple>("foraAbaixo", 10, 600, 50, 50);
    // The name holds a tilde and a tab, both part of the answer's own separators. Each is expected
    // to become a space, which gives "botao  x".
    auto button = std::make_shared<Simple>("botao~\tx", 100, 100, 80, 30);
    button->addEventListener(MouseEvent::CLICK, Function::make([] {}));
    auto chat = std::make_shared<TextField>();
    chat->setName("chat");
    chat->setText("ola\tmundo\nlinha~~~falsa");
    chat->setWidth(200);
    chat->setHeight(40);
    chat->setY(200);
    auto secret = std::make_shared<TextField>();
    secret->setName("vicepassword");
    secret->setType("input");
    secret->setDisplayAsPassword(true);
    secret->setWidth(100);
    secret->setHeight(20);
    secret->setY(250);
    secret->setText("segredo42");
    for (auto o : std::vector<DisplayObjectRef>{shown, hidden, faint, thin, left, right, below, button, chat, secret})
        root->addChild(o);

    const auto lines = split(answer("tavTree", {"0", "", "tudo"}));
    std::vector<std::string> paths;
    // A line has six columns parted by tabs. Those checked here are the path, the bounds, the
    // clickable flag and the text; a tab let through from a name or a text would raise the count
    // of six.
    for (const auto& ln : lines) {
        std::vector<std::string> f;
        std::size_t at = 0;
        for (;;) {
            auto n = ln.find('\t', at);
            f.push_back(ln.substr(at, n == std::string::npos ? std::string::npos : n - at));
            if (n == std::string::npos) break;
            at = n + 1;
        }
        ASSERT_EQ(f.size(), 6u) << ln;
        paths.push_back(f[1]);
        if (f[1] == "/raiz/chat") {
            EXPECT_EQ(f[5], "ola mundo linha   falsa");
        }
        if (f[1] == "/raiz/vicepassword") {
            EXPECT_EQ(f[5], "");
        }
        if (f[1].find("botao") != std::string::npos) {
            EXPECT_EQ(f[4], "1");
            EXPECT_EQ(f[3], "100,100,80,30");
        }
    }
    const std::vector<std::string> want = {"", "/raiz", "/raiz/visivel", "/raiz/botao  x", "/raiz/chat",
                                           "/raiz/vicepassword"};
    std::vector<std::string> withoutShell;
    // The shell is on the stage too and is listed with the rest, so its lines are taken out before
    // the comparison. The empty path that remains first is the stage itself.
    for (auto& p : paths)
        if (p.find("Loading") == std::string::npos) withoutShell.push_back(p);
    EXPECT_EQ(withoutShell, want);
    // A filter of the secret finds nothing; of the field's name, the field.
    EXPECT_EQ(answer("tavTree", {"0", "segredo42", "tudo"}), "");
    EXPECT_EQ(split(answer("tavTree", {"0", "segred", ""})).size(), 0u);
    // The filter ignores case, as "VICEPASS" finds "vicepassword". The password's text is not
    // searched, or the two filters before this one would tell a caller that a guess was right.
    EXPECT_EQ(split(answer("tavTree", {"0", "VICEPASS", ""})).size(), 1u);
    // Without "tudo": clickable objects and fields with text (the password
    // field's own column empty).
    EXPECT_EQ(split(answer("tavTree", {"", "", ""})).size(), 3u);
}

TEST_F(TestBridge, TheDepthIsFourteenUnlessANumberSaysOtherwiseAndSixtyFourAtMost) {
    auto movie = std::make_shared<ExecutionContext>("shell", ExecutionContext::root());
    auto l = shellIn(movie);
    // A plain pointer is enough to walk down the chain, because each box is kept alive by the
    // parent it was added to.
    DisplayObjectContainer* parent = stage.get();
    for (int d = 1; d <= 80; ++d) {
        auto s = std::make_shared<Simple>("n" + std::to_string(d), 0, 0, 10, 10);
        parent->addChild(s);
        parent = s.get();
    }
    auto deepest = [&](const std::vector<std::string>& args) {
        int best = -1;
        // The depth is the number in front of the first tab. An answer without lines leaves -1,
        // which no case expects.
        for (const auto& ln : split(answer("tavTree", args))) best = std::max(best, std::stoi(ln.substr(0, ln.find('\t'))));
        return best;
    };
    struct Case {
        const char* depth;
        // Zero and negative numbers fall back to 14 just as text does. "1e9" is read as a whole
        // number in exponent form and then capped at 64; reading its leading digit alone would
        // give 1.
        int deepest;
    } cases[] = {{"abc", 14}, {"", 14}, {"0", 14}, {"-1", 14}, {"3", 3}, {"20", 20}, {"1e9", 64}, {"70", 64}};
    for (const auto& c : cases) EXPECT_EQ(deepest({c.depth, "", "tudo"}), c.deepest) << c.depth;
}

TEST_F(TestBridge, WhatLiesUnderAPointAtMostTenLinesWithTheNearestClickableAncestor) {
    auto movie = std::make_shared<ExecutionContext>("shell", ExecutionContext::root());
    auto l = shellIn(movie);
    auto button = std::make_shared<Simple>("botao", 0, 0, 100, 100);
    // Here a listener for the press makes the button clickable, where the tree test uses one for
    // the click.
    button->addEventListener(MouseEvent::MOUSE_DOWN, Function::make([] {}));
    stage->addChild(button);
    DisplayObjectContainer* parent = button.get();
    for (int i = 0; i < 15; ++i) {
        auto s = std::make_shared<Simple>("camada" + std::to_string(i), 0, 0, 50, 50);
        parent->addChild(s);
        parent = s.get();
    }
    // The point lies in the button and in all 15 boxes nested in it, 16 objects in total. Ten
    // lines come back, the deepest first, so the button itself is cut off the list and still
    // appears as the last column of each line.
    const auto lines = split(answer("tavAt", {"10", "10"}));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), "/botao/camada0/camada1/camada2/camada3/camada4/camada5/"
                                                         "camada6/camada7/camada8/camada9/camada10/camada11/"
                                                         "camada12/camada13/camada14");
    for (const auto& ln : lines) EXPECT_EQ(ln.substr(ln.rfind('\t') + 1), "/botao") << ln;
    // Coordinates that are not finite numbers give an empty answer, not an error.
    EXPECT_EQ(answer("tavAt", {"NaN", "10"}), "");
    EXPECT_EQ(answer("tavAt", {"Infinity", "10"}), "");
    EXPECT_EQ(answer("tavAt", {"abc", "10"}), "");
}

TEST_F(TestBridge, FactsOfTheGameAndCallbacksThatDieWithTheirShell) {
    auto first = std::make_shared<ExecutionContext>("shell 1", ExecutionContext::root());
    auto l1 = shellIn(first);
    // With no loader context set, the call still gets an answer, whose text says that the core is
    // not loaded.
    EXPECT_EQ(answer("tavGet", {"cena"}), "erro: core ainda nao carregou");
    // The client's two managers.
    auto game = std::make_shared<ApplicationDomain>(domain);
    auto info = makeRecord({{"nickName", Value("demo")}, {"userId", Value(1001)}, {"job", Value(3)}});
    auto model = makeRecord({{"playerInfo", Value(info)}});
    auto players = makeRecord({{"currentPlayerModel", Value(model)}});
    auto scene = makeRecord({{"currentType", Value("SPACE_SCENE")}});
    // Both managers are registered in the child domain and reached through the loader's context,
    // which is why the answers change as soon as that context is set. Each offers its data through
    // a static instance.
    ClassBuilder<Object>("brevan.manager.PlayerManager").staticConstant("instance", Value(players)).registerIn(*game);
    ClassBuilder<Object>("brevan.scene.SceneManager").staticConstant("instance", Value(scene)).registerIn(*game);
    DisplayLoader::setContext(std::make_shared<LoaderContext>(false, game));
    EXPECT_EQ(answer("tavGet", {"cena"}), "SPACE_SCENE");
    EXPECT_EQ(answer("tavGet", {"jogador.nome"}), "demo");
    EXPECT_EQ(answer("tavGet", {"jogador.id"}), "1001");
    EXPECT_EQ(answer("tavGet", {"jogador.classe"}), "3");
    const std::string unknown = answer("tavGet", {"senha<script>"});
    EXPECT_EQ(unknown, "erro: chave desconhecida (use cena, jogador.nome, jogador.id, jogador.classe)");
    // An in-place reconnect: the old shell stops, its callbacks refuse; the
    // next shell's registration answers.
    first->stop();
    // The refusal is the same as for a name that was never registered, so a stopped shell leaves
    // no callable entry behind.
    EXPECT_EQ(answer("tavPing"), "ERRO chamada desconhecida");
    auto second = std::make_shared<ExecutionContext>("shell 2", ExecutionContext::root());
    auto l2 = shellIn(second);
    EXPECT_EQ(answer("tavPing"), "pong");
    // The facts are found through the loader's context, which was not touched, so they survive the
    // change of shell.
    EXPECT_EQ(answer("tavGet", {"jogador.nome"}), "demo");
}

TEST_F(TestBridge, WithoutACallbackHostTheSetUpTracesAndTheBridgeStaysOff) {
    // Closing the port first leaves nobody to register callbacks with. tavSetup() must then return
    // normally with one trace line, so a shell without the bridge can still start.
    port->close();
    util::TraceCapture cap;
    auto l = std::make_shared<shell::Loading>();
    l->tavSetup();
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0], "[TAV] ponte de teste nao registrou: no host page");
    EXPECT_FALSE(ExternalInterface::hasCallback("tavPing"));
}

TEST_F(TestBridge, TheTreeStopsAt6000LinesAndCutsTextsWithinACharacter) {
    // 7000 visible boxes: the answer stops at 6000 lines.
    auto holder = std::make_shared<Sprite>();
    stage->addChild(holder);
    // The boxes stand in rows of 90, 10 apart and 5 down. The last one, number 6999, is at x 690
    // and y 385, so all of them fit on the stage and the limit is what shortens the list.
    for (int i = 0; i < 7000; ++i) holder->addChild(std::make_shared<Simple>("", (i % 90) * 10, (i / 90) * 5, 8, 4));
    // The tree is asked for directly, without the port or a registered shell, so the limit tested
    // is that of the listing itself.
    const std::string all = shell::Loading::tavTree(*stage, "0", "", "tudo");
    EXPECT_EQ(split(all).size(), 6000u);
    // Without this the boxes would still be on the stage, and the next listing is meant to see the
    // text field alone.
    stage->removeChild(holder);
    // A text of 600 two-byte characters is cut to 500 of them.
    auto field = std::make_shared<TextField>();
    std::string longText;
    for (int i = 0; i < 600; ++i) longText += "\xc3\xa9";
    field->setText(longText);
    field->setWidth(300);
    field->setHeight(30);
    stage->addChild(field);
    const auto lines = split(shell::Loading::tavTree(*stage, "0", "", ""));
    ASSERT_EQ(lines.size(), 1u);
    const std::string text = lines[0].substr(lines[0].rfind('\t') + 1);
    // 500 characters of two bytes each are 1000 bytes. Counting bytes against the limit would have
    // left 250 characters, and a cut at an odd byte would have split one.
    EXPECT_EQ(text.size(), 1000u);
    EXPECT_EQ(text, longText.substr(0, 1000));
}
