/*
 * Builds and animates the loading screen as one shared object. Instance() creates it and lays out
 * its children; show() puts it on the stage and starts the per-frame listener. From then on
 * setProgress() only raises a target, and frame() moves the bar, slides, tips and mini-game on by
 * one step. The help and notices frames come from a module that is loaded on the first click that
 * needs it. hide() takes everything down and frees the shared slot, after which this object can't
 * be shown again and Instance() makes a new one.
 */
#include "shell/loading/MaxLoading.h"

#include "shell/loading/Critter.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/ModuleLoader.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/utils/ObjectUtils.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Mouse.h"
#include "platform/loader/ByName.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Trace.h"
#include "shell/ShellLabel.h"

#include <cmath>
#include <map>

namespace loading {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::ModuleLoader;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;

// Read on each call of t(), but build() copies the tips and the two button labels, so a language
// chosen after the first Instance() reaches only the loading and score texts. Set it before that.
std::string MaxLoading::lang = "zh_cn";
// Looked at by show() when it decides whether to start the mini-game. resetCursor() turns it off,
// so after a game it must be set again before another screen is shown.
bool MaxLoading::loadingSusliks = false;

namespace {

using Table = std::map<std::string, std::map<std::string, std::string>>;

// Every language carries the same ten keys. The table under "zh_cn" holds the Portuguese texts and
// is the one textIn() falls back to, so a new key must at least be there; without it the lookup
// gives an empty string.
const Table& texts() {
    static const Table table = {
        {"zh_cn",
         {{"load", "Carregando…"},
          {"tip0", "Preparando heróis, mapas e masmorras…"},
          {"tip1", "Dica: acerte as criaturas de fogo para somar pontos enquanto espera!"},
          {"tip2", "Forje e aprimore seus equipamentos para enfrentar desafios maiores."},
          {"tip3", "Reúna sua guilda: juntos vocês chegam mais longe em Ambrel Online."},
          {"doctor", "Tela preta ou travou? Clique aqui"},
          {"notice", "Avisos"},
          {"score", "Pontos"},
          {"pick", "Escolha seu idioma"},
          {"name", "Português"}}},
        {"es",
         {{"load", "Cargando…"},
          {"tip0", "Preparando héroes, mapas y mazmorras…"},
          {"tip1", "Consejo: ¡golpea a las criaturas de fuego para sumar puntos mientras esperas!"},
          {"tip2", "Forja y mejora tu equipo para afrontar mayores desafíos."},
          {"tip3", "Reúne a tu gremio: juntos llegarán más lejos en Ambrel Online."},
          {"doctor", "¿Pantalla negra o se trabó? Haz clic aquí"},
          {"notice", "Avisos"},
          {"score", "Puntos"},
          {"pick", "Elige tu idioma"},
          {"name", "Español"}}},
        {"tr",
         {{"load", "Yükleniyor…"},
          {"tip0", "Kahramanlar, haritalar ve zindanlar hazırlanıyor…"},
          {"tip1", "İpucu: beklerken puan toplamak için ateş yaratıklarına vur!"},
          {"tip2", "Daha büyük zorlukların üstesinden gelmek için ekipmanlarını geliştir."},
          {"tip3", "Loncanı topla: Ambrel Online'da birlikte daha ileri gidersiniz."},
          {"doctor", "Ekran kararırsa veya takılırsa buraya tıkla"},
          {"notice", "Duyurular"},
          {"score", "Puan"},
          {"pick", "Dilini seç"},
          {"name", "Türkçe"}}},
        {"en",
         {{"load", "Loading…"},
          {"tip0", "Preparing heroes, maps and dungeons…"},
          {"tip1", "Tip: hit the fire creatures to score points while you wait!"},
          {"tip2", "Forge and upgrade your gear to face greater challenges."},
          {"tip3", "Gather your guild: together you will go further in Ambrel Online."},
          {"doctor", "Black screen or stuck? Click here"},
          {"notice", "Notices"},
          {"score", "Score"},
          {"pick", "Choose your language"},
          {"name", "English"}}},
    };
    return table;
}

std::shared_ptr<MaxLoading>& slot() {
    static std::shared_ptr<MaxLoading> one;
    return one;
}

} // namespace

TextFieldRef shellLabel(double size, std::uint32_t color, const std::string& align, double width, double glowStrength) {
    auto f = shell::plainLabel(size, color, align, width);
    f->setFilters({std::make_shared<GlowFilter>(0x2A0A00, 1, 3, 3, glowStrength, 2)});
    return f;
}

// ---- ArtImage

ArtImage::ArtImage(std::string file, std::string anchor) : file_(std::move(file)), anchor_(std::move(anchor)) {
    // onLoaded() reads exactly two characters, so any other length falls back to top left instead
    // of reading past the string.
    if (anchor_.size() != 2) anchor_ = "tl";
    setMouseEnabled(false);
    setMouseChildren(false);
}

void ArtImage::start() {
    loader_ = std::make_shared<Loader>();
    loader_->setVisible(false);
    addChild(loader_);
    // The listeners go on before either way of loading starts, so an answer that comes at once
    // isn't missed. The loader stays hidden until onLoaded() has placed it.
    loader_->contentLoaderInfo()->addEventListener(Event::COMPLETE,
                                                   Function::bind(self<ArtImage>(), &ArtImage::onLoaded));
    const std::string file = file_;
    loader_->contentLoaderInfo()->addEventListener(IOErrorEvent::IO_ERROR, listener<Event>([file](Event& e) {
                                                       auto* err = dynamic_cast<ErrorEvent*>(&e);
                                                       util::trace("[loadingnovo] imagem nao carregou: " +
                                                                   (err ? err->text : file));
                                                   }));
    const std::string url = ComponentSetting::RESOURCE_PATH + FOLDER + file_;
    // The launcher's download hook gives the picture the game files' cache;
    // without it, or when it fails, the picture is fetched directly.
    auto hook = byname::find(DisplayLoader::codeDomain(), "TavBaixa");
    auto throughHook = [&] { hook->callStatic("carregaLoader", {Value(loader_), Value(url)}); };
    if (hook && byname::attempt("[loadingnovo] TavBaixa.carregaLoader", throughHook)) return;
    loader_->load(std::make_shared<URLRequest>(url));
}

void ArtImage::onLoaded() {
    if (!loader_ || !loader_->content()) return;
    // Measured in the content's own space, so scaling of this sprite or its parents doesn't change
    // the size. The anchor's first letter is vertical and its second horizontal: a 120 by 80
    // picture with "bc" goes to x -60, y -80, which puts its bottom centre on this sprite's
    // origin.
    auto b = loader_->content()->getBounds(*loader_->content());
    const double w = b.width, h = b.height;
    const char v = anchor_[0], hz = anchor_[1];
    loader_->setX(hz == 'c' ? -w / 2 : hz == 'r' ? -w : 0);
    loader_->setY(v == 'c' ? -h / 2 : v == 'b' ? -h : 0);
    loader_->setVisible(true);
    ready_ = true;
    dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
}

// Can be called again: once the loader and the parent are gone, both steps are skipped. A failing
// unload() is only traced, so that the sprite still leaves its parent.
void ArtImage::dispose() {
    if (loader_) {
        try {
            loader_->unload();
        } catch (const std::exception& e) {
            util::trace(std::string("[loadingnovo] unload: ") + e.what());
        }
        removeChild(loader_);
        loader_.reset();
    }
    if (auto p = parent()) p->removeChild(self<DisplayObject>());
}

// ---- statics

const std::shared_ptr<MaxLoading>& MaxLoading::Instance() {
    auto& one = slot();
    if (!one) {
        // Stored before build() runs: build() binds listeners through self(), which needs a shared
        // owner, and a nested Instance() call would find this object instead of making a second.
        one = std::make_shared<MaxLoading>();
        one->build();
    }
    return one;
}

bool MaxLoading::exists() { return slot() != nullptr; }

// Looks in the asked language, then in the fallback table, and gives an empty string when both
// lack the key. textIn("fr", "load") finds no "fr" table and gives "Carregando…".
std::string MaxLoading::textIn(const std::string& code, const std::string& key) {
    const auto& all = texts();
    auto table = all.find(code);
    if (table != all.end()) {
        auto it = table->second.find(key);
        if (it != table->second.end()) return it->second;
    }
    const auto& fallback = all.at("zh_cn");
    auto it = fallback.find(key);
    return it == fallback.end() ? std::string() : it->second;
}

std::string MaxLoading::t(const std::string& key) { return textIn(lang, key); }

std::shared_ptr<Sprite> MaxLoading::art(const std::string& file, const std::string& anchor) {
    auto a = std::make_shared<ArtImage>(file, anchor);
    a->start();
    return a;
}

// Anything that isn't an ArtImage, null included, is passed over; hide() relies on this for empty
// slide slots and for the bitmap of addBgToMc().
void MaxLoading::disposeArt(const ObjectRef& object) {
    if (auto a = std::dynamic_pointer_cast<ArtImage>(object)) a->dispose();
}

// ---- the screen

void MaxLoading::build() {
    // The order of the addChild calls is the stacking order. Inside ui_ the bar's fill and shine
    // come before its frame picture, which therefore covers their edges, and the buttons come
    // last, above the creatures. ui_ itself joins content_ only in show(). The backdrop runs from
    // -200 to 1700 by 1100, beyond the 1000 by 600 layout on all sides.
    backdrop_ = std::make_shared<Sprite>();
    auto g = backdrop_->graphics();
    g->beginFill(0x000000, 1);
    g->drawRect(-200, -200, 1900, 1300);
    g->endFill();
    addChild(backdrop_);
    content_ = std::make_shared<Sprite>();
    addChild(content_);
    for (int i = 0; i < 4; ++i) tips_[i] = t("tip" + std::to_string(i));

    ui_ = std::make_shared<Sprite>();
    slideHolder_ = std::make_shared<Sprite>();
    ui_->addChild(slideHolder_);
    // Pictures 2 to 5 take slots 1 to 4; slot 0 is left for the bitmap from addBgToMc(). These
    // four start transparent, and stepSlides() fades them in.
    for (int n = 2; n <= 5; ++n) {
        auto s = art("fundo_" + std::to_string(n) + ".jpg", "tl");
        s->setX(7);
        s->setAlpha(0);
        slideHolder_->addChild(s);
        slides_[n - 1] = s;
    }
    auto shade = std::make_shared<Shape>();
    auto sg = shade->graphics();
    sg->beginGradientFill("linear", {0x000000, 0x000000}, {0, 0.78}, {0, 255},
                          Matrix::gradientBox(985, 190, M_PI / 2, 7, 410));
    sg->drawRect(7, 410, 985, 190);
    sg->endFill();
    ui_->addChild(shade);
    fill_ = std::make_shared<Shape>();
    shine_ = std::make_shared<Shape>();
    ui_->addChild(fill_);
    ui_->addChild(shine_);
    auto frame = art("barra.png", "tl");
    frame->setX(BAR_X);
    frame->setY(BAR_Y);
    ui_->addChild(frame);
    percent_ = shellLabel(15, 0xFFE3A8, "center", 700);
    percent_->setX(150);
    percent_->setY(474);
    ui_->addChild(percent_);
    tip_ = shellLabel(13, 0xE9C98F, "center", 560);
    tip_->setX(220);
    tip_->setY(548);
    ui_->addChild(tip_);
    score_ = shellLabel(18, 0xFFD060, "right", 220);
    score_->setX(770);
    score_->setY(14);
    score_->setText(t("score") + "  0");
    score_->setVisible(false);
    ui_->addChild(score_);
    gameLayer_ = std::make_shared<Sprite>();
    gameLayer_->setMouseEnabled(false);
    gameLayer_->setMouseChildren(false);
    ui_->addChild(gameLayer_);

    auto button = [&](const std::string& icon, const std::string& text, bool help) {
        auto b = std::make_shared<Sprite>();
        b->addChild(art(icon, "tl"));
        auto label = shellLabel(12, 0xFFB066, help ? "left" : "center", help ? 330 : 64);
        label->setText(text);
        label->setX(help ? 42 : -12);
        label->setY(help ? 10 : 38);
        b->addChild(label);
        // A fully transparent rectangle still takes clicks, which fills the gaps around icon and
        // text. The help area ends 8 beyond its text, which starts at 42. The notice area is 40
        // wide, and its 64-wide label at -12 is centred on it: -12 + 32 = 20.
        auto hg = b->graphics();
        hg->beginFill(0x000000, 0);
        if (help) hg->drawRect(0, 0, 50 + label->textWidth(), 38);
        else hg->drawRect(0, 0, 40, 56);
        hg->endFill();
        b->setButtonMode(true);
        b->setUseHandCursor(true);
        b->setMouseChildren(false);
        return b;
    };
    helpBtn_ = button("icone_ajuda.png", t("doctor"), true);
    helpBtn_->setX(14);
    helpBtn_->setY(556);
    noticeBtn_ = button("icone_avisos.png", t("notice"), false);
    noticeBtn_->setX(944);
    noticeBtn_->setY(536);
    helpBtn_->addEventListener(MouseEvent::CLICK, Function::bind(self<MaxLoading>(), &MaxLoading::clickHelp));
    noticeBtn_->addEventListener(MouseEvent::CLICK, Function::bind(self<MaxLoading>(), &MaxLoading::clickNotices));
    ui_->addChild(helpBtn_);
    ui_->addChild(noticeBtn_);
    setProgress(1);
    drawBar();
}

// Expects an object whose "bg" member is a Bitmap; anything else is ignored. The picture goes in
// below the other slides, centred in a width of 1000, and becomes slot 0, which slideIdx_ counts
// as current from the start.
void MaxLoading::addBgToMc(const Value& obj) {
    auto record = obj.toObject();
    if (!record || !slideHolder_) return;
    auto bg = getMember(record, "bg").as<Bitmap>();
    if (!bg) return;
    bg->setX((1000 - bg->width()) / 2);
    slideHolder_->addChildAt(bg, 0);
    slides_[0] = bg;
}

void MaxLoading::show(const std::shared_ptr<Stage>& stage) {
    stage_ = stage;
    if (!stage_ || !ui_) return;
    // listening_ records that the stage listeners exist, so hideSusliksl() removes them even when
    // the flag tested here has been cleared since.
    if (loadingSusliks) {
        initGame();
        stage_->addEventListener(MouseEvent::MOUSE_DOWN, Function::bind(self<MaxLoading>(), &MaxLoading::onStagePress));
        stage_->addEventListener(MouseEvent::MOUSE_UP, Function::bind(self<MaxLoading>(), &MaxLoading::onStageRelease));
        listening_ = true;
    }
    content_->addChild(ui_);
    content_->setX((stage_->stageWidth() - 1000) / 2.0);
    content_->setY((stage_->stageHeight() - 600) / 2.0);
    enterFrame_ = Function::bind(self<MaxLoading>(), &MaxLoading::frame);
    addEventListener(Event::ENTER_FRAME, enterFrame_);
    stage_->addChild(self<DisplayObject>());
}

void MaxLoading::setProgress(int percent) {
    // Progress never goes back: after 60, a call with 40 changes nothing.
    if (percent > target_) target_ = percent;
}

void MaxLoading::frame() {
    ++tick_;
    if (stage_ && content_) {
        // Repeated each frame, so that the layout follows a resized stage: at 1200 by 700 it sits
        // at 100, 50.
        content_->setX((stage_->stageWidth() - 1000) / 2.0);
        content_->setY((stage_->stageHeight() - 600) / 2.0);
        if (auto h = std::dynamic_pointer_cast<DisplayObject>(helpFrame_)) {
            h->setX((stage_->stageWidth() - 546) / 2.0 + 20);
            h->setY((stage_->stageHeight() - 410) / 2.0);
        }
        if (auto n = std::dynamic_pointer_cast<DisplayObject>(noticeFrame_)) {
            n->setX((stage_->stageWidth() - 635) / 2.0 + 20);
            n->setY((stage_->stageHeight() - 427) / 2.0);
        }
    }
    if (shown_ < target_) {
        // Closes a tenth of the gap each frame, but at least 0.2, so the bar slows down and still
        // arrives. From 1 towards 51 the first step is 5; once the gap is under 2 the steps are
        // 0.2, and the next line stops it at the target.
        shown_ += std::max(0.2, (target_ - shown_) * 0.1);
        if (shown_ > target_) shown_ = target_;
    }
    drawBar();
    stepSlides();
    // Tips change on ticks 1, 151, 301 and 451, and tick 601 is back at the first: 601 / 150 = 4,
    // and 4 % 4 = 0.
    if (tick_ % 150 == 1 && tip_) tip_->setText(tips_[(tick_ / 150) % 4]);
    stepGame();
}

void MaxLoading::drawBar() {
    if (!fill_) return;
    // Maps 0 to 100 percent to the hole's width of 577, so 50 gives 288.5. drawnFill_ starts at
    // -1, a width this can't give, so the first call always draws.
    const double fw = HOLE_W * std::min(100.0, std::max(0.0, shown_)) / 100;
    auto fg = fill_->graphics();
    auto sg = shine_->graphics();
    sg->clear();
    const double left = BAR_X + HOLE_X, top = BAR_Y + HOLE_Y;
    if (fw != drawnFill_) {
        drawnFill_ = fw;
        fg->clear();
        if (fw > 1) {
            fg->beginGradientFill("linear", {0xFFF0A0, 0xFF9A10, 0xC03000}, {1, 1, 1}, {0, 110, 255},
                                  Matrix::gradientBox(HOLE_W, HOLE_H, M_PI / 2, left, top));
            fg->drawRoundRect(left, top, fw, HOLE_H, 18, 18);
            fg->endFill();
        }
    }
    if (fw > 1) {
        // The shine is a 40-wide strip that moves 6 per tick from 40 left of the hole until 40
        // past the fill's end, then starts over; with a full bar the cycle is 657 long, about 110
        // ticks. The next line cuts it to the fill, so nothing is drawn while it is wholly
        // outside.
        const double sx = left + std::fmod(tick_ * 6.0, fw + 80) - 40;
        const double a = std::max(sx, left), b = std::min(sx + 40, left + fw);
        if (b > a) {
            sg->beginFill(0xFFFFFF, 0.28);
            sg->drawRect(a, top + 1, b - a, HOLE_H / 2 - 1);
            sg->endFill();
        }
    }
    // The label's text (and its glow) changes only with the whole percent.
    std::string label = t("load") + "  " + std::to_string(static_cast<int>(shown_)) + "%";
    if (label != drawnPercent_) {
        drawnPercent_ = label;
        percent_->setText(label);
    }
}

// Alternates between a wait of 190 ticks and a fade of 30. slideFade_ is -1 while waiting and
// counts up during a fade, when the early return keeps another from starting. The incoming slide
// lies on top, so the old one is made transparent only when the fade ends; doing it sooner would
// let the black backdrop show through.
void MaxLoading::stepSlides() {
    ++slideTick_;
    auto readySlot = [&](int i) {
        auto s = slides_[i];
        if (!s) return false;
        if (auto a = std::dynamic_pointer_cast<ArtImage>(s)) return a->ready();
        return true;
    };
    if (slideFade_ >= 0) {
        ++slideFade_;
        if (auto in = slides_[slideNext_]) in->setAlpha(slideFade_ / 30.0);
        if (slideFade_ >= 30) {
            if (auto out = slides_[slideIdx_]; out && slideIdx_ != slideNext_) out->setAlpha(0);
            slideIdx_ = slideNext_;
            slideFade_ = -1;
            slideTick_ = 0;
        }
        return;
    }
    if (slideTick_ < 190) return;
    slideTick_ = 0;
    // Tries the other four slots in order after the current one: from 3 that is 4, 0, 1, 2. Slots
    // that are empty or whose picture hasn't loaded are skipped; if none is ready, the next try
    // comes 190 ticks later.
    for (int j = 1; j <= 4; ++j) {
        const int i = (slideIdx_ + j) % 5;
        if (!readySlot(i)) continue;
        slideNext_ = i;
        slideHolder_->setChildIndex(slides_[i], slideHolder_->numChildren() - 1);
        slides_[i]->setAlpha(0);
        slideFade_ = 0;
        return;
    }
}

void MaxLoading::closeFrame(bool notice) {
    ObjectRef& f = notice ? noticeFrame_ : helpFrame_;
    if (!f) return;
    auto frame = f;
    // The slot is emptied first, and the local copy keeps the frame alive. If disposing makes the
    // frame report "dispose", onFrameDisposed() finds no match and can't come back here.
    f.reset();
    auto display = std::dynamic_pointer_cast<DisplayObject>(frame);
    if (display) {
        display->removeEventListener("min", Function::bind(self<MaxLoading>(), &MaxLoading::onFrameMinimised));
        display->removeEventListener("dispose", Function::bind(self<MaxLoading>(), &MaxLoading::onFrameDisposed));
    }
    try {
        com::quillsen::utils::ObjectUtils::disposeObject(frame);
    } catch (const std::exception& e) {
        util::trace(std::string("MaxLoading: a frame did not dispose: ") + e.what());
    }
    if (display)
        if (auto p = display->parent()) p->removeChild(display);
}

void MaxLoading::clickNotices() {
    // The other frame is closed first, so the two aren't open together. Clicking the same button
    // again brings back a minimised frame, since openFrame() just makes a filled slot visible.
    closeFrame(false);
    openFrame(true);
}

void MaxLoading::clickHelp() {
    closeFrame(true);
    openFrame(false);
}

void MaxLoading::openFrame(bool notice) {
    ObjectRef& slotRef = notice ? noticeFrame_ : helpFrame_;
    if (slotRef) {
        if (auto o = std::dynamic_pointer_cast<DisplayObject>(slotRef)) o->setVisible(true);
        return;
    }
    const std::string style = notice ? "notice.NoticeStyle" : "doctor.DoctorStyle";
    const std::string component = notice ? "notice.NoticeFrame" : "doctor.DoctorFrame";
    if (!ModuleLoader::hasDefinition(style)) {
        // One request for the module; a click while it is on its way only
        // changes which frame opens when it arrives (the last one asked for).
        wantsNotice_ = notice;
        if (requested18_) return;
        requested18_ = true;
        // The weak reference lets the screen go while the module is loading; the callback then
        // does nothing. The definition is checked again before opening because openFrame() would
        // otherwise ask for the module once more if the load ended without it.
        auto weak = weakSelf<MaxLoading>();
        auto done = Function::make([weak](const Args&) -> Value {
            auto me = weak.lock();
            if (!me) return Value();
            me->requested18_ = false;
            me->closeFrame(true);
            me->closeFrame(false);
            const bool notice = me->wantsNotice_;
            if (ModuleLoader::hasDefinition(notice ? "notice.NoticeStyle" : "doctor.DoctorStyle"))
                me->openFrame(notice);
            return Value();
        });
        LoaderManagerII::instance()->load(ComponentSetting::getProjectSourcePath("18.png"), LoaderInfo::MODULE_LOADER,
                                          8, done);
        return;
    }
    try {
        ModuleLoader::getDefinition(style)->construct();
        auto frame = com::quillsen::ui::ComponentFactory::Instance()->creatComponentByStylename(component);
        auto display = std::dynamic_pointer_cast<DisplayObject>(frame);
        if (!display) return;
        if (notice) callMember(frame, "load");
        display->addEventListener("min", Function::bind(self<MaxLoading>(), &MaxLoading::onFrameMinimised));
        display->addEventListener("dispose", Function::bind(self<MaxLoading>(), &MaxLoading::onFrameDisposed));
        // Filled only after the frame was built and its listeners added; an exception before this
        // leaves the slot empty, so the next click tries again.
        slotRef = frame;
        addChild(display);
    } catch (const std::exception& e) {
        util::trace(std::string("MaxLoading: the frame did not open: ") + e.what());
    }
}

void MaxLoading::onFrameMinimised(Event& e) {
    if (auto f = std::dynamic_pointer_cast<DisplayObject>(e.currentTarget())) f->setVisible(false);
}

void MaxLoading::onFrameDisposed(Event& e) {
    const auto frame = e.currentTarget();
    // Compared by identity, so an event from a frame that is no longer in either slot is ignored.
    if (frame && frame == noticeFrame_) closeFrame(true);
    else if (frame && frame == helpFrame_) closeFrame(false);
}

// ---- the waiting mini-game

void MaxLoading::initGame() {
    scoreCount_ = 0;
    score_->setText(t("score") + "  0");
    score_->setVisible(true);
    const char* files[2][2] = {{"monstro_a.png", "monstro_a_golpe.png"}, {"monstro_b.png", "monstro_b_golpe.png"}};
    const int firstWait[2] = {10, 40};
    for (int i = 0; i < 2; ++i) {
        auto c = std::make_shared<Critter>(files[i][0], files[i][1], 1000, 600, firstWait[i]);
        c->build();
        gameLayer_->addChild(c);
        critters_.push_back(c);
    }
    blade_ = art("espada.png", "bl");
    strike_ = art("espada_golpe.png", "bl");
    strike_->setVisible(false);
    // Above the content, below the help and notice frames.
    addChild(blade_);
    addChild(strike_);
    bladeOn_ = true;
    Mouse::hide();
}

void MaxLoading::onStagePress(MouseEvent& e) {
    if (!bladeOn_ || critters_.empty()) return;
    if (strike_) strike_->setVisible(true);
    if (blade_) blade_->setVisible(false);
    // A copy: nothing a creature does changes the list, but the list is ours.
    const auto critters = critters_;
    for (const auto& c : critters) {
        // The loop goes on after a hit: one press on two overlapping creatures scores 200.
        if (c->tryHit(e.stageX, e.stageY)) {
            scoreCount_ += 100;
            score_->setText(t("score") + "  " + std::to_string(scoreCount_));
        }
    }
}

void MaxLoading::onStageRelease() {
    if (bladeOn_ && strike_) strike_->setVisible(false);
}

bool MaxLoading::pointerOverInterface(double x, double y) const {
    auto inside = [&](const ObjectRef& o) {
        auto d = std::dynamic_pointer_cast<DisplayObject>(o);
        if (!d || !stage_) return false;
        const Rectangle r = d->getBounds(*stage_);
        return r.width > 0 && r.height > 0 && x >= r.x && y >= r.y && x <= r.x + r.width && y <= r.y + r.height;
    };
    return inside(helpBtn_) || inside(noticeBtn_) || inside(helpFrame_) || inside(noticeFrame_);
}

void MaxLoading::stepGame() {
    // Creatures move on even while the pointer is over a button or frame, or when the blade is
    // gone; only the pointer handling below depends on those.
    const auto critters = critters_;
    for (const auto& c : critters) c->update();
    if (!bladeOn_) {
        Mouse::show();
        return;
    }
    if (!stage_) return;
    const double x = stage_->stageMouseX(), y = stage_->stageMouseY();
    // Over a button or an open frame the blade gives way to the system pointer. It comes back by
    // itself on the first step with the pointer outside them.
    if (pointerOverInterface(x, y)) {
        if (blade_) blade_->setVisible(false);
        if (strike_) strike_->setVisible(false);
        Mouse::show();
        return;
    }
    const Point at = globalToLocal({x, y});
    for (const auto& b : {blade_, strike_}) {
        if (!b) continue;
        b->setX(at.x);
        b->setY(at.y);
    }
    if (blade_) blade_->setVisible(!(strike_ && strike_->visible()));
    Mouse::hide();
}

void MaxLoading::hideSusliksl() {
    // Keyed on what runs, not on the flag: a flag turned off mid-game must
    // not leave the pointer hidden.
    if (bladeOn_ || blade_ || strike_) resetCursor();
    if (listening_ && stage_) {
        stage_->removeEventListener(MouseEvent::MOUSE_DOWN,
                                    Function::bind(self<MaxLoading>(), &MaxLoading::onStagePress));
        stage_->removeEventListener(MouseEvent::MOUSE_UP,
                                    Function::bind(self<MaxLoading>(), &MaxLoading::onStageRelease));
    }
    listening_ = false;
    for (const auto& c : critters_) c->dispose();
    critters_.clear();
    if (score_) score_->setVisible(false);
}

// Ends only the cursor part. With bladeOn_ off onStagePress() ignores presses, so creatures that
// are left go on moving but can't be hit until hideSusliksl() removes them.
void MaxLoading::resetCursor() {
    disposeArt(blade_);
    disposeArt(strike_);
    blade_.reset();
    strike_.reset();
    bladeOn_ = false;
    Mouse::show();
    Mouse::setCursor("auto");
    loadingSusliks = false;
}

void MaxLoading::hide() {
    // The order matters: the frame step stops first, so that it can't run on a half-cleared
    // screen, and hideSusliksl() must come while stage_ is still set, or the stage listeners would
    // stay behind.
    if (enterFrame_) removeEventListener(Event::ENTER_FRAME, enterFrame_);
    enterFrame_.reset();
    hideSusliksl();
    closeFrame(true);
    closeFrame(false);
    if (helpBtn_)
        helpBtn_->removeEventListener(MouseEvent::CLICK, Function::bind(self<MaxLoading>(), &MaxLoading::clickHelp));
    if (noticeBtn_)
        noticeBtn_->removeEventListener(MouseEvent::CLICK,
                                        Function::bind(self<MaxLoading>(), &MaxLoading::clickNotices));
    for (auto& s : slides_) disposeArt(s);
    if (ui_) ui_->removeChildren();
    removeChildren();
    ui_.reset();
    stage_.reset();
    // Emptying the slot may drop the last other owner, so this reference holds the object until
    // the method ends. The slot is emptied only if it holds this object, so a different shared
    // screen keeps its place.
    auto keep = self<MaxLoading>();
    if (slot() == keep) slot().reset();
    if (auto p = parent()) p->removeChild(keep);
}

ClassRef MaxLoading::declareClass(ApplicationDomain& domain) {
    using M = MaxLoading;
    // Registers the class by name in the given domain. The raw forms convert their arguments by
    // hand: "art" called with no anchor or a null one uses "tl", as the C++ default does.
    return ClassBuilder<M>(kClassName)
        .base(Sprite::kClassName)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<M> { return M::Instance(); })
        .staticMethodRaw("t", [](const Args& a) { return Value(M::t(argAt(a, 0).toString())); })
        .staticMethodRaw(
            "art",
            [](const Args& a) {
        const Value& anchor = argAt(a, 1);
        return Value(M::art(argAt(a, 0).toString(), anchor.isNullish() ? std::string("tl") : anchor.toString()));
            })
        .staticMethodRaw(
            "disposeArt",
            [](const Args& a) {
        M::disposeArt(argAt(a, 0).toObject());
        return Value();
            })
        .method("addBgToMc", &M::addBgToMc)
        .methodRaw(
            "show",
            [](M& m, const Args& a) {
        m.show(argAt(a, 0).as<Stage>());
        return Value();
            })
        .method("setProgress", &M::setProgress)
        .method("setItemLoaderInfo", &M::setItemLoaderInfo)
        .method("hide", &M::hide)
        .method("hideSusliksl", &M::hideSusliksl)
        .method("resetCursor", &M::resetCursor)
        .registerIn(domain);
}

} // namespace loading
