/*
 * Turns a long, still press into a Ctrl press by editing pointer events as they pass the stage in
 * the capture phase. A press starts the first timer; when that fires, the badge appears and a
 * second timer limits how long it stays. The release reads the badge's visibility to decide
 * whether to set the flag, then leaves a one-shot mark for the click. The handlers and both timers
 * share one static state, so one press is tracked at a time.
 */
#include "launcher/CtrlToque.h"

#include "launcher/Desenho.h"

#include "platform/core/Function.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <cmath>

namespace launcher {

using namespace ambrel;

namespace {

struct Estado {
    // Weak, so this static state does not keep the stage alive; users must lock it and accept
    // null.
    std::weak_ptr<Stage> palco;
    bool instalado = false;
    bool pressionado = false;
    double px = 0, py = 0, tAperto = 0;
    bool ctrlParaClique = false;
    double tSolta = 0;
    std::shared_ptr<Timer> arma, janela;
    std::shared_ptr<Sprite> selo;
    FunctionRef aperta, move, solta, clique, armou, desarmou;
};

Estado& st() {
    static Estado e;
    return e;
}

double agora() { return Runtime::instance().nowMs(); }

void escondeSelo() {
    auto& s = st().selo;
    if (!s) return;
    s->setVisible(false);
    if (auto pai = s->parent()) pai->removeChild(s);
}

void cancela() {
    auto& e = st();
    e.pressionado = false;
    if (e.arma) e.arma->stop();
    if (e.janela) e.janela->stop();
    escondeSelo();
}

std::shared_ptr<Sprite> criaSelo() {
    auto s = std::make_shared<Sprite>();
    // The badge sits right under the finger, so it must not become the target of the release or
    // click.
    s->setMouseEnabled(false);
    s->setMouseChildren(false);
    auto g = s->graphics();
    g->lineStyle(4, CtrlToque::OURO, 0.95);
    g->drawCircle(0, 0, CtrlToque::RAIO);
    g->lineStyle(2, CtrlToque::OURO);
    g->beginFill(0x1A0E08, 0.88);
    g->drawRoundRect(-34, -84, 68, 32, 12, 12);
    g->endFill();
    auto texto = Desenho::texto(20, 0xFFF2C8, true);
    texto->setMouseEnabled(false);
    texto->setText("Ctrl");
    texto->setX(std::round(-texto->width() / 2));
    // The box spans y -84 to -52, so its middle is -68: a text 24 high goes at -80.
    texto->setY(std::round(-68 - texto->height() / 2));
    s->addChild(texto);
    return s;
}

void mostraSelo() {
    auto& e = st();
    auto palco = e.palco.lock();
    if (!palco) return;
    if (!e.selo) e.selo = criaSelo();
    e.selo->setX(e.px);
    e.selo->setY(e.py);
    e.selo->setVisible(true);
    palco->addChild(e.selo); // on top
}

void recomeca(const std::shared_ptr<Timer>& t) {
    t->reset();
    t->start();
}

void aperta(MouseEvent& ev) {
    auto& e = st();
    e.ctrlParaClique = false;
    e.pressionado = true;
    e.px = ev.stageX;
    e.py = ev.stageY;
    e.tAperto = agora();
    escondeSelo();
    // A window left running from an earlier press would otherwise cancel this one.
    e.janela->stop();
    recomeca(e.arma);
}

void move(MouseEvent& ev) {
    auto& e = st();
    if (!e.pressionado) return;
    // Measured per axis from the press point, not from the last move: exactly 14 on both axes
    // still holds, 15 on either cancels.
    if (std::abs(ev.stageX - e.px) > CtrlToque::TOLERANCIA || std::abs(ev.stageY - e.py) > CtrlToque::TOLERANCIA)
        cancela();
}

void arma() {
    auto& e = st();
    if (!e.pressionado) return;
    mostraSelo();
    recomeca(e.janela);
}

void solta(MouseEvent& ev) {
    auto& e = st();
    // Must be read before cancela(), which clears the press and hides the badge.
    const bool armado = e.pressionado && e.selo && e.selo->visible();
    cancela();
    if (!armado) return;
    e.ctrlParaClique = true;
    e.tSolta = agora();
    ev.ctrlKey = true;
}

void clique(MouseEvent& ev) {
    auto& e = st();
    // A release at 1200 ms marks a click at 1449 ms but not one at 1450. The mark is spent by the
    // first click either way.
    if (e.ctrlParaClique && agora() - e.tSolta < CtrlToque::JANELA_CLIQUE_MS) ev.ctrlKey = true;
    e.ctrlParaClique = false;
}

} // namespace

void CtrlToque::inicia(const std::shared_ptr<Stage>& stage) {
    auto& e = st();
    // A null stage leaves `instalado` false, so a later call can still install.
    if (e.instalado || !stage) return;
    e.instalado = true;
    e.palco = stage;
    e.arma = std::make_shared<Timer>(SEGURA_MS, 1);
    // Starts only when the first timer fires, hence the difference: 500 + 2500 gives 3000 ms from
    // the press.
    e.janela = std::make_shared<Timer>(LARGA_MS - SEGURA_MS, 1);
    e.armou = listener<TimerEvent>([](TimerEvent&) { arma(); });
    e.desarmou = listener<TimerEvent>([](TimerEvent&) { cancela(); });
    e.arma->addEventListener(TimerEvent::TIMER, e.armou);
    e.janela->addEventListener(TimerEvent::TIMER, e.desarmou);
    e.aperta = listener<MouseEvent>(aperta);
    e.move = listener<MouseEvent>(move);
    e.solta = listener<MouseEvent>(solta);
    e.clique = listener<MouseEvent>(clique);
    stage->addEventListener(MouseEvent::MOUSE_DOWN, e.aperta, true, PRIORIDADE);
    stage->addEventListener(MouseEvent::MOUSE_MOVE, e.move, true, PRIORIDADE);
    stage->addEventListener(MouseEvent::MOUSE_UP, e.solta, true, PRIORIDADE);
    stage->addEventListener(MouseEvent::CLICK, e.clique, true, PRIORIDADE);
}

std::shared_ptr<Sprite> CtrlToque::selo() { return st().selo; }
const std::shared_ptr<Timer>& CtrlToque::timerArma() { return st().arma; }
const std::shared_ptr<Timer>& CtrlToque::timerJanela() { return st().janela; }
bool CtrlToque::pressionado() { return st().pressionado; }
bool CtrlToque::ctrlParaClique() { return st().ctrlParaClique; }

void CtrlToque::reinicia() {
    auto& e = st();
    // Listeners and badge are detached while the state still holds their references; the
    // assignment at the end drops them.
    if (auto palco = e.palco.lock()) {
        palco->removeEventListener(MouseEvent::MOUSE_DOWN, e.aperta, true);
        palco->removeEventListener(MouseEvent::MOUSE_MOVE, e.move, true);
        palco->removeEventListener(MouseEvent::MOUSE_UP, e.solta, true);
        palco->removeEventListener(MouseEvent::CLICK, e.clique, true);
    }
    if (e.arma) e.arma->stop();
    if (e.janela) e.janela->stop();
    escondeSelo();
    e = Estado();
}

} // namespace launcher
