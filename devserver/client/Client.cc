// The stand-in game client (served as "2.png"): just enough of the game for
// the shell's roads. Brevan.lunch reads the configuration, fills the shared
// translation table when nobody has yet, fetches the start-up files the
// configuration lists through the shell's request queue (reporting its
// progress in StartupResourcesLoader.instance.proObj), sets itself up, and
// then shows its "in game" scene in layer 5, centred in the game area: a
// title styled by the style archive, the welcome with the player's name,
// where the game socket is, and the buttons that open the help module's two
// frames. On the new-account path the shell's background preload has run
// ConfigParaser.paras and StartupResourcesLoader.instance.start before the
// lunch, which then goes on from there; it preloads the UI modules that
// brevan.datas.UIModuleTypes names.
//
// It reaches the shell and its frameworks only by qualified names in the
// code domain it was loaded into; it links the platform alone.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"
#include "devserver/client/SellParts.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Timer.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/movie/ModuleHost.h"
#include "platform/util/Trace.h"
#include "platform/util/Xml.h"

namespace brevan {
namespace {

using ambrel::Args;
using ambrel::Value;

// The configuration element arrives as the platform's XML value (or text).
ambrel::util::XmlElement configElement(const Value& config, std::optional<ambrel::util::Xml>& keep) {
    // Stays empty when the value is neither a string nor an object, or when toXMLString fails; the
    // function then returns an element that tests false.
    std::string text;
    if (config.isString()) {
        text = config.toString();
    } else if (auto obj = config.toObject()) {
        guarded("configuration", [&] { text = ambrel::callMember(obj, "toXMLString").toString(); });
    }
    if (text.empty()) return {};
    // The parsed document goes into the caller's variable, so it outlives this call together with
    // the element returned from it.
    keep = ambrel::util::Xml::parse(text);
    auto root = keep->root();
    // Accepts a document whose root is the configuration as well as one that wraps it; of several
    // config elements inside a wrapper the first is used.
    if (root.name() == "config") return root;
    auto list = root.descendants("config");
    return list.empty() ? ambrel::util::XmlElement() : list.front();
}

// Reads one attribute of the first matching descendant. A missing configuration, element or
// attribute gives an empty string, the same as an attribute that is present but empty, so callers
// treat both alike.
std::string valueOf(const ambrel::util::XmlElement& config, const char* child, const char* attribute = "value") {
    if (!config) return {};
    auto list = config.descendants(child);
    return list.empty() ? std::string() : list.front().attribute(attribute).value_or("");
}

// The client's own texts, by game language; "zh_cn" carries Portuguese.
struct Texts {
    // The members point at string literals, so a Texts can be referred to for the whole run. The
    // welcome and server texts hold the {0} mark that fillPlaceholder() replaces.
    const char* code;
    const char* lost;
    const char* welcome;
    const char* server;
    const char* help;
    const char* notices;
};
const Texts kTexts[] = {
    {"zh_cn", "A ligação ao servidor foi perdida.", "Bem-vindo a Ambrel, {0}!", "Servidor do jogo: {0}", "Ajuda",
     "Avisos"},
    {"es", "Se perdió la conexión con el servidor.", "¡Bienvenido a Ambrel, {0}!", "Servidor del juego: {0}", "Ayuda",
     "Avisos"},
    {"tr", "Sunucu bağlantısı koptu.", "Ambrel'e hoş geldin, {0}!", "Oyun sunucusu: {0}", "Yardım", "Duyurular"},
    {"en", "The connection to the server was lost.", "Welcome to Ambrel, {0}!", "Game server: {0}", "Help", "Notices"},
};
// Compares the code exactly and returns a reference into the static table, which needs no copy.
const Texts& textsFor(const std::string& code) {
    for (const auto& t : kTexts) {
        if (code == t.code) return t;
    }
    // An empty or unknown code falls back to English, the entry at index 3. Anyone who adds or
    // reorders languages has to keep this index on the entry meant as the fallback.
    return kTexts[3];
}

// Replaces the first {0} and leaves a text without one as it is. For example "Game server: {0}"
// with "-" becomes "Game server: -". The text is taken by value, so the caller's string does not
// change.
std::string fillPlaceholder(std::string text, const std::string& arg) {
    const auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, arg);
    return text;
}

// Publishes which scene the client is in: code in the same domain reads currentType through the
// static instance property, and Brevan::started() writes it directly on the same object.
class SceneManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "brevan.scene.SceneManager";
    static const std::shared_ptr<SceneManager>& instance() {
        static auto one = std::make_shared<SceneManager>();
        return one;
    }
    // Keeps this value while the start-up files are being fetched; Brevan::started() changes it to
    // SPACE_SCENE once the scene has been built.
    std::string currentType = "EMPTY_SCENE";

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<SceneManager>(kClassName)
            .variable("currentType", &SceneManager::currentType)
            .staticProperty(
                "instance", +[]() -> std::shared_ptr<SceneManager> { return instance(); })
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// The client's reading of the configuration: what its start-up loader
// fetches and where. Filled once per run by `paras` (the shell's background
// preload calls it ahead of the client's lunch), else by `lunch` itself.
class ConfigParaser : public ambrel::Object {
public:
    static constexpr const char* kClassName = "brevan.lunch.ConfigParaser";
    static inline bool isInit = false;

    struct Settings {
        std::string resources;
        std::vector<std::string> startupFiles; // full addresses
        int pauseMs = 0;
    };
    static const Settings& settings() { return settings_(); }

    // The configuration element (or its text) and the load record of the
    // application's movie, which this client does not need.
    static void paras(const Value& config, const Value& /*loaderInfo*/) {
        std::optional<ambrel::util::Xml> document;
        const auto element = configElement(config, document);
        Settings s;
        s.resources = valueOf(element, "ResourcePath");
        if (element) {
            for (auto& startup : element.descendants("STARTUP")) {
                s.pauseMs = std::clamp(std::atoi(startup.attribute("pauseMs").value_or("0").c_str()), 0, 60000);
                for (auto& file : startup.descendants("FILE")) {
                    const std::string path = file.attribute("value").value_or("");
                    if (!path.empty()) s.startupFiles.push_back(s.resources + path);
                }
                break;
            }
        }
        settings_() = std::move(s);
        isInit = true;
    }

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<ConfigParaser>(kClassName)
            .staticVariable("isInit", &isInit)
            .staticMethodRaw("paras",
                             [](const Args& a) {
                                 paras(ambrel::argAt(a, 0), ambrel::argAt(a, 1));
                                 return Value();
                             })
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    static Settings& settings_() {
        static Settings one;
        return one;
    }
};

// The names of the game's UI modules that the shell preloads.
struct UIModuleTypes {
    static constexpr const char* kClassName = "brevan.datas.UIModuleTypes";
    static constexpr const char* CORE = "core";
    static constexpr const char* ARMY = "army";

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<ambrel::Object>(kClassName)
            .staticConstant("CORE", Value(CORE))
            .staticConstant("ARMY", Value(ARMY))
            .registerIn(domain);
    }
};

// The client's start-up in two stages, reported in `proObj`: the start-up
// files, fetched one after the other through the shell's queue
// ("coreUILoadComplete" at their end), then the setting-up of the game
// ("coreSetupLoadComplete"), which waits for the client's lunch. `start`
// may come first, from the shell's background preload (its third argument
// true: the files are fetched at the queue's lowest priority); the lunch
// then goes on from wherever the loader stands.
class StartupResourcesLoader : public ambrel::EventDispatcher {
public:
    static constexpr const char* kClassName = "brevan.lunch.StartupResourcesLoader";
    static constexpr const char* CORE_UI_LOAD_COMPLETE = "coreUILoadComplete";
    static constexpr const char* CORE_SETUP_LOAD_COMPLETE = "coreSetupLoadComplete";
    // The labels of the two stages ("new player data", "the game is starting").
    static constexpr const char* FILE_LABEL = "Yeni Oyuncu verisi: ";
    static constexpr const char* SETUP_LABEL = "Oyun başlatılıyor...";
    static constexpr int BACKGROUND_PRIORITY = 1;
    static constexpr int PRIORITY = 8;

    static const std::shared_ptr<StartupResourcesLoader>& instance() {
        static auto one = std::make_shared<StartupResourcesLoader>();
        return one;
    }

    // One record for the loader's whole life, updated in place, so a reader that holds on to it
    // sees the progress move. The constructor puts in the three keys, which gives setTotal() a
    // number to compare with from the beginning.
    std::shared_ptr<ambrel::Record> proObj = std::make_shared<ambrel::Record>();

    StartupResourcesLoader() {
        proObj->set("totalPro", Value(0));
        proObj->set("subPro", Value(0));
        proObj->set("subProName", Value(std::string()));
    }

    // Starts the files once per run; a later start does nothing.
    void start(const Value& /*userInfo*/, const Value& config, bool background) {
        if (started_) return;
        started_ = true;
        if (!ConfigParaser::isInit) ConfigParaser::paras(config, Value());
        urls_ = ConfigParaser::settings().startupFiles;
        pauseMs_ = ConfigParaser::settings().pauseMs;
        priority_ = background ? BACKGROUND_PRIORITY : PRIORITY;
        next_ = 0;
        fetchNext();
    }

    // The client's lunch: the files (started now unless the preload did),
    // then the setting-up, then `ready`.
    void lunch(const Value& userInfo, const Value& config, std::function<void()> ready) {
        if (lunched_) return;
        lunched_ = true;
        ready_ = std::move(ready);
        if (!started_) return start(userInfo, config, false);
        if (filesDone_) setUp();
    }

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<StartupResourcesLoader>(kClassName)
            .base(ambrel::EventDispatcher::kClassName)
            .variable("proObj", &StartupResourcesLoader::proObj)
            .methodRaw("start",
                       [](StartupResourcesLoader& l, const Args& a) {
                           l.start(ambrel::argAt(a, 0), ambrel::argAt(a, 1), ambrel::argAt(a, 2).toBoolean());
                           return Value();
                       })
            .staticConstant("CORE_UI_LOAD_COMPLETE", Value(CORE_UI_LOAD_COMPLETE))
            .staticConstant("CORE_SETUP_LOAD_COMPLETE", Value(CORE_SETUP_LOAD_COMPLETE))
            .staticProperty(
                "instance", +[]() -> std::shared_ptr<StartupResourcesLoader> { return instance(); })
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    // The files take the total to 90, the setting-up the rest.
    static constexpr double FILES_SHARE = 0.9;

    // Takes a share from 0 to 1 and cuts it to a whole percentage, so 1/3 is reported as 33. The
    // clamp keeps a share outside that range within 0 to 100.
    void setTotal(double ratioOfAll) {
        const int pro = std::clamp(static_cast<int>(ratioOfAll * 100), 0, 100);
        // Only rises, whatever the queue reports.
        if (pro > proObj->get("totalPro").toInt32()) proObj->set("totalPro", Value(pro));
    }

    void fetchNext() {
        if (next_ >= urls_.size()) return filesFetched();
        const std::string url = urls_[next_];
        const std::string name = url.substr(url.rfind('/') + 1);
        proObj->set("subPro", Value(0));
        proObj->set("subProName", Value(std::string(FILE_LABEL) + name));
        std::weak_ptr<StartupResourcesLoader> me = self<StartupResourcesLoader>();
        const std::size_t index = next_;
        auto complete = ambrel::Function::make([me, index](const Args&) -> Value {
            if (auto self = me.lock()) self->fetched(index);
            return Value();
        });
        auto progress = ambrel::Function::make([me, index](const Args& a) -> Value {
            auto self = me.lock();
            auto info = ambrel::argAt(a, 0).toObject();
            if (!self || !info) return Value();
            const double total = ambrel::getMember(info, "bytesTotal").toNumber();
            const double loaded = ambrel::getMember(info, "bytesLoaded").toNumber();
            if (!(total > 0)) return Value(); // no size known: nothing to show
            const double r = std::clamp(loaded / total, 0.0, 1.0);
            self->proObj->set("subPro", Value(r));
            self->setTotal(FILES_SHARE * (static_cast<double>(index) + r) / static_cast<double>(self->urls_.size()));
            return Value();
        });
        auto queue = lookup("com.quillsen.loader.LoaderManagerII");
        const bool asked = queue && guarded("start-up file", [&] {
                               auto manager = queue->getStatic("instance").toObject();
                               // Bytes, the file's version from the md5 list.
                               ambrel::callMember(manager, "load",
                                                  {Value(url), Value(1), Value(priority_), Value(complete),
                                                   Value(progress)});
                           });
        if (!asked) fetched(index);
    }

    void fetched(std::size_t index) {
        if (index != next_) return;
        ++next_;
        setTotal(FILES_SHARE * static_cast<double>(next_) / static_cast<double>(urls_.size()));
        proObj->set("subPro", Value(1));
        if (pauseMs_ <= 0 || next_ >= urls_.size()) return fetchNext();
        after(pauseMs_, [](StartupResourcesLoader& l) { l.fetchNext(); });
    }

    void filesFetched() {
        filesDone_ = true;
        setTotal(FILES_SHARE);
        proObj->set("subPro", Value(1));
        dispatchEvent(std::make_shared<ambrel::Event>(CORE_UI_LOAD_COMPLETE));
        if (lunched_) setUp();
    }

    // The setting-up lasts the configuration's pause (a frame at least), so
    // that a loading screen shows its label.
    void setUp() {
        if (settingUp_) return;
        settingUp_ = true;
        proObj->set("subPro", Value(0));
        proObj->set("subProName", Value(std::string(SETUP_LABEL)));
        after(std::max(pauseMs_, 1), [](StartupResourcesLoader& l) {
            l.proObj->set("totalPro", Value(100));
            l.proObj->set("subPro", Value(1));
            l.dispatchEvent(std::make_shared<ambrel::Event>(CORE_SETUP_LOAD_COMPLETE));
            if (auto ready = std::move(l.ready_)) ready();
        });
    }

    void after(int ms, void (*then)(StartupResourcesLoader&)) {
        timer_ = std::make_shared<ambrel::Timer>(ms, 1);
        std::weak_ptr<StartupResourcesLoader> me = self<StartupResourcesLoader>();
        timer_->addEventListener(ambrel::TimerEvent::TIMER_COMPLETE,
                                 ambrel::Function::make([me, then](const Args&) -> Value {
                                     if (auto self = me.lock()) then(*self);
                                     return Value();
                                 }));
        timer_->start();
    }

    std::vector<std::string> urls_;
    int pauseMs_ = 0;
    int priority_ = PRIORITY;
    std::size_t next_ = 0;
    bool started_ = false, filesDone_ = false, lunched_ = false, settingUp_ = false;
    std::function<void()> ready_;
    std::shared_ptr<ambrel::Timer> timer_;
};

// The "in game" scene, what the shell's road ends on: a 1000 x 600 design
// area centred in the game area, as the shell centres its screens, over a
// ground that fills the whole area; both follow the stage's size.
class GameScene : public ambrel::Sprite {
public:
    static constexpr double W = 1000, H = 600;

    void build(const std::string& welcome, const std::string& server, const std::string& help,
               const std::string& notices) {
        ground_ = std::make_shared<ambrel::Sprite>();
        addChild(ground_);
        content_ = std::make_shared<ambrel::Sprite>();
        addChild(content_);
        framedBox(*content_->graphics(), 200, 150, 600, 230, 6, 24, 20);

        ambrel::TextFormat title;
        title.font = "_serif";
        title.size = 34;
        title.bold = true;
        title.color = 0xffe3a8;
        title.align = std::string("center");
        ambrel::TextFormat body = title;
        body.font = "_sans";
        body.size = 20;
        body.bold = false;
        body.color = 0xf0e6d0;
        ambrel::TextFormat small = body;
        small.size = 15;
        small.color = 0x9ab0c0;

        auto t = label("Ambrel Online", styledFormat("brevan.scene.TitleFormat", title), 560, 50);
        t->setX(220);
        t->setY(180);
        auto w = label(welcome, styledFormat("brevan.scene.WelcomeFormat", body), 560, 34);
        w->setX(220);
        w->setY(255);
        auto s = label(server, styledFormat("brevan.scene.ServerFormat", small), 560, 26);
        s->setX(220);
        s->setY(310);
        content_->addChild(t);
        content_->addChild(w);
        content_->addChild(s);

        helpButton_ = sceneButton("help", help);
        helpButton_->setX(20);
        helpButton_->setY(H - 60);
        noticesButton_ = sceneButton("notices", notices);
        noticesButton_->setX(W - 170);
        noticesButton_->setY(H - 60);
        battleButton_ = sceneButton("battle", "Batalha");
        battleButton_->setX((W - 150) / 2);
        battleButton_->setY(H - 60);
        content_->addChild(helpButton_);
        content_->addChild(noticesButton_);
        content_->addChild(battleButton_);
        fit();

        std::weak_ptr<GameScene> me = self<GameScene>();
        refit_ = ambrel::Function::make([me](const Args&) -> Value {
            if (auto scene = me.lock()) scene->fit();
            return Value();
        });
        addEventListener(ambrel::Event::ADDED_TO_STAGE, refit_);
        if (auto reference = lookup("com.quillsen.toplevel.StageReferance"))
            guarded("following the stage", [&] {
                reference->callStatic("addEventListener", {Value(std::string(ambrel::Event::RESIZE)), Value(refit_)});
            });
    }

    // Where the sky meets the floor, in the design area, and how tall the
    // blend between them is.
    static constexpr double HORIZON = 420, BLEND = 120;
    static constexpr std::uint32_t SKY = 0x0e1a24, FLOOR = 0x1c3444;

    // Centres the design area and grows the ground to the game area and to
    // whatever else of the screen shows around the stage (the bands a screen
    // of another shape leaves above, below or beside it).
    void fit() {
        const auto [w, h] = gameArea(*this);
        const double x = std::trunc((w - W) / 2), y = std::trunc((h - H) / 2);
        content_->setX(x);
        content_->setY(y);
        const ambrel::Rectangle area = shownArea(ambrel::Rectangle{0, 0, std::max(w, W), std::max(h, H)});
        // One fill: the sky down to the blend, the floor from its end (the
        // gradient's own colours carried on past its box), and between them
        // a vertical gradient. No edge runs across the screen.
        auto g = ground_->graphics();
        g->clear();
        g->beginGradientFill("linear", {SKY, FLOOR}, {1, 1}, {0, 255},
                             ambrel::Matrix::gradientBox(area.width, BLEND, M_PI / 2, area.x, y + HORIZON - BLEND / 2));
        g->drawRect(area.x, area.y, area.width, area.height);
        g->endFill();
    }

    // The game area joined with the part of the screen that shows, both in
    // the scene's own coordinates.
    ambrel::Rectangle shownArea(const ambrel::Rectangle& game) const { return brevan::shownArea(*this, game); }

    const std::shared_ptr<ambrel::Sprite>& content() const { return content_; }
    const std::shared_ptr<ambrel::Sprite>& helpButton() const { return helpButton_; }
    const std::shared_ptr<ambrel::Sprite>& noticesButton() const { return noticesButton_; }
    const std::shared_ptr<ambrel::Sprite>& battleButton() const { return battleButton_; }

private:
    std::shared_ptr<ambrel::Sprite> ground_, content_, helpButton_, noticesButton_, battleButton_;
    ambrel::FunctionRef refit_;
};

// The help and notice frames of the game's help module ("18.png"), opened
// from the scene's buttons as the main loading screen opens them: one of the
// two at a time, a minimised frame shown again as it was, and the module
// asked for through the shell's queue only while its styles are missing.
class HelpWindows : public ambrel::Object {
public:
    static constexpr int WINDOW_LAYER = 3;

    explicit HelpWindows(std::string resources) : resources_(std::move(resources)) {}

    // Closing the other frame first is what keeps the two from being open together.
    void click(bool notice) {
        close(!notice);
        open(notice);
    }

private:
    // The style is a class name whose presence in the domain shows that the module has been
    // loaded; the component is the name the factory builds the frame from.
    struct Kind {
        const char* style;
        const char* component;
    };
    static Kind kind(bool notice) {
        return notice ? Kind{"notice.NoticeStyle", "notice.NoticeFrame"}
                      : Kind{"doctor.DoctorStyle", "doctor.DoctorFrame"};
    }
    // Returns the slot by reference, so build() can fill it and close() can empty it through the
    // same call.
    ambrel::ObjectRef& slot(bool notice) { return notice ? notice_ : help_; }

    // Goes through three cases in order: a frame that exists is made visible, a loaded module
    // builds a new one, and otherwise the module is requested.
    void open(bool notice) {
        if (auto frame = std::dynamic_pointer_cast<ambrel::DisplayObject>(slot(notice))) {
            frame->setVisible(true);
            return;
        }
        if (lookup(kind(notice).style)) return build(notice);
        request(notice);
    }

    void request(bool notice) {
        // One request for the module; a tap while it is on its way only
        // changes which frame opens when it arrives (the last one asked for).
        wantsNotice_ = notice;
        if (asking_) return;
        auto queue = lookup("com.quillsen.loader.LoaderManagerII");
        if (!queue) return;
        // Set before the load call, because a completion that arrives inside that call clears it;
        // setting it afterwards would leave it raised and block later requests.
        asking_ = true;
        std::weak_ptr<HelpWindows> me = self<HelpWindows>();
        auto complete = ambrel::Function::make([me](const Args&) -> Value {
            auto self = me.lock();
            if (!self) return Value();
            self->asking_ = false;
            // Empties both slots before building, so the new frame does not overwrite one that is
            // still held and displayed.
            self->close(true);
            self->close(false);
            // A module that brought no frame style opens nothing.
            const bool notice = self->wantsNotice_;
            if (lookup(kind(notice).style)) self->build(notice);
            return Value();
        });
        // A code module, priority 8, its version from the md5 list.
        const bool asked = guarded("help module", [&] {
            auto manager = queue->getStatic("instance").toObject();
            ambrel::callMember(manager, "load", {Value(resources_ + "18.png"), Value(3), Value(8), Value(complete)});
        });
        // A request that could not be made leaves the way open for the next click to try again.
        if (!asked) asking_ = false;
    }

    void build(bool notice) {
        auto factory = lookup("com.quillsen.ui.ComponentFactory");
        auto layers = lookup("com.quillsen.ui.LayerManager");
        if (!factory || !layers) return;
        guarded("help frame", [&] {
            // The style object is constructed ahead of asking the factory for the frame, and the
            // object itself is not kept.
            lookup(kind(notice).style)->construct();
            auto instance = factory->getStatic("Instance").toObject();
            auto made = ambrel::callMember(instance, "creatComponentByStylename", {Value(kind(notice).component)});
            auto frame = std::dynamic_pointer_cast<ambrel::DisplayObject>(made.toObject());
            // Something that is not a display object opens nothing, and the slot stays empty, so
            // another click builds again.
            if (!frame) return;
            if (notice) ambrel::callMember(frame, "load");
            std::weak_ptr<HelpWindows> me = self<HelpWindows>();
            // The frame holds these handlers as listeners, so they refer to it weakly; a strong
            // reference would keep the frame alive through its own handler.
            std::weak_ptr<ambrel::DisplayObject> weakFrame = frame;
            // Minimising hides the frame but leaves it in its slot, which is how open() can show
            // the same one again with its contents intact.
            minimise_[notice] = ambrel::Function::make([weakFrame](const Args&) -> Value {
                if (auto f = weakFrame.lock()) f->setVisible(false);
                return Value();
            });
            closed_[notice] = ambrel::Function::make([me, notice](const Args&) -> Value {
                if (auto self = me.lock()) self->close(notice);
                return Value();
            });
            frame->addEventListener("min", minimise_[notice]);
            frame->addEventListener("dispose", closed_[notice]);
            slot(notice) = frame;
            // A window of the game: centred and fitted in its layer.
            auto manager = layers->getStatic("Instance").toObject();
            ambrel::callMember(manager, "addToLayer", {Value(frame), Value(WINDOW_LAYER), Value(true)});
        });
    }

    void close(bool notice) {
        // The frame moves into a local and the slot is emptied before anything is disposed, so a
        // nested close() for the same frame finds nothing to do, while the local keeps the frame
        // alive to the end.
        auto frame = std::dynamic_pointer_cast<ambrel::DisplayObject>(slot(notice));
        slot(notice).reset();
        if (!frame) return;
        // The listeners go first because disposal may itself raise "dispose", which would lead
        // back into close(). Removal needs the same function objects that were added, hence the
        // stored copies.
        if (minimise_[notice]) frame->removeEventListener("min", minimise_[notice]);
        if (closed_[notice]) frame->removeEventListener("dispose", closed_[notice]);
        minimise_[notice].reset();
        closed_[notice].reset();
        guarded("closing a help frame", [&] {
            if (auto utils = lookup("com.quillsen.utils.ObjectUtils"))
                utils->callStatic("disposeObject", {Value(frame)});
            else ambrel::callMember(frame, "dispose");
        });
        // Takes the frame off the display when it still has a parent after disposal, including
        // when disposal threw.
        if (auto p = frame->parent()) p->removeChild(frame);
    }

    // Joined directly to "18.png", so the configured path has to bring its own trailing separator.
    std::string resources_;
    ambrel::ObjectRef help_, notice_;
    // Indexed by the notice flag: 0 belongs to the help frame and 1 to the notices frame.
    ambrel::FunctionRef minimise_[2], closed_[2];
    bool asking_ = false, wantsNotice_ = false;
};

class Brevan : public ambrel::Object {
public:
    static constexpr const char* kClassName = "brevan.lunch.Brevan";
    static constexpr int SCENE_LAYER = 5;

    void lunch(const Value& config, const Value& userInfo) {
        config_ = configElement(config, configDocument_);
        userInfo_ = userInfo.toObject();
        fillLanguageTable(textsFor(valueOf(config_, "LANGUAGE")));
        if (!ConfigParaser::isInit) ConfigParaser::paras(config, Value());
        // The running client keeps itself, whatever its caller keeps.
        running() = self<Brevan>();
        std::weak_ptr<Brevan> me = self<Brevan>();
        StartupResourcesLoader::instance()->lunch(userInfo, config, [me] {
            if (auto self = me.lock()) self->started();
        });
    }

    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<Brevan>(kClassName)
            .constructor<>()
            .methodRaw(
                "lunch",
                [](Brevan& b, const Args& a) {
            b.lunch(ambrel::argAt(a, 0), ambrel::argAt(a, 1));
            return Value();
                })
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    // Holds one client at a time; launching another replaces it here.
    static std::shared_ptr<Brevan>& running() {
        static std::shared_ptr<Brevan> one;
        return one;
    }

    // Whichever of the shell and the client sets the table up first fills it.
    void fillLanguageTable(const Texts& texts) {
        auto mgr = lookup("manager.LanguageMgr");
        if (!mgr) return;
        guarded("translation table", [&] {
            if (mgr->getStatic("hasSetup").toBoolean()) return;
            auto table = std::make_shared<ambrel::Record>();
            table->set("brevan.manager.BaseManager.content01", Value(std::string(texts.lost)));
            table->set("brevan.lunch.Brevan.welcome", Value(std::string(texts.welcome)));
            table->set("brevan.lunch.Brevan.server", Value(std::string(texts.server)));
            // The bag's refusals and the page's news.
            table->set("bag.helper.BagHelper.command01", Value(std::string("Este item não vale nada.")));
            table->set("bag.helper.BagHelper.command02", Value(std::string("Retire as joias antes de vender.")));
            table->set("vicepassword.description2", Value(std::string("Item trancado: destranque com a senha.")));
            table->set("manager.ExternalInterfaceManager.newsTitle", Value(std::string("Novidades de Ambrel")));
            table->set("manager.ExternalInterfaceManager.newsContent", Value(std::string("Leia as novidades ")));
            auto analyzer = std::make_shared<ambrel::Record>();
            analyzer->set("languages", Value(table));
            mgr->callStatic("setup", {Value(analyzer)});
        });
    }

    // Asks the shared table first. A missing manager, a failed call and an empty answer all end in
    // the client's own text, with the argument filled in here.
    std::string translated(const char* id, const char* fallback, const std::string& arg) {
        std::string text;
        if (auto mgr = lookup("manager.LanguageMgr"))
            guarded("translation", [&] { text = textOf(mgr->callStatic("GetTranslation", {Value(id), Value(arg)})); });
        return text.empty() ? fillPlaceholder(fallback, arg) : text;
    }

    // After the start-up loader's "coreSetupLoadComplete": the scene.
    void started() {
        const Texts& texts = textsFor(valueOf(config_, "LANGUAGE"));
        std::string nick = userInfo_ ? textOf(ambrel::getMember(userInfo_, "user")) : std::string();
        const std::string host = valueOf(config_, "SocktPath"), port = valueOf(config_, "SocktPath", "SocketPort");
        const std::string where = host.empty() ? std::string("-") : host + ":" + port;
        auto scene = std::make_shared<GameScene>();
        scene->build(translated("brevan.lunch.Brevan.welcome", texts.welcome, nick),
                     translated("brevan.lunch.Brevan.server", texts.server, where), texts.help, texts.notices);
        windows_ = std::make_shared<HelpWindows>(valueOf(config_, "ResourcePath"));
        for (bool notice : {false, true}) {
            std::weak_ptr<HelpWindows> windows = windows_;
            auto& button = notice ? scene->noticesButton() : scene->helpButton();
            button->addEventListener(ambrel::MouseEvent::CLICK,
                                     ambrel::Function::make([windows, notice](const Args&) -> Value {
                                         if (auto w = windows.lock()) w->click(notice);
                                         return Value();
                                     }));
        }
        std::weak_ptr<Brevan> me = self<Brevan>();
        scene->battleButton()->addEventListener(ambrel::MouseEvent::CLICK,
                                                ambrel::Function::make([me](const Args&) -> Value {
                                                    if (auto self = me.lock()) self->battle();
                                                    return Value();
                                                }));
        SellScene sell;
        sell.nick = nick;
        if (userInfo_) {
            sell.userId = ambrel::getMember(userInfo_, "userId").toNumber();
            sell.site = textOf(ambrel::getMember(userInfo_, "site"));
        }
        for (const auto& node : config_ ? config_.descendants("NODE") : std::vector<ambrel::util::XmlElement>{}) {
            if (node.attribute("site").value_or("") != sell.site) continue;
            auto list = node.descendants("SITE");
            if (!list.empty()) sell.siteAddress = list.front().attribute("value").value_or("");
            break;
        }
        buildSellScene(*scene->content(), sell);
        addToLayer(scene, SCENE_LAYER);
        scene_ = scene;
        SceneManager::instance()->currentType = "SPACE_SCENE";
        ambrel::util::trace("[brevan] SPACE_SCENE");
    }

    // The battle, over the scene, which hides until it closes.
    void battle() {
        if (!scene_) return;
        scene_->setVisible(false);
        std::weak_ptr<Brevan> me = self<Brevan>();
        openBattle(valueOf(config_, "LANGUAGE"), [me] {
            auto self = me.lock();
            if (!self) return;
            if (self->scene_) self->scene_->setVisible(true);
            SceneManager::instance()->currentType = "SPACE_SCENE";
        });
        SceneManager::instance()->currentType = "BATTLE_SCENE";
        ambrel::util::trace("[brevan] BATTLE_SCENE");
    }

    // Declared before config_, which is an element of this document; members are destroyed in
    // reverse order, so the element goes before the document.
    std::optional<ambrel::util::Xml> configDocument_;
    ambrel::util::XmlElement config_;
    ambrel::ObjectRef userInfo_;
    std::shared_ptr<GameScene> scene_;
    std::shared_ptr<HelpWindows> windows_;
};

} // namespace
} // namespace brevan

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    brevan::setDomain(host.domain());
    brevan::SceneManager::declareClass(*host.domain());
    brevan::ConfigParaser::declareClass(*host.domain());
    brevan::UIModuleTypes::declareClass(*host.domain());
    brevan::StartupResourcesLoader::declareClass(*host.domain());
    brevan::Brevan::declareClass(*host.domain());
    brevan::declareBattleClasses(*host.domain());
    brevan::declareChallengeClasses(*host.domain());
    brevan::declareBagClasses(*host.domain());
    brevan::declareSellClasses(*host.domain());
}
