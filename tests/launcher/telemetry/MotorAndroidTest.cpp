// The hardware-3D decision: the switch file, the render mode, the stage's 3D
// layers and the probed driver, every combination in one table; the probe's
// time-out, late contexts and the hand-over to the shell's settings.
#include "launcher/MotorAndroid.h"
#include "launcher/Aparelho.h"
#include "launcher/Configuracao.h"

#include "platform/app/ExtensionRegistry.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/Stage3D.h"

#include "support/CaseName.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace ambrel;
using launcher::Aparelho;
using launcher::MotorAndroid;

// Builds a minimal application descriptor in which only the render mode varies. The mode is
// inserted as it stands, so it must be plain text that is valid inside an XML element.
std::string descritor(const std::string& renderMode) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<application xmlns="http://ns.ambrel.online/application/1.0"><versionNumber>1.0.0</versionNumber>
<initialWindow><renderMode>)" +
           renderMode + "</renderMode></initialWindow></application>";
}

// Each test gets its own storage and stage. An empty optional writes no file at all, which keeps
// "file missing" apart from "file with other text".
class MotorTest : public testsupport::LauncherTest {
protected:
    testsupport::TempStorage storage;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    int chamadas = 0;
    bool antesDeVoltar = false;

    void chave(const std::optional<std::string>& texto) {
        if (texto) storage.write(storage.dir() / "motor-modo.txt", *texto);
    }
    void modo(const std::optional<std::string>& m) {
        if (m) storage.write(storage.app() / "application.xml", descritor(*m));
    }
    // Runs decide; true when pronto came before decide returned.
    void decide() {
        MotorAndroid::decide(stage, [this] { ++chamadas; });
        // Compares with the total number of calls, so the flag is meaningful only for the first
        // decide of a test. TheVerdictStaysUntilTheNextDecision decides twice and therefore looks
        // at chamadas instead.
        antesDeVoltar = chamadas == 1;
    }
};

// An absent resposta states two expectations at once: no answer is scripted, and the layer must
// not have received a request.
struct Caso {
    const char* nome;
    std::optional<std::string> chave; // none: no file
    std::optional<std::string> modo;  // none: no descriptor
    int camadas;
    std::optional<Context3DAnswer::Kind> resposta; // none: no probe expected
    std::string driver;
    bool veredito;
};

Context3DAnswer::Kind constexpr kCtx = Context3DAnswer::Kind::Context;
Context3DAnswer::Kind constexpr kErro = Context3DAnswer::Kind::Error;
Context3DAnswer::Kind constexpr kSilencio = Context3DAnswer::Kind::Silence;
Context3DAnswer::Kind constexpr kLanca = Context3DAnswer::Kind::Throw;

// The rows follow the decision step by step: switch text, render mode, presence of a 3D layer,
// then the driver's answer. Only a row that passes all of them ends in true. The word "software"
// in the driver text, in any case, turns the verdict off.
const Caso kCasos[] = {
    {"NoSwitchIsOff", std::nullopt, "direct", 1, std::nullopt, "", false},
    {"SwitchOffIsOff", "desligado", "direct", 1, std::nullopt, "", false},
    {"OtherTextIsOff", "sim", "direct", 1, std::nullopt, "", false},
    {"OnWithCpuIsOff", "ligado", "cpu", 1, std::nullopt, "", false},
    {"OnWithGpuIsOff", "ligado", "gpu", 1, std::nullopt, "", false},
    {"OnWithoutDescriptorIsOff", "ligado", std::nullopt, 1, std::nullopt, "", false},
    {"FailIsOffAfterTheModeTest", "falhar", "direct", 1, std::nullopt, "", false},
    {"FailWithCpuIsOff", "falhar", "cpu", 1, std::nullopt, "", false},
    {"OnWithoutA3DLayerIsOff", "ligado", "direct", 0, std::nullopt, "", false},
    {"OnHardwareDriverIsOn", "ligado", "direct", 1, kCtx, "OpenGL ES 3.2 (Adreno 640)", true},
    {"SpacesAndLineBreakAroundOnProbe", "  ligado\n", "direct", 1, kCtx, "OpenGL ES (Mali)", true},
    {"SoftwareDriverIsOff", "ligado", "direct", 1, kCtx, "Software (Cairo)", false},
    {"SoftwareInAnyCaseIsOff", "ligado", "direct", 1, kCtx, "OpenGL SOFTWARE Renderer", false},
    {"ErrorIsOff", "ligado", "direct", 1, kErro, "", false},
    {"SilenceIsOffAtTheTimeOut", "ligado", "direct", 1, kSilencio, "", false},
    {"ARequestThatThrowsIsOffAtOnce", "ligado", "direct", 1, kLanca, "", false},
};

class Decisao : public MotorTest, public ::testing::WithParamInterface<Caso> {};

// Runs one table row and checks the verdict, the number of callbacks, the number of requests and
// the release of the context. A new rule for the decision usually needs only a new row.
TEST_P(Decisao, GivesItsVerdictAndCallsProntoOnce) {
    const auto& c = GetParam();
    chave(c.chave);
    modo(c.modo);
    stage->setStage3DCount(c.camadas);
    if (c.resposta) {
        Context3DAnswer a;
        a.kind = *c.resposta;
        a.driverInfo = c.driver;
        Stage3D::scriptAnswer(a);
    }
    decide();
    // A request that throws is settled inside decide, just like the rows without a probe, so
    // pronto has already been called on return. The other three kinds answer later.
    const bool sonda = c.resposta && *c.resposta != kLanca;
    EXPECT_EQ(antesDeVoltar, !sonda);
    // Goes past the time-out so that silence is settled too, and so that a second call of pronto
    // after an early answer would be counted.
    Runtime::instance().advance(MotorAndroid::LIMITE_MS + 1000);
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(MotorAndroid::ligado(), c.veredito);
    // With no layers the list is empty and front() must not be touched, hence the test of camadas
    // first. A request that throws still counts as one.
    const int pedidos = c.camadas ? stage->stage3Ds().front()->requests() : 0;
    EXPECT_EQ(pedidos, c.resposta ? 1 : 0);
    // The probed context is never kept.
    if (c.camadas) {
        EXPECT_FALSE(stage->stage3Ds().front()->context3D());
    }
}

INSTANTIATE_TEST_SUITE_P(MotorAndroid, Decisao, ::testing::ValuesIn(kCasos),
                         [](const auto& i) { return testsupport::caseName(i.param.nome); });

TEST_F(MotorTest, AnErrorAnswerDecidesOffWhenItComesNotAtTheTimeOut) {
    chave("ligado");
    modo("direct");
    Context3DAnswer erro;
    erro.kind = Context3DAnswer::Kind::Error;
    erro.delayMs = 100;
    Stage3D::scriptAnswer(erro);
    decide();
    Runtime::instance().advance(99);
    EXPECT_EQ(chamadas, 0);
    Runtime::instance().advance(1);
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(MotorAndroid::ligado());
    Runtime::instance().advance(MotorAndroid::LIMITE_MS);
    EXPECT_EQ(chamadas, 1);
}

TEST_F(MotorTest, OnlyTheFirstOutcomeCountsAndALateContextIsReleasedAtOnce) {
    chave("ligado");
    modo("direct");
    Context3DAnswer tarde;
    tarde.driverInfo = "OpenGL ES 3.2 (Adreno 640)";
    // The answer has to fall after the time-out yet within the 1000 ms advanced later, so this
    // test needs a LIMITE_MS of at least 5000 and below 6000. Changing the limit means changing
    // this delay as well.
    tarde.delayMs = 6000;
    Stage3D::scriptAnswer(tarde);
    decide();
    EXPECT_EQ(chamadas, 0);
    // Stops one millisecond short of the limit and then takes the last one, which pins the
    // time-out to exactly LIMITE_MS.
    Runtime::instance().advance(MotorAndroid::LIMITE_MS - 1);
    EXPECT_EQ(chamadas, 0);
    Runtime::instance().advance(1);
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(MotorAndroid::ligado());

    auto camada = stage->stage3Ds().front();
    std::shared_ptr<Context3D> chegou;
    // Priority 1 lets the test take hold of the context before the launcher's listener releases
    // it; the shared pointer then allows asking whether it was disposed.
    camada->addEventListener(Stage3D::CONTEXT3D_CREATE, listener<Event>([&](Event&) { chegou = camada->context3D(); }),
                             false, 1);
    Runtime::instance().advance(1000);
    ASSERT_TRUE(chegou);
    EXPECT_TRUE(chegou->disposed());
    EXPECT_FALSE(camada->context3D());
    // The late context neither calls pronto again nor turns the verdict on, although its driver
    // would have qualified in time.
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(MotorAndroid::ligado());
}

TEST_F(MotorTest, TheVerdictStaysUntilTheNextDecision) {
    chave("ligado");
    modo("direct");
    Context3DAnswer hw;
    hw.driverInfo = "OpenGL ES (Mali)";
    Stage3D::scriptAnswer(hw);
    decide();
    Runtime::instance().advance(10);
    EXPECT_TRUE(MotorAndroid::ligado());
    // The second probe gets no answer, so the old verdict can change only at the time-out. That
    // leaves a stretch in which the test can see that starting a probe does not reset it.
    Stage3D::scriptAnswer(Context3DAnswer{Context3DAnswer::Kind::Silence});
    decide();
    EXPECT_TRUE(MotorAndroid::ligado()) << "kept while the new probe runs";
    Runtime::instance().advance(MotorAndroid::LIMITE_MS);
    EXPECT_FALSE(MotorAndroid::ligado());
    EXPECT_EQ(chamadas, 2);
}

TEST_F(MotorTest, ASwitchFileIsReadOnlyUpToFourKibibytes) {
    // Here the text is 4090 + 6 = 4096 characters, exactly 4 KiB, and the parser finds the word
    // behind the blanks. Long padding by itself is thus no reason to refuse.
    EXPECT_EQ(MotorAndroid::chaveDe(std::string(4090, ' ') + "ligado"), MotorAndroid::Chave::Ligado);
    // Here the text is 4093 + 6 = 4099 characters. Reading stops at 4096, which leaves three
    // letters of the word; the switch is then unknown and no probe starts.
    chave(std::string(4093, ' ') + "ligado");
    modo("direct");
    decide();
    EXPECT_TRUE(antesDeVoltar) << "the cut text \"lig\" is no switch";
    EXPECT_EQ(stage->stage3Ds().front()->requests(), 0);
}

TEST_F(MotorTest, AplicaWritesTavMotorAndIgnoresADomainWithoutTheSettings) {
    // Static because the class built below keeps the address of this variable. It is reset to an
    // undefined value, so finding a boolean later proves that aplica wrote it.
    static Value tav;
    tav = Value();
    // Each case uses a fresh child domain, so the settings class can be registered twice with
    // different members without the two meeting.
    auto dominio = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    MotorAndroid::aplica(dominio); // no settings class: nothing, no error
    MotorAndroid::aplica(nullptr);
    ClassBuilder<Object>(MotorAndroid::CLASSE_AJUSTES).staticVariable("tavMotor", &tav).registerIn(*dominio);
    MotorAndroid::aplica(dominio);
    EXPECT_TRUE(tav.isBoolean());
    // No decision was made in this test, so the verdict handed over is false.
    EXPECT_FALSE(tav.toBoolean());

    // A settings class that refuses the write changes nothing either.
    auto outro = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    // A constant cannot be written. aplica has to absorb the refusal without throwing, and the
    // value 7 shows that nothing was replaced.
    ClassBuilder<Object>(MotorAndroid::CLASSE_AJUSTES).staticConstant("tavMotor", Value(7)).registerIn(*outro);
    MotorAndroid::aplica(outro);
    EXPECT_EQ(outro->getDefinition(MotorAndroid::CLASSE_AJUSTES)->getStatic("tavMotor").toInt32(), 7);
}

// --- device facts ---

struct CasoAparelho {
    const char* nome;
    std::optional<std::string> texto;
    nlohmann::json esperado;
};

// In the merging row the nested object "x" and the list "l" are dropped, while text, number and
// boolean stay, and the given "so" replaces "Linux 6". In the last row the value alone has 16384
// characters, so the JSON around it pushes the text over the limit.
const CasoAparelho kAparelho[] = {
    {"NoExtensionGivesOnlySo", std::nullopt, {{"so", "Linux 6"}}},
    {"NotJsonGivesOnlySo", "modelo=X", {{"so", "Linux 6"}}},
    {"NotAnObjectGivesOnlySo", "[1,2]", {{"so", "Linux 6"}}},
    {"ScalarsMergeAndSoIsReplaced",
     R"({"so": "Android 14", "modelo": "Pixel", "ram": 8, "root": false, "x": {"y": 1}, "l": [1]})",
     {{"so", "Android 14"}, {"modelo", "Pixel"}, {"ram", 8}, {"root", false}}},
    {"ATextAbove16KiBGivesOnlySo", R"({"modelo": ")" + std::string(16 * 1024, 'a') + R"("})", {{"so", "Linux 6"}}},
};

class Fatos : public ::testing::TestWithParam<CasoAparelho> {};

TEST_P(Fatos, MergeOnlyScalarFactsOfAnObject) {
    auto r = Aparelho::monta("Linux 6", GetParam().texto);
    nlohmann::json j = nlohmann::json::object();
    for (auto& k : r->keys()) {
        auto v = r->get(k);
        // Rebuilds a JSON object from the record by value type. Numbers come back as floating
        // point, yet 8.0 still equals the expected 8 because the JSON library compares numbers by
        // value.
        if (v.isString()) j[k] = v.toString();
        else if (v.isBoolean()) j[k] = v.toBoolean();
        else j[k] = v.toNumber();
    }
    EXPECT_EQ(j, GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Aparelho, Fatos, ::testing::ValuesIn(kAparelho),
                         [](const auto& i) { return testsupport::caseName(i.param.nome); });

class ExtensaoAparelho : public NativeExtension {
public:
    // The counter belongs to the test and is reached through a pointer, so the count is kept
    // outside the extension object and can be read after the calls.
    explicit ExtensaoAparelho(int* chamadas) : chamadas_(chamadas) {}
    Value call(const std::string& nome, const Args&) override {
        if (nome != "aparelho") throw ArgumentError("no such call");
        ++*chamadas_;
        return Value(std::string(R"({"modelo": "Duplo", "so": "Android 13"})"));
    }

private:
    int* chamadas_;
};

TEST_F(MotorTest, DeviceFactsComeFromTheExtensionOnceAndStayTheSameRecord) {
    int chamadas = 0;
    // Registered under the updater extension named in the configuration, so the facts must also be
    // found when that extension supplies them.
    ExtensionRegistry::add(launcher::Configuracao::atual().atualizador,
                           [&](const std::string& tipo) -> std::shared_ptr<NativeExtension> {
                               if (tipo != "aparelho") return nullptr;
                               return std::make_shared<ExtensaoAparelho>(&chamadas);
                           });
    auto a = Aparelho::dados();
    EXPECT_EQ(a->get("so").toString(), "Android 13");
    EXPECT_EQ(a->get("modelo").toString(), "Duplo");
    // Compares the references, not the contents: the second request must return the very same
    // record. Together with the count of 1, this shows that the extension is asked once and the
    // result is kept.
    EXPECT_EQ(Aparelho::dados(), a);
    EXPECT_EQ(chamadas, 1);
}

TEST_F(MotorTest, WithoutTheExtensionTheFactsAreTheSystemText) {
    auto a = Aparelho::dados();
    EXPECT_EQ(a->keys(), std::vector<std::string>{"so"});
    // rfind with start position 0 can match only at the beginning, so this tests for the prefix
    // "Linux" and leaves the rest of the system text open.
    EXPECT_EQ(a->get("so").toString().rfind("Linux", 0), 0u);
}

} // namespace
