#include "launcher/Desenho.h"

#include "launcher/Idiomas.h"
#include "launcher/PassoGuardado.h"

#include "platform/core/Runtime.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/util/Text.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace launcher {

using namespace ambrel;

std::shared_ptr<TextField> Desenho::texto(double tamanho, std::uint32_t cor, bool negrito, double largura,
                                          const std::string& alinhar) {
    auto t = std::make_shared<TextField>();
    TextFormat f;
    f.font = "_sans";
    f.size = tamanho;
    f.color = cor;
    f.bold = negrito;
    f.align = alinhar;
    t->setDefaultTextFormat(f);
    t->setSelectable(false);
    // Arabic lines read from the right even when one starts with Latin text.
    if (Idiomas::codigo() == "ar") t->setTextDirection(TextDirection::RightToLeft);
    if (largura > 0) {
        t->setWordWrap(true);
        t->setMultiline(true);
        t->setWidth(largura);
    }
    // With a fixed width the field grows downwards and the format does the aligning. Without one,
    // a centred line grows to both sides of its middle.
    t->setAutoSize(largura > 0 ? "left" : (alinhar == "center" ? "center" : "left"));
    return t;
}

void Desenho::encaixa(TextField& campo, double largura, double escalaMinima) {
    // Back to full size first, so a field fitted before is measured at its natural width. For a
    // limit of 240, a width of 300 is scaled to 0.8; a width of 400 would need 0.6, stops at 0.75
    // and is then cut.
    campo.setScaleX(1);
    campo.setScaleY(1);
    const double w = campo.width();
    if (w <= largura || w <= 0) return;
    const double s = std::max(escalaMinima, largura / w);
    campo.setScaleX(s);
    campo.setScaleY(s);
    std::string texto = campo.text();
    std::size_t n = util::utf16Length(texto);
    while (n > 1 && campo.width() > largura) {
        --n;
        // Each try cuts the original text, so there is one ellipsis at most. The loop ends at one
        // unit, even if that is still too wide.
        campo.setText(util::utf16Substring(texto, 0, n) + "\u2026");
    }
}

std::string Desenho::alinhamentoCorpo() { return Idiomas::codigo() == "ar" ? "right" : "left"; }

void Desenho::caixa(Graphics& g, double x, double y, double largura, double altura, double raio, double opacidade) {
    g.lineStyle(2, cor::BORDA, 1);
    g.beginFill(cor::ESCURO, opacidade);
    // drawRoundRect takes the diameter of the corner, so a radius of 20 is passed as 40.
    g.drawRoundRect(x, y, largura, altura, raio * 2);
    g.endFill();
}

void Desenho::veu(Graphics& g, double opacidade) {
    g.beginFill(0x000000, opacidade);
    g.drawRect(-2000, -2000, 5360, 4800);
    g.endFill();
}

Rectangle Desenho::areaVisivel(const DisplayObject& obj) {
    auto st = obj.stage();
    if (!st) return {0, 0, 0, 0};
    Rectangle r{0, 0, double(st->stageWidth()), double(st->stageHeight())};
    if (st->screenWidth() > 0 && st->screenHeight() > 0) {
        const Point a = st->screenToStage({0, 0});
        const Point b = st->screenToStage({double(st->screenWidth()), double(st->screenHeight())});
        r = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // Into the object's space (the launcher's screens are neither turned nor
    // skewed: the corners stay corners).
    const Point p = obj.globalToLocal({r.x, r.y});
    const Point q = obj.globalToLocal({r.x + r.width, r.y + r.height});
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::abs(q.x - p.x), std::abs(q.y - p.y)};
}

std::string Desenho::escapaHtml(const std::string& texto) {
    std::string out;
    out.reserve(texto.size());
    // One pass over the input, so the "&" of an inserted entity is not escaped again. Quotes stay
    // as they are: the result fits between tags, not inside an attribute.
    for (char c : texto) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void Desenho::carregaImagem(const std::string& url, std::function<void(std::shared_ptr<BitmapData>)> pronto) {
    // Read and decoded on a thread of its own while the screen is built
    // (the background is a tenth of a first start); delivered on a later
    // frame, as a loader would: the screen is fully built (and usable)
    // before any picture arrives.
    std::shared_future<std::shared_ptr<BitmapData>> lendo;
    try {
        lendo = std::async(std::launch::async, [arquivo = File::fromUrl(url)]() -> std::shared_ptr<BitmapData> {
                    auto bytes = readFile(*arquivo);
                    return bytes ? imagecodec::decode(*bytes) : nullptr;
                }).share();
    } catch (...) {
        // An address that names no file, or no thread to spare: the failure
        // is reported where the picture is taken, as a failed read.
        std::promise<std::shared_ptr<BitmapData>> falha;
        falha.set_exception(std::current_exception());
        lendo = falha.get_future().share();
    }
    Runtime::instance().post([url, lendo, pronto = std::move(pronto)] {
        std::shared_ptr<BitmapData> dados;
        // A missing or broken picture: the screen goes on without it.
        bool lido = tentaPasso("reading the picture " + url, [&] { dados = lendo.get(); });
        if (lido && dados) pronto(dados);
    });
}

} // namespace launcher
