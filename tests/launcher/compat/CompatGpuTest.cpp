// The software filter proxies on a real stage (headless host, virtual clock):
// which objects get a proxy, the switch files, the frame loop's cadence and
// budget, the item's change detection and placement, and the faults mended
// around them (no presses on proxies, no proxy left behind, a still scene
// drawing nothing, bounded pixels, a safe report).
#include "launcher/CompatGpu.h"
#include "launcher/CompatItem.h"

#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "support/HeadlessScreen.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace ambrel;
using launcher::CompatGpu;
using launcher::ImagemCompat;
using launcher::Item;
using launcher::ModoDesempenho;

namespace {

// A container that reports the game's qualified class name it is given.
class Nomeado : public Sprite {
public:
    explicit Nomeado(std::string nome) : nome_(std::move(nome)) {}

protected:
    // The walk judges containers by this string, so a plain Sprite can stand in for a layout box,
    // an excluded view or a glow asset without the game's own classes.
    std::string nativeClassName() const override { return nome_; }

private:
    std::string nome_;
};

std::shared_ptr<GlowFilter> brilho(double blur = 8) {
    return std::make_shared<GlowFilter>(0xff8000, 1, blur, blur, 2, 1);
}

// The matrix is stored as given, whatever its length, so the cases can pass 19 entries or none at
// all.
std::shared_ptr<ColorMatrixFilter> matriz(std::vector<double> m) {
    auto f = std::make_shared<ColorMatrixFilter>();
    f->matrix = std::move(m);
    return f;
}

// The matrix is four rows of five, so index 0 is the red gain, 4 the red offset, 6 the green gain
// and 19 the alpha offset. identidade(0.01, 4) is therefore the identity with 0.01 added to red.
std::vector<double> identidade(double desvio = 0, std::size_t onde = 0) {
    std::vector<double> m = CompatGpu::IDENT();
    m[onde] += desvio;
    return m;
}

std::shared_ptr<Sprite> caixa(double w = 40, double h = 30, std::uint32_t cor = 0x3060c0) {
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(cor);
    s->graphics()->drawRect(0, 0, w, h);
    s->graphics()->endFill();
    return s;
}

// Width and height are fixed, so changing "12" to "13" leaves the bounds as they were and must be
// noticed from the text itself.
std::shared_ptr<TextField> texto(const std::string& t) {
    auto f = std::make_shared<TextField>();
    f->setWidth(120);
    f->setHeight(30);
    f->setText(t);
    return f;
}

// Counts the proxies below c by walking the display list, not by asking CompatGpu. A proxy left on
// the stage after its item has gone is thus still counted. c itself is not.
std::size_t imagensEm(const DisplayObjectContainer& c) {
    std::size_t n = 0;
    for (const auto& k : c.children()) {
        if (dynamic_cast<ImagemCompat*>(k.get())) ++n;
        if (auto* kc = k->asContainer()) n += imagensEm(*kc);
    }
    return n;
}

class CompatTest : public testsupport::LauncherTest {
protected:
    // Members are built in this order and destroyed in reverse: the storage directory exists
    // before the host starts and outlasts it.
    testsupport::TempStorage temp;
    std::unique_ptr<HeadlessHost> host = testsupport::headlessScreen();
    std::shared_ptr<Sprite> raiz = std::make_shared<Sprite>();

    CompatTest() { host->stage()->addChild(raiz); }

    // Writing the file changes nothing by itself. The new content counts from the next
    // CompatGpu::inicia or ModoDesempenho::le.
    void chave(const char* arquivo, const std::string& conteudo) {
        testsupport::TempStorage::write(temp.dir() / arquivo, conteudo);
    }
    // Starts the proxies and runs the first frame (which scans).
    void inicia() {
        CompatGpu::inicia(raiz);
        host->step(1);
    }
    // A proxy belongs directly above its object, at the next child index, so this lookup checks
    // the placement too. It gives null when the object has no parent, is the topmost child, or has
    // something other than a proxy above it.
    std::shared_ptr<ImagemCompat> proxyDe(const DisplayObjectRef& o) {
        auto p = o->parent();
        if (!p) return nullptr;
        const int i = p->getChildIndex(o);
        if (i + 1 >= p->numChildren()) return nullptr;
        return std::dynamic_pointer_cast<ImagemCompat>(p->getChildAt(i + 1));
    }
    // Compares by identity against the item list, while proxyDe looks in the display list; the two
    // can disagree when an item has no picture in place.
    bool proxiado(const DisplayObjectRef& o) {
        for (auto& x : CompatGpu::objetos())
            if (x == o) return true;
        return false;
    }
    // Makes every drawing cost `ms` of virtual time.
    void custoPorDesenho(double ms) {
        // The hook is static and can outlive the fixture, so the lambda keeps its own copy of the
        // clock handle instead of capturing this.
        auto c = clock;
        CompatGpu::aoDesenhar = [c, ms] { c->advance(ms); };
    }
};

// ---- which objects need a proxy

struct CasoPrecisa {
    const char* nome;
    // A factory, so that each object is built when its case runs, after the switches for that case
    // are set.
    std::function<DisplayObjectRef()> faz;
    // False makes the loop write and read a switch file with contornos=0 before judging the
    // object.
    bool contornos;
    bool precisa;
};

TEST_F(CompatTest, NeedsAProxyFollowsTheFiltersTheMaskAndTheLayerBlend) {
    // The filters are captured by value because the inner lambda runs long after com has returned
    // and its parameter is gone.
    auto com = [](std::vector<BitmapFilterRef> f) {
        return [f] {
            auto s = caixa();
            s->setFilters(f);
            return DisplayObjectRef(s);
        };
    };
    // The blended child is added last, above an ordinary box, so an erase or alpha child has
    // something in the layer to act on. The layer blend alone, with normal children, asks for no
    // proxy.
    auto camada = [](BlendMode filho) {
        return [filho] {
            auto s = std::make_shared<Sprite>();
            s->setBlendMode(BlendMode::Layer);
            s->addChild(caixa());
            auto k = caixa(10, 10);
            k->setBlendMode(filho);
            s->addChild(k);
            return DisplayObjectRef(s);
        };
    };
    // Dropping the last entry leaves an identity that is one value short. A matrix of the wrong
    // length is not taken for the identity, so the object still gets a proxy.
    auto vinteZero = identidade();
    vinteZero.pop_back();
    // The tolerance holds for gains and offsets alike: a green gain of 1.004 still counts as the
    // identity, an alpha offset of 0.0041 does not. Turning outlines off drops the glow as a
    // reason but not the tint beside it, and a mask or scroll rectangle rules the proxy out even
    // with a glow.
    const CasoPrecisa casos[] = {
        {"identity within 0.004", com({matriz(identidade(0.004, 6))}), true, false},
        {"identity past 0.004", com({matriz(identidade(0.0041, 19))}), true, true},
        {"an offset past 0.004", com({matriz(identidade(0.01, 4))}), true, true},
        {"19 entries", com({matriz(vinteZero)}), true, true},
        {"no matrix", com({matriz({})}), true, true},
        {"glow with outlines on", com({brilho()}), true, true},
        {"glow with outlines off", com({brilho()}), false, false},
        {"glow and a tint with outlines off", com({brilho(), matriz(identidade(0.5, 0))}), false, true},
        {"masked",
         [] {
             auto s = caixa();
             s->setFilters({brilho()});
             auto m = caixa();
             s->addChild(m);
             s->setMask(m);
             return DisplayObjectRef(s);
         },
         true, false},
        {"scroll rectangle",
         [] {
             auto s = caixa();
             s->setFilters({brilho()});
             s->setScrollRect(Rectangle{0, 0, 10, 10});
             return DisplayObjectRef(s);
         },
         true, false},
        {"layer with an erase child", camada(BlendMode::Erase), true, true},
        {"layer with an alpha child", camada(BlendMode::Alpha), true, true},
        {"layer with normal children", camada(BlendMode::Normal), true, false},
        {"no filter", com({}), true, false},
    };
    for (const auto& c : casos) {
        // The switch file of an earlier case stays on disk, so it is this reset, with no read
        // after it, that puts outlines back on for the next case.
        ModoDesempenho::reinicia();
        if (!c.contornos) {
            chave(ModoDesempenho::ARQUIVO, "contornos=0");
            ModoDesempenho::le(nullptr);
        }
        // The object returned by faz is a temporary that lives to the end of the full expression,
        // long enough for the call that takes it by reference.
        EXPECT_EQ(CompatGpu::precisa(*c.faz()), c.precisa) << c.nome;
    }
}

TEST_F(CompatTest, ClimbingTakesLayoutParentsButNeverTheStage) {
    auto plano = std::make_shared<Sprite>();
    auto coluna = std::make_shared<Nomeado>("com.quillsen.ui.controls.container::VBox");
    auto linha = std::make_shared<Nomeado>("com.quillsen.ui.controls.list::List");
    auto retrato = caixa();
    retrato->setFilters({brilho()});
    plano->addChild(coluna);
    coluna->addChild(linha);
    linha->addChild(retrato);
    raiz->addChild(plano);
    // From retrato the climb passes the List and then the VBox, and stops below plano, a plain
    // Sprite. The topmost layout container of the unbroken chain is the one taken.
    EXPECT_EQ(CompatGpu::sobe(retrato), coluna);
    EXPECT_EQ(CompatGpu::sobe(plano), plano);
    // The whole qualified name decides: the same HBox outside the container package is no layout
    // class.
    EXPECT_TRUE(CompatGpu::ehLayout("com.quillsen.ui.controls.container::HBox"));
    EXPECT_FALSE(CompatGpu::ehLayout("com.quillsen.ui.controls::HBox"));
    // A layout container right on the stage is taken, the stage never.
    auto solto = std::make_shared<Nomeado>("com.quillsen.ui.controls.container::HBox");
    auto filho = caixa();
    solto->addChild(filho);
    host->stage()->addChild(solto);
    EXPECT_EQ(CompatGpu::sobe(filho), solto);

    filho->setFilters({brilho()});
    inicia();
    // Only the leaves carry filters, yet the items belong to the containers: the scan finds the
    // filtered child and proxies what sobe returns for it.
    EXPECT_TRUE(proxiado(coluna));
    EXPECT_TRUE(proxiado(solto));
    EXPECT_FALSE(proxiado(retrato));
}

TEST_F(CompatTest, ExcludedClassesAndTheChildrenOfGlowAssetsGetNoProxy) {
    // Both the chat and the line inside it have a glow, so this shows that an excluded class shuts
    // out itself and what it contains.
    auto chat = std::make_shared<Nomeado>("chat.view::ChatNotic");
    auto linha = texto("[Guilda] oi");
    linha->setFilters({brilho()});
    chat->addChild(linha);
    chat->setFilters({brilho()});
    // The asset has no filter of its own; just its child has one, which the rule for glow assets
    // keeps from getting a proxy.
    auto asset = std::make_shared<Nomeado>("asset.battle::SkillGlowAsset");
    auto faisca = caixa(6, 6);
    faisca->setFilters({brilho()});
    asset->addChild(faisca);
    auto brilhante = std::make_shared<Nomeado>("asset.vehicle::SkillGlowAsset");
    brilhante->addChild(caixa());
    brilhante->setFilters({brilho()});
    raiz->addChild(chat);
    raiz->addChild(asset);
    raiz->addChild(brilhante);
    inicia();
    // The count of one also covers chat, which has a filter and is not looked up by itself below.
    EXPECT_EQ(CompatGpu::itens(), 1u);
    EXPECT_TRUE(proxiado(brilhante)); // the object itself is judged like any other
    EXPECT_FALSE(proxiado(faisca));
    EXPECT_FALSE(proxiado(linha));
}

TEST_F(CompatTest, ABlurredChildOfAPlayingClipIsNotProxiedButItsChildrenAreWalked) {
    // Each frame places the same character at the same depth, shifted by one pixel per frame, so
    // the clip describes one moving child: x is 0 in the first frame and 11 in the twelfth.
    auto fazClipe = [](int quadros, std::function<DisplayObjectRef()> parte) {
        auto t = std::make_shared<Timeline>();
        for (int i = 0; i < quadros; ++i) {
            FramePlacement p;
            p.depth = 1;
            p.characterId = 1;
            p.matrix = Matrix::translation(i, 0);
            p.create = parte;
            t->frames.push_back({p});
        }
        return MovieClip::create(t);
    };
    // The factory below writes this variable whenever the clip builds its child, so the checks
    // look at the instance made last.
    std::shared_ptr<Sprite> dentro;
    auto aura = fazClipe(12, [&] {
        auto s = caixa();
        s->setFilters({std::make_shared<BlurFilter>(6, 6, 1)});
        dentro = caixa(5, 5);
        dentro->setFilters({brilho()});
        s->addChild(dentro);
        return DisplayObjectRef(s);
    });
    std::shared_ptr<TextField> legenda;
    // A blurred text keeps its proxy even in a clip of several frames; the exception is for other
    // kinds of children.
    auto textual = fazClipe(4, [&] {
        legenda = texto("aura");
        legenda->setFilters({std::make_shared<BlurFilter>(4, 4, 1)});
        return DisplayObjectRef(legenda);
    });
    std::shared_ptr<Sprite> parado;
    // A clip of a single frame never plays, so its blurred child is treated like any still object.
    auto umQuadro = fazClipe(1, [&] {
        parado = caixa();
        parado->setFilters({std::make_shared<BlurFilter>(6, 6, 1)});
        return DisplayObjectRef(parado);
    });
    raiz->addChild(aura);
    raiz->addChild(textual);
    raiz->addChild(umQuadro);
    // Checked before the start, so that a failure here points at the rule itself and not at the
    // walk that applies it.
    ASSERT_TRUE(CompatGpu::animadoComDesfoque(*aura->getChildAt(0)));
    inicia();
    EXPECT_FALSE(proxiado(aura->getChildAt(0)));
    EXPECT_TRUE(proxiado(dentro));
    EXPECT_TRUE(proxiado(legenda));
    EXPECT_TRUE(proxiado(parado));
}

// ---- switch files

TEST_F(CompatTest, TheModeSwitchIsItsContentWithoutWhiteSpace) {
    struct Caso {
        // No value means no file at all, which is not the same as an empty file: the first gives
        // "proxy", the second an empty mode.
        std::optional<std::string> conteudo;
        std::string modo;
    };
    // The order of the rows matters. The oversized file is expected to give "nada" because the row
    // before it set that mode. In the last row the byte ff is not valid UTF-8 and comes back as
    // the replacement character, bytes ef bf bd.
    const Caso casos[] = {
        {std::nullopt, "proxy"},
        {std::string(" relatorio\n"), "relatorio"},
        {std::string(""), ""},
        {std::string("na da"), "nada"},
        {std::string(4097, 'x'), "nada"}, // larger than 4 KiB: as missing, the mode in force stays
        {std::string("pr\xffoxy"), "pr\xef\xbf\xbdoxy"},
    };
    EXPECT_EQ(CompatGpu::modo(), "desligado");
    for (const auto& c : casos) {
        // Clears the file of the previous case; removing a file that does not exist returns false
        // and does not throw.
        std::filesystem::remove(temp.dir() / CompatGpu::ARQUIVO_MODO);
        if (c.conteudo) chave(CompatGpu::ARQUIVO_MODO, *c.conteudo);
        // No frame is stepped: the mode must be in force as soon as the start returns, also when
        // the proxies were started before.
        CompatGpu::inicia(raiz);
        EXPECT_EQ(CompatGpu::modo(), c.modo) << (c.conteudo ? *c.conteudo : "(missing)");
    }
}

TEST_F(CompatTest, ThePerformanceSwitchReadsTheLastContornosPair) {
    struct Caso {
        const char* texto;
        bool contornos;
    };
    const Caso casos[] = {
        {"x=1;contornos=0;", false}, {"contornos=", true},           {"contornos=0;contornos=1", true},
        {" contornos = 0 \n", false}, {"contornos=0=1", true},       {"outra=0", true},
        {"contornos=no", true},       {";;contornos=0;;", false},    {"", true},
    };
    // The second argument is true, so a text without a usable contornos pair must come out true.
    // Of two pairs the later one wins: "contornos=0;contornos=1" gives true.
    for (const auto& c : casos) EXPECT_EQ(ModoDesempenho::contornosDe(c.texto, true), c.contornos) << c.texto;
    EXPECT_EQ(ModoDesempenho::nome(), "normal");
    chave(ModoDesempenho::ARQUIVO, "x=1;contornos=0;");
    ModoDesempenho::le(nullptr);
    EXPECT_EQ(ModoDesempenho::nome(), "c0");
    // The file asks for outlines on while the value in force is off, so a reader that accepted its
    // 5011 bytes would flip the result checked below.
    chave(ModoDesempenho::ARQUIVO, "contornos=1" + std::string(5000, ' '));
    ModoDesempenho::le(nullptr); // too large: as missing
    EXPECT_FALSE(ModoDesempenho::contornos());
}

// ---- the frame loop

TEST_F(CompatTest, ScansEvery25FramesAndNadaCountsFramesButDrawsNothing) {
    auto a = caixa();
    a->setFilters({brilho()});
    raiz->addChild(a);
    chave(CompatGpu::ARQUIVO_MODO, "nada");
    inicia();
    host->step(30);
    // One frame from inicia and 30 more make the 31 counted frames. They include a scan, yet no
    // item appears and no drawing time adds up.
    EXPECT_EQ(CompatGpu::itens(), 0u);
    EXPECT_EQ(CompatGpu::quadrosAcum(), 31);
    EXPECT_EQ(CompatGpu::msAcum(), 0);
    EXPECT_DOUBLE_EQ(a->alpha(), 1);

    chave(CompatGpu::ARQUIVO_MODO, "proxy");
    CompatGpu::inicia(raiz);
    host->step(1); // frames since the last scan are past 25 already
    EXPECT_TRUE(proxiado(a));
    auto b = caixa();
    b->setFilters({brilho()});
    raiz->addChild(b);
    // The step that found a also restarted the count, and b came after it. So b stays unseen for
    // 24 frames and is found on the 25th.
    host->step(24);
    EXPECT_FALSE(proxiado(b));
    host->step(1);
    EXPECT_TRUE(proxiado(b));
    // "nada" at the next start undoes every item at once.
    chave(CompatGpu::ARQUIVO_MODO, "nada");
    // No frame follows this start: the items, their images, the hidden alpha and the reserved
    // pixels must be undone within the call itself.
    CompatGpu::inicia(raiz);
    EXPECT_EQ(CompatGpu::itens(), 0u);
    EXPECT_EQ(imagensEm(*host->stage()), 0u);
    EXPECT_DOUBLE_EQ(a->alpha(), 1);
    EXPECT_EQ(CompatGpu::bytesPixels(), 0u);
}

TEST_F(CompatTest, ChangeChecksAreStaggeredAndSkippedNoticesCheckEverything) {
    std::vector<std::shared_ptr<TextField>> textos;
    for (int i = 0; i < 3; ++i) {
        textos.push_back(texto("12"));
        textos.back()->setY(40.0 * i);
        textos.back()->setFilters({brilho()});
        raiz->addChild(textos.back());
    }
    inicia();
    // Three frames give each item its turn for a check, so the counts read later start from
    // settled items.
    host->step(3);
    std::vector<int> antes;
    // Reads how often each item was drawn from its report line, in item order. Starting with one
    // zero per item and stopping at that size keeps the index in range whatever the report holds.
    auto redes = [&] {
        std::vector<int> r;
        for (auto& o : CompatGpu::objetos()) (void)o, r.push_back(0);
        std::size_t i = 0;
        for (const auto& linha : CompatGpu::linhasRelatorio()) {
            auto p = linha.find("redes=");
            // The 6 skips "redes=", and atoi stops at the first character that is not a digit, so
            // the rest of the line does no harm.
            if (p != std::string::npos && i < r.size()) r[i++] = std::atoi(linha.c_str() + p + 6);
        }
        return r;
    };
    for (auto& t : textos) t->setText("13");
    auto r0 = redes();
    int passos = 0;
    // Holds the frame on which each item was first redrawn, with -1 for not yet.
    std::vector<int> quando(3, -1);
    while (passos < 3) {
        host->step(1);
        ++passos;
        auto r = redes();
        for (int i = 0; i < 3; ++i)
            if (quando[i] < 0 && r[i] > r0[i]) quando[i] = passos;
    }
    // Each item is checked on one frame of three, each on its own frame.
    std::sort(quando.begin(), quando.end());
    EXPECT_EQ(quando, (std::vector<int>{1, 2, 3}));

    // Three exit-frame notices without an enter-frame one: the next frame checks all.
    for (auto& t : textos) t->setText("14");
    r0 = redes();
    for (int i = 0; i < 3; ++i) CompatGpu::quadro();
    host->step(1);
    auto r = redes();
    // A single frame has passed, in which the normal stagger would have reached one of the three
    // items.
    for (int i = 0; i < 3; ++i) EXPECT_GT(r[i], r0[i]) << i;
}

TEST_F(CompatTest, TheBudgetHoldsBackNeverDrawnAndChangedItems) {
    std::vector<std::shared_ptr<Sprite>> todos;
    for (int i = 0; i < 5; ++i) {
        todos.push_back(caixa());
        todos.back()->setX(50.0 * i);
        todos.back()->setFilters({brilho()});
        raiz->addChild(todos.back());
    }
    custoPorDesenho(6);
    inicia();
    int ocultos = 0;
    for (auto& o : todos) ocultos += std::fabs(o->alpha() - Item::OCULTO) < 0.002 ? 1 : 0;
    // 6, 12, 18 ms: the third drawing passes the 16 ms budget, the others wait unhidden.
    EXPECT_EQ(ocultos, 3);
    // The two drawings left over cost 12 ms and fit into this frame's 16 ms, so now all five
    // objects are hidden behind their proxies.
    host->step(1);
    for (auto& o : todos) EXPECT_NEAR(o->alpha(), Item::OCULTO, 0.002);
    // A change seen past the budget waits: the object shows unhidden, its proxy hidden.
    host->step(2);
    for (auto& o : todos) o->graphics()->drawRect(0, 0, 60, 5);
    // One drawing at 20 ms already uses up a frame. Five items checked over three frames mean that
    // some frame has at least two changed items to draw, so at least one must wait.
    CompatGpu::aoDesenhar = [c = clock] { c->advance(20); };
    int pendentes = 0;
    for (int i = 0; i < 3; ++i) {
        host->step(1);
        for (auto& o : todos)
            if (std::fabs(o->alpha() - 1) < 1e-9) {
                // The waiting item keeps its proxy in place, hidden. If it stayed visible, the old
                // picture would lie on top of the object that is shown again.
                auto p = proxyDe(o);
                ASSERT_TRUE(p);
                EXPECT_FALSE(p->visible());
                // Counts an object once for each frame it waits, so the total depends on how the
                // checks fall and is compared with zero only.
                ++pendentes;
            }
    }
    EXPECT_GT(pendentes, 0);
    CompatGpu::aoDesenhar = nullptr;
    // Without the hook the drawings cost no virtual time, and six frames give each item two turns
    // to catch up.
    host->step(6);
    for (auto& o : todos) {
        EXPECT_NEAR(o->alpha(), Item::OCULTO, 0.002);
        EXPECT_TRUE(proxyDe(o)->visible());
    }
}

// ---- one item

TEST_F(CompatTest, AnItemFollowsAlphaParentTextAndScale) {
    auto a = caixa();
    a->setFilters({brilho(8)});
    a->setX(100);
    a->setY(50);
    raiz->addChild(a);
    inicia();
    auto p = proxyDe(a);
    ASSERT_TRUE(p);
    EXPECT_NEAR(a->alpha(), Item::OCULTO, 0.002);
    // The glow's margin: larger than the object, its offset negative.
    ASSERT_TRUE(p->bitmapData());
    EXPECT_GT(p->bitmapData()->width(), 40);
    auto b = p->getBounds(*host->stage());
    EXPECT_LT(b.x, 100);
    EXPECT_LT(b.y, 50);
    EXPECT_GT(b.right(), 140);

    // The item finds an alpha that is not its own hiding value, takes it as the game's wish,
    // passes it to the proxy and hides the object again.
    a->setAlpha(0.5); // the game fades it
    host->step(1);
    EXPECT_NEAR(a->alpha(), Item::OCULTO, 0.002);
    EXPECT_NEAR(p->alpha(), 0.5, 0.002);
    // 0.005 is too close to the hiding value to be told from it, so the proxy keeps the 0.5 it
    // already had.
    a->setAlpha(0.005); // counts as hidden
    host->step(1);
    EXPECT_NEAR(p->alpha(), 0.5, 0.002);

    auto outro = std::make_shared<Sprite>();
    raiz->addChild(outro);
    outro->addChild(caixa());
    outro->addChild(a);
    outro->addChild(caixa());
    host->step(1);
    // The same proxy must have moved along, not a new one. The order in outro is now box, a,
    // proxy, box.
    EXPECT_EQ(proxyDe(a), p);

    // A text 12 -> 13 of unchanged size.
    auto t = texto("12");
    t->setFilters({brilho()});
    raiz->addChild(t);
    // The text was added after the first scan, so up to 25 frames pass before the next scan finds
    // it.
    host->step(25);
    auto pt = proxyDe(t);
    ASSERT_TRUE(pt);
    // A copy is needed because the item may draw the new text into the same bitmap; the comparison
    // would then look at one picture twice.
    auto antes = pt->bitmapData() ? pt->bitmapData()->clone() : nullptr;
    t->setText("13");
    host->step(3);
    ASSERT_TRUE(antes);
    bool mudou = false;
    for (int y = 0; y < antes->height() && !mudou; ++y)
        for (int x = 0; x < antes->width() && !mudou; ++x)
            mudou = antes->getPixel32(x, y) != pt->bitmapData()->getPixel32(x, y);
    EXPECT_TRUE(mudou);
}

TEST_F(CompatTest, AParentScaledTwiceIsSeenAtTheEighthCheck) {
    auto pai = std::make_shared<Sprite>();
    auto a = caixa();
    a->setFilters({brilho(2)});
    pai->addChild(a);
    raiz->addChild(pai);
    inicia();
    auto p = proxyDe(a);
    ASSERT_TRUE(p && p->bitmapData());
    const int largura = p->bitmapData()->width();
    pai->setScaleX(2);
    pai->setScaleY(2);
    // Checks come every third frame; the eighth check comes within 8 checks.
    bool visto = false;
    for (int i = 0; i < 3 * 8 && !visto; ++i) {
        host->step(1);
        // Twice the scale adds about 40 pixels to the 40 pixel box, so a gain above 30 cannot come
        // from a slightly larger glow margin.
        visto = p->bitmapData() && p->bitmapData()->width() > largura + 30;
    }
    EXPECT_TRUE(visto);
    auto b = p->getBounds(*host->stage());
    // The picture is drawn at twice the size and the proxy shrinks it by two inside the parent,
    // whose scale brings it back. A bitmap 90 pixels wide covers 45 units in the parent and 90 on
    // the stage.
    EXPECT_NEAR(b.width, p->bitmapData()->width() / 2.0 * 2, 1.5);
}

TEST_F(CompatTest, TooLargeOrNotFiniteDrawingsAreRefused) {
    // It has few pixels, 2100 * 18 = 37800, but one very long side.
    auto largo = caixa(2100, 18);
    largo->setFilters({brilho()});
    auto pai = std::make_shared<Sprite>();
    auto nan = caixa();
    nan->setFilters({brilho()});
    pai->addChild(nan);
    // The object itself is ordinary; the infinite scale comes from its parent. Zero times infinity
    // is not a number, so its bounds on the stage cannot be used for a size.
    pai->setMatrix(Matrix{std::numeric_limits<double>::infinity(), 0, 0, 1, 0, 0});
    raiz->addChild(largo);
    raiz->addChild(pai);
    inicia();
    EXPECT_TRUE(CompatGpu::recusado(*largo));
    EXPECT_TRUE(CompatGpu::recusado(*nan));
    // A refused object must stay visible, since no picture takes its place.
    EXPECT_DOUBLE_EQ(largo->alpha(), 1);
    EXPECT_EQ(imagensEm(*host->stage()), 0u);
    // 30 frames include another scan, which must pass over the refused object although its filter
    // is still there.
    host->step(30);
    EXPECT_FALSE(proxiado(largo)); // never again

    // All proxies together stay within the pixel allowance.
    CompatGpu::reinicia();
    // Leaves 100 bytes, room for 25 pixels at four bytes each, while the 40 by 30 box needs 1200
    // pixels even without its glow margin.
    ASSERT_TRUE(CompatGpu::reservaPixels(CompatGpu::LIMITE_BYTES_PIXELS - 100));
    auto a = caixa();
    a->setFilters({brilho()});
    raiz->addChild(a);
    inicia();
    EXPECT_TRUE(CompatGpu::recusado(*a));
    CompatGpu::liberaPixels(CompatGpu::LIMITE_BYTES_PIXELS - 100);
    // Zero after giving back the test's own share shows that the refused drawings kept nothing
    // reserved.
    EXPECT_EQ(CompatGpu::bytesPixels(), 0u);
}

// ---- mended faults

TEST_F(CompatTest, APressOnAProxyReachesTheObjectBeneath) {
    auto botao = caixa(60, 60);
    botao->setFilters({brilho()});
    botao->setX(200);
    botao->setY(200);
    int cliques = 0;
    botao->addEventListener(MouseEvent::CLICK, Function::make([&](const Args&) {
                                ++cliques;
                                return Value();
                            }));
    raiz->addChild(botao);
    inicia();
    ASSERT_TRUE(proxyDe(botao));
    // The glow's margin lies outside the button: a tap there hits no proxy either.
    host->tap(230, 230);
    // The proxy lies above the button in the child order, so a proxy that took part in hit testing
    // would have swallowed this click.
    EXPECT_EQ(cliques, 1);
    for (auto& o : host->stage()->getObjectsUnderPoint({230, 230}))
        EXPECT_EQ(dynamic_cast<ImagemCompat*>(o.get()), nullptr);
}

TEST_F(CompatTest, NoProxyIsLeftBehind) {
    auto painel = std::make_shared<Sprite>();
    raiz->addChild(painel);
    auto icone = caixa();
    icone->setFilters({brilho()});
    painel->addChild(icone);
    auto solto = caixa();
    solto->setFilters({brilho()});
    painel->addChild(solto);
    inicia();
    ASSERT_EQ(imagensEm(*painel), 2u);
    painel->removeChild(icone);
    host->step(1);
    EXPECT_EQ(imagensEm(*painel), 1u);
    // The test still holds icone, so it can check that the alpha from before the hiding came back.
    EXPECT_DOUBLE_EQ(icone->alpha(), 1);
    // Removed and released: the weak key is gone, the proxy still goes.
    painel->removeChild(solto);
    // With the last reference dropped the object is destroyed before the next frame, so the item
    // must clean up without it.
    solto.reset();
    host->step(1);
    EXPECT_EQ(imagensEm(*painel), 0u);
    EXPECT_EQ(CompatGpu::itens(), 0u);
    EXPECT_EQ(CompatGpu::bytesPixels(), 0u);
}

TEST_F(CompatTest, AStillSceneDrawsNothingOnceTheProxiesSettle) {
    for (int i = 0; i < 4; ++i) {
        auto a = caixa();
        // The half pixel makes a trap for rounding: a proxy whose position was rounded anew on
        // each frame could keep nudging itself and cause drawing.
        a->setX(60.0 * i + 10.5);
        a->setY(20);
        a->setFilters({brilho()});
        raiz->addChild(a);
    }
    auto t = texto("parado");
    t->setY(100);
    t->setFilters({brilho()});
    raiz->addChild(t);
    inicia();
    host->step(30);
    // Draws what the settling left over, so the count below starts from a clean screen.
    host->renderNow();
    int desenhados = 0;
    // 100 frames cover four scans and many checks of each item, and neither may mark anything as
    // changed.
    for (int i = 0; i < 100; ++i) {
        host->step(1);
        desenhados += host->renderNow() ? 1 : 0;
    }
    EXPECT_EQ(desenhados, 0);
}

TEST_F(CompatTest, TheHashesSeeRotationDrawingsAndPartsPastTheLimit) {
    // A child turned 90 degrees with unchanged bounds.
    auto a = std::make_shared<Sprite>();
    auto quadrado = caixa(20, 20);
    quadrado->setX(10);
    quadrado->setY(10);
    a->addChild(quadrado);
    a->setFilters({brilho()});
    // A pie redrawn in place.
    auto b = std::make_shared<Sprite>();
    b->graphics()->beginFill(0x808080);
    b->graphics()->drawRect(0, 0, 30, 30);
    b->graphics()->endFill();
    auto torta = std::make_shared<Shape>();
    torta->graphics()->beginFill(0x202020);
    torta->graphics()->drawRect(0, 0, 10, 10);
    b->addChild(torta);
    b->setFilters({brilho()});
    b->setX(100);
    // A list of 500 parts, the 450th changing, in a holder whose later
    // children lie past the walks' limit.
    auto c = std::make_shared<Sprite>();
    auto lista = std::make_shared<Sprite>();
    std::vector<std::shared_ptr<Sprite>> partes;
    for (int i = 0; i < 500; ++i) {
        auto p = std::make_shared<Sprite>();
        p->setX(i % 25);
        lista->addChild(p);
        partes.push_back(p);
    }
    c->addChild(lista);
    c->addChild(caixa(30, 30));
    // After the limit, a later sibling of the list changing.
    auto depois = caixa(10, 10);
    c->addChild(depois);
    c->setFilters({brilho()});
    c->setX(200);
    raiz->addChild(a);
    raiz->addChild(b);
    raiz->addChild(c);
    inicia();
    host->step(3);
    auto desenhos = [] { return CompatGpu::desenhos(); };
    struct Caso {
        const char* nome;
        std::function<void()> muda;
    };
    // A turn by 90 degrees moves the 20 by 20 square from x 0..20 to -20..0 about its origin. With
    // x set to 30 it covers 10..30 again, the same as before, so the bounds give no hint of the
    // change.
    const Caso casos[] = {
        {"turned 90 degrees", [&] { quadrado->setRotation(90), quadrado->setX(30); }},
        {"pie redrawn", [&] { torta->graphics()->clear(), torta->graphics()->beginFill(0x202020),
                               torta->graphics()->drawRect(0, 0, 10, 10); }},
        {"450th part moved", [&] { partes[449]->graphics()->drawRect(0, 0, 1, 1); }},
        {"a part past the limit redrawn", [&] { depois->graphics()->beginFill(0xff0000), depois->graphics()->drawRect(0, 0, 4, 4); }},
    };
    // The cases run one after another on the same scene and the count is shared by all items.
    // Nothing else changes meanwhile, so a rise belongs to the case just run. Three frames cover
    // the turn of each item.
    for (const auto& caso : casos) {
        const int antes = desenhos();
        caso.muda();
        host->step(3);
        EXPECT_GT(desenhos(), antes) << caso.nome;
    }
}

TEST_F(CompatTest, TheReportKeepsSecretsAndOneLinePerItem) {
    auto senha = texto("segredo");
    senha->setDisplayAsPassword(true);
    senha->setFilters({brilho()});
    auto quebra = texto("linha1\nlinha2\tfim");
    quebra->setName("nome\ncom quebra");
    quebra->setY(40);
    quebra->setFilters({brilho()});
    auto longo = texto("ãããããããããããããããããããããããããããããããã");
    longo->setY(80);
    longo->setFilters({brilho()});
    raiz->addChild(senha);
    raiz->addChild(quebra);
    raiz->addChild(longo);
    chave(CompatGpu::ARQUIVO_MODO, "relatorio");
    inicia();
    // Ends the report's time window at one stroke; the next frame then writes the file.
    clock->advance(CompatGpu::JANELA_MS);
    host->step(1);
    const auto relatorio = testsupport::TempStorage::read(temp.dir() / CompatGpu::ARQUIVO_RELATORIO);
    ASSERT_FALSE(relatorio.empty());
    EXPECT_EQ(relatorio.find("segredo"), std::string::npos);
    // Seven stars for the seven letters of the hidden text: the length shows, the content does
    // not.
    EXPECT_NE(relatorio.find("txt=*******"), std::string::npos);
    EXPECT_NE(relatorio.find("txt=linha1 linha2 fim"), std::string::npos);
    EXPECT_NE(relatorio.find("#nome com quebra"), std::string::npos);
    // The long text is cut after 20 letters, not 20 bytes. Each letter takes two bytes in UTF-8,
    // hence the 40 bytes replaced here, and the bar right after them shows that no half letter
    // follows.
    EXPECT_NE(relatorio.find("txt=" + std::string(20 * 2, '\0').replace(0, 40, "ãããããããããããããããããããã") + " |"),
              std::string::npos);
    EXPECT_NE(relatorio.find("=== canto"), std::string::npos);
    // Three item lines, the marker, the corner lines (the text field at the top left).
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    // The comparison includes the end, so text after the last line break is kept, as an empty line
    // if there is none. After that piece inicio is one past the size and the loop ends.
    while (inicio <= relatorio.size()) {
        auto fim = relatorio.find('\n', inicio);
        if (fim == std::string::npos) fim = relatorio.size();
        linhas.push_back(relatorio.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    ASSERT_GE(linhas.size(), 4u);
    EXPECT_EQ(linhas[3], "=== canto");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(linhas[i].find("flash.text::TextField#"), std::string::npos) << linhas[i];
        EXPECT_NE(linhas[i].find(" | filtros=GlowFilter | "), std::string::npos) << linhas[i];
        // Each item was drawn just once by the time of the report, as nothing in the scene
        // changed.
        EXPECT_NE(linhas[i].find(" | redes=1 | mc=-"), std::string::npos) << linhas[i];
    }
    bool canto = false;
    for (std::size_t i = 4; i < linhas.size(); ++i)
        canto = canto || linhas[i].find("/Sprite/TextField[a0.004] (x=") == 0;
    EXPECT_TRUE(canto) << relatorio;
}

// ---- the picture: proxies on, proxies off

TEST_F(CompatTest, TheProxiedSceneLooksLikeTheSceneDrawnAlone) {
    auto titulo = texto("Batalha");
    titulo->setX(40);
    titulo->setY(30);
    titulo->setFilters({brilho(10)});
    auto chefe = caixa(120, 90, 0x8090a0);
    chefe->setX(200);
    chefe->setY(100);
    // Brightens red and dims the rest. The box colour 8090a0 becomes red 128 * 1.4 + 30 = 209,
    // green 144 * 0.6 = 86 and blue 160 * 0.6 = 96.
    chefe->setFilters({matriz({1.4, 0, 0, 0, 30, 0, 0.6, 0, 0, 0, 0, 0, 0.6, 0, 0, 0, 0, 0, 1, 0})});
    auto retrato = caixa(44, 44, 0xc08060);
    retrato->setX(400);
    retrato->setY(100);
    retrato->setFilters({std::make_shared<DropShadowFilter>(4, 45, 0, 0.8, 4, 4, 1, 1)});
    // Has no filter; the erase child inside the layer is what asks for the proxy. It cuts the top
    // 30 rows out of the circle.
    auto orbe = std::make_shared<Sprite>();
    orbe->setBlendMode(BlendMode::Layer);
    auto vermelho = std::make_shared<Shape>();
    vermelho->graphics()->beginFill(0xd02020);
    vermelho->graphics()->drawCircle(40, 40, 38);
    auto corte = std::make_shared<Shape>();
    corte->graphics()->beginFill(0xffffff);
    corte->graphics()->drawRect(0, 0, 80, 30);
    corte->setBlendMode(BlendMode::Erase);
    orbe->addChild(vermelho);
    orbe->addChild(corte);
    orbe->setX(500);
    orbe->setY(200);
    // An opaque ground, added first so that it lies beneath the rest: the glow, the shadow and the
    // erased hole are compared as blended over a known colour.
    auto fundo = caixa(1000, 600, 0x201418);
    raiz->addChild(fundo);
    for (DisplayObjectRef o : std::vector<DisplayObjectRef>{titulo, chefe, retrato, orbe}) raiz->addChild(o);

    // Drawn before the proxies start, so these samples are the scene with its filters applied
    // directly.
    host->renderNow();
    std::vector<std::uint32_t> sozinho;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 1000; x += 2) sozinho.push_back(host->readPixel(x, y));
    inicia();
    host->step(5);
    // Without this check the comparison could pass simply because no object had been proxied.
    ASSERT_EQ(CompatGpu::itens(), 4u);
    host->renderNow();
    int pior = 0;
    std::size_t i = 0;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 1000; x += 2, ++i) {
            const std::uint32_t a = sozinho[i], b = host->readPixel(x, y);
            // The shifts 0, 8, 16 and 24 compare the four channels apart, so a small error in a
            // high channel does not count as a huge difference.
            for (int s = 0; s < 32; s += 8)
                pior = std::max(pior, std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
        }
    EXPECT_LE(pior, 3) << "levels of the largest difference";
}

} // namespace

namespace {

TEST_F(CompatTest, TheCornerLinesStopAt400) {
    // The fields stay at the origin, so all 450 lie in the corner. They carry no filter, so there
    // are no item lines and the marker comes first.
    for (int i = 0; i < 450; ++i) {
        auto t = texto("t" + std::to_string(i));
        t->setWidth(20);
        raiz->addChild(t);
    }
    inicia();
    const auto linhas = CompatGpu::linhasRelatorio();
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.front(), "=== canto");
    // The marker is not part of the limit: 400 corner lines and the marker make 401, and the
    // remaining 50 fields are left out.
    EXPECT_EQ(linhas.size(), 1 + CompatGpu::LIMITE_LINHAS_CANTO);
    EXPECT_EQ(linhas[1], "/Sprite/TextField (x=0, y=0, w=20, h=30) txt=t0");
}

} // namespace
