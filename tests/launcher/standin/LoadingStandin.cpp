// Stand-in for the loading shell: the document class "Loading" reads its
// start parameters, sets up the resource framework as the shell does, fills
// the md5 tables from the resource check list and shows one resource of each
// kind the framework loads. The launcher's road and its tests use it until
// the real shell takes its place; they read what it loaded through its
// statics (`recursosProntos`, `recursosMostrados`).
#include "framework/utils/ClassUtils.h"
#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/core/StageReferance.h"
#include "framework/effect/FrameworkClasses.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Record.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/movie/ModuleHost.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Random.h"
#include "platform/util/Trace.h"
#include "platform/util/Xml.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::DomainResourceLoad;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;

// A static inside a function is built on first call, so the module's start-up function can fill it
// whatever the order of other static objects. The accessors below work the same way, and each
// hands out a reference that callers can write through.
std::vector<std::string>& recebidos() {
    static std::vector<std::string> r;
    return r;
}
RecordRef& parametros() {
    static RecordRef p;
    return p;
}
// The code domain this module was registered in. `init` passes it to the loader context, so it has
// to be stored before a screen reaches the stage.
DomainRef& dominio() {
    static DomainRef d;
    return d;
}
// Raised by the `Loading` constructor and never lowered, so it counts objects made, not objects
// still alive.
int& instancias() {
    static int n = 0;
    return n;
}

// What this start showed, for the launcher's road and tests.
struct Relatorio {
    // Set once every tile has answered, even if some answered with nothing. A reader that needs
    // success must also look at `faltando`.
    bool pronto = false;
    std::vector<std::string> mostrados;
    std::vector<std::string> faltando;
};
Relatorio& relatorio() {
    static Relatorio r;
    return r;
}

// Joins with a bare comma: "7.png" and "ola.txt" give "7.png,ola.txt", and an empty list gives an
// empty string. Names are not escaped, so a name holding a comma could not be told apart from two
// names.
std::string juntos(std::vector<std::string> v) {
    std::string out;
    for (auto& n : v) out += (out.empty() ? "" : ",") + n;
    return out;
}

// A centred, unselectable caption. The height of 1.6 times the font size suits a single line, for
// example 44.8 for size 28; a caller with longer text has to set its own height afterwards.
TextFieldRef texto(const std::string& s, double size, std::uint32_t cor, double largura) {
    auto campo = std::make_shared<TextField>();
    campo->setWidth(largura);
    campo->setHeight(size * 1.6);
    TextFormat fmt;
    fmt.font = "_sans";
    fmt.size = size;
    fmt.color = cor;
    fmt.align = std::string("center");
    campo->setDefaultTextFormat(fmt);
    campo->setSelectable(false);
    campo->setText(s);
    return campo;
}

// The resources shown, one tile each, in this order.
struct Peca {
    const char* nome;    // reported name
    const char* legenda; // caption under the tile
};
// The position in this table is the tile's identity. `pecas_`, `respondidos_` and the literal 0 to
// 4 passed to `chegou` all use it, so moving a row means changing those numbers too.
constexpr Peca kPecas[] = {{"fundo1.jpg", "fundo1.jpg (imagem)"},
                           {"7.png", "7.png (módulo)"},
                           {"hero01.bswf", "hero01.bswf (pacote)"},
                           {"selo.png", "selo.png (TavBaixa)"},
                           {"ola.txt", "ola.txt (texto)"}};
constexpr int kTotalPecas = static_cast<int>(std::size(kPecas));
// Five tiles of 170 with four gaps of 20 take 930 of the 1000 design units, which leaves the
// margin of 35 used in `monta`. Content gets 150 of the 170, so 10 stay free on each side.
constexpr double kLadoPeca = 170, kEspaco = 20, kTopoPecas = 190, kAreaConteudo = 150;

class Loading : public Sprite {
public:
    static constexpr const char* kClassName = "Loading";

    Loading() { ++instancias(); }

    // The quoted names are what callers outside use to reach the statics, so renaming a C++ method
    // alone changes nothing for them. The factory calls `monta` itself because the constructor
    // leaves the sprites and the status text null, and the later steps use them without a check.
    static ClassRef declareClass(ApplicationDomain& domain) {
        return ClassBuilder<Loading>(kClassName)
            .base(Sprite::kClassName)
            .factory([](const Args&) {
                auto l = std::make_shared<Loading>();
                l->monta();
                return l;
            })
            .staticMethod("parametrosRecebidos", &Loading::parametrosRecebidos)
            .staticMethod("parametro", &Loading::parametro)
            .staticMethod("quantas", &Loading::quantas)
            .staticMethod("recursosProntos", &Loading::recursosProntos)
            .staticMethod("recursosMostrados", &Loading::recursosMostrados)
            .staticMethod("recursosFaltando", &Loading::recursosFaltando)
            .registerIn(domain);
    }

    // Builds the screen once the object is owned (children need the parent's
    // shared pointer); the framework set-up waits for the stage.
    void monta() {
        // The background is added first so that it lies behind everything else. It is kept apart
        // from `conteudo_` because `ajusta` stretches the one over the stage and only moves the
        // other.
        fundo_ = std::make_shared<Sprite>();
        desenhaFundo(0, 0, 1000, 600);
        addChild(fundo_);
        conteudo_ = std::make_shared<Sprite>();
        addChild(conteudo_);
        std::string user = parametros() ? parametros()->get("user").toString() : "";
        auto titulo = texto("Loading_android: " + user, 28, 0xE8C277u, 1000);
        titulo->setY(60);
        conteudo_->addChild(titulo);
        for (int i = 0; i < kTotalPecas; ++i) {
            auto peca = std::make_shared<Sprite>();
            // The left edges fall at 35, 225, 415, 605 and 795; the last tile ends at 965, so the
            // row is centred in the 1000 units.
            peca->setX(35 + i * (kLadoPeca + kEspaco));
            peca->setY(kTopoPecas);
            auto pg = peca->graphics();
            pg->beginFill(0x0E0805, 0.85);
            pg->drawRect(0, 0, kLadoPeca, kLadoPeca + 40);
            pg->endFill();
            auto legenda = texto(kPecas[i].legenda, 14, 0xFFE186u, kLadoPeca);
            legenda->setY(kLadoPeca + 8);
            peca->addChild(legenda);
            conteudo_->addChild(peca);
            pecas_[i] = peca;
        }
        situacao_ = texto("Carregando recursos...", 18, 0xFFFFFFu, 1000);
        situacao_->setY(470);
        conteudo_->addChild(situacao_);
        // This event comes again if the object is taken off the stage and put back; `init` lets
        // only the first start through.
        addEventListener(Event::ADDED_TO_STAGE, listener<Event>([this](Event&) { init(); }));
    }

    void desenhaFundo(double x, double y, double w, double h) {
        auto g = fundo_->graphics();
        // Each resize draws again, so the old rectangle is cleared first or the shapes would pile
        // up. The background picture is a child of the sprite, not part of this drawing, and is
        // not touched.
        g->clear();
        g->beginFill(0x0E0805);
        g->drawRect(x, y, w, h);
        g->endFill();
    }

    // The background covers the whole stage; the design area of 1000 x 600
    // stays whole in its middle.
    void ajusta() {
        // Runs at start, on each stage resize and once the background picture is there. The stage
        // corners are converted to this object's own coordinates, so a scale or offset set by a
        // parent is already accounted for in `w` and `h`.
        auto st = stage();
        if (!st) return;
        const Point a = globalToLocal(Point{0, 0});
        const Point b = globalToLocal(Point{double(st->stageWidth()), double(st->stageHeight())});
        const double w = b.x - a.x, h = b.y - a.y;
        // A stage without a usable size leaves the last layout as it was.
        if (w <= 0 || h <= 0) return;
        desenhaFundo(a.x, a.y, w, h);
        if (imagemFundo_) {
            const auto& d = imagemFundo_->bitmapData();
            // The larger ratio makes the picture cover the area, with the excess cut off evenly. A
            // 1000 x 600 picture on 1200 x 800 gets max(1.2, 1.333) = 1.333, becomes about 1333
            // wide and starts at x = -66.7, y = 0.
            const double escala = std::max(w / d->width(), h / d->height());
            imagemFundo_->setScaleX(escala);
            imagemFundo_->setScaleY(escala);
            imagemFundo_->setX(a.x + (w - d->width() * escala) / 2);
            imagemFundo_->setY(a.y + (h - d->height() * escala) / 2);
        }
        conteudo_->setX(a.x + (w - 1000) / 2);
        // On a stage lower than 600 the content stays at the top edge and loses its bottom, so the
        // title remains visible. The horizontal offset has no such limit: a width of 800 gives
        // -100, cutting both sides equally.
        conteudo_->setY(a.y + std::max(0.0, (h - 600) / 2));
    }

    static std::string parametrosRecebidos() {
        // `auto` makes a copy here, so sorting gives callers a stable order without rearranging
        // the stored list.
        auto r = recebidos();
        std::sort(r.begin(), r.end());
        return juntos(r);
    }
    static std::string parametro(std::string nome) {
        return parametros() ? parametros()->get(nome).toString() : std::string();
    }
    static int quantas() { return instancias(); }
    static bool recursosProntos() { return relatorio().pronto; }
    static std::string recursosMostrados() { return juntos(relatorio().mostrados); }
    static std::string recursosFaltando() { return juntos(relatorio().faltando); }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    using Fim = std::function<void(const Value&)>;

    // The framework's part of the shell's start: stage reference, the code
    // module context (modules go into this movie's code domain), the file
    // cache, then the configuration document.
    void init() {
        // The flag is set only after the stage test, so a call without a stage does not use up the
        // one start.
        if (iniciado_ || !stage()) return;
        iniciado_ = true;
        com::quillsen::toplevel::StageReferance::setup(stage());
        stage()->addEventListener(Event::RESIZE, Function::bind(self<Loading>(), &Loading::ajusta));
        // The resize listener answers later changes only; the first layout has to be made by hand.
        ajusta();
        auto contexto = std::make_shared<LoaderContext>(false, dominio());
        contexto->allowCodeImport = true;
        DisplayLoader::setContext(contexto);
        com::quillsen::utils::ClassUtils::setUiSourceDomain(contexto->applicationDomain);
        com::quillsen::loader::LoaderSavingManager::setup();
        std::string config = parametro("config");
        // A value of no more than one character is taken as no file name, and the default is used.
        if (config.size() <= 1) config = "config.xml";
        carrega(config, LoaderInfo::UN_COMPRESS_TEXT_LOADER, 8, [this](const Value& v) { leConfig(v); });
    }

    // A request through the queue; fim runs with the content (none after a
    // failure) while this object lives.
    void carrega(const std::string& url, int tipo, int prioridade, Fim fim, URLVariablesRef vars = nullptr) {
        // The queue may outlast this screen, so the callback holds it weakly. The `fim` lambdas
        // capture a bare `this`, which is why the pointer is checked before they run. The content
        // is the second callback argument, index 1.
        std::weak_ptr<Loading> eu = self<Loading>();
        auto cb = Function::make([eu, fim](const Args& a) -> Value {
            if (eu.lock()) fim(argAt(a, 1));
            return Value();
        });
        LoaderManagerII::instance()->load(url, tipo, prioridade, cb, nullptr, nullptr, Value(), vars);
    }

    void leConfig(const Value& v) {
        // A failure in this method ends the chain: no resource is asked for, no tile answers and
        // `recursosProntos` stays false.
        if (!v.isString()) return falha("config.xml", "the configuration did not arrive");
        util::XmlElement cfg;
        try {
            auto doc = util::Xml::parse(v.toString());
            auto lista = doc.root().descendants("config");
            if (!lista.empty()) cfg = lista.front();
            // Document and element are both kept because `preencheMd5` reads `cfg_` again, after
            // the check list request has returned.
            config_ = doc;
        } catch (const std::exception& e) {
            return falha("config.xml", e.what());
        }
        if (!cfg) return falha("config.xml", "no config element");
        cfg_ = cfg;
        // Settings are child elements with a `value` attribute: `<LANGUAGE value="pt"/>` yields
        // "pt", and a missing attribute yields an empty string.
        auto valor = [&](const char* nome) { return cfg.child(nome).attribute("value").value_or(""); };
        ComponentSetting::REQUEST_PATH = valor("REQUEST_PATH");
        ComponentSetting::TEMPLATE_PATH = valor("TEMPLATE_PATH");
        // Paths are joined by plain concatenation, here and for the resources, so the configured
        // values must bring their own trailing slash. `TEMPLATE_PATH` has to be assigned before
        // this line.
        ComponentSetting::VERTION_PATH = ComponentSetting::TEMPLATE_PATH + "version.xml";
        ComponentSetting::RESOURCE_PATH = valor("ResourcePath");
        ComponentSetting::BACKUP_RESOURCE_PATH = valor("Backup_ResourcePath");
        ComponentSetting::LANGUAGE = valor("LANGUAGE");
        ComponentSetting::SITE = parametro("site");
        ComponentSetting::LOGIN_RND = util::Random::global().random() * 10000;
        ComponentSetting::STEAM = parametro("steam") == "1";
        DisplayLoader::setIsDebug(false);
        auto vars = std::make_shared<URLVariables>();
        vars->set("rnd", numberToString(ComponentSetting::LOGIN_RND));
        // This request can only start now, since its address is built from the `RESOURCE_PATH`
        // just read.
        carrega(
            ComponentSetting::RESOURCE_PATH + ComponentSetting::MD5_FILE_NAME, LoaderInfo::COMPRESS_TEXT_LOADER, 8,
            [this](const Value& lista) { preencheMd5(lista); }, vars);
    }

    // The check list's version part and check part into the md5 tables.
    void preencheMd5(const Value& lista) {
        bool mudou = false;
        for (auto& update : cfg_.descendants("update")) {
            // The call stands left of `||` on purpose of order: the other way round, the first
            // true result would short-circuit and the remaining updates would not be parsed.
            mudou = com::quillsen::loader::LoaderSavingManager::parseUpdate(update) || mudou;
        }
        // Without a readable list the tables stay as they are and the resources are still
        // requested below.
        if (lista.isString()) {
            try {
                auto doc = util::Xml::parse(lista.toString());
                auto chave = [](const util::XmlElement& item) {
                    // Keys are the full path with forward slashes and in lower case: with "res/"
                    // as base, "Avatar\Hero01.bswf" becomes "res/avatar/hero01.bswf". A lookup
                    // must use the same form. The `unsigned char` matters because `std::tolower`
                    // is undefined for negative values.
                    std::string k = ComponentSetting::RESOURCE_PATH + item.attribute("name").value_or("");
                    std::replace(k.begin(), k.end(), '\\', '/');
                    std::transform(k.begin(), k.end(), k.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    return k;
                };
                for (auto& parte : doc.root().descendants("version")) {
                    for (auto& item : parte.descendants("Item"))
                        ComponentSetting::md5Dic[chave(item)] = item.attribute("md5").value_or("");
                }
                // Read after the version part, so a file named in both keeps the md5 from here in
                // `md5Dic`. Only these items also enter `checkMD5` and `MD5_OBJECT`.
                for (auto& parte : doc.root().descendants("check")) {
                    for (auto& item : parte.descendants("Item")) {
                        const std::string md5 = item.attribute("md5").value_or("");
                        ComponentSetting::md5Dic[chave(item)] = md5;
                        ComponentSetting::checkMD5[chave(item)] = md5;
                        ComponentSetting::MD5_OBJECT.push_back(md5);
                    }
                }
                // Comes after both loops because it works on the filled table, and is skipped if
                // the list fails to parse.
                if (mudou) com::quillsen::loader::LoaderSavingManager::updateVersionToMD5(ComponentSetting::md5Dic);
            } catch (const std::exception& e) {
                // What was filled stays; the files it misses get no version.
                util::trace("Loading: the resource check list does not read: " + std::string(e.what()));
            }
        }
        mostraRecursos();
    }

    void mostraRecursos() {
        // The requests may finish in any order. Each ends in `chegou` with its own tile number,
        // passing null when nothing usable came, and that is how the report becomes complete.
        const std::string base = ComponentSetting::RESOURCE_PATH;
        carrega(base + "loadingnovo/fundo1.jpg", LoaderInfo::DISPLAY_LOADER, 5, [this](const Value& v) {
            // The pixel data of the picture; a bitmap is taken for its data.
            auto dados = v.as<BitmapData>();
            if (auto b = v.as<Bitmap>(); !dados && b) dados = b->bitmapData();
            if (!dados) return chegou(0, nullptr);
            // Two bitmaps share the same pixel data: this one is scaled to cover the stage, the
            // other to fit its tile, and one object could not have both scales and parents. The
            // member is set before `ajusta`, which otherwise would skip the picture.
            imagemFundo_ = std::make_shared<Bitmap>(dados);
            fundo_->addChild(imagemFundo_);
            ajusta();
            auto miniatura = std::make_shared<Bitmap>(dados);
            chegou(0, miniatura);
        });
        carrega(base + "7.png", LoaderInfo::MODULE_LOADER, 5, [this](const Value& v) {
            // The loaded value only tells whether the module arrived. What the tile shows is a new
            // object of a class looked up in the code domain.
            chegou(1, v.isNullish() ? nullptr : instancia(DisplayLoader::codeDomain(), "demo.Selo"));
        });
        carrega(base + "avatar/hero01.bswf", LoaderInfo::DOMAIN_RESOURCE_LOADER, 5, [this](const Value&) {
            const std::string url = ComponentSetting::RESOURCE_PATH + "avatar/hero01.bswf";
            // The value passed in is ignored; success is judged by whether the package's class can
            // be found and built. If the package did not load, the lookup gives null and the tile
            // counts as missing.
            const std::string sonda = DomainResourceLoad::getPackageName(url) + "S_0_0";
            chegou(2, instancia(DomainResourceLoad::loaderContext()->applicationDomain, sonda));
        });
        carregaPeloGancho(base + "imagens/selo.png");
        carrega(base + "demo/ola.txt", LoaderInfo::UN_COMPRESS_TEXT_LOADER, 5, [this](const Value& v) {
            if (!v.isString()) return chegou(4, nullptr);
            auto t = texto(v.toString(), 16, 0xFFFFFFu, kAreaConteudo);
            t->setWordWrap(true);
            t->setMultiline(true);
            // Replaces the single-line height set by `texto`, so wrapped text can use the whole
            // content area.
            t->setHeight(kAreaConteudo);
            chegou(4, t);
        });
    }

    // Unknown name, exception while building and a class that is no display object all end as
    // null, which `chegou` records as missing.
    static DisplayObjectRef instancia(const DomainRef& domain, const std::string& nome) {
        if (!domain || !domain->hasDefinition(nome)) return nullptr;
        try {
            return std::dynamic_pointer_cast<DisplayObject>(domain->getDefinition(nome)->construct());
        } catch (const std::exception& e) {
            util::trace("Loading: " + nome + " cannot be made: " + e.what());
            return nullptr;
        }
    }

    // Pictures of the loading screens go through the launcher's download hook
    // when the launcher offers it; else the loader fetches them itself.
    void carregaPeloGancho(const std::string& url) {
        // The screen keeps its loader; the loader's own listeners hold it
        // only weakly, or loader and listener would keep each other alive.
        auto loader = std::make_shared<Loader>();
        gancho_ = loader;
        std::weak_ptr<Loading> eu = self<Loading>();
        std::weak_ptr<Loader> fraco = loader;
        // The loader itself becomes the tile's content, not the picture inside it. A completion
        // without content counts as missing.
        loader->contentLoaderInfo()->addEventListener(Event::COMPLETE, listener<Event>([eu, fraco](Event&) {
                                                          auto l = eu.lock();
                                                          auto carregado = fraco.lock();
                                                          if (l && carregado)
                                                              l->chegou(3, carregado->content() ? carregado : nullptr);
                                                      }));
        loader->contentLoaderInfo()->addEventListener("ioError", listener<Event>([eu](Event&) {
                                                          if (auto l = eu.lock()) l->chegou(3, nullptr);
                                                      }));
        ClassRef gancho;
        auto domain = DisplayLoader::codeDomain();
        if (domain && domain->hasDefinition("TavBaixa")) gancho = domain->getDefinition("TavBaixa");
        try {
            // After a successful hand-over the method returns, so the picture is not loaded twice.
            // If the hook throws, control falls through to the direct load below, with the same
            // loader and listeners.
            if (gancho) {
                gancho->callStatic("carregaLoader", {Value(loader), Value(url)});
                return;
            }
        } catch (const std::exception& e) {
            util::trace("Loading: TavBaixa.carregaLoader failed: " + std::string(e.what()));
        }
        loader->load(std::make_shared<URLRequest>(url));
    }

    // One tile's content (none: the resource did not come); the report is
    // complete once every tile has answered.
    void chegou(int indice, const DisplayObjectRef& conteudo) {
        // Only the first answer for a tile counts. A second one would add another name to the
        // report and make it look complete while a different tile is still waiting.
        if (respondidos_[indice]) return;
        respondidos_[indice] = true;
        auto& r = relatorio();
        if (conteudo) {
            auto b = conteudo->getBounds(*conteudo);
            // Empty content has zero bounds; the minimum of 1 keeps the divisions below finite.
            const double w = std::max(1.0, b.width), h = std::max(1.0, b.height);
            // The smaller ratio fits the content whole, and 3 limits enlargement. Content of 300 x
            // 100 gets 0.5 and is placed at (10, 60); content of 20 x 20 would get 7.5, is held at
            // 3 and sits at (55, 55).
            const double escala = std::min({kAreaConteudo / w, kAreaConteudo / h, 3.0});
            conteudo->setScaleX(escala);
            conteudo->setScaleY(escala);
            // Bounds need not begin at the origin, so their scaled offset is taken out. With b.x =
            // -50, w = 100 and a scale of 1.5, x is 10 + 75 = 85, which puts the visible left edge
            // at 10.
            conteudo->setX((kLadoPeca - w * escala) / 2 - b.x * escala);
            conteudo->setY((kLadoPeca - h * escala) / 2 - b.y * escala);
            pecas_[indice]->addChild(conteudo);
            r.mostrados.push_back(kPecas[indice].nome);
        } else {
            r.faltando.push_back(kPecas[indice].nome);
        }
        if (static_cast<int>(r.mostrados.size() + r.faltando.size()) < kTotalPecas) return;
        r.pronto = true;
        situacao_->setText(r.faltando.empty() ? "Recursos carregados: " + std::to_string(r.mostrados.size()) + " de " +
                                                    std::to_string(kTotalPecas)
                                              : "Faltaram: " + juntos(r.faltando));
    }

    // For failures before the tiles are requested. It changes the status line and the trace but
    // not the report.
    void falha(const std::string& onde, const std::string& porque) {
        util::trace("Loading: " + onde + ": " + porque);
        situacao_->setText("Sem recursos: " + onde);
    }

    bool iniciado_ = false;
    SpriteRef fundo_;
    SpriteRef conteudo_;
    // Null until the background picture arrives; `ajusta` then draws the plain colour alone.
    std::shared_ptr<Bitmap> imagemFundo_;
    std::array<SpriteRef, kTotalPecas> pecas_;
    // The braces start every flag at false; without them the values would be indeterminate.
    std::array<bool, kTotalPecas> respondidos_{};
    TextFieldRef situacao_;
    std::shared_ptr<Loader> gancho_;
    std::optional<util::Xml> config_;
    util::XmlElement cfg_;
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    // The statics are filled before the class is declared, because `monta` reads the parameters as
    // soon as the factory makes an object, and `init` needs the domain later.
    recebidos() = host.parameters()->keys();
    parametros() = host.parameters();
    dominio() = host.domain();
    // The framework this movie carries, in its own code domain, where the
    // game client finds it by name.
    com::quillsen::registerFrameworkClasses(*host.domain());
    Loading::declareClass(*host.domain());
}
