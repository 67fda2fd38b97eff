// The launcher's game start with telemetry and the hardware-3D decision, end
// to end: the test package (fixture shell, render mode "direct") signed in
// against the development server on the headless host with the accelerated
// clock. Telemetry reads the game's scene, window and space map by name in the
// shell's domain and posts its batch when the application goes to the
// background; the 3D verdict reaches the shell's settings and the start facts.
#include "launcher/Aparelho.h"
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/MotorAndroid.h"
#include "launcher/TelemetriaApp.h"

#include "platform/app/ExtensionRegistry.h"
#include "platform/app/NativeApplication.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Stage3D.h"
#include "platform/fs/Paths.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"

#include "launcher/road/LauncherOnStage.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>

namespace {

using namespace ambrel;
using launcher::MotorAndroid;
using launcher::TelemetriaApp;
using nlohmann::json;

// Answers the device query with fixed facts that the telemetry test later finds as "modelo" and
// "ram" in the batch. Any other call throws, so an unexpected request shows up.
class AparelhoDuplo : public NativeExtension {
public:
    Value call(const std::string& nome, const Args&) override {
        if (nome != "aparelho") throw ArgumentError("no such call");
        return Value(std::string(R"({"modelo": "Duplo X1", "ram": 6})"));
    }
};

class JogoTelemetria : public testsupport::LauncherOnStage {
protected:
    ambrel::testing::DevServer server;

    JogoTelemetria() {
        Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app-teste");
        launcher::Configuracao::atual().portal = server.baseUrl();
        ExtensionRegistry::add(launcher::Configuracao::atual().atualizador,
                               [](const std::string& tipo) -> std::shared_ptr<NativeExtension> {
                                   if (tipo != "aparelho") return nullptr;
                                   return std::make_shared<AparelhoDuplo>();
                               });
    }

    // Mode files must be written before entraNoJogo, because the launcher's decisions under test
    // are made on the way into the game.
    void escreve(const char* nome, const std::string& texto) { storage.write(storage.dir() / nome, texto); }

    void entraNoJogo() {
        start();
        signIn("demo", "ambrel123");
        ASSERT_TRUE(settle());
        ASSERT_TRUE(app->jogoIniciado()) << app->ultimoErroJogo();
    }
    // Looks classes up in the loaded game's own domain, not the test's. Usable only after
    // entraNoJogo, when the game's loader exists.
    DomainRef dominio() const { return app->jogo()->contentLoaderInfo()->applicationDomain(); }
    ClassRef classe(const char* nome) const { return dominio()->getDefinition(nome); }
    RecordRef instancia(const char* nome) const { return classe(nome)->getStatic("instance").as<Record>(); }
    // Sending runs in the background of the host loop; this drives the loop until no send is under
    // way and returns false if that does not happen in time.
    bool esperaEnvio() {
        return host->runUntil([] { return !TelemetriaApp::enviando(); }, 60000, 20000);
    }
};

TEST_F(JogoTelemetria, TheShellLoadsAfterAHardwareContextAndGetsTheVerdict) {
    // The space and the line break are deliberate: the switch has to be recognised with blanks
    // around it.
    escreve("motor-modo.txt", " ligado\n");
    Context3DAnswer hw;
    hw.driverInfo = "OpenGL ES 3.2 (Adreno 640)";
    // The context arrives after two seconds, which is within the time-out, so the shell has to
    // wait for it and then gets a positive verdict.
    hw.delayMs = 2000;
    Stage3D::scriptAnswer(hw);
    entraNoJogo();
    EXPECT_TRUE(MotorAndroid::ligado());
    auto tav = classe("com.quillsen.ui.ComponentSetting")->getStatic("tavMotor");
    // The type is tested as well as the value, since a number or text would also convert to true.
    EXPECT_TRUE(tav.isBoolean() && tav.toBoolean());
    EXPECT_EQ(host->stage()->stage3Ds().front()->requests(), 1);
    EXPECT_FALSE(host->stage()->stage3Ds().front()->context3D()) << "the probed context is released";

    wait(61000);
    NativeApplication::nativeApplication()->notifyDeactivated();
    ASSERT_TRUE(esperaEnvio());
    auto lotes = server.telemetry();
    ASSERT_EQ(lotes.size(), 1u);
    EXPECT_EQ(lotes[0]["ini"]["motor"], 1);
    EXPECT_EQ(lotes[0]["ini"]["render"], "direct");
}

TEST_F(JogoTelemetria, AContextAfterTheTimeOutIsReleasedAndTheShellLoadsWithTheVerdictOff) {
    escreve("motor-modo.txt", "ligado");
    Context3DAnswer tarde;
    tarde.driverInfo = "OpenGL ES 3.2 (Adreno 640)";
    tarde.delayMs = 6000;
    Stage3D::scriptAnswer(tarde);
    auto camada = host->stage()->stage3Ds().front();
    // Holds the context beyond its release by the layer, so that its disposed state can still be
    // asked at the end.
    std::shared_ptr<Context3D> chegou;
    bool jogoNaChegada = true;
    // Priority 1 puts this listener ahead of those with the default priority. It has to see the
    // context while the layer still has it, before the launcher's own listener releases it.
    camada->addEventListener(Stage3D::CONTEXT3D_CREATE, listener<Event>([&](Event&) {
                                 chegou = camada->context3D();
                                 jogoNaChegada = app->jogoIniciado();
                             }),
                             false, 1);
    entraNoJogo();
    EXPECT_FALSE(MotorAndroid::ligado());
    auto tav = classe("com.quillsen.ui.ComponentSetting")->getStatic("tavMotor");
    EXPECT_TRUE(tav.isBoolean() && !tav.toBoolean());
    // The wait proves that the listener ran; without it, the start value true of jogoNaChegada
    // would pass unearned.
    ASSERT_TRUE(host->runUntil([&] { return chegou != nullptr; }, 10000, 20000));
    EXPECT_TRUE(jogoNaChegada) << "the shell did not wait for the late context";
    EXPECT_TRUE(chegou->disposed());
    EXPECT_FALSE(camada->context3D());
    EXPECT_FALSE(MotorAndroid::ligado());
}

TEST_F(JogoTelemetria, ScenesWindowsAndTheSpaceMapReachTheBatchPostedInTheBackground) {
    entraNoJogo();
    EXPECT_EQ(TelemetriaApp::cena(), "CARREGANDO");
    EXPECT_FALSE(MotorAndroid::ligado()) << "no switch file: off";

    // A window in layer 3 under a panel that is no window.
    auto camada3 = classe("com.quillsen.ui.LayerManager")->getStatic("Instance").toObject();
    auto c3 = callMember(camada3, "getLayerByType", {Value(3)}).as<DisplayObjectContainer>();
    ASSERT_TRUE(c3);
    auto janela = std::dynamic_pointer_cast<Sprite>(classe("fixture.TestFrame")->construct());
    janela->setName("Bag Frame!<b>");
    c3->addChild(janela);
    c3->addChild(std::dynamic_pointer_cast<Sprite>(classe("fixture.TestPanel")->construct()));
    // The space scene with five figures, others shown.
    instancia("brevan.scene.SceneManager")->set("currentType", Value("SPACE_SCENE"));
    auto armys = std::make_shared<Array>();
    for (int i = 0; i < 5; ++i) armys->push(Value(i));
    auto walk = getMember(getMember(instancia("map.space.SpaceManager"), "mapView").toObject(), "walkLayer").toObject();
    setMember(walk, "armys", Value(armys));
    wait(3000);
    EXPECT_EQ(TelemetriaApp::cena(), "SPACE_SCENE");
    EXPECT_EQ(TelemetriaApp::janela(), "BagFrameb");
    EXPECT_GE(TelemetriaApp::entrada(), 0);

    // A battle of type 3, no window.
    janela->setVisible(false);
    instancia("brevan.scene.SceneManager")->set("currentType", Value("BATTLE_SCENE"));
    classe("battle.BattleManager")
        ->callStatic("getInstance")
        .as<Record>()
        ->set("battleModel", Value(makeRecord({{"battleType", Value(3)}})));
    wait(2000);
    EXPECT_EQ(TelemetriaApp::cena(), "BATTLE_SCENE_3");
    EXPECT_EQ(TelemetriaApp::janela(), "");
    // "EMPTY_SCENE" keeps the scene.
    instancia("brevan.scene.SceneManager")->set("currentType", Value("EMPTY_SCENE"));
    wait(61000);
    EXPECT_EQ(TelemetriaApp::cena(), "BATTLE_SCENE_3");

    NativeApplication::nativeApplication()->notifyDeactivated();
    ASSERT_TRUE(esperaEnvio());
    auto lotes = server.telemetry();
    ASSERT_EQ(lotes.size(), 1u);
    auto b = lotes[0];
    EXPECT_EQ(b["v"], 1);
    EXPECT_EQ(b["s"], TelemetriaApp::idJogo());
    auto ini = b["ini"];
    EXPECT_EQ(ini["abrupta"], 0);
    EXPECT_EQ(ini["motor"], 0);
    EXPECT_EQ(ini["render"], "direct");
    EXPECT_EQ(ini["compat"], "desligado"); // no filter proxies in the direct render mode
    EXPECT_EQ(ini["login"], "demo");
    EXPECT_EQ(ini["modo"], "normal");
    EXPECT_EQ(ini["modelo"], "Duplo X1");
    EXPECT_EQ(ini["ram"], 6);
    EXPECT_TRUE(ini["so"].is_string());
    EXPECT_TRUE(ini.contains("entrada"));
    const auto ficha = ini.value("ficha", std::string());
    EXPECT_EQ(ficha.size(), 32u);
    std::map<std::string, json> porCena;
    for (auto& r : b["m"]) porCena[r["c"].get<std::string>() + "|" + r["j"].get<std::string>()] = r;
    ASSERT_TRUE(porCena.count("SPACE_SCENE|BagFrameb")) << b["m"].dump();
    EXPECT_EQ(porCena["SPACE_SCENE|BagFrameb"]["olho"], 1);
    EXPECT_EQ(porCena["SPACE_SCENE|BagFrameb"]["pers"], 5);
    ASSERT_TRUE(porCena.count("BATTLE_SCENE_3|")) << b["m"].dump();
    EXPECT_FALSE(porCena["BATTLE_SCENE_3|"].contains("olho"));

    // After a delivery of this start's facts, no more facts.
    NativeApplication::nativeApplication()->notifyActivated();
    wait(61000);
    NativeApplication::nativeApplication()->notifyDeactivated();
    ASSERT_TRUE(esperaEnvio());
    lotes = server.telemetry();
    ASSERT_EQ(lotes.size(), 2u);
    EXPECT_FALSE(lotes[1].contains("ini"));
    // The token was never written to a file.
    for (auto& p : std::filesystem::recursive_directory_iterator(storage.root())) {
        if (!p.is_regular_file()) continue;
        EXPECT_EQ(testsupport::TempStorage::read(p.path()).find(ficha), std::string::npos) << p.path();
    }
}

TEST_F(JogoTelemetria, TheShellsUncaughtErrorsAreCountedInTheMinuteOncePerText) {
    entraNoJogo();
    auto contexto = app->jogo()->contentLoaderInfo()->executionContext();
    ASSERT_TRUE(contexto);
    const auto antes = TelemetriaApp::errosNoMinuto();
    for (const char* texto : {"the shell's own bug", "another bug", "the shell's own bug"})
        EXPECT_FALSE(contexto->invoke([texto] { throw std::runtime_error(texto); }));
    host->step(1);
    EXPECT_EQ(TelemetriaApp::errosNoMinuto(), antes + 2);

    TelemetriaApp::fechaMinuto();
    std::map<std::string, int> vezes;
    for (auto& lote : TelemetriaApp::fila())
        for (auto& erro : lote["e"]) vezes[erro["m"].get<std::string>()] += erro["q"].get<int>();
    EXPECT_EQ(vezes["Error: the shell's own bug"], 2);
    EXPECT_EQ(vezes["Error: another bug"], 1);
}

TEST_F(JogoTelemetria, SwitchedOffTelemetryWritesAndSendsNothingWhileTheGameRuns) {
    escreve("telemetria-modo.txt", "desligada");
    entraNoJogo();
    wait(61000);
    NativeApplication::nativeApplication()->notifyDeactivated();
    // A plain wait, because there is no send whose end could be awaited; it gives a wrongly
    // started one time to reach the server.
    wait(2000);
    EXPECT_TRUE(server.telemetry().empty());
    // Neither the queue nor the state file may appear, so switching telemetry off also stops the
    // local record, not only the posting.
    EXPECT_FALSE(std::filesystem::exists(storage.dir() / "telemetria-fila.json"));
    EXPECT_FALSE(std::filesystem::exists(storage.dir() / "telemetria-estado.txt"));
}

} // namespace

namespace {

TEST_F(JogoTelemetria, CostModeWritesOneLineThirtySecondsAfterTheFirstGameStart) {
    escreve("telemetria-modo.txt", "custo\n");
    entraNoJogo();
    const auto arquivo = storage.dir() / "telemetria-custo.txt";
    ASSERT_TRUE(host->runUntil([&] { return std::filesystem::exists(arquivo); }, 40000, 60000));
    auto linha = testsupport::TempStorage::read(arquivo);
    EXPECT_EQ(linha.rfind("200000 quadros em ", 0), 0u) << linha;
    EXPECT_NE(linha.find(" microssegundos por quadro"), std::string::npos) << linha;
    RecordProperty("telemetria-custo", linha);
    std::cout << "telemetria-custo.txt: " << linha << "\n";
}

} // namespace
