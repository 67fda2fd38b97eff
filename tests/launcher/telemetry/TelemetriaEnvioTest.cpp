// Delivery of telemetry batches to the development server: what each answer
// does to the batch, one post at a time, the time-out, the start facts until
// one batch is delivered, and the token only to an allowed address.
#include "launcher/TelemetriaApp.h"

#include "platform/app/NativeApplication.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"

#include "support/DevServer.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ambrel;
using launcher::TelemetriaApp;
using nlohmann::json;

// A long, distinctive value, so that searching the saved queue for it cannot match by chance.
const char* kFicha = "FICHA-0123456789abcdef0123456789";

// Each test gets its own development server, storage and stage, and runs on a virtual clock, so
// the waits of minutes below are moved by hand.
class Envio : public testsupport::LauncherTest {
protected:
    Envio() : LauncherTest(std::make_shared<VirtualClock>(true)) {}

    // The login here is the one comeca() puts in the start facts.
    ambrel::testing::DevServer server{R"({"accounts": [{"login": "demo", "senha": "ambrel123"}], "files": {}})"};
    testsupport::TempStorage storage;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();

    // The base record becomes part of "ini" in the batches. The loader is null, as these tests
    // raise no game errors.
    void comeca(const std::string& portal) {
        auto base = makeRecord({{"login", Value("demo")}, {"ficha", Value(kFicha)}, {"app", Value("1.0.0")}});
        TelemetriaApp::inicia(stage, nullptr, portal, base);
    }
    void comeca() { comeca(server.baseUrl()); }
    // One call packs n records together, so umMinuto(3) gives a single batch whose "m" holds three
    // records, not three batches.
    static void umMinuto(int n = 1) {
        std::vector<json> r;
        for (int i = 0; i < n; ++i) r.push_back({{"n", i}, {"c", "X"}, {"q", 1}});
        TelemetriaApp::empacota(r, {});
    }
    // Sends and waits for the answer.
    static void envia() {
        // A post has to start at once, so the queue must hold a batch and the address must be
        // allowed. A failed ASSERT here leaves this helper, not the test that called it.
        TelemetriaApp::envia();
        ASSERT_TRUE(TelemetriaApp::enviando());
        ASSERT_TRUE(Runtime::instance().runUntil([] { return !TelemetriaApp::enviando(); }, 60000, 20000));
    }
    int posts() {
        // Counts requests as the server logged them, whatever the answer was; a post left hanging
        // counts too.
        int n = 0;
        for (auto& e : server.log())
            if (e["path"] == "/android/telemetria") ++n;
        return n;
    }
    // Reads the file rather than the queue in memory, to show what a new process would find. Text
    // that is not JSON throws and fails the test.
    json salvo() const { return json::parse(testsupport::TempStorage::read(storage.dir() / "telemetria-fila.json")); }
};

TEST_F(Envio, ADeliveredBatchLeavesTheQueueAndLaterBatchesCarryNoFacts) {
    comeca();
    umMinuto();
    envia();
    EXPECT_TRUE(TelemetriaApp::fila().empty());
    auto recebidos = server.telemetry();
    ASSERT_EQ(recebidos.size(), 1u);
    auto& b = recebidos[0];
    EXPECT_EQ(b["v"], 1);
    EXPECT_EQ(b["s"], TelemetriaApp::idJogo());
    EXPECT_EQ(b["s"].get<std::string>().size(), 24u);
    EXPECT_TRUE(b["agora"].is_number());
    EXPECT_EQ(b["m"].size(), 1u);
    // The token is in what the server receives, although the saved queue leaves it out.
    EXPECT_EQ(b["ini"]["ficha"], kFicha);
    EXPECT_EQ(b["ini"]["login"], "demo");
    for (const char* k : {"abrupta", "motor", "render", "so", "compat"}) EXPECT_TRUE(b["ini"].contains(k)) << k;
    auto log = server.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["method"], "POST");
    EXPECT_EQ(log.back()["headers"]["content-type"], "application/json");
    EXPECT_EQ(log.back()["headers"]["accept"], "application/json");

    umMinuto();
    // The facts are already missing when the batch is packed, before it is sent.
    EXPECT_FALSE(TelemetriaApp::fila()[0].contains("ini"));
    envia();
    EXPECT_FALSE(server.telemetry()[1].contains("ini"));
}

TEST_F(Envio, EachAnswerKeepsOrDropsTheBatch) {
    struct Caso {
        json falha;
        bool mantido;
    };
    // Server errors, 429, a 204 and a dropped connection keep the batch for another try, while 400
    // and 404 discard it. A 204 is a success code, yet it does not count as a delivery.
    const Caso casos[] = {
        {{{"statuses", {503}}}, true},
        {{{"statuses", {429}}}, true},
        {{{"statuses", {500}}}, true},
        {{{"statuses", {204}}}, true},
        {{{"statuses", {400}}, {"body", R"({"ok":false})"}}, false},
        {{{"statuses", {404}}}, false},
        {{{"drop", true}}, true},
    };
    comeca();
    // Each round must start with an empty queue, or the sizes expected below would include the
    // batch of the round before.
    for (const auto& c : casos) {
        auto f = c.falha;
        f["path"] = "/android/telemetria";
        server.setFault(f);
        umMinuto();
        envia();
        EXPECT_EQ(TelemetriaApp::fila().size(), c.mantido ? 1u : 0u) << f.dump();
        if (c.mantido) {
            // Kept on disk too, without the token, which only the encrypted store holds.
            ASSERT_EQ(salvo().size(), 1u);
            EXPECT_EQ(salvo()[0]["m"].size(), 1u);
            EXPECT_EQ(salvo().dump().find(kFicha), std::string::npos);
        }
        // The fault has to go before the second send, which would otherwise risk the same answer
        // again.
        server.clearFaults();
        // A delivery clears what was kept (a kept batch still carries the facts).
        if (c.mantido) {
            envia();
            EXPECT_TRUE(TelemetriaApp::fila().empty());
        }
        // A leftover batch would falsify the following rounds, so the test stops here.
        if (!TelemetriaApp::fila().empty()) FAIL() << f.dump();
    }
}

TEST_F(Envio, AHangingPostTimesOutKeepsTheBatchAndFreesTheSlot) {
    comeca();
    umMinuto();
    server.setFault({{"path", "/android/telemetria"}, {"hang", true}});
    // Held, and the post carried to the server on frames that leave the
    // clock where it is: its limit is timed from the send alone.
    std::optional<testsupport::HeldClock> parado(std::in_place, *clock);
    const double inicio = Runtime::instance().nowMs();
    TelemetriaApp::envia();
    ASSERT_TRUE(testsupport::runFramesUntil([&] { return posts() == 1; }));
    // One post at a time: a second send asks nothing.
    TelemetriaApp::envia();
    Runtime::instance().advance(inicio + TelemetriaApp::LIMITE_ENVIO_MS - 1 - Runtime::instance().nowMs());
    EXPECT_TRUE(TelemetriaApp::enviando());
    // Minutes closed meanwhile do not join the batch in flight.
    umMinuto();
    EXPECT_EQ(TelemetriaApp::fila().size(), 2u);
    Runtime::instance().advance(2);
    parado.reset();
    EXPECT_FALSE(TelemetriaApp::enviando());
    EXPECT_EQ(TelemetriaApp::fila().size(), 2u);
    EXPECT_EQ(posts(), 1);
    server.clearFaults();
    envia();
    // After a success the next batch goes at once.
    ASSERT_TRUE(Runtime::instance().runUntil(
        [&] { return TelemetriaApp::fila().empty() && !TelemetriaApp::enviando(); }, 60000, 20000));
    EXPECT_EQ(server.telemetry().size(), 2u);
}

TEST_F(Envio, AFreshProcessReloadsTheQueueWithItsTokenAndSendsIt) {
    // The one status in the list is used up by the first post: the send after the restart is
    // delivered without clearing the fault.
    server.setFault({{"path", "/android/telemetria"}, {"statuses", {503}}});
    comeca();
    umMinuto(3);
    auto id = TelemetriaApp::idJogo();
    envia();
    ASSERT_EQ(TelemetriaApp::fila().size(), 1u);

    // Memory is dropped and the storage reopened before the new start, so what comes back can only
    // have come from disk.
    TelemetriaApp::reinicia();
    storage.restart();
    comeca();
    ASSERT_EQ(TelemetriaApp::fila().size(), 1u);
    envia();
    auto recebidos = server.telemetry();
    ASSERT_EQ(recebidos.size(), 1u);
    // The batch keeps the id of the run that measured it, not that of the run that sends it.
    EXPECT_EQ(recebidos[0]["s"], id);
    EXPECT_EQ(recebidos[0]["m"].size(), 3u);
    EXPECT_EQ(recebidos[0]["ini"]["ficha"], kFicha);
}

TEST_F(Envio, TheTokenGoesOnlyToAnAllowedAddress) {
    // In turn: plain HTTP to an outside host, another scheme to the local machine, and a local
    // address with a user and password in it.
    for (const std::string portal : {"http://example.com", "ftp://127.0.0.1", "http://user:pw@127.0.0.1:1"}) {
        TelemetriaApp::reinicia();
        comeca(portal);
        umMinuto();
        // Called directly, as the fixture's envia() requires a post to start.
        TelemetriaApp::envia();
        EXPECT_FALSE(TelemetriaApp::enviando()) << portal;
        EXPECT_FALSE(TelemetriaApp::fila().empty()) << portal;
    }
}

TEST_F(Envio, TheBackgroundSendsAndTheTickSendsEveryFiveMinutes) {
    comeca();
    // The first frame just notes the time and the second gives an interval, so the minute has
    // something to send when the application is deactivated.
    Runtime::instance().advance(20);
    Runtime::instance().advance(20);
    NativeApplication::nativeApplication()->notifyDeactivated();
    EXPECT_TRUE(TelemetriaApp::enviando());
    ASSERT_TRUE(Runtime::instance().runUntil([] { return !TelemetriaApp::enviando(); }, 60000, 20000));
    EXPECT_EQ(server.telemetry().size(), 1u);
    NativeApplication::nativeApplication()->notifyActivated();
    // New frames after the return, since a minute without frames makes no record and the tick
    // would have nothing to send.
    for (int i = 0; i < 3; ++i) Runtime::instance().advance(20);
    Runtime::instance().advance(TelemetriaApp::ENVIO_MS + 1000);
    ASSERT_TRUE(Runtime::instance().runUntil([] { return !TelemetriaApp::enviando(); }, 60000, 20000));
    EXPECT_EQ(server.telemetry().size(), 2u);
}

} // namespace
