/*
 * Watches the stage for the game's quick-time panel and turns finger strokes over it into
 * arrow-key events. The added-to-stage listener finds the panel, collects its slots, lays out the
 * row, and shows the legend and trail. Mouse listeners then feed points to one judging function,
 * which sends a key and colours the stroke by whether the count of right slots rose during that
 * dispatch. A frame listener ages and draws the trail and sparks, and detaches itself once they
 * are gone and the panel has left the stage. All of them share one state object, so the start call
 * must come first: it creates the trail and the listeners.
 */
#include "launcher/QteToque.h"

#include "launcher/PassoGuardado.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace launcher {

using namespace ambrel;

namespace {

// The stage, loader, panel and slots are held weakly, so this state never keeps a finished game's
// objects alive and each use must lock and test them. The legend, trail and decoded pictures are
// owned here.
struct Estado {
    std::weak_ptr<Stage> palco;
    bool instalado = false;
    std::weak_ptr<Loader> jogo;
    ClassRef classePainel, classeItem;
    // One interval in the past, so the first lookup passes the time limit even when the clock
    // reads 0.
    double ultimaBusca = -QteToque::INTERVALO_CLASSES;
    std::weak_ptr<DisplayObjectContainer> painel;
    std::vector<std::weak_ptr<DisplayObject>> itens;
    std::map<std::string, std::shared_ptr<BitmapData>> legendas;
    std::shared_ptr<Bitmap> legenda;
    std::shared_ptr<Shape> rastro;
    bool desenhando = false;
    bool tracando = false;
    // Where the current stretch of the stroke is measured from; it moves forward each time a
    // direction is recognised.
    double ox = 0, oy = 0;
    char direcao = 0;
    // Index into pontos of the first point the next verdict will colour. It has to shift whenever
    // points are dropped from the front.
    std::size_t inicioSegmento = 0;
    std::deque<QteToque::Ponto> pontos;
    std::deque<QteToque::Faisca> faiscas;
    // Kept because removing a listener takes the same reference that was added.
    FunctionRef adicionado, aperta, move, solta, desenha;
    std::mt19937 sorte{20};
};

Estado& st() {
    static Estado e;
    return e;
}

double agora() { return Runtime::instance().nowMs(); }

// Null once the loader is gone; callers treat that as a class not found.
DomainRef dominioDoJogo() {
    auto j = st().jogo.lock();
    if (!j) return nullptr;
    return j->contentLoaderInfo()->applicationDomain();
}

// Both classes once the game defines them, at most one lookup a second.
bool classes() {
    auto& e = st();
    if (e.classePainel) return true;
    const double t = agora();
    if (t - e.ultimaBusca < QteToque::INTERVALO_CLASSES) return false;
    // Noted before the attempt, so a failed lookup also waits out the interval.
    e.ultimaBusca = t;
    tentaPasso("looking up the quick-time classes", [&] {
        auto d = dominioDoJogo();
        if (!d) return;
        auto painel = d->findDefinition(QteToque::CLASSE_PAINEL);
        auto item = d->findDefinition(QteToque::CLASSE_ITEM);
        // Stored only as a pair, so a set classePainel is enough to tell that both are known.
        if (painel && item) {
            e.classePainel = painel;
            e.classeItem = item;
        }
    });
    return static_cast<bool>(e.classePainel);
}

// Searches three levels: the container's children, theirs, and theirs again. A slot that matches
// is not searched further.
void achaItens(const DisplayObjectContainer& c, int profundidade, std::vector<std::weak_ptr<DisplayObject>>& out) {
    for (const auto& filho : c.children()) {
        if (st().classeItem && st().classeItem->isInstance(*filho)) {
            out.push_back(filho);
        } else if (auto* sub = filho->asContainer(); sub && profundidade < 2) {
            achaItens(*sub, profundidade + 1, out);
        }
    }
}

// How many slots are marked right; a slot whose mark cannot be read is not.
std::size_t certos() {
    std::size_t n = 0;
    for (auto& w : st().itens) {
        auto item = w.lock();
        if (!item) continue;
        bool certo = false;
        tentaPasso("reading a quick-time slot", [&] { certo = getMember(item, "isRight").toBoolean(); });
        if (certo) ++n;
    }
    return n;
}

// A current panel on the stage, carrying no filter, with slots still to do.
bool ativo() {
    auto& e = st();
    auto p = e.painel.lock();
    if (!p || !p->stage()) return false;
    if (!p->filterList().empty()) return false;
    // With no slots this is 0 < 0, so a panel in which none were found never takes strokes.
    return certos() < e.itens.size();
}

void tiraLegenda() {
    auto& e = st();
    if (!e.legenda) return;
    if (auto pai = e.legenda->parent()) pai->removeChild(e.legenda);
    e.legenda.reset();
}

// The last direct child of the panel reporting that class name.
DisplayObjectRef filhoDe(const DisplayObjectContainer& c, const char* nome) {
    DisplayObjectRef achado;
    for (const auto& filho : c.children())
        if (filho->qualifiedClassName() == nome) achado = filho;
    return achado;
}

// Wider spacing for fingers; the panel's view goes up and stays centred.
void arruma() {
    auto& e = st();
    auto painel = e.painel.lock();
    if (!painel) return;
    tentaPasso("laying out the quick-time row", [&] {
        auto linha = filhoDe(*painel, QteToque::LINHA);
        if (auto efeito = filhoDe(*painel, QteToque::EFEITO)) efeito->setVisible(false);
        auto sucesso = filhoDe(*painel, QteToque::SUCESSO);
        if (!linha || e.itens.empty()) return;
        std::vector<DisplayObjectRef> itens;
        for (auto& w : e.itens)
            if (auto i = w.lock()) itens.push_back(i);
        if (itens.empty()) return;
        const double n = static_cast<double>(itens.size());
        const double w = itens.front()->width();
        // A non-finite width or position would spread into every coordinate computed below.
        if (!std::isfinite(w) || !std::isfinite(linha->x())) return;
        // Read before the row moves. Example: 4 slots of width 40 in a row at x 0 give an old
        // right edge of (40 + 2) * 4 = 168.
        const double direitaAntiga = linha->x() + (w + QteToque::ESPACO_ORIGINAL) * n;
        setMember(linha, "spacing", Value(QteToque::ESPACO_SETAS));
        for (std::size_t i = 0; i < itens.size(); ++i)
            itens[i]->setX(static_cast<double>(i) * (w + QteToque::ESPACO_SETAS));
        // In the example the row moves to 14, its new width is 4 * 40 + 3 * 12 = 196 and its
        // centre is 14 + 98 = 112.
        linha->setX(linha->x() + QteToque::ESPACO_ICONE);
        const double largura = n * w + (n - 1) * QteToque::ESPACO_SETAS;
        const double centro = linha->x() + largura / 2;
        if (sucesso) sucesso->setX(centro);
        auto vista = painel->parent();
        if (!vista || vista->qualifiedClassName() != QteToque::VISTA) return;
        // Half of the growth to the right is taken back: (14 + 196 - 168) / 2 = 21 units left in
        // the example. The shift is relative, so a second run on the same panel would move the
        // view again.
        vista->setX(vista->x() - (linha->x() + largura - direitaAntiga) / 2);
        vista->setY(vista->y() - QteToque::SOBE_QTE);
        for (const auto& filho : vista->children())
            if (filho->qualifiedClassName() == QteToque::TEMPO) filho->setX(centro - 30);
    });
}

std::string idioma() {
    auto& e = st();
    std::string codigo = QteToque::IDIOMA_PADRAO;
    tentaPasso("reading the game's language", [&] {
        auto d = dominioDoJogo();
        auto caminhos = d ? d->findDefinition(QteToque::CLASSE_CAMINHOS) : nullptr;
        if (!caminhos) return;
        const Value v = caminhos->getStatic("LANGUAGE");
        if (!v.isString()) return;
        // Only a language whose picture has been decoded is taken; for any other the default
        // stays.
        if (e.legendas.count(v.toString())) codigo = v.toString();
    });
    return codigo;
}

void mostraLegenda() {
    auto& e = st();
    // The old legend goes first, even if no new one can be shown, so there is at most one.
    tiraLegenda();
    auto it = e.legendas.find(idioma());
    auto painel = e.painel.lock();
    if (it == e.legendas.end() || !it->second || !painel) return;
    auto bmp = std::make_shared<Bitmap>(it->second);
    bmp->setSmoothing(true);
    bmp->setScaleX(QteToque::LEGENDA_ESCALA);
    bmp->setScaleY(QteToque::LEGENDA_ESCALA);
    // Stays in force when the panel gives no finite centre.
    double centro = QteToque::CENTRO_PADRAO;
    tentaPasso("asking the quick-time panel for its centre", [&] {
        const double c = callMember(painel, "getCenterPosX").toNumber();
        if (std::isfinite(c)) centro = c;
    });
    bmp->setX(centro - bmp->width() / 2);
    bmp->setY(QteToque::LEGENDA_Y);
    e.legenda = bmp;
    painel->addChild(bmp);
}

void paraDeDesenhar() {
    auto& e = st();
    if (e.desenhando && e.rastro) e.rastro->removeEventListener(Event::ENTER_FRAME, e.desenha);
    e.desenhando = false;
}

void desenha() {
    auto& e = st();
    const double t = agora();
    // Points are appended in time order, so the expired ones are all at the front.
    while (!e.pontos.empty() && t - e.pontos.front().t > QteToque::VIDA) {
        e.pontos.pop_front();
        // Keeps the index on the same point after the removal; at 0 the rest of the stretch simply
        // starts at the new front.
        if (e.inicioSegmento > 0) --e.inicioSegmento;
    }
    while (!e.faiscas.empty() && t - e.faiscas.front().t > QteToque::VIDA_FAISCA) e.faiscas.pop_front();

    auto g = e.rastro->graphics();
    g->clear();
    // All glows are drawn before any core, so a wide glow never covers a neighbouring core.
    for (bool brilho : {true, false}) {
        for (std::size_t i = 1; i < e.pontos.size(); ++i) {
            const auto& p = e.pontos[i];
            if (p.novo) continue; // no line joins two strokes
            // Falls from 1 to 0 over the point's life. At 190 ms it is 0.5: a core 9 wide at alpha
            // 0.475 over a glow 21.6 wide at alpha 0.14.
            const double vida = 1 - (t - p.t) / QteToque::VIDA;
            if (vida <= 0) continue;
            const double largura = 2 + 14 * vida;
            const auto& cor = QteToque::CORES[p.c];
            if (brilho) g->lineStyle(largura * 2.4, cor.brilho, 0.28 * vida);
            else g->lineStyle(largura, cor.nucleo, 0.95 * vida);
            g->moveTo(e.pontos[i - 1].x, e.pontos[i - 1].y);
            g->lineTo(p.x, p.y);
        }
    }
    g->lineStyle();
    for (auto& f : e.faiscas) {
        const double vida = 1 - (t - f.t) / QteToque::VIDA_FAISCA;
        // Speeds are in stage units per drawn frame, not per millisecond.
        f.x += f.vx;
        f.y += f.vy;
        if (vida <= 0) continue;
        g->beginFill(QteToque::CORES[f.c].nucleo, vida);
        g->drawCircle(f.x, f.y, 1 + 2.5 * vida);
        g->endFill();
    }

    if (e.legenda) {
        // Pulses between alpha 0.6 and 1, one cycle taking about 880 ms.
        if (ativo()) e.legenda->setAlpha(0.8 + 0.2 * std::sin(t / 140));
        else tiraLegenda();
    }

    auto painel = e.painel.lock();
    // While the panel is on the stage the loop runs on even with nothing to draw, since it also
    // pulses the legend and removes it when the panel is done.
    if (e.pontos.empty() && e.faiscas.empty() && (!painel || !painel->stage())) {
        paraDeDesenhar();
        if (auto pai = e.rastro->parent()) pai->removeChild(e.rastro);
        e.painel.reset();
        e.itens.clear();
    }
}

void adicionado(Event& ev) {
    auto& e = st();
    if (!classes()) return;
    auto alvo = std::dynamic_pointer_cast<DisplayObjectContainer>(ev.target());
    if (!alvo || !e.classePainel || !e.classePainel->isInstance(*alvo)) return;
    // The current panel moved between parents: laid out already.
    if (alvo == e.painel.lock()) return;
    // Panel and slots must be in the state before the layout and legend steps, which read them
    // from there.
    e.painel = alvo;
    e.itens.clear();
    achaItens(*alvo, 0, e.itens);
    // A stroke begun on an earlier panel does not carry over; the finger has to press again.
    e.tracando = false;
    arruma();
    mostraLegenda();
    auto palco = e.palco.lock();
    if (palco && !e.rastro->stage()) {
        palco->addChild(e.rastro);
        // The flag keeps the frame listener from being registered twice.
        if (!e.desenhando) {
            e.rastro->addEventListener(Event::ENTER_FRAME, e.desenha);
            e.desenhando = true;
        }
    }
}

void aperta(MouseEvent& ev) {
    auto& e = st();
    if (!ativo()) return;
    e.tracando = true;
    e.ox = ev.stageX;
    e.oy = ev.stageY;
    // Forgets the last direction, so a new stroke sends its key even when it repeats the one
    // before.
    e.direcao = 0;
    e.pontos.push_back({ev.stageX, ev.stageY, agora(), QteToque::PENDENTE, true});
    e.inicioSegmento = e.pontos.size() - 1;
}

// Takes one finger position, from a move or a release: adds it to the trail, may emit a spark, and
// sends a key when the direction changes.
void avalia(double x, double y) {
    auto& e = st();
    if (!e.tracando) return;
    if (!ativo()) {
        e.tracando = false;
        return;
    }
    const double t = agora();
    // Empty when the finger rested until all its points expired.
    if (!e.pontos.empty()) {
        const double dx = x - e.pontos.back().x, dy = y - e.pontos.back().y;
        if (dx * dx + dy * dy > QteToque::DISTANCIA_FAISCA * QteToque::DISTANCIA_FAISCA &&
            e.faiscas.size() < QteToque::FAISCAS_MAX) {
            std::uniform_real_distribution<double> r(0, 1);
            // A random part from -1.5 to 1.5, less 8% of the move, so sparks tend to fly back. A
            // move of 20 gives between -3.1 and -0.1.
            const double vx = (r(e.sorte) - 0.5) * 3 - dx * 0.08;
            const double vy = (r(e.sorte) - 0.5) * 3 - dy * 0.08;
            e.faiscas.push_back({x, y, vx, vy, t, QteToque::PENDENTE});
        }
    }
    // Added before the direction is judged, so the list is not empty where size() - 1 is taken
    // below.
    e.pontos.push_back({x, y, t, QteToque::PENDENTE, false});
    const char d = QteToque::direcao(x - e.ox, y - e.oy);
    // The origin stays put, so short moves add up: 30 and then 25 the same way make 55 and pass
    // the limit of 50.
    if (!d) return;
    e.ox = x;
    e.oy = y;
    if (d == e.direcao) {
        // A stroke that goes on in one direction sends one key only.
        e.inicioSegmento = e.pontos.size() - 1;
        return;
    }
    e.direcao = d;
    // Must be counted before the key goes out; the verdict compares it with the count right after
    // the dispatch returns.
    const std::size_t antes = certos();
    if (auto palco = e.palco.lock())
        palco->dispatchEvent(std::make_shared<KeyboardEvent>(KeyboardEvent::KEY_DOWN, true, false, 0,
                                                             QteToque::tecla(d)));
    const int resultado = certos() > antes ? QteToque::CERTO : QteToque::ERRADO;
    // Recolours only the stretch since the last recognised direction, while all live sparks take
    // the new result.
    for (std::size_t i = e.inicioSegmento; i < e.pontos.size(); ++i) e.pontos[i].c = resultado;
    for (auto& f : e.faiscas) f.c = resultado;
    // The last point opens the next stretch, so a following verdict can recolour it.
    e.inicioSegmento = e.pontos.size() - 1;
    if (!ativo()) tiraLegenda();
}

void move(MouseEvent& ev) {
    tentaPasso("following a quick-time stroke", [&] { avalia(ev.stageX, ev.stageY); });
}

void solta(MouseEvent& ev) {
    // The release position is judged too, so a quick stroke that passes the limit only there still
    // sends its key.
    tentaPasso("ending a quick-time stroke", [&] { avalia(ev.stageX, ev.stageY); });
    st().tracando = false;
}

void carregaLegendas() {
    // On a later frame, as a loader would deliver them.
    Runtime::instance().post([] {
        for (const char* codigo : QteToque::IDIOMAS) {
            tentaPasso("reading a quick-time legend", [&] {
                auto arquivo = File::fromUrl(std::string(QteToque::LEGENDA) + codigo + ".png");
                // The size is checked before reading, so an oversized file is never loaded into
                // memory.
                if (!arquivo->exists() || arquivo->size() > QteToque::LEGENDA_BYTES_MAX) return;
                auto bytes = readFile(*arquivo);
                if (!bytes) return;
                if (auto bd = QteToque::decodificaLegenda(*bytes)) st().legendas[codigo] = bd;
            });
        }
    });
}

} // namespace

unsigned QteToque::tecla(char d) {
    switch (d) {
    case 'W': return 38;
    case 'S': return 40;
    case 'A': return 37;
    case 'D': return 39;
    default: return 0;
    }
}

// (60, 30) gives 'D', as 60 >= 1.4 * 30 = 42. (60, 50) gives 0, as neither axis is 1.4 times the
// other. Since y grows downwards, a positive dy is 'S'. With a factor above 1 both tests cannot
// hold for one stroke, so their order does not matter.
char QteToque::direcao(double dx, double dy) {
    const double ax = std::abs(dx), ay = std::abs(dy);
    if (ax >= LIMIAR && ax >= DOMINANCIA * ay) return dx > 0 ? 'D' : 'A';
    if (ay >= LIMIAR && ay >= DOMINANCIA * ax) return dy > 0 ? 'S' : 'W';
    return 0;
}

std::shared_ptr<BitmapData> QteToque::decodificaLegenda(const std::vector<std::uint8_t>& bytes) {
    // A PNG's header gives its size before anything is decoded.
    if (imagecodec::looksLikePng(bytes.data(), bytes.size())) {
        // Width and height are big-endian 32-bit values at offsets 16 and 20, so 24 bytes are
        // needed to read both.
        if (bytes.size() < 24) return nullptr;
        auto grande = [&](std::size_t at) {
            const std::uint32_t v = (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
                                    (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
            // Compared unsigned, so a side of 2^31 or more counts as too large instead of turning
            // negative.
            return v > static_cast<std::uint32_t>(LEGENDA_LADO_MAX);
        };
        if (grande(16) || grande(20)) return nullptr;
    }
    std::shared_ptr<BitmapData> bd;
    tentaPasso("decoding a quick-time legend", [&] { bd = imagecodec::decode(bytes); });
    // Repeated on the decoded bitmap, because other formats skip the header check.
    if (!bd || bd->width() <= 0 || bd->height() <= 0 || bd->width() > LEGENDA_LADO_MAX ||
        bd->height() > LEGENDA_LADO_MAX)
        return nullptr;
    return bd;
}

void QteToque::inicia(const std::shared_ptr<Stage>& stage, const std::shared_ptr<Loader>& jogo) {
    auto& e = st();
    e.jogo = jogo;
    // The classes belong to the previous loader's domain, so each start looks them up afresh and
    // without waiting.
    e.classePainel.reset();
    e.classeItem.reset();
    e.ultimaBusca = -INTERVALO_CLASSES;
    // Without a stage nothing is marked as installed, so a later call can still do it.
    if (e.instalado || !stage) return;
    e.instalado = true;
    e.palco = stage;
    e.rastro = std::make_shared<Shape>();
    e.adicionado = listener<Event>(adicionado);
    e.aperta = listener<MouseEvent>(aperta);
    e.move = listener<MouseEvent>(move);
    e.solta = listener<MouseEvent>(solta);
    e.desenha = listener<Event>([](Event&) { desenha(); });
    // Registered for the capture phase, because added-to-stage events do not bubble and would
    // otherwise not reach the stage from its descendants.
    stage->addEventListener(Event::ADDED_TO_STAGE, e.adicionado, true, 0);
    stage->addEventListener(MouseEvent::MOUSE_DOWN, e.aperta, true, PRIORIDADE);
    stage->addEventListener(MouseEvent::MOUSE_MOVE, e.move, true, PRIORIDADE);
    stage->addEventListener(MouseEvent::MOUSE_UP, e.solta, true, PRIORIDADE);
    carregaLegendas();
}

const std::deque<QteToque::Ponto>& QteToque::pontos() { return st().pontos; }
const std::deque<QteToque::Faisca>& QteToque::faiscas() { return st().faiscas; }

std::shared_ptr<BitmapData> QteToque::legenda(const std::string& idioma) {
    // Looked up with find, since operator[] would insert an empty entry that idioma() would then
    // count as an available language.
    auto it = st().legendas.find(idioma);
    return it == st().legendas.end() ? nullptr : it->second;
}

std::shared_ptr<DisplayObject> QteToque::legendaMostrada() { return st().legenda; }
std::shared_ptr<Shape> QteToque::rastro() { return st().rastro; }
std::shared_ptr<DisplayObject> QteToque::painel() { return st().painel.lock(); }
std::shared_ptr<ClassDef> QteToque::classePainel() { return st().classePainel; }

void QteToque::reinicia() {
    auto& e = st();
    // Listeners and the trail must be detached while their references still exist; the assignment
    // at the end drops them all, along with the pictures and the random sequence.
    if (auto palco = e.palco.lock()) {
        palco->removeEventListener(Event::ADDED_TO_STAGE, e.adicionado, true);
        palco->removeEventListener(MouseEvent::MOUSE_DOWN, e.aperta, true);
        palco->removeEventListener(MouseEvent::MOUSE_MOVE, e.move, true);
        palco->removeEventListener(MouseEvent::MOUSE_UP, e.solta, true);
    }
    paraDeDesenhar();
    if (e.rastro)
        if (auto pai = e.rastro->parent()) pai->removeChild(e.rastro);
    e = Estado();
}

} // namespace launcher
