/*
 * Keeps one display object covered by a software-drawn image of itself. On each update the object
 * is made almost transparent, the proxy is slotted in after it, and two levels of change detection
 * decide whether to draw: a cheap 32-bit hash (leveMudou), then an exact text (assinatura)
 * compared with that of the last drawing. A drawing leaves behind the scale and offsets that
 * posiciona turns into the proxy's matrix, so desenha comes before posiciona. CompatGpu holds the
 * drawing budget and pixel allowance; when the budget is spent, espera shows the real object until
 * a later update can draw.
 */
#include "launcher/CompatItem.h"

#include "launcher/CompatGpu.h"
#include "platform/core/Errors.h"
#include "platform/core/Value.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/util/Text.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <random>

using namespace ambrel;

namespace launcher {
namespace {

// trunc toward zero into the wrapping 32-bit arithmetic of the hashes; a
// value that is not finite or lies outside the int range folds in as 0 or
// its bound, never as undefined behaviour.
std::uint32_t tr(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::trunc(v);
    if (v >= 2147483647.0) return 2147483647u;
    if (v <= -2147483648.0) return 0x80000000u;
    // The signed step matters: a negative double has no defined conversion to unsigned. -3.7 is
    // cut to -3 and wraps to 4294967293.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// Order counts: from 0, folding 1 then 2 gives 33, but 2 then 1 gives 63, so swapped children move
// the hash.
std::uint32_t dobra(std::uint32_t h, std::uint32_t v) { return h * 31u + v; }

std::string trS(double v) { return std::to_string(static_cast<std::int32_t>(tr(v))); }

// The tolerance absorbs rounding of a stored alpha: 0.0039 still counts as OCULTO, 0.01 does not.
bool perto(double a, double b) { return std::fabs(a - b) <= Item::TOLERANCIA_ALFA; }

// The change count of a vector drawing, when the object has one.
std::optional<std::uint64_t> versaoDesenho(const DisplayObject& o) {
    if (auto* s = dynamic_cast<const Sprite*>(&o)) {
        if (s->hasGraphics()) return const_cast<Sprite*>(s)->graphics()->version();
        return std::nullopt;
    }
    if (auto* s = dynamic_cast<const Shape*>(&o)) return const_cast<Shape*>(s)->graphics()->version();
    return std::nullopt;
}

// A clip of one frame gives null, so its playing flag never forces a redraw.
const MovieClip* clipeMultiplo(const DisplayObject& o) {
    auto* c = dynamic_cast<const MovieClip*>(&o);
    return c && c->totalFrames() > 1 ? c : nullptr;
}

// A pixel store's number, in order of first sight, its key held weakly.
struct Numeracao {
    // Numbers stand in for addresses because a new store may be allocated where a freed one lay
    // and would then look unchanged.
    std::vector<std::pair<std::weak_ptr<BitmapData>, std::uint32_t>> vistos;
    std::uint32_t proximo = 1;
    std::uint32_t numero(const std::shared_ptr<BitmapData>& d) {
        // The size means "no dead slot found". The search goes on past a dead slot, since d may
        // still be listed further on.
        std::size_t livre = vistos.size();
        for (std::size_t i = 0; i < vistos.size(); ++i) {
            auto v = vistos[i].first.lock();
            if (!v) {
                livre = i;
                continue;
            }
            if (v == d) return vistos[i].second;
        }
        if (livre < vistos.size()) vistos[livre] = {d, proximo};
        else vistos.push_back({d, proximo});
        // A reused slot gets a fresh number too, so a new store is not mistaken for the dead one
        // it replaces.
        return proximo++;
    }
};
// Shared by all items and never deleted, so it stays usable while other statics are destroyed at
// exit.
Numeracao& numeracao() {
    static Numeracao* n = new Numeracao;
    return *n;
}

// Writes the filter's parameters in a fixed order. A filter of a type not listed gives an empty
// text, which still takes a place in the signature.
std::string filtroAssin(const BitmapFilter& f) {
    std::string s;
    auto num = [&](double v) { s += numberToString(v) + ","; };
    if (auto* b = dynamic_cast<const BlurFilter*>(&f)) {
        num(b->blurX), num(b->blurY), num(b->quality);
    } else if (auto* g = dynamic_cast<const GlowFilter*>(&f)) {
        num(g->blurX), num(g->blurY), num(g->strength), num(g->alpha), num(g->color), num(g->quality);
        num(g->inner), num(g->knockout);
    } else if (auto* d = dynamic_cast<const DropShadowFilter*>(&f)) {
        num(d->blurX), num(d->blurY), num(d->strength), num(d->alpha), num(d->color), num(d->distance);
        num(d->angle), num(d->quality), num(d->inner), num(d->knockout);
    } else if (auto* gg = dynamic_cast<const GradientGlowFilter*>(&f)) {
        num(gg->blurX), num(gg->blurY), num(gg->strength), num(gg->distance), num(gg->angle), num(gg->quality);
        num(gg->knockout);
    } else if (auto* m = dynamic_cast<const ColorMatrixFilter*>(&f)) {
        for (std::size_t i = 0; i < m->matrix.size(); ++i) s += (i ? "," : "") + numberToString(m->matrix[i]);
    }
    return s;
}

// Copies of the object's filters with their pixel sizes scaled by s.
std::vector<BitmapFilterRef> filtrosEscalados(const DisplayObject& o, double s) {
    // Clones are scaled so that the object's own filters stay untouched. At s = 0.5 a blur of 10
    // becomes 5 and a distance of 4 becomes 2; strengths, colours and angles do not depend on
    // size.
    std::vector<BitmapFilterRef> lista;
    for (const auto& f : o.filterList()) {
        auto c = f->clone();
        if (auto* b = dynamic_cast<BlurFilter*>(c.get())) b->blurX *= s, b->blurY *= s;
        if (auto* g = dynamic_cast<GlowFilter*>(c.get())) g->blurX *= s, g->blurY *= s;
        if (auto* d = dynamic_cast<DropShadowFilter*>(c.get())) d->blurX *= s, d->blurY *= s, d->distance *= s;
        if (auto* gg = dynamic_cast<GradientGlowFilter*>(c.get())) gg->blurX *= s, gg->blurY *= s, gg->distance *= s;
        lista.push_back(std::move(c));
    }
    return lista;
}

std::string nomeCurto(const std::string& q) {
    auto p = q.rfind("::");
    return p == std::string::npos ? q : q.substr(p + 2);
}

// Also rounds the scale within the signature: 1.001 and 1.004 both read "1.00" and do not differ
// there.
std::string duasCasas(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string semCasas(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// No value when the object is off the stage or a bound is not finite; the report then prints "-".
std::optional<Rectangle> limitesNoPalco(const DisplayObject& o) {
    auto st = o.stage();
    if (!st) return std::nullopt;
    auto r = o.getBounds(*st);
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return std::nullopt;
    return r;
}

} // namespace

std::string textoRelatorio(const std::string& texto, std::size_t max) {
    // Cleaning comes first because the loop below trusts the lead byte alone for the length of a
    // sequence.
    const std::string limpo = util::sanitizeUtf8(texto);
    std::string out;
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < limpo.size() && caracteres < max;) {
        const unsigned char c = static_cast<unsigned char>(limpo[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14,
        // so 3 bytes. The limit thus counts characters, not bytes.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (i + n > limpo.size()) break;
        if (c == '\n' || c == '\r' || c == '\t') out += ' ';
        else out.append(limpo, i, n);
        i += n;
        ++caracteres;
    }
    return out;
}

std::string textoRetangulo(const Rectangle& r) {
    return "(x=" + numberToString(r.x) + ", y=" + numberToString(r.y) + ", w=" + numberToString(r.width) +
           ", h=" + numberToString(r.height) + ")";
}

ImagemCompat::ImagemCompat() : Bitmap(nullptr, "auto", true) {}

bool ImagemCompat::hitTestContent(double, double, bool) const { return false; }

// The object is held weakly, so an item does not keep it alive. A null object is accepted:
// atualiza then returns false.
Item::Item(const DisplayObjectRef& objeto) : objeto_(objeto), alfaGuardado_(objeto ? objeto->alpha() : 1) {
    static std::minstd_rand sorteio(std::random_device{}());
    // A random start spreads the full checks of items created together. Starting at 5, the count
    // reaches 8, and with it a full check, on the third change check.
    checagens_ = static_cast<int>(sorteio() % 8);
}

// Gives back only the pixels; removing the proxy from its parent and restoring the alpha is the
// work of desfaz.
Item::~Item() { liberaPixels(); }

// Tests the object's own visible flag, not those of its ancestors.
bool Item::vivo() const {
    auto o = objeto_.lock();
    return o && o->stage() && o->parentObject() && o->visible();
}

void Item::liberaPixels() {
    // The store is detached before it is disposed, so the proxy never shows a disposed one.
    // Zeroing bytes_ makes a second call give back nothing more.
    if (proxy_ && proxy_->bitmapData()) {
        auto d = proxy_->bitmapData();
        proxy_->setBitmapData(nullptr);
        d->dispose();
    }
    CompatGpu::liberaPixels(bytes_);
    bytes_ = 0;
}

void Item::desfaz() {
    if (proxy_) {
        if (auto p = proxy_->parent()) p->removeChild(proxy_);
    }
    liberaPixels();
    if (auto o = objeto_.lock()) {
        // The alpha is restored only while it is still OCULTO; a value set since by the game
        // stays.
        if (perto(o->alpha(), OCULTO)) o->setAlpha(alfaGuardado_);
    }
}

// Shows the real object in place of an outdated proxy. pendente_ stays set until atualiza has made
// a new drawing.
void Item::espera(DisplayObject& o) {
    pendente_ = true;
    o.setAlpha(alfaGuardado_);
    if (proxy_) proxy_->setVisible(false);
}

// Runs from the cheapest exit to the dearest step. With checa false, a settled object only has its
// proxy moved. If it throws after step 3, the object is left at OCULTO, and desfaz puts its alpha
// back.
bool Item::atualiza(bool checa) {
    auto alvo = objeto_.lock();
    if (!alvo) return false;
    DisplayObject& o = *alvo;
    // 1-2. Nothing costly past the budget.
    if (!desenhado_ && CompatGpu::semOrcamento()) return false;
    // This comes before the alpha is touched, so a waiting object stays visible until there is
    // budget to draw it.
    if (pendente_ && CompatGpu::semOrcamento()) return false;
    // 3. The game's own alpha becomes the saved one.
    if (!perto(o.alpha(), OCULTO)) {
        // An alpha away from OCULTO was set since the last update, or put back by espera. If the
        // game fades to 0.5, 0.5 is saved for the proxy and the object returns to 0.004.
        alfaGuardado_ = o.alpha();
        o.setAlpha(OCULTO);
    }
    // 4-5. The proxy, right above the object.
    if (!proxy_) proxy_ = std::make_shared<ImagemCompat>();
    auto pai = o.parent();
    if (!pai) return false;
    if (proxy_->parentObject() != pai.get()) {
        indice_ = pai->getChildIndex(alvo);
        pai->addChildAt(proxy_, indice_ + 1);
    } else if (indice_ < 0 || indice_ + 1 >= pai->numChildren() || pai->getChildAt(indice_) != alvo ||
               pai->getChildAt(indice_ + 1) != proxy_) {
        // The remembered index no longer fits because siblings were added, removed or reordered.
        // While it fits, the two getChildAt calls above spare this search.
        indice_ = pai->getChildIndex(alvo);
        if (pai->getChildIndex(proxy_) != indice_ + 1)
            pai->setChildIndex(proxy_, std::min(indice_ + 1, pai->numChildren() - 1));
        // Read again because moving the proxy can shift the object. With children a, proxy, b,
        // object the index is 3, the target is held to 3 as the last place, and the object ends at
        // 2.
        indice_ = pai->getChildIndex(alvo);
    }
    // 6-7. Alpha, blend and visibility follow the object's.
    if (!perto(proxy_->alpha(), alfaGuardado_)) proxy_->setAlpha(alfaGuardado_);
    // The proxy is one flattened image with no children to group, so Layer has nothing to do on
    // it.
    const BlendMode mistura = o.blendMode() == BlendMode::Layer ? BlendMode::Normal : o.blendMode();
    if (proxy_->blendMode() != mistura) proxy_->setBlendMode(mistura);
    // While pending, the proxy stays hidden because its pixels are out of date.
    if (proxy_->visible() != o.visible() && !pendente_) proxy_->setVisible(o.visible());
    // 8.
    const MovieClip* clipe = clipeMultiplo(o);
    // A playing clip skips the change checks and is drawn on each update that gets this far.
    const bool animando = clipe && clipe->isPlaying();
    // 9. Light frame.
    if (!checa && !animando && desenhado_ && !pendente_) {
        posiciona(o, false);
        return false;
    }
    // 10. Change check.
    if (!animando && desenhado_ && !pendente_) {
        // leveMudou stores the new hash as it compares, so a change is reported once and must be
        // acted on here; on the path without budget, pendente_ remembers it.
        const bool mudou = leveMudou(o);
        ++checagens_;
        // Every 8th check goes on to the full signature even with an equal hash, because the hash
        // leaves out filters and text formatting.
        if (!mudou && rapido_ <= 0 && checagens_ % COMPLETA != 0) {
            posiciona(o, false);
            return false;
        }
        if (mudou && CompatGpu::semOrcamento()) {
            espera(o);
            return false;
        }
    }
    // 11. On-screen scale.
    const Matrix m = o.concatenatedMatrix();
    // The length of the transformed x axis, which rotation does not alter: a = 0.6, b = 0.8 gives
    // 1. This one factor scales both directions of the drawing.
    double s = std::sqrt(m.a * m.a + m.b * m.b);
    if (!std::isfinite(s)) throw RangeError("proxy scale is not finite");
    // The floor also keeps the divisions by s below away from zero.
    s = std::max(s, ESCALA_MINIMA);
    // A scale change lets the next two change checks through to the full signature.
    // escalaAnterior_ moves only here, so slow drift adds up: from 1.000, 1.003 passes but 1.006
    // triggers. Its start of -1 makes the first pass count as a change.
    if (std::fabs(s - escalaAnterior_) > LIMIAR_ESCALA) {
        rapido_ = 2;
        escalaAnterior_ = s;
    } else if (rapido_ > 0) {
        --rapido_;
    }
    // 12-14. The bounds take in what the children's own filters paint, so
    // a shadow or glow of a part is not cut at the object's edge.
    // Their edges go to whole pixels of the drawing, so that the proxy's
    // pixels fall on the screen's where the object's do (a bitmap shown
    // only translated snaps to whole pixels).
    const Rectangle b = o.getBounds(o).unite(Renderer::contentsBounds(o, Matrix{}));
    // With s = 2, an x of 10.3 goes to pixel 20 and back to 10, and a right edge of 15.1 goes to
    // pixel 31 and back to 15.5: a width of 5.5, exactly 11 pixels.
    const double x0 = std::floor(b.x * s) / s, y0 = std::floor(b.y * s) / s;
    const Rectangle r{x0, y0, std::ceil(b.right() * s) / s - x0, std::ceil(b.bottom() * s) / s - y0};
    // Scale and bounds are part of the signature, so zooming redraws even when the contents are
    // the same.
    const std::string nova = assinatura(o) + "|" + duasCasas(s) + "|" + textoRetangulo(r);
    const bool redesenha = !desenhado_ || nova != assinatura_ || animando || pendente_;
    // 15.
    if (redesenha && !animando && !pendente_ && CompatGpu::semOrcamento()) {
        espera(o);
        return false;
    }
    // 16.
    if (redesenha) {
        // desenha can throw, so the signature and flags are recorded only after it returns; a
        // failed drawing is not taken for a finished one.
        desenha(o, r, s);
        assinatura_ = nova;
        desenhado_ = true;
        ++redesenhos_;
        if (pendente_) {
            pendente_ = false;
            o.setAlpha(OCULTO);
            // The proxy reappears only now that it holds the new picture.
            proxy_->setVisible(o.visible());
        }
    }
    // 17.
    posiciona(o, true);
    return redesenha;
}

// Renders the object unfiltered into a temporary bitmap, copies that into a target with room for
// the filters' spread, then filters the target in place.
void Item::desenha(DisplayObject& o, const Rectangle& r, double s) {
    escalaDesenho_ = s;
    // Sizes stay doubles until the limits are tested, since converting a huge or non-finite value
    // to int is undefined.
    const double wd = std::ceil(r.width * s), hd = std::ceil(r.height * s);
    if (!std::isfinite(wd) || !std::isfinite(hd) || wd > LADO_MAXIMO || hd > LADO_MAXIMO)
        throw RangeError("proxy drawing too large");
    if (CompatGpu::aoDesenhar) CompatGpu::aoDesenhar();
    const int W = static_cast<int>(wd), H = static_cast<int>(hd);
    // An empty object holds no pixels. atualiza still records it as drawn, so it is not attempted
    // again until its signature changes.
    if (W < 1 || H < 1) {
        liberaPixels();
        posicaoDevida_ = true;
        return;
    }
    auto filtros = filtrosEscalados(o, s);
    Rectangle saida{0, 0, static_cast<double>(W), static_cast<double>(H)};
    // Grows the area to what each filter paints. A 100 x 50 drawing whose filter reaches 8 pixels
    // on every side gives x = -8, y = -8, 116 x 66.
    for (const auto& f : filtros) saida = saida.unite(f->outputRect(Rectangle{0, 0, double(W), double(H)}, 1.0));
    const double tw = std::ceil(saida.width), th = std::ceil(saida.height);
    if (!std::isfinite(tw) || !std::isfinite(th) || tw > 4 * LADO_MAXIMO || th > 4 * LADO_MAXIMO)
        throw RangeError("proxy drawing too large");
    const int TW = static_cast<int>(tw), TH = static_cast<int>(th);
    std::shared_ptr<BitmapData> alvo = proxy_->bitmapData();
    // A store of the same size is cleared and reused, so its reservation in bytes_ stays as it is.
    if (alvo && !alvo->disposed() && alvo->width() == TW && alvo->height() == TH) {
        alvo->fillRect(alvo->rect(), 0);
    } else {
        // The old pixels go back first so they do not count against the new reservation. bytes_ is
        // set only once that is granted, so a refusal leaves nothing to give back.
        liberaPixels();
        const std::size_t bytes = static_cast<std::size_t>(TW) * static_cast<std::size_t>(TH) * 4;
        if (!CompatGpu::reservaPixels(bytes)) throw RangeError("proxy pixels past the allowance");
        bytes_ = bytes;
        alvo = BitmapData::create(TW, TH, true, 0);
    }
    {
        auto desenho = BitmapData::create(W, H, true, 0);
        try {
            // Scales by s and brings the corner of r to 0,0: with r.x = 10 and s = 2, x = 10 lands
            // on pixel 0 and x = 12 on pixel 4.
            desenho->draw(o, Matrix{s, 0, 0, s, -r.x * s, -r.y * s}, std::nullopt, BlendMode::Normal, std::nullopt,
                          true);
        } catch (const std::exception& e) {
            // The drawing goes on with what was rendered; the report shows why.
            erro_ = textoRelatorio(e.what(), 60);
        }
        // Shifts the drawing by the spread on the left and top: saida.x = -8 puts it at pixel 8.
        alvo->copyPixels(*desenho, desenho->rect(), Point{-saida.x, -saida.y});
        desenho->dispose();
    }
    // Each filter works on the result of the one before, so the list order matters.
    for (const auto& f : filtros) alvo->applyFilter(*alvo, alvo->rect(), Point{0, 0}, *f);
    if (proxy_->bitmapData() != alvo) proxy_->setBitmapData(alvo);
    proxy_->setSmoothing(true);
    // The place of the image's corner in the object's own coordinates: r.x = 10, saida.x = -8 and
    // s = 2 give 6.
    deslocX_ = r.x + saida.x / s;
    deslocY_ = r.y + saida.y / s;
    posicaoDevida_ = true;
    CompatGpu::desenhou();
}

// Places the proxy only when forced, after a drawing, or when the object's position, scale or
// rotation differs from the last placing.
void Item::posiciona(DisplayObject& o, bool forcado) {
    const double x = o.x(), y = o.y(), sx = o.scaleX(), sy = o.scaleY(), rot = o.rotation();
    if (!forcado && !posicaoDevida_ && posto_ && x == ultX_ && y == ultY_ && sx == ultSX_ && sy == ultSY_ &&
        rot == ultRot_)
        return;
    posto_ = true;
    ultX_ = x, ultY_ = y, ultSX_ = sx, ultSY_ = sy, ultRot_ = rot;
    posicaoDevida_ = false;
    const double k = 1 / escalaDesenho_;
    // Pixels go to object coordinates, then to the parent's. With scale 2 and offset 6, pixel 8
    // maps to 8 * 0.5 + 6 = 10, the drawing's own left edge.
    const Matrix m = Matrix::scaling(k, k).concat(Matrix::translation(deslocX_, deslocY_)).concat(o.localToParent());
    // An equal matrix marks nothing, so a still scene stays undrawn.
    proxy_->setMatrix(m);
}

// --- light check ---

bool Item::leveMudou(const DisplayObject& o) {
    // The walk restarts its counters each time. Texts are compared whole against textos_, as the
    // hash does not contain them.
    indiceTexto_ = 0;
    nos_ = 0;
    textosMudaram_ = false;
    // Sizes count in quarter units: 10.1 and 10.2 both give 40, 10.3 gives 41.
    std::uint32_t h = dobra(tr(o.width() * 4), 0) + tr(o.height() * 4);
    h = subLeve(o, h, 0);
    if (nos_ > LIMITE_NOS) {
        // Stopped at the limit: the object's direct children's change counts
        // stand for what was not walked.
        if (auto* c = o.asContainer())
            for (const auto& k : c->children()) h = dobra(h, static_cast<std::uint32_t>(k->subtreeVersion()));
    }
    // Fewer text fields than last time: the leftovers are dropped, and that counts as a change.
    if (indiceTexto_ != textos_.size()) {
        textos_.resize(indiceTexto_);
        textosMudaram_ = true;
    }
    const bool mudou = textosMudaram_ || h != hash_;
    hash_ = h;
    return mudou;
}

// Goes through leveMudou, so it also replaces the hash and texts that the next change check
// compares with.
std::uint32_t Item::hashLeve(const DisplayObject& o) {
    leveMudou(o);
    return hash_;
}

std::uint32_t Item::subLeve(const DisplayObject& o, std::uint32_t h, int nivel) {
    // The root's own position, alpha and scale are left out: the proxy follows them without a new
    // drawing.
    if (nivel > 0) {
        h = dobra(h, tr(o.x() * 4));
        h = dobra(h, tr(o.y() * 4));
        h = dobra(h, tr(o.alpha() * 100));
        h = dobra(h, tr(o.scaleX() * 100));
        h = dobra(h, tr(o.scaleY() * 100));
        h = dobra(h, tr(o.rotation() * 100));
        h = h * 2u + (o.visible() ? 1u : 0u);
    }
    if (auto v = versaoDesenho(o)) h = dobra(h, static_cast<std::uint32_t>(*v));
    if (auto* t = dynamic_cast<const TextField*>(&o)) {
        const std::string texto = t->text();
        // Slots follow the order of the walk, so a field is compared with the one met at the same
        // place last time.
        if (indiceTexto_ >= textos_.size() || textos_[indiceTexto_] != texto) {
            if (indiceTexto_ >= textos_.size()) textos_.resize(indiceTexto_ + 1);
            textos_[indiceTexto_] = texto;
            textosMudaram_ = true;
        }
        ++indiceTexto_;
        h = dobra(h, t->textColor());
        h = dobra(h, static_cast<std::uint32_t>(t->scrollV()));
        return h * 31u + tr(t->width()) * 7u + tr(t->height());
    }
    if (auto* b = dynamic_cast<const Bitmap*>(&o)) {
        const auto& d = b->bitmapData();
        if (!d || d->disposed()) return h * 31u + 1u;
        // Store numbers start at 1, so this adds at least 3 and cannot be confused with the 1 of a
        // missing store. The number stands for the store's identity, not its pixels.
        return h * 31u + numeracao().numero(d) + 2u;
    }
    if (auto* c = dynamic_cast<const MovieClip*>(&o)) h = dobra(h, static_cast<std::uint32_t>(c->currentFrame()));
    auto* cont = o.asContainer();
    if (!cont) return h;
    h = dobra(h, static_cast<std::uint32_t>(cont->numChildren()));
    // Children of a hidden container do not show, so only their count is folded in.
    if (!o.visible()) return h;
    nos_ += cont->numChildren();
    if (nos_ > LIMITE_NOS) {
        // Past the limit the children's change counts stand for their subtrees.
        for (const auto& k : cont->children()) h = dobra(h, static_cast<std::uint32_t>(k->subtreeVersion()));
        return h;
    }
    for (const auto& k : cont->children()) h = subLeve(*k, h, nivel + 1);
    return h;
}

// --- full signature ---

std::string Item::assinatura(const DisplayObject& o) {
    // Compared as whole text, the signature has no hash collisions. The object's own filters go in
    // here because sub adds filters only below the root.
    std::vector<std::string> partes;
    for (const auto& f : o.filterList()) partes.push_back(filtroAssin(*f));
    sub(o, 0, partes);
    if (partes.size() > LIMITE_PARTES) {
        // Stopped at the limit: the direct children's change counts stand
        // for what was not walked.
        std::string resto = "v";
        if (auto* c = o.asContainer())
            for (const auto& k : c->children()) resto += std::to_string(k->subtreeVersion()) + ",";
        partes.push_back(std::move(resto));
    }
    std::string s;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i) s += ';';
        s += partes[i];
    }
    return s;
}

void Item::sub(const DisplayObject& o, int nivel, std::vector<std::string>& partes) {
    // The list may run slightly past the limit; being longer than it is what tells assinatura that
    // the walk may have been cut.
    if (partes.size() > LIMITE_PARTES) return;
    if (nivel > 0) {
        partes.push_back(trS(o.x() * 4) + "," + trS(o.y() * 4) + "," + trS(o.alpha() * 100) +
                         (o.visible() ? "v" : "i") + trS(o.scaleX() * 100) + "," + trS(o.scaleY() * 100) + "r" +
                         trS(o.rotation() * 100));
        for (const auto& f : o.filterList()) partes.push_back(filtroAssin(*f));
    }
    if (auto v = versaoDesenho(o)) partes.push_back("g" + std::to_string(*v));
    if (auto* t = dynamic_cast<const TextField*>(&o)) {
        // htmlText takes in formatting, so a restyled text with the same characters still redraws.
        partes.push_back(t->htmlText() + "|" + std::to_string(t->textColor()) + "|" + trS(t->width()) + "x" +
                         trS(t->height()) + "|" + std::to_string(t->scrollV()));
        return;
    }
    if (auto* b = dynamic_cast<const Bitmap*>(&o)) {
        const auto& d = b->bitmapData();
        // "b0" is free to mean "no pixels" because store numbers start at 1.
        partes.push_back(!d || d->disposed() ? std::string("b0") : "b" + std::to_string(numeracao().numero(d)));
        return;
    }
    if (auto* c = dynamic_cast<const MovieClip*>(&o)) partes.push_back("f" + std::to_string(c->currentFrame()));
    auto* cont = o.asContainer();
    if (!cont) return;
    partes.push_back("n" + std::to_string(cont->numChildren()));
    if (!o.visible()) return;
    for (const auto& k : cont->children()) {
        if (partes.size() > LIMITE_PARTES) return;
        sub(*k, nivel + 1, partes);
    }
}

// --- report ---

std::string Item::descreve() const {
    auto alvo = objeto_.lock();
    if (!alvo) return "-";
    const DisplayObject& o = *alvo;
    std::string linha = textoRelatorio(o.qualifiedClassName(), 200) + "#" + textoRelatorio(o.name(), 100);
    auto pai = o.parent();
    linha += " | pai=" + (pai ? textoRelatorio(pai->qualifiedClassName(), 200) : std::string("-"));
    linha += " | blend=" + blendModeName(o.blendMode());
    std::string filtros;
    for (const auto& f : o.filterList()) {
        if (!filtros.empty()) filtros += ",";
        filtros += nomeCurto(f->qualifiedClassName());
        // Rows hold five values: 0, 6, 12 and 18 are each channel's own factor, and 4, 9, 14 and
        // 19 the offsets, hence the need for 20 entries.
        if (auto* m = dynamic_cast<const ColorMatrixFilter*>(f.get()); m && m->matrix.size() >= 20) {
            const auto& e = m->matrix;
            filtros += "[" + duasCasas(e[0]) + " " + duasCasas(e[6]) + " " + duasCasas(e[12]) + " " +
                       duasCasas(e[18]) + "/" + semCasas(e[4]) + " " + semCasas(e[9]) + " " + semCasas(e[14]) + " " +
                       semCasas(e[19]) + "]";
        }
    }
    linha += " | filtros=" + filtros;
    linha += " | txt=";
    if (auto* t = dynamic_cast<const TextField*>(&o)) {
        // A password field shows only its length, as at most 20 asterisks.
        linha += t->displayAsPassword() ? std::string(std::min<std::size_t>(util::utf16Length(t->text()), 20), '*')
                                        : textoRelatorio(t->text(), 20);
    }
    auto orig = limitesNoPalco(o);
    linha += " | orig=" + (orig ? textoRetangulo(*orig) : std::string("-"));
    auto img = proxy_ ? limitesNoPalco(*proxy_) : std::nullopt;
    linha += " | img=" + (img ? textoRetangulo(*img) : std::string("-"));
    linha += " | redes=" + std::to_string(redesenhos_);
    // A playing clip of 12 frames reads "mc=12p", a stopped one "mc=12s".
    if (auto* c = clipeMultiplo(o)) linha += " | mc=" + std::to_string(c->totalFrames()) + (c->isPlaying() ? "p" : "s");
    else linha += " | mc=-";
    // The last rendering error, which stays here even after later drawings succeed.
    linha += " | " + erro_;
    return linha;
}

} // namespace launcher
