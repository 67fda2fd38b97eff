// The watchdog's drop test: the depth-limited search of layer 0 for the
// game's connection-lost text, and the test in a shell's domain as it reaches
// the translation table and the layer manager by name.
#include "launcher/LauncherAndroid.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include "support/LauncherTest.h"

#include <gtest/gtest.h>

#include <array>

using namespace ambrel;
using launcher::LauncherAndroid;

namespace {

const std::string kQueda = "Conexão com o servidor perdida";

std::shared_ptr<TextField> campo(const std::string& texto) {
    auto t = std::make_shared<TextField>();
    t->setText(texto);
    return t;
}

// A text field `abaixo` levels below a new layer: its parent is at level
// abaixo - 1, the layer at level 0.
std::shared_ptr<Sprite> camadaCom(int abaixo, const std::string& texto) {
    auto camada = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> pai = camada;
    for (int nivel = 1; nivel < abaixo; ++nivel) {
        auto s = std::make_shared<Sprite>();
        pai->addChild(s);
        pai = s;
    }
    pai->addChild(campo(texto));
    return camada;
}

struct VigiaQueda : testsupport::LauncherTest {};

} // namespace

TEST(VigiaTexto, AFieldIsSeenDownToTenLevelsBelowTheLayer) {
    struct {
        int abaixo;
        bool visto;
    } casos[] = {{1, true}, {9, true}, {10, true}, {11, false}, {14, false}};
    for (auto c : casos) {
        auto camada = camadaCom(c.abaixo, "Aviso: " + kQueda + ". Toque para voltar.");
        EXPECT_EQ(LauncherAndroid::contemTexto(camada.get(), kQueda, 0), c.visto) << c.abaixo << " levels below";
    }
}

TEST(VigiaTexto, OnlyATextFieldHoldingTheWholeTextMatches) {
    auto camada = std::make_shared<Sprite>();
    camada->addChild(std::make_shared<Shape>());
    camada->addChild(campo("Conexão com o servidor"));
    auto caixa = std::make_shared<Sprite>();
    caixa->setName(kQueda); // a name is no text on the screen
    camada->addChild(caixa);
    EXPECT_FALSE(LauncherAndroid::contemTexto(camada.get(), kQueda, 0));
    // A later sibling branch is still searched after a deep miss.
    auto fundo = camadaCom(12, kQueda);
    camada->addChild(fundo);
    EXPECT_FALSE(LauncherAndroid::contemTexto(camada.get(), kQueda, 0));
    caixa->addChild(campo("[" + kQueda + "]"));
    EXPECT_TRUE(LauncherAndroid::contemTexto(camada.get(), kQueda, 0));
    EXPECT_FALSE(LauncherAndroid::contemTexto(nullptr, kQueda, 0));
    EXPECT_FALSE(LauncherAndroid::contemTexto(camada.get(), kQueda, 10)) << "a container past level 9";
}

namespace {

// The two names of a shell that the drop test reaches, in a domain of their own.
struct ShellFalsa {
    std::shared_ptr<ApplicationDomain> dominio = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    std::shared_ptr<Record> tabela = makeRecord();
    int perguntas = 0;
    std::array<std::shared_ptr<Sprite>, 2> camadas{std::make_shared<Sprite>(), std::make_shared<Sprite>()};
    std::shared_ptr<Record> gerente = makeRecord();
    Value instancia{std::static_pointer_cast<Object>(gerente)};

    ShellFalsa() {
        ClassBuilder<Object>("manager.LanguageMgr")
            .staticMethodRaw(
                "GetTranslation",
                [this](const Args& a) {
            ++perguntas;
            auto v = tabela->get(a.empty() ? std::string() : a[0].toString());
            return Value(v.isNullish() ? std::string() : v.toString());
                })
            .registerIn(*dominio);
        gerente->set("getLayerByType", Value(Function::make([this](const Args& a) {
                         auto i = a.empty() ? -1 : a[0].toInt32();
                         return i >= 0 && i < 2 ? Value(std::static_pointer_cast<Object>(camadas[i])) : Value::null();
                     })));
        ClassBuilder<Object>("com.quillsen.ui.LayerManager")
            .staticVariable("Instance", &instancia)
            .registerIn(*dominio);
    }
};

} // namespace

TEST_F(VigiaQueda, TheDropTextIsAskedUntilKnownThenSearchedInLayerZeroOnly) {
    ShellFalsa shell;
    std::string msg;
    // The table is not filled yet: no drop, and the question comes again.
    shell.camadas[0]->addChild(campo(kQueda));
    EXPECT_FALSE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg));
    EXPECT_FALSE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg));
    EXPECT_EQ(shell.perguntas, 2);
    EXPECT_EQ(msg, "");

    shell.tabela->set(LauncherAndroid::ID_QUEDA, Value(kQueda));
    EXPECT_TRUE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg));
    EXPECT_EQ(msg, kQueda);
    // Kept: a later change of the table is not asked for.
    shell.tabela->set(LauncherAndroid::ID_QUEDA, Value("outro texto"));
    EXPECT_TRUE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg));
    EXPECT_EQ(shell.perguntas, 3);

    // The same text in layer 1 is no drop.
    shell.camadas[0]->removeChildAt(0);
    shell.camadas[1]->addChild(campo(kQueda));
    EXPECT_FALSE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg));
}

TEST_F(VigiaQueda, ATranslationOfOneOrTwoCharactersSwitchesTheTestOff) {
    // Two characters of three bytes each: counted as characters, not bytes.
    for (std::string curto : {std::string("断线"), std::string("x")}) {
        ShellFalsa shell;
        shell.tabela->set(LauncherAndroid::ID_QUEDA, Value(curto));
        shell.camadas[0]->addChild(campo(curto + " " + curto));
        std::string msg;
        EXPECT_FALSE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg)) << curto;
        EXPECT_EQ(msg, curto);
        EXPECT_FALSE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg)) << curto;
        EXPECT_EQ(shell.perguntas, 1) << "kept, so the test stays off for the run";
    }
    // Three characters are enough.
    ShellFalsa shell;
    shell.tabela->set(LauncherAndroid::ID_QUEDA, Value("断线了"));
    shell.camadas[0]->addChild(campo("断线了!"));
    std::string msg;
    EXPECT_TRUE(LauncherAndroid::quedaNoDominio(*shell.dominio, msg));
}

TEST_F(VigiaQueda, AShellWithoutTheNamesShowsNoDrop) {
    auto vazio = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    std::string msg;
    EXPECT_FALSE(LauncherAndroid::quedaNoDominio(*vazio, msg));
    // A table but no layer manager.
    ShellFalsa shell;
    shell.tabela->set(LauncherAndroid::ID_QUEDA, Value(kQueda));
    auto soTabela = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    ClassBuilder<Object>("manager.LanguageMgr")
        .staticMethodRaw("GetTranslation", [](const Args&) { return Value(kQueda); })
        .registerIn(*soTabela);
    EXPECT_FALSE(LauncherAndroid::quedaNoDominio(*soTabela, msg));
    EXPECT_EQ(msg, kQueda);
}
