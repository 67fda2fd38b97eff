/*
 * Keeps a table of stage objects that need a software-drawn proxy and updates it from two frame
 * events. ENTER_FRAME arms a flag and EXIT_FRAME spends it; a further EXIT_FRAME before the next
 * ENTER_FRAME is only counted as skipped. A working frame first scans the display tree when one is
 * due, adding objects that qualify and dropping those it did not meet, then updates each item
 * left. An object whose update throws moves to a refused table that later scans honour. This state
 * sits in the one Estado behind st(), and nothing runs until inicia has attached the listeners.
 */
#include "launcher/CompatGpu.h"

#include "launcher/Armazem.h"
#include "launcher/CompatItem.h"
#include "launcher/PassoGuardado.h"
#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filters.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <list>
#include <unordered_map>

using namespace ambrel;

namespace launcher {
namespace {

// A switch file's text: at most `limite` bytes, else (or unreadable) none.
std::optional<std::string> leChave(const char* arquivo, std::size_t limite) {
    // One byte more than the limit is requested, so a 4096-byte file passes while a longer one
    // arrives as 4097 bytes and counts as missing.
    std::optional<std::string> texto;
    if (!tentaPasso(std::string("reading ") + arquivo,
                    [&] { texto = Armazem::leInicioArmazenamento(arquivo, limite + 1); }))
        return std::nullopt;
    if (!texto || texto->size() > limite) return std::nullopt;
    return util::sanitizeUtf8(*texto);
}

std::string semBrancos(const std::string& s) {
    std::string out;
    // The unsigned char matters: isspace is undefined for the negative values a plain char can
    // give for non-ASCII bytes.
    for (unsigned char c : s)
        if (!std::isspace(c)) out += static_cast<char>(c);
    return out;
}

// Held apart from Estado, so CompatGpu::reinicia leaves the switch alone and only
// ModoDesempenho::reinicia resets it.
struct Desempenho {
    bool contornos = true;
};
Desempenho& desempenho() {
    static Desempenho d;
    return d;
}

class Ouvinte : public Object {
public:
    void entra(Event&) { CompatGpu::entra(); }
    void quadro(Event&) { CompatGpu::quadro(); }
};

// The id is stored beside the weak reference so that the index entry can still be erased once the
// object is dead.
struct Entrada {
    std::uint64_t id;
    std::weak_ptr<DisplayObject> chave;
    std::unique_ptr<Item> item;
};

struct Estado {
    bool iniciado = false;
    std::string modo = "proxy";
    std::weak_ptr<Stage> palco;
    std::shared_ptr<Ouvinte> ouvinte;
    std::weak_ptr<DisplayObject> raiz;
    int numeroQuadro = 0;
    // Starts true, so the first EXIT_FRAME does its work even if no ENTER_FRAME came before it.
    bool quadroNovo = true;
    int pulados = 0;
    // Starts at the threshold, so the first working frame scans at once instead of waiting 25
    // frames.
    int desdeVarredura = CompatGpu::QUADROS_VARREDURA;
    bool checaTudo = false;
    double inicioQuadro = 0;
    double inicioJanela = 0;
    double msAcum = 0;
    int quadrosAcum = 0;
    int itensAgora = 0;
    // The item map in insertion order, and its index by object identity
    // (identities are never reused, so a dead object's key matches nothing).
    std::list<Entrada> itens;
    // Stored iterators stay valid while other entries come and go, which std::list guarantees and
    // a vector would not.
    std::unordered_map<std::uint64_t, std::list<Entrada>::iterator> indice;
    std::unordered_map<std::uint64_t, std::weak_ptr<DisplayObject>> recusados;
    std::unordered_map<std::uint64_t, bool> vistos;
    std::size_t bytesPixels = 0;
    int desenhos = 0;
};
// Kept to the end of the process: its items hold display objects, which
// must not be destroyed after the runtime at exit.
Estado& st() {
    static Estado* e = new Estado;
    return *e;
}

double agora() { return Runtime::instance().nowMs(); }

bool contem(const std::vector<std::string>& lista, const std::string& nome) {
    return std::find(lista.begin(), lista.end(), nome) != lista.end();
}

// The entry leaves both tables before desfaz runs, so anything desfaz sets off finds them
// consistent. The index goes first because its key is read from the list node.
void remove(std::list<Entrada>::iterator it) {
    auto& e = st();
    auto item = std::move(it->item);
    e.indice.erase(it->id);
    e.itens.erase(it);
    if (item) item->desfaz();
}

void desfazTudo() {
    auto& e = st();
    while (!e.itens.empty()) remove(e.itens.begin());
}

// Visits one object and, if it needs no proxy, its children. Invisible objects are skipped with
// their subtree, so an item hidden since the last scan stays unmarked and varre drops it. Proxy
// images are skipped too, or a proxy could get a proxy of its own.
void anda(const DisplayObjectRef& o, const std::string& classePai) {
    auto& e = st();
    if (!o || !o->visible() || dynamic_cast<const ImagemCompat*>(o.get())) return;
    // The refused object is the one sobe chose, and the walk reaches it before the filtered child
    // below it. Returning here therefore also keeps that child from bringing the same target back.
    if (auto r = e.recusados.find(o->objectId()); r != e.recusados.end()) {
        if (!r->second.expired()) return;
        e.recusados.erase(r);
    }
    const std::string classe = o->qualifiedClassName();
    if (contem(CompatGpu::FORA(), classe) || contem(CompatGpu::FORA_PAI(), classePai)) return;
    if (CompatGpu::precisa(*o) && !CompatGpu::animadoComDesfoque(*o)) {
        auto alvo = CompatGpu::sobe(o);
        e.vistos[alvo->objectId()] = true;
        // Two filtered children of one layout container climb to the same target; the second finds
        // it indexed and adds no second item. The walk goes no deeper below an object that
        // qualified.
        if (!e.indice.count(alvo->objectId())) {
            e.itens.push_back(Entrada{alvo->objectId(), alvo, std::make_unique<Item>(alvo)});
            e.indice[alvo->objectId()] = std::prev(e.itens.end());
        }
        return;
    }
    auto* c = o->asContainer();
    if (!c) return;
    // A copy: a walk step never changes the list, but a child's getter might.
    const auto filhos = c->children();
    const bool completo = tentaPasso("walking a container for filter proxies", [&] {
        for (const auto& k : filhos) anda(k, classe);
    });
    (void)completo; // an error ends this container's walk for this scan only
}

// Mark and sweep: the walk fills `vistos`, then each item that is dead or unmarked is removed.
// With no stage nothing is marked, so the table empties.
void varre() {
    auto& e = st();
    e.vistos.clear();
    auto palco = e.palco.lock();
    if (palco) {
        const auto filhos = palco->children();
        for (const auto& k : filhos) anda(k, "");
    }
    for (auto it = e.itens.begin(); it != e.itens.end();) {
        // The successor is taken first because remove invalidates `it`.
        auto prox = std::next(it);
        if (it->chave.expired() || !e.vistos.count(it->id)) remove(it);
        it = prox;
    }
    for (auto it = e.recusados.begin(); it != e.recusados.end();) {
        if (it->second.expired()) it = e.recusados.erase(it);
        else ++it;
    }
}

void atualizaTodos() {
    auto& e = st();
    int k = 0;
    for (auto it = e.itens.begin(); it != e.itens.end();) {
        auto prox = std::next(it);
        Item& item = *it->item;
        if (!item.vivo()) {
            remove(it);
            it = prox;
            continue;
        }
        bool checa = e.checaTudo;
        // Spreads the checks over three frames. At frame 7, items 0, 1 and 2 give 7, 8 and 9, so
        // item 2 is checked; frame 8 checks item 1 and frame 9 item 0.
        if (!checa) checa = (e.numeroQuadro + k++) % 3 == 0;
        try {
            item.atualiza(checa);
        } catch (const std::exception& ex) {
            // The object is shown without its effect from now on.
            util::trace(std::string("[compat] refused: ") + ex.what());
            // Must come before remove, which destroys the entry that `it` refers to.
            if (auto o = it->chave.lock()) e.recusados[o->objectId()] = o;
            remove(it);
        }
        it = prox;
    }
}

// --- the report ---

std::string rotulo(const DisplayObject& o) {
    std::string nome = o.qualifiedClassName();
    // Keeps the part after the last "::", so "chat.view::ChatNotic" is reported as "ChatNotic".
    if (auto p = nome.rfind("::"); p != std::string::npos) nome = nome.substr(p + 2);
    std::string s = textoRelatorio(nome, 100);
    if (o.mask()) s += "[M]";
    if (o.scrollRect()) s += "[S" + textoRetangulo(*o.scrollRect()) + "]";
    if (dynamic_cast<const ImagemCompat*>(&o)) s += "[IMG]";
    if (o.alpha() < 1) s += "[a" + numberToString(o.alpha()) + "]";
    return s;
}

void canto(const DisplayObjectContainer& c, const std::string& caminho, std::vector<std::string>& linhas,
           std::size_t& visitas) {
    for (const auto& k : c.children()) {
        // Both counters are passed by reference through the recursion, so the limits hold for the
        // whole walk and not per container. Invisible children count as visits too.
        if (linhas.size() >= CompatGpu::LIMITE_LINHAS_CANTO || visitas >= CompatGpu::LIMITE_VISITAS_CANTO) return;
        ++visitas;
        if (!k->visible()) continue;
        auto st = k->stage();
        if (!st) continue;
        const Rectangle r = k->getBounds(*st);
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) continue;
        // Keeps what touches the stage's top left corner, 240 wide and 35 high. A container
        // outside it is dropped with its children.
        if (!(r.width > 0 && r.x <= 240 && r.y <= 35 && r.right() >= 0 && r.bottom() >= 0)) continue;
        const std::string meu = caminho + "/" + rotulo(*k);
        if (auto* t = dynamic_cast<const TextField*>(k.get())) {
            // A password field is reported as asterisks, at most 25, so its text never reaches the
            // report file.
            const std::string texto = t->displayAsPassword()
                                          ? std::string(std::min<std::size_t>(util::utf16Length(t->text()), 25), '*')
                                          : textoRelatorio(t->text(), 25);
            linhas.push_back(meu + " " + textoRetangulo(r) + " txt=" + texto);
        } else if (auto* kc = k->asContainer()) {
            canto(*kc, meu, linhas, visitas);
        }
    }
}

void despeja() {
    // The text is built inside the guarded step, so an error while describing an item is caught
    // like a failed write.
    tentaPasso("writing the filter proxy report", [] {
        Armazem::gravaArmazenamento(CompatGpu::ARQUIVO_RELATORIO, [] {
            std::string s;
            for (const auto& l : CompatGpu::linhasRelatorio()) {
                if (!s.empty()) s += '\n';
                s += l;
            }
            return s;
        }());
    });
}

} // namespace

std::function<void()> CompatGpu::aoDesenhar;

// --- ModoDesempenho ---

bool ModoDesempenho::contornosDe(const std::string& texto, bool atual) {
    // Reads "key=value" pieces split by ";", and the last valid one wins: "contornos = 0;
    // contornos=1" gives true. A piece with no "=" or with two is ignored. Any value but "0" means
    // on, even an empty one.
    const std::string limpo = semBrancos(texto);
    std::size_t inicio = 0;
    while (inicio <= limpo.size()) {
        auto fim = limpo.find(';', inicio);
        if (fim == std::string::npos) fim = limpo.size();
        const std::string peca = limpo.substr(inicio, fim - inicio);
        const auto igual = peca.find('=');
        if (igual != std::string::npos && peca.find('=', igual + 1) == std::string::npos &&
            peca.substr(0, igual) == "contornos")
            atual = peca.substr(igual + 1) != "0";
        inicio = fim + 1;
    }
    return atual;
}

void ModoDesempenho::le(const std::shared_ptr<Stage>&) {
    if (auto texto = leChave(ARQUIVO, LIMITE_ARQUIVO)) desempenho().contornos = contornosDe(*texto, contornos());
}

bool ModoDesempenho::contornos() { return desempenho().contornos; }
std::string ModoDesempenho::nome() { return contornos() ? "normal" : "c0"; }
void ModoDesempenho::reinicia() { desempenho() = Desempenho{}; }

// --- CompatGpu ---

const std::vector<double>& CompatGpu::IDENT() {
    static const std::vector<double> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    return m;
}

const std::vector<std::string>& CompatGpu::FORA() {
    static const std::vector<std::string> l{"chat.view::ChatNotic", "chat.view::ExpressionChatNotic"};
    return l;
}

const std::vector<std::string>& CompatGpu::FORA_PAI() {
    static const std::vector<std::string> l{"asset.seminaryBless.BlessFrame::BlessStopEffectContain",
                                            "asset.battle::SkillItemCDFlashAsset", "asset.battle::SkillGlowAsset",
                                            "asset.vehicle::SkillGlowAsset"};
    return l;
}

// The frame work acts only on "nada" and "relatorio"; any other text, an empty one included, scans
// and updates as "proxy" does.
std::string CompatGpu::modoDe(const std::string& texto) { return semBrancos(util::sanitizeUtf8(texto)); }

void CompatGpu::inicia(const DisplayObjectRef& raiz) {
    auto& e = st();
    if (!raiz) return;
    if (auto texto = leChave(ARQUIVO_MODO, LIMITE_ARQUIVO)) e.modo = modoDe(*texto);
    e.iniciado = true;
    // The stage is taken only here, so a root that is not on a stage yet leaves the scan nothing
    // to walk until inicia is called again.
    e.palco = raiz->stage();
    e.inicioJanela = agora();
    // In this mode quadro stops scanning and updating, so proxies left in place would freeze with
    // their last picture.
    if (e.modo == "nada") desfazTudo();
    // One pair of listeners for the process; a root that is gone (a
    // launcher built again) took its pair with it.
    if (!e.ouvinte || e.raiz.expired()) {
        if (!e.ouvinte) e.ouvinte = std::make_shared<Ouvinte>();
        e.raiz = raiz;
        // The priorities make entra run early and quadro late, so quadro works on what the root's
        // other listeners have already changed.
        raiz->addEventListener(Event::ENTER_FRAME, Function::bind(e.ouvinte, &Ouvinte::entra), false, 1000);
        raiz->addEventListener(Event::EXIT_FRAME, Function::bind(e.ouvinte, &Ouvinte::quadro), false, -1000);
    }
}

std::string CompatGpu::modo() { return st().iniciado ? st().modo : "desligado"; }

// The clock starts before the scan, so a long scan eats into the time left for the items of that
// frame.
bool CompatGpu::semOrcamento() { return agora() - st().inicioQuadro > ORCAMENTO_MS; }

double CompatGpu::msAcum() { return st().msAcum; }
int CompatGpu::quadrosAcum() { return st().quadrosAcum; }
int CompatGpu::itensAgora() { return st().itensAgora; }

bool CompatGpu::filtrosContam(const std::vector<BitmapFilterRef>& filtros) {
    for (const auto& f : filtros) {
        if (!f) continue;
        if (auto* m = dynamic_cast<const ColorMatrixFilter*>(f.get())) {
            const auto& id = IDENT();
            // A matrix of unexpected length cannot be compared with the identity, so it counts as
            // a visible effect.
            if (m->matrix.size() != id.size()) return true;
            // The negated comparison makes a NaN entry count as a difference. The extra 1e-12
            // absorbs rounding, so 1.004 against 1 is still within the tolerance.
            for (std::size_t i = 0; i < id.size(); ++i)
                if (!(std::fabs(m->matrix[i] - id[i]) <= TOLERANCIA_MATRIZ + 1e-12)) return true;
            continue;
        }
        if (ModoDesempenho::contornos()) return true;
    }
    return false;
}

bool CompatGpu::precisa(const DisplayObject& o) {
    // Masked or scrolled objects get no proxy themselves, but the walk still goes into their
    // children.
    if (o.mask() || o.scrollRect()) return false;
    if (!o.filterList().empty() && filtrosContam(o.filterList())) return true;
    // A layer blend matters only when a direct child cuts into it with Alpha or Erase; deeper
    // descendants are not looked at.
    if (o.blendMode() == BlendMode::Layer) {
        if (auto* c = o.asContainer()) {
            for (const auto& k : c->children())
                if (k->blendMode() == BlendMode::Alpha || k->blendMode() == BlendMode::Erase) return true;
        }
    }
    return false;
}

// True for a blurred child, other than a text field, of a clip with more than one frame. The walk
// then passes over the object itself and goes on to its children.
bool CompatGpu::animadoComDesfoque(const DisplayObject& o) {
    auto* clipe = dynamic_cast<const MovieClip*>(o.parentObject());
    if (!clipe || clipe->totalFrames() <= 1 || dynamic_cast<const TextField*>(&o)) return false;
    for (const auto& f : o.filterList())
        if (dynamic_cast<const BlurFilter*>(f.get())) return true;
    return false;
}

bool CompatGpu::ehLayout(const std::string& nome) {
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    return nome.rfind("com.quillsen.ui.controls.container::", 0) == 0 ||
           nome.rfind("com.quillsen.ui.controls.list::", 0) == 0;
}

// A field inside two nested layout containers within a plain sprite yields the outer container:
// the climb goes on while the parent is a layout class and stops below the sprite. With no layout
// parent the object itself is returned.
DisplayObjectRef CompatGpu::sobe(DisplayObjectRef o) {
    while (o) {
        auto* pai = o->parentObject();
        if (!pai || pai->asStage() || !ehLayout(pai->qualifiedClassName())) break;
        o = o->parent();
    }
    return o;
}

std::size_t CompatGpu::itens() { return st().itens.size(); }

// Can be shorter than itens(): a dead object's entry stays in the list until the next update or
// scan removes it.
std::vector<DisplayObjectRef> CompatGpu::objetos() {
    std::vector<DisplayObjectRef> l;
    for (const auto& e : st().itens)
        if (auto o = e.chave.lock()) l.push_back(o);
    return l;
}

bool CompatGpu::recusado(const DisplayObject& o) { return st().recusados.count(o.objectId()) > 0; }

std::size_t CompatGpu::bytesPixels() { return st().bytesPixels; }
std::size_t CompatGpu::recusados() { return st().recusados.size(); }
int CompatGpu::desenhos() { return st().desenhos; }

bool CompatGpu::reservaPixels(std::size_t bytes) {
    auto& e = st();
    // The first test keeps the subtraction from wrapping below zero, and the form avoids an
    // overflowing sum. With 200 MiB in use, a request for 56 MiB passes and one for 57 is refused.
    if (bytes > LIMITE_BYTES_PIXELS || e.bytesPixels > LIMITE_BYTES_PIXELS - bytes) return false;
    e.bytesPixels += bytes;
    return true;
}

// Clamped so that releasing more than is held stops at zero; a wrapped counter would refuse every
// later reservation.
void CompatGpu::liberaPixels(std::size_t bytes) { st().bytesPixels -= std::min(bytes, st().bytesPixels); }

void CompatGpu::desenhou() { ++st().desenhos; }

std::vector<std::string> CompatGpu::linhasRelatorio() {
    auto& e = st();
    std::vector<std::string> linhas;
    for (const auto& en : e.itens) {
        if (linhas.size() >= LIMITE_LINHAS_ITENS) break;
        linhas.push_back(en.item->descreve());
    }
    linhas.push_back("=== canto");
    if (auto palco = e.palco.lock()) {
        // Collected in a list of their own because canto compares the list's size with its limit,
        // and the item lines would use it up.
        std::vector<std::string> cantos;
        std::size_t visitas = 0;
        canto(*palco, "", cantos, visitas);
        linhas.insert(linhas.end(), cantos.begin(), cantos.end());
    }
    return linhas;
}

void CompatGpu::entra() { st().quadroNovo = true; }

void CompatGpu::quadro() {
    auto& e = st();
    if (!e.quadroNovo) {
        ++e.pulados;
        return;
    }
    e.quadroNovo = false;
    const double t = agora();
    e.inicioQuadro = t;
    ++e.numeroQuadro;
    // Skipped frames count towards the next scan: after 3 skips this adds 4. Three or more also
    // make every item check itself in this frame instead of one in three.
    e.desdeVarredura += 1 + e.pulados;
    e.checaTudo = e.pulados >= 3;
    e.pulados = 0;
    if (e.modo != "nada") {
        if (e.desdeVarredura >= QUADROS_VARREDURA) {
            // Reset before the scan, so one that fails is tried again after 25 frames and not on
            // every frame.
            e.desdeVarredura = 0;
            tentaPasso("scanning for filter proxies", [] { varre(); });
        }
        // Runs after the scan, so an item just added gets its first update in the same frame.
        atualizaTodos();
    }
    // Whole milliseconds only: 3.7 adds 3, and a frame under 1 ms adds nothing though it is still
    // counted.
    e.msAcum += std::floor(agora() - t);
    ++e.quadrosAcum;
    if (agora() - e.inicioJanela >= JANELA_MS) {
        e.itensAgora = static_cast<int>(e.itens.size());
        e.inicioJanela = agora();
        // The report is written after the frame's time was added, so its cost stays out of msAcum.
        if (e.modo == "relatorio") despeja();
    }
}

void CompatGpu::reinicia() {
    auto& e = st();
    // Items are undone while the tables and the pixel count still exist, and the listeners come
    // off while `raiz` and `ouvinte` are known; the assignment below clears them all.
    desfazTudo();
    if (auto r = e.raiz.lock(); r && e.ouvinte) {
        r->removeEventListener(Event::ENTER_FRAME, Function::bind(e.ouvinte, &Ouvinte::entra));
        r->removeEventListener(Event::EXIT_FRAME, Function::bind(e.ouvinte, &Ouvinte::quadro));
    }
    e = Estado{};
    aoDesenhar = nullptr;
}

} // namespace launcher
