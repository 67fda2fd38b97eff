#pragma once
// Geometry checks of what a screen shows: its controls (texts, buttons,
// cards, checkboxes) stay inside their place, none covers another, and no
// text is cut by its own field. A text counts by the area inside its
// field's gutter, where its glyphs are.
#include "launcher/Botao.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace launcher::teste {

struct Folha {
    std::string nome;
    std::shared_ptr<ambrel::DisplayObject> obj;
    ambrel::Rectangle caixa; // in the space that was asked for
};

inline std::string nomeDe(const ambrel::DisplayObject& obj) {
    if (auto* t = dynamic_cast<const ambrel::TextField*>(&obj)) return "text \"" + t->text() + "\"";
    if (auto* b = dynamic_cast<const Botao*>(&obj)) return "button \"" + b->texto() + "\"";
    return obj.name().empty() ? std::string("tap area") : "\"" + obj.name() + "\"";
}

// The visible controls under raiz: texts, buttons and anything that takes
// taps as a whole (a card, the checkbox row) count as one; pictures and
// drawings do not.
inline void juntaFolhas(const std::shared_ptr<ambrel::DisplayObject>& obj, const ambrel::DisplayObject& espaco,
                        std::vector<Folha>& out) {
    if (!obj || !obj->visible()) return;
    auto* sprite = dynamic_cast<ambrel::Sprite*>(obj.get());
    bool folha = dynamic_cast<ambrel::TextField*>(obj.get()) || dynamic_cast<Botao*>(obj.get()) ||
                 (sprite && sprite->buttonMode());
    if (folha) {
        auto caixa = obj->getBounds(espaco);
        if (auto* t = dynamic_cast<ambrel::TextField*>(obj.get()); t && t->scaleX() != 0) {
            // What shows of a text is inside the field's 2-unit gutter.
            double local = t->width() / t->scaleX();
            double margem = local > 0 ? 2 * caixa.width / local : 0;
            caixa = caixa.inflated(-margem, -margem);
        }
        out.push_back({nomeDe(*obj), obj, caixa});
        return;
    }
    if (auto* c = dynamic_cast<ambrel::DisplayObjectContainer*>(obj.get()))
        for (int i = 0; i < c->numChildren(); ++i) juntaFolhas(c->getChildAt(i), espaco, out);
}

inline std::vector<Folha> folhas(const ambrel::DisplayObjectContainer& raiz, const ambrel::DisplayObject& espaco) {
    std::vector<Folha> out;
    for (int i = 0; i < raiz.numChildren(); ++i) juntaFolhas(raiz.getChildAt(i), espaco, out);
    return out;
}

// Checks the controls under raiz against `lugar`, both measured in the
// space of `espaco` (raiz itself when none is given).
inline std::vector<Folha> confereControles(const ambrel::DisplayObjectContainer& raiz, const ambrel::Rectangle& lugar,
                                           const std::string& onde, const ambrel::DisplayObject* espaco = nullptr) {
    // Half a unit of slack for anti-aliased edges and rounding of text metrics.
    constexpr double folga = 0.5;
    auto fs = folhas(raiz, espaco ? *espaco : raiz);
    EXPECT_FALSE(fs.empty()) << onde;
    for (auto& f : fs) {
        auto& r = f.caixa;
        EXPECT_GE(r.x, lugar.x - folga) << onde << ": " << f.nome << " sticks out on the left";
        EXPECT_GE(r.y, lugar.y - folga) << onde << ": " << f.nome << " sticks out at the top";
        EXPECT_LE(r.right(), lugar.right() + folga) << onde << ": " << f.nome << " sticks out on the right";
        EXPECT_LE(r.bottom(), lugar.bottom() + folga) << onde << ": " << f.nome << " sticks out at the bottom";
        if (auto* t = dynamic_cast<ambrel::TextField*>(f.obj.get()); t && t->type() != "input") {
            EXPECT_EQ(t->maxScrollV(), 1) << onde << ": " << f.nome << " has lines below its field";
            EXPECT_LE(t->maxScrollH(), 0) << onde << ": " << f.nome << " runs past its field";
        }
    }
    for (std::size_t i = 0; i < fs.size(); ++i)
        for (std::size_t j = i + 1; j < fs.size(); ++j) {
            auto comum = fs[i].caixa.inflated(-folga, -folga).intersection(fs[j].caixa.inflated(-folga, -folga));
            EXPECT_TRUE(comum.isEmpty()) << onde << ": " << fs[i].nome << " and " << fs[j].nome << " overlap by "
                                         << comum.width << " x " << comum.height;
        }
    return fs;
}

// The object lies wholly inside the stage.
inline void confereNoPalco(const ambrel::DisplayObject& obj, const ambrel::Stage& palco, const std::string& onde) {
    auto caixa = obj.getBounds(palco);
    EXPECT_GE(caixa.x, 0) << onde;
    EXPECT_GE(caixa.y, 0) << onde;
    EXPECT_LE(caixa.right(), palco.stageWidth()) << onde;
    EXPECT_LE(caixa.bottom(), palco.stageHeight()) << onde;
}

} // namespace launcher::teste
