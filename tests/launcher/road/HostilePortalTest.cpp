// The sign-in against a portal that misbehaves on purpose: redirects to
// other hosts and huge answers. Portal requests follow no redirect and take
// at most PedidoLimitado::LIMITE_CORPO bytes.
#include "launcher/Botao.h"
#include "launcher/Configuracao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/Idiomas.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/PedidoLimitado.h"
#include "launcher/TelaLogin.h"

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/HttpEngine.h"

#include "LauncherOnStage.h"
#include "support/HostileServer.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace ambrel;
using ambrel::testing::HostileServer;
using launcher::LauncherAndroid;

namespace {

// The tests compare this text exactly: a failed connection gives a longer message that begins with
// the same words, so a prefix match could not tell the two apart.
const char* kNoConnection = "Sem conexão com o servidor.";

// Both servers are on loopback but have different addresses, so a request that leaves the portal's
// host shows up in the log of the other.
struct HostilePortal : ambrel::testsupport::LauncherOnStage {
    HostileServer portal{"127.0.0.1"};
    HostileServer other{"127.0.0.2"};

    void SetUp() override {
        ASSERT_TRUE(portal.listening());
        ASSERT_TRUE(other.listening());
        // Set before start(), because the launcher already asks the portal for its update manifest
        // while starting.
        launcher::Configuracao::atual().portal = portal.url();
        start();
    }

    // Signs in and runs until the screen is usable again (or the shell runs).
    void signInDemo() {
        signIn("demo", "ambrel123");
        ASSERT_TRUE(settle(60000));
    }
    // Counts by path, so that the update check's requests do not mix with the sign-ins.
    static int signInRequests(HostileServer& s) {
        int n = 0;
        for (auto& r : s.seen())
            if (r.path == "/api/launcher") ++n;
        return n;
    }
};

} // namespace

TEST_F(HostilePortal, ARedirectAnswerIsNoSignInAndTheCredentialsGoNowhereElse) {
    // To another loopback host, and to the same server under another name.
    const std::string targets[] = {other.url("/api/launcher"),
                                   "http://localhost:" + std::to_string(portal.port()) + "/api/launcher"};
    // The portal's log is kept across rounds, so the expected count is a running total: 4 statuses
    // times 2 targets end at 8.
    int asked = 0;
    for (int status : {301, 302, 307, 308}) {
        for (auto& target : targets) {
            SCOPED_TRACE(std::to_string(status) + " to " + target);
            // What a redirect's target would say: a successful sign-in.
            portal.answer([&](const httplib::Request& req, httplib::Response& res) {
                if (req.path == "/api/launcher" && req.get_header_value("Host").rfind("127.0.0.1", 0) == 0)
                    HostileServer::redirect(status, target)(req, res);
                else res.set_content(R"({"ok":true,"ficha":"stolen","login":"demo"})", "application/json");
            });
            other.answer([](const httplib::Request&, httplib::Response& res) {
                res.set_content(R"({"ok":true,"ficha":"stolen","login":"demo"})", "application/json");
            });
            signInDemo();
            ++asked;
            EXPECT_FALSE(app->jogoIniciado());
            ASSERT_TRUE(app->tela());
            EXPECT_EQ(app->tela()->textoMensagem(), kNoConnection);
            EXPECT_EQ(signInRequests(portal), asked); // only the address asked, once
            EXPECT_TRUE(other.seen().empty());
            EXPECT_TRUE(launcher::ContasSalvas::lista().empty());
        }
    }
}

TEST_F(HostilePortal, AHugeAnswerFailsAtSixtyFourKiBAndLeavesNothingHeld) {
    // A chunked answer announces no size, so there the limit can only act on the bytes as they
    // arrive.
    for (auto how : {HostileServer::Length::Declared, HostileServer::Length::Chunked}) {
        SCOPED_TRACE(how == HostileServer::Length::Declared ? "Content-Length" : "chunked");
        // 200 shifted left by 20 is 209,715,200 bytes (200 MiB), far above the limit.
        portal.answer(portal.huge(200ull << 20, how));
        // The peak is reset each round so that it measures this sign-in alone.
        HttpEngine::resetPeakBytesHeld();
        signInDemo();
        EXPECT_FALSE(app->jogoIniciado());
        ASSERT_TRUE(app->tela());
        EXPECT_FALSE(app->tela()->textoMensagem().empty());
        EXPECT_LE(HttpEngine::peakBytesHeld(), launcher::PedidoLimitado::LIMITE_CORPO);
        // Nothing held and nothing in flight means the transfer was dropped, not left running
        // behind the message.
        EXPECT_EQ(HttpEngine::bytesHeld(), 0u);
        EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    }
}
