/*
 * Hangs two capture listeners on the stage: one turns presses on skill buttons into rings, the
 * other takes mouse input from certain icon containers as they arrive. A press appends an Onda to
 * the shared state and puts one common Shape on the stage; its ENTER_FRAME listener redraws the
 * rings until the last has expired, then removes the shape and itself. All of it works on the
 * single Estado behind st(), which inicia fills and reinicia clears.
 */
#include "launcher/ToqueSkill.h"

#include "launcher/PassoGuardado.h"

#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>

namespace launcher {

using namespace ambrel;

namespace {

// The stage is held weakly, so this static state does not keep it alive. The FunctionRefs are
// stored because removing a listener takes the same reference that was added.
struct Estado {
    std::weak_ptr<Stage> palco;
    bool instalado = false;
    std::shared_ptr<Shape> superficie;
    bool desenhando = false;
    std::vector<ToqueSkill::Onda> ondas;
    FunctionRef toque, entrou, desenha;
};

Estado& st() {
    static Estado e;
    return e;
}

double agora() { return Runtime::instance().nowMs(); }

// Each part is checked first, so reinicia can call this with no surface made or nothing being
// drawn.
void paraDeDesenhar() {
    auto& e = st();
    if (e.desenhando && e.superficie) e.superficie->removeEventListener(Event::ENTER_FRAME, e.desenha);
    e.desenhando = false;
    if (e.superficie)
        if (auto pai = e.superficie->parent()) pai->removeChild(e.superficie);
}

void desenha() {
    auto& e = st();
    const double t = agora();
    // Rings are appended in press order and last equally long, so the expired ones are all at the
    // front. At time 1000, rings from 600 and 700 are 400 and 300 ms old: the first goes, the
    // second stays.
    auto vivas = std::find_if(e.ondas.begin(), e.ondas.end(),
                              [&](const ToqueSkill::Onda& o) { return t - o.t <= ToqueSkill::DURA; });
    e.ondas.erase(e.ondas.begin(), vivas);
    auto g = e.superficie->graphics();
    g->clear();
    if (e.ondas.empty()) return paraDeDesenhar();
    // Whatever joined the same parent later would cover the rings, so the surface moves back to
    // the top, unless it is there already.
    if (auto pai = e.superficie->parent(); pai && pai->getChildIndex(e.superficie) != pai->numChildren() - 1)
        pai->setChildIndex(e.superficie, pai->numChildren() - 1);
    for (const auto& o : e.ondas) {
        // Progress from 0 to 1. At 160 ms p is 0.5 and ease 0.75: the ring has 1.1875 times the
        // button's radius, a 3.5 thick line and 0.475 opacity, and the white flash has just faded
        // out.
        const double p = std::clamp((t - o.t) / ToqueSkill::DURA, 0.0, 1.0);
        const double ease = 1 - (1 - p) * (1 - p);
        if (p < 0.5) {
            g->lineStyle();
            g->beginFill(0xFFFFFF, 0.35 * (1 - 2 * p));
            g->drawCircle(o.x, o.y, 0.8 * o.r);
            g->endFill();
        }
        g->lineStyle(5 - 3 * p, o.cor, 0.95 * (1 - p));
        g->drawCircle(o.x, o.y, o.r * (0.7 + 0.65 * ease));
    }
    g->lineStyle();
}

void toque(MouseEvent& ev) {
    auto& e = st();
    auto palco = e.palco.lock();
    if (!palco) return;
    auto o = std::dynamic_pointer_cast<DisplayObject>(ev.target());
    // The press may land on a picture or text inside the button, so the search climbs from the
    // target towards the stage.
    for (int i = 0; o && i < ToqueSkill::LIMITE_ANCESTRAIS; ++i, o = o->parent()) {
        if (o->qualifiedClassName() != ToqueSkill::BOTAO) continue;
        bool esfriando = false;
        // If the state cannot be read, `esfriando` stays false and the ring is gold.
        tentaPasso("reading a skill's cool-down", [&] { esfriando = getMember(o, "isCding").toBoolean(); });
        // Measured in the stage's coordinates because the surface is added directly to the stage.
        const Rectangle b = o->getBounds(*palco);
        if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height))
            return;
        e.ondas.push_back({b.x + b.width / 2, b.y + b.height / 2, std::max(b.width, b.height) / 2, agora(),
                           esfriando ? ToqueSkill::CINZA : ToqueSkill::OURO});
        if (!e.superficie->stage()) {
            palco->addChild(e.superficie);
            if (!e.desenhando) {
                e.superficie->addEventListener(Event::ENTER_FRAME, e.desenha);
                e.desenhando = true;
            }
        }
        return;
    }
}

void entrou(Event& ev) {
    auto bmp = std::dynamic_pointer_cast<Bitmap>(ev.target());
    if (!bmp || bmp->qualifiedClassName() == ToqueSkill::PROXY) return;
    auto bd = bmp->bitmapData();
    if (!bd || bd->width() != ToqueSkill::ICONE || bd->height() != ToqueSkill::ICONE) return;
    auto caixa = std::dynamic_pointer_cast<DisplayObjectContainer>(bmp->parent());
    // A container whose mouse input is already off is left as it is, so its `mouseChildren` is not
    // touched either.
    if (!caixa || caixa->qualifiedClassName() != ToqueSkill::CONTAINER || !caixa->mouseEnabled()) return;
    auto camada = caixa->parent();
    if (!camada || camada->qualifiedClassName().find(ToqueSkill::CAMADA) == std::string::npos) return;
    // Both are needed: the first covers the container itself, the second its descendants.
    caixa->setMouseEnabled(false);
    caixa->setMouseChildren(false);
}

} // namespace

void ToqueSkill::inicia(const std::shared_ptr<Stage>& stage) {
    auto& e = st();
    // A null stage does not count as installed, so a later call with a real one still works.
    if (e.instalado || !stage) return;
    e.instalado = true;
    e.palco = stage;
    e.superficie = std::make_shared<Shape>();
    e.toque = listener<MouseEvent>(toque);
    e.entrou = listener<Event>(entrou);
    e.desenha = listener<Event>([](Event&) { desenha(); });
    stage->addEventListener(MouseEvent::MOUSE_DOWN, e.toque, true, PRIORIDADE);
    stage->addEventListener(Event::ADDED_TO_STAGE, e.entrou, true, 0);
}

const std::vector<ToqueSkill::Onda>& ToqueSkill::ondas() { return st().ondas; }
std::shared_ptr<Shape> ToqueSkill::superficie() { return st().superficie; }

void ToqueSkill::reinicia() {
    auto& e = st();
    if (auto palco = e.palco.lock()) {
        palco->removeEventListener(MouseEvent::MOUSE_DOWN, e.toque, true);
        palco->removeEventListener(Event::ADDED_TO_STAGE, e.entrou, true);
    }
    // Has to come before the state is replaced, which drops the surface and the listener reference
    // needed to detach it.
    paraDeDesenhar();
    e = Estado();
}

} // namespace launcher
