// The in-game connection button: its panel, the choices and staying on top.
#include "Cena.h"

#include "launcher/Botao.h"
#include "launcher/BotaoConexao.h"

#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {
// Member order matters: b is declared after c, so it is released first, and the destructor's body
// runs descarta while the stage still exists. descarta must bear a second call, because the last
// test already makes one itself.
struct ComBotao {
    Cena c;
    std::shared_ptr<BotaoConexao> b = std::make_shared<BotaoConexao>();
    ComBotao() {
        b->constroi();
        c.eventos.ouve(*b, {"reconectar", "sair", "limparcache"});
        c.palco()->addChild(b);
        c.host->step();
    }
    ~ComBotao() { b->descarta(); }
    // Taps the icon's place whatever lies there, so it also serves to hit the veil of an open
    // panel or the spot of a hidden icon.
    void abre() { c.host->tap(BotaoConexao::CX, BotaoConexao::CY); }
};
} // namespace

TEST(BotaoConexao, IconSitsAtTheTopAndTakesTapsWithinItsWiderCircle) {
    ComBotao t;
    EXPECT_DOUBLE_EQ(t.b->icone()->x(), 620);
    EXPECT_DOUBLE_EQ(t.b->icone()->y(), 22);
    // Outside the drawn disc (17) but inside the tap circle (26).
    t.c.host->tap(620 + 23, 22);
    EXPECT_TRUE(t.b->painel());
}

TEST(BotaoConexao, EachChoiceClosesThePanelHidesTheIconAndSendsItsEvent) {
    struct Caso {
        const char* evento;
        std::function<std::shared_ptr<Botao>(BotaoConexao&)> botao;
        // Taps needed before the event is sent. Clearing the cache takes two: the first only arms
        // the button.
        int toques;
    };
    const Caso casos[] = {
        {"reconectar", [](BotaoConexao& b) { return b.botaoReconectar(); }, 1},
        {"sair", [](BotaoConexao& b) { return b.botaoTrocar(); }, 1},
        {"limparcache", [](BotaoConexao& b) { return b.botaoLimpar(); }, 2},
    };
    for (auto& caso : casos) {
        ComBotao t;
        t.abre();
        ASSERT_TRUE(t.b->painel()) << caso.evento;
        auto alvo = caso.botao(*t.b);
        for (int i = 0; i < caso.toques; ++i) {
            // Checked before each tap, so for limparcache the second pass proves that the first
            // tap sent nothing.
            EXPECT_EQ(t.c.eventos.total(), 0) << caso.evento;
            t.c.toca(alvo);
        }
        EXPECT_EQ(t.c.eventos[caso.evento], 1) << caso.evento;
        // With its own count at 1, a total of 1 means neither of the other two events was sent.
        EXPECT_EQ(t.c.eventos.total(), 1) << caso.evento;
        EXPECT_FALSE(t.b->painel()) << caso.evento;
        EXPECT_FALSE(t.b->icone()->visible()) << caso.evento;
        // Hidden for good: a tap where it was opens nothing.
        t.c.host->step(3);
        t.abre();
        EXPECT_FALSE(t.b->painel()) << caso.evento;
        EXPECT_FALSE(t.b->icone()->visible()) << caso.evento;
    }
}

TEST(BotaoConexao, VeilAndBackToTheGameCloseThePanelAndKeepTheIcon) {
    ComBotao t;
    t.abre();
    // A tap on the icon area while open lands on the veil.
    t.abre();
    EXPECT_FALSE(t.b->painel());
    EXPECT_TRUE(t.b->icone()->visible());

    t.abre();
    ASSERT_TRUE(t.b->painel());
    t.c.toca(t.b->botaoVoltar());
    EXPECT_FALSE(t.b->painel());
    EXPECT_TRUE(t.b->icone()->visible());
    EXPECT_EQ(t.c.eventos.total(), 0);
}

TEST(BotaoConexao, ReopeningThePanelDisarmsTheCacheButton) {
    ComBotao t;
    t.abre();
    t.c.toca(t.b->botaoLimpar());
    EXPECT_EQ(t.b->botaoLimpar()->texto(), "Toque de novo para limpar");
    t.c.host->tap(10, 700); // the veil
    ASSERT_FALSE(t.b->painel());

    t.abre();
    EXPECT_EQ(t.b->botaoLimpar()->texto(), "Limpar cache do jogo");
    t.c.toca(t.b->botaoLimpar());
    // The panel was closed while the button was armed. Had that state survived, this first tap
    // after reopening would already count 1.
    EXPECT_EQ(t.c.eventos["limparcache"], 0);
    t.c.toca(t.b->botaoLimpar());
    EXPECT_EQ(t.c.eventos["limparcache"], 1);
}

TEST(BotaoConexao, AWindowAddedAfterTheButtonIsCoveredWithinOneFrame) {
    ComBotao t;
    auto janela = std::make_shared<Sprite>();
    // The fill spans the whole 1600 x 720 stage, so if the window stayed on top it would cover the
    // icon and take the tap.
    janela->graphics()->beginFill(0x224466);
    janela->graphics()->drawRect(0, 0, 1600, 720);
    t.c.palco()->addChild(janela);
    // Confirms that the window really starts above the button; otherwise the check after the step
    // would prove nothing.
    ASSERT_EQ(t.c.palco()->getChildIndex(janela), t.c.palco()->numChildren() - 1);
    t.c.host->step(1);
    EXPECT_EQ(t.c.palco()->getChildAt(t.c.palco()->numChildren() - 1), t.b);
    // And so the icon takes the tap, not the window.
    t.abre();
    EXPECT_TRUE(t.b->painel());
}

TEST(BotaoConexao, AWindowAddedDuringTheFramesCodeIsCoveredBeforeThatFrameIsDrawn) {
    ComBotao t;
    auto janela = std::make_shared<Sprite>();
    janela->graphics()->beginFill(0x224466);
    janela->graphics()->drawRect(0, 0, 1600, 720);
    std::weak_ptr<Stage> palco = t.c.palco();
    // The window's listener holds the window itself, a cycle that lasts until removeEventListener
    // below breaks it. The parent check makes the window join the stage only once.
    auto quadro = Function::make([palco, janela] {
        if (auto p = palco.lock(); p && !janela->parent()) p->addChild(janela);
    });
    janela->addEventListener(Event::ENTER_FRAME, quadro);
    // Exactly one frame: the window joins during it, so a button that climbed only on the next
    // frame would fail the checks below.
    t.c.host->step(1);
    janela->removeEventListener(Event::ENTER_FRAME, quadro);
    ASSERT_TRUE(janela->parent());
    EXPECT_EQ(t.c.palco()->getChildAt(t.c.palco()->numChildren() - 1), t.b);
    // The icon's gold ring shows over the window's blue.
    EXPECT_NE(t.c.host->readStagePixel(620, 22 - 17) & 0xFFFFFF, 0x224466u);
}

TEST(BotaoConexao, DescartaLeavesTheStageAndStopsClimbing) {
    ComBotao t;
    t.b->descarta();
    EXPECT_FALSE(t.b->parent());
    auto outro = std::make_shared<Sprite>();
    t.c.palco()->addChild(outro);
    // Put back by hand, with one more sprite above it, so that a frame listener left running would
    // have something to climb over during the two steps.
    t.c.palco()->addChild(t.b);
    t.c.palco()->addChild(std::make_shared<Sprite>());
    t.c.host->step(2);
    EXPECT_NE(t.c.palco()->getChildAt(t.c.palco()->numChildren() - 1), t.b);
}
