// The filter proxies in the launcher's game start (the stand-in package runs
// the "cpu" render mode): the two switch files on fresh storages, what
// telemetry's start record says of them, and a second start in place.
#include "launcher/CompatGpu.h"
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/MotorAndroid.h"
#include "launcher/TelemetriaApp.h"
#include "platform/app/NativeApplication.h"
#include "platform/host/HeadlessHost.h"
#include "LauncherOnStage.h"
#include "support/DevServer.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace ambrel;
using launcher::CompatGpu;
using launcher::ModoDesempenho;

namespace {

// Each test gets its own development server next to the launcher stage. Switch files are written
// into the storage before joga() runs, because the mode is settled by the game start: without a
// file it reads "desligado" before joga() and "proxy" after.
struct CompatNoJogo : testsupport::LauncherOnStage {
    ambrel::testing::DevServer server;

    void chave(const char* arquivo, const std::string& texto) {
        testsupport::TempStorage::write(storage.dir() / arquivo, texto);
    }
    // The portal address is set before start(), so the sign-in goes to this test's server.
    void joga() {
        launcher::Configuracao::atual().portal = server.baseUrl();
        start();
        signIn("demo", "ambrel123");
        ASSERT_TRUE(settle());
        ASSERT_TRUE(app->jogoIniciado());
    }
};

TEST_F(CompatNoJogo, TheProxiesStartWithTheGameOutsideTheDirectRenderMode) {
    ASSERT_NE(launcher::MotorAndroid::renderMode(), "direct");
    EXPECT_EQ(CompatGpu::modo(), "desligado");
    joga();
    EXPECT_EQ(CompatGpu::modo(), "proxy");
    // The counter is cumulative, so only its growth is checked; ten steps must add at least ten
    // frames.
    const int antes = CompatGpu::quadrosAcum();
    host->step(10);
    EXPECT_GE(CompatGpu::quadrosAcum(), antes + 10);
    EXPECT_EQ(ModoDesempenho::nome(), "normal");
}

TEST_F(CompatNoJogo, NadaCountsFramesAndSpendsNothing) {
    chave(CompatGpu::ARQUIVO_MODO, "nada\n");
    joga();
    EXPECT_EQ(CompatGpu::modo(), "nada");
    testsupport::HeldClock parado(*clock);
    const int antes = CompatGpu::quadrosAcum();
    // Compared for exact equality below: any cost booked during the fifty frames, however small,
    // fails the test.
    const double ms = CompatGpu::msAcum();
    host->step(50);
    EXPECT_GE(CompatGpu::quadrosAcum(), antes + 50);
    EXPECT_EQ(CompatGpu::msAcum(), ms);
    EXPECT_EQ(CompatGpu::itens(), 0u);
}

TEST_F(CompatNoJogo, TelemetryStartRecordCarriesTheSwitchAndTheMode) {
    // Of the two entries only contornos=0 shows in the name, giving "c0"; x=1 leaves no trace.
    chave(ModoDesempenho::ARQUIVO, "x=1;contornos=0;");
    joga();
    EXPECT_EQ(ModoDesempenho::nome(), "c0");
    wait(3000);
    NativeApplication::nativeApplication()->notifyDeactivated();
    // The server's batches are read only once sending has ended.
    ASSERT_TRUE(host->runUntil([] { return !launcher::TelemetriaApp::enviando(); }, 60000, 20000));
    auto lotes = server.telemetry();
    ASSERT_FALSE(lotes.empty());
    auto ini = lotes[0]["ini"];
    EXPECT_EQ(ini["modo"], "c0");
    EXPECT_EQ(ini["compat"], "proxy");
    // One record must hold both keys; cms in one and cit in another would not count.
    bool custo = false;
    for (auto& r : lotes[0]["m"]) custo = custo || (r.contains("cms") && r.contains("cit"));
    EXPECT_TRUE(custo) << lotes[0].dump();
}

TEST_F(CompatNoJogo, ARelatorioStartWritesTheReport) {
    // The space and line break around the word must not keep the mode from being recognised.
    chave(CompatGpu::ARQUIVO_MODO, " relatorio\n");
    joga();
    wait(CompatGpu::JANELA_MS + 1000);
    const auto relatorio = testsupport::TempStorage::read(storage.dir() / CompatGpu::ARQUIVO_RELATORIO);
    EXPECT_NE(relatorio.find("=== canto"), std::string::npos) << relatorio;
}

} // namespace
