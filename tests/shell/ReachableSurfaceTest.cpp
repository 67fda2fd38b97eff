// What the game client can reach of the frameworks and the shell. It finds
// their classes only by qualified name in the domain the shell's module
// registered in, and calls their public operations by member name: a member
// the classes do not declare is simply not there for it, whatever the C++
// code holds.
//
// The table below is that surface: one row per public operation (a method,
// or the reading or writing of an accessor) that the design gives each class
// of the frameworks and the shell that exists today, static or instance, with
// arguments to call it with once. Plain variables and constants are data,
// not operations, and have no row; neither have protected operations, nor the
// operations of work not built yet (the size analyzer's constructor and
// analyze, the mini-game's hideSusliksl and resetCursor, the page bridge's
// getBrowerType and backToLogin, the new-account path's classes). Classes that
// nothing reaches by name declare nothing and have no rows (the login queue,
// its panel, answer texts and digit drawing, the check list, the client
// launch, its error report and the small loading screen). Each row is looked up
// by name and called once: an operation may throw its own error for the
// arguments it is given, but never "not found", "read-only" or "write-only"
// for its own name.
#include "framework/ui/core/Component.h"
#include "framework/utils/DisplayUtils.h"
#include "shell/Loading.h"
#include "shell/loading/MaxLoading.h"
#include "shell/manager/LanguageMgr.h"

#include "platform/app/Browser.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/geom/GeomObjects.h"
#include "platform/util/Base64.h"
#include "platform/util/XmlObject.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ambrel;

// The kind picks two things in the row loop: how the member's declaration is looked up and how the
// member is then called. An accessor that can be read and written needs two rows, one of each
// kind. Adding a kind means extending kindName and both switches of the loop, since none of them
// has a default branch.
enum class Kind {
    Static,    // a static operation, called with the arguments
    StaticGet, // a static accessor, read
    StaticSet, // a static accessor, written with the first argument
    Call,      // an instance operation, called with the arguments
    Get,       // an instance accessor, read
    Set,       // an instance accessor, written with the first argument
    Interface, // a member an interface declares, read through it on an implementer
};

// One operation and one call to it. The fields are filled by position in the table, so their order
// is part of the table's format: class, member, kind, then the arguments and the refusal mark
// where a row needs them.
struct Row {
    std::string className;
    std::string member;
    Kind kind;
    // A function and not a list, so that a row which gives a lambda gets its arguments made when
    // it runs, out of fresh objects. A row without one calls its operation with no arguments.
    std::function<Args()> args = [] { return Args{}; };
    // The arguments are ones the operation refuses with its own error (the
    // row shows the operation is there and checks what it is given).
    bool refuses = false;
};

// Gives the text for a row's trace and messages. A class and member may have a read row and a
// write row, and this is what tells them apart in a failure.
const char* kindName(Kind k) {
    switch (k) {
    case Kind::Static: return "static call";
    case Kind::StaticGet: return "static get";
    case Kind::StaticSet: return "static set";
    case Kind::Call: return "call";
    case Kind::Get: return "get";
    case Kind::Set: return "set";
    case Kind::Interface: return "interface";
    }
    return "?";
}

// The errors the runtime raises for a member a class does not offer as asked:
// not there at all, or there without the reading or writing asked for.
bool isSurfaceError(const ScriptError& e, const std::string& member) {
    // Answers true when both the text and the number of the error fit. The text must name this
    // very member: an operation that fails because some other member is missing inside it has been
    // found and has answered, so that error is not one of the surface. With the member draw,
    // "Method draw not found" fits and "Method paint not found" does not.
    const std::string m = e.what();
    const bool names = m.find("Method " + member + " not found") != std::string::npos ||
                       m.find("Property " + member + " not found") != std::string::npos ||
                       m.find("Property " + member + " is read-only") != std::string::npos ||
                       m.find("Property " + member + " is write-only") != std::string::npos;
    // The text alone is not enough, as an operation could throw its own error in similar words;
    // the number has to be one of those the runtime raises for a failed lookup or access.
    return names && (e.errorID() == 1006 || e.errorID() == 1069 || e.errorID() == 1056 || e.errorID() == 1074 ||
                     e.errorID() == 1065);
}

// Puts the frameworks' and the shell's classes in one domain, opens a headless screen and supplies
// the objects that rows pass. The members' initialisers have run before the constructor's body,
// which is why the body can ask host for the stage.
class ReachableSurface : public testsupport::FrameworkTest {
protected:
    ReachableSurface() {
        // The shell's module registers the frameworks it carries (already
        // there, which changes nothing) and its own classes, in the domain of
        // this test's frameworks, as the shell's road tests have them.
        shell::registerShellClasses(domain);
        // A picture class as the game's modules bring them for style sheets:
        // pixel data of a size of its own unless one is given.
        ClassBuilder<BitmapData>("surface.Picture")
            .base("flash.display.BitmapData")
            .factory(
                [](const Args& a) {
            // An absent argument reads as 0 here, and a side of 0 or less becomes 2, each side by
            // itself: no arguments give 2 x 2, while 1 and 0 give 1 x 2.
            const int w = argAt(a, 0).toInt32(), h = argAt(a, 1).toInt32();
            return BitmapData::create(w > 0 ? w : 2, h > 0 ? h : 2, true, 0xFF00FF00);
                },
                2)
            .registerIn(*domain);
        // Opening an address ends in this list and not in a real browser. The table needs that:
        // leaveToLoginPath opens its address when there is no page.
        Browser::setHandler([this](const std::string& url) { opened.push_back(url); });
        stage = host->stage();
    }
    ~ReachableSurface() override {
        // The table's setup row for the translations leaves texts behind that belong to the class
        // and not to the test, so they are cleared here.
        manager::LanguageMgr::reset();
        // The loading screen is a single object that is not owned by the test and may still sit on
        // this test's stage. The body of a destructor runs before the members go, so host and
        // stage are still alive while it is hidden. Asking exists() first skips tests that did not
        // use the screen.
        if (loading::MaxLoading::exists()) loading::MaxLoading::Instance()->hide();
    }

    // For names that are expected to be there. The row loop uses findDefinition instead, because
    // it wants an empty result that it can report as a missing class and then go on.
    ClassRef cls(const std::string& name) const { return domain->getDefinition(name); }

    // An instance of a class by its name, as the game client makes one: its
    // singleton where it has one, else its constructor.
    ObjectRef instanceOf(const std::string& name) {
        // Takes the shared instance if the class offers one and otherwise constructs a new object.
        // So rows of a class with a shared instance see what earlier rows did to it, while rows of
        // the other classes each start with an object of their own.
        auto def = cls(name);
        // Both spellings occur: the loader queue and the page bridge register instance, the layer
        // manager and others Instance. A class that had both would give the capitalised one.
        for (const char* single : {"Instance", "instance"})
            if (def->hasStatic(single)) return def->getStatic(single).toObject();
        auto it = constructorArgs.find(name);
        // A class without an entry is constructed with no arguments; if its constructor refuses
        // that, the row loop reports that no instance could be made. The entry is a function, so
        // the arguments are made anew for each instance.
        return def->construct(it == constructorArgs.end() ? Args{} : it->second());
    }
    Value made(const std::string& name, Args args = {}) { return Value(cls(name)->construct(args)); }

    // The arguments of the test's own: plain platform objects and values.
    static Value s(const char* text) { return Value(text); }
    static Value sprite() { return Value(std::make_shared<Sprite>()); }
    // A drawn object of 20 x 10. The drawing matters: a shape without one has no size to measure,
    // scale or fit.
    static Value shape() {
        auto s = std::make_shared<Shape>();
        s->graphics()->beginFill(0xFF0000, 1);
        s->graphics()->drawRect(0, 0, 20, 10);
        s->graphics()->endFill();
        return Value(s);
    }
    static Value drawnSprite() {
        auto s = std::make_shared<Sprite>();
        s->graphics()->beginFill(0x3366FF, 1);
        s->graphics()->drawRect(0, 0, 40, 20);
        s->graphics()->endFill();
        return Value(s);
    }
    static Value clip() { return Value(std::make_shared<MovieClip>()); }
    static Value textField() {
        auto t = std::make_shared<TextField>();
        // Four characters in two lines: the carriage return separates ab from c and counts as a
        // character itself, so the position after the last letter is 4.
        t->setText("ab\rc");
        return Value(t);
    }
    static Value format() { return Value(std::make_shared<TextFormat>()); }
    static Value pixels() { return Value(BitmapData::create(4, 4, true, 0xFF00FF00)); }
    // The 3 x 2 size is what the outline test's expected points are worked out from; a change here
    // changes them.
    static Value bitmap() { return Value(std::make_shared<Bitmap>(BitmapData::create(3, 2, true, 0xFF00FF00))); }
    static Value point(double x = 1, double y = 1) { return Value(std::make_shared<PointObject>(x, y)); }
    static Value rect(double x, double y, double w, double h) {
        return Value(std::make_shared<RectangleObject>(x, y, w, h));
    }
    // Passes the root element as a script value, since the operations take an element and not XML
    // text.
    static Value xml(const std::string& text) { return toValue(util::Xml::parse(text).root()); }
    static Value bytes(const std::string& text) { return Value(std::make_shared<ByteArray>(text)); }
    static Value bytes(std::vector<std::uint8_t> b) { return Value(std::make_shared<ByteArray>(std::move(b))); }
    static Value record(std::initializer_list<std::pair<std::string, Value>> entries = {}) {
        return Value(makeRecord(entries));
    }
    static Value list(std::vector<Value> items = {}) { return Value(std::make_shared<Array>(std::move(items))); }
    // Each call makes a new function object. The rows that add and then remove a stage listener
    // therefore pass two different functions, and the removal row shows that removing a listener
    // which was not added is accepted.
    static Value noop() {
        return Value(Function::make([](const Args&) { return Value(); }));
    }
    // An odd 1024-bit modulus with exponent 65537, as the configuration
    // document writes a site's key.
    static std::vector<std::uint8_t> modulus() {
        // 128 bytes make 1024 bits. The first byte 0x80 keeps the highest bit set, so the number
        // has its full length, and the last byte 0x01 makes it odd, as a product of two odd primes
        // is. The bytes are fixed, so each run uses the same key.
        std::vector<std::uint8_t> m(128, 0xC5);
        m.front() = 0x80;
        m.back() = 0x01;
        return m;
    }
    // The value is the same read from either end: 1 x 65536 + 0 x 256 + 1 = 65537.
    static std::vector<std::uint8_t> exponent() { return {0x01, 0x00, 0x01}; }
    // For the operations that take the key's parts as text; generateRsaKey2 and rsaEncry2 take the
    // raw bytes instead.
    static Value base64(const std::vector<std::uint8_t>& b) { return Value(util::base64Encode(util::ByteView(b))); }

    // A member function because many rows capture this for the domain, the stage and made(); the
    // rows must therefore not outlive the fixture.
    std::vector<Row> surface();

    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host = testsupport::headlessScreen();
    std::shared_ptr<Stage> stage;
    std::vector<std::string> opened;
    // Constructor arguments of the classes whose constructors take some.
    std::map<std::string, std::function<Args()>> constructorArgs{
        {"com.quillsen.ui.core.SpriteLayer", [] { return Args{Value(false)}; }},
        {"com.quillsen.ui.core.UISpriteLayer", [] { return Args{Value(false)}; }},
        {"com.quillsen.geom.InnerRectangle",
         [] {
        // Five numbers here; the utilities test below constructs the same class with four, so the
        // fifth can be left out.
        return Args{Value(1), Value(2), Value(3), Value(4), Value(0)};
         }},
        {"com.quillsen.geom.OuterRectPos",
         [] {
        return Args{Value(1), Value(2), Value(5)};
         }},
        {"com.quillsen.events.ComponentEvent", [] { return Args{Value("propertiesChanged")}; }},
        {"com.quillsen.effect.BaseEffect", [] { return Args{Value(0)}; }},
        {"com.quillsen.effect.AddMovieEffect", [] { return Args{Value(0)}; }},
        {"com.quillsen.effect.ShinerAnimation", [] { return Args{Value(0)}; }},
        {"com.quillsen.effect.AlphaShinerAnimation", [] { return Args{Value(0)}; }},
        {"com.quillsen.loaderii.LoaderEventII",
         [this] {
        // This constructor needs another object of the surface, so the lambda captures the fixture
        // and makes a LoaderInfo when the event is made, not when the map is.
        return Args{Value("complete"), made("com.quillsen.loader.data.LoaderInfo"), Value::null()};
         }},
        };
};

// Builds the table for one run. A row names the class, the member and the kind, and adds arguments
// where the operation takes some. The names are the registered ones, spelled exactly as
// registered, because the lookup goes by text: a name respelled here would be reported as a
// missing class or member.
std::vector<Row> ReachableSurface::surface() {
    // Constants with static storage can be used inside a lambda without being captured. Rows rely
    // on it, for example those that call made(INFO) while capturing just this.
    static constexpr const char* CS = "com.quillsen.ui.ComponentSetting";
    static constexpr const char* SR = "com.quillsen.toplevel.StageReferance";
    // The names from here to ITransformableTip are interfaces. Their rows have the kind Interface:
    // an interface has no objects of its own, so its members are read through it on an implementer
    // where implementers() names one, and are otherwise checked for their declaration.
    static constexpr const char* DISPOSEABLE = "com.quillsen.ui.core.Disposeable";
    static constexpr const char* MANUAL_SIZE = "com.quillsen.instance.IManualSize";
    static constexpr const char* DISPLAY = "flash.display.IDisplayObject";
    static constexpr const char* TIPED = "com.quillsen.ui.core.ITipedDisplay";
    static constexpr const char* TRANSFORMABLE_TIPED = "com.quillsen.ui.core.ITransformableTipedDisplay";
    static constexpr const char* MANUAL_TIP_SIZE = "com.quillsen.ui.tip.IManualTipTargetSize";
    static constexpr const char* TIP = "com.quillsen.ui.tip.ITip";
    static constexpr const char* TRANSFORMABLE_TIP = "com.quillsen.ui.tip.ITransformableTip";
    // The row that writes uiSourceDomain passes the fixture's own domain, so lookups through it
    // still find the classes registered for the test.
    static constexpr const char* CU = "com.quillsen.utils.ClassUtils";
    static constexpr const char* SU = "com.quillsen.utils.StringUtils";
    static constexpr const char* OU = "com.quillsen.utils.ObjectUtils";
    static constexpr const char* DU = "com.quillsen.utils.DisplayUtils";
    static constexpr const char* PNG = "com.quillsen.utils.PNGHitAreaFactory";
    // These operations are static and work on one cache, so the rows form a sequence: setup comes
    // first, then a file entry is cleared, loaded, cached and asked for, and saving comes after
    // cacheAble has been set to false.
    static constexpr const char* LSM = "com.quillsen.loader.LoaderSavingManager";
    static constexpr const char* UCA = "com.quillsen.loader.UiConfigAnalyzer";
    static constexpr const char* INFO = "com.quillsen.loader.data.LoaderInfo";
    static constexpr const char* PRIORITY = "com.quillsen.loader.data.LoaderPriority";
    static constexpr const char* EVENT = "com.quillsen.loaderii.LoaderEventII";
    // The load rows, here and for the queue, name a loopback address, and the loop neither waits
    // nor runs a frame. They show that a load can be started, not that it ends.
    static constexpr const char* FETCHER = "com.quillsen.loaderii.BaseLoaderII";
    static constexpr const char* QUEUE = "com.quillsen.loader.LoaderManagerII";
    // The bytes given to this loader and the next are text that is no picture and no module. The
    // rows carry no refusal mark, so loadFromBytes must return from such input without throwing.
    static constexpr const char* DL = "com.quillsen.loader.DisplayLoader";
    static constexpr const char* ML = "com.quillsen.loader.ModuleLoader";
    static constexpr const char* DRL = "com.quillsen.loader.DomainResourceLoad";
    static constexpr const char* CE = "com.quillsen.events.ComponentEvent";
    // x and y have a row for writing but none for reading. Each row gets a component of its own,
    // so the width and height written by other rows do not help getBitmapdata: it meets a 0 x 0
    // component and has to refuse.
    static constexpr const char* COMP = "com.quillsen.ui.core.Component";
    static constexpr const char* SL = "com.quillsen.ui.core.SpriteLayer";
    static constexpr const char* UISL = "com.quillsen.ui.core.UISpriteLayer";
    // The layer manager is shared, so its setup row comes before the rows that add to layers or
    // clean them, and what one row adds is still there for the next. The stage reference has been
    // set up earlier with the same stage.
    static constexpr const char* LM = "com.quillsen.ui.LayerManager";
    // equals is called with null and has to answer, as the row is not marked as a refusal.
    static constexpr const char* IR = "com.quillsen.geom.InnerRectangle";
    static constexpr const char* ORP = "com.quillsen.geom.OuterRectPos";
    static constexpr const char* CB = "com.quillsen.ui.image.CustomBitmap";
    static constexpr const char* MODEL = "com.quillsen.ui.ComponentModel";
    // The setup row reads the sheet before the creation rows, which ask for its names c, k and f.
    // The rows of images, framed text and buttons use f again in their filter strings, so moving
    // the factory's rows behind them could leave that name undefined for them.
    static constexpr const char* CF = "com.quillsen.ui.ComponentFactory";
    static constexpr const char* CGM = "com.quillsen.instance.ComponentGroupManager";
    static constexpr const char* IMG = "com.quillsen.ui.image.Image";
    static constexpr const char* FFT = "com.quillsen.ui.text.FilterFrameText";
    static constexpr const char* BB = "com.quillsen.ui.controls.BaseButton";
    static constexpr const char* ATB = "com.quillsen.ui.controls.AbstractTextButton";
    static constexpr const char* IB = "com.quillsen.ui.controls.IconButton";
    static constexpr const char* FRAME = "com.quillsen.ui.controls.Frame";
    static constexpr const char* TIPS = "com.quillsen.ui.ShowTipManager";
    static constexpr const char* EU = "com.quillsen.effect.EffectUtils";
    static constexpr const char* IEFFECT = "com.quillsen.effect.IEffect";
    // The four effect classes have rows for the same operations: init, play, stop, dispose, target
    // and id. A row checks the class it names, so an effect that is registered incompletely shows
    // up even if the others pass.
    static constexpr const char* BE = "com.quillsen.effect.BaseEffect";
    static constexpr const char* AME = "com.quillsen.effect.AddMovieEffect";
    static constexpr const char* SHINE = "com.quillsen.effect.ShinerAnimation";
    static constexpr const char* ALPHA_SHINE = "com.quillsen.effect.AlphaShinerAnimation";
    // removeEffect receives an effect made here with id 9, one that this manager did not create,
    // and has to accept it.
    static constexpr const char* EM = "com.quillsen.effect.EffectManager";
    static constexpr const char* LOADING = "Loading";
    static constexpr const char* MAX = "loading.MaxLoading";
    static constexpr const char* LANG = "manager.LanguageMgr";
    // These rows run without a page and show that the bridge's operations can then be called by
    // name without throwing. What the operations send to a page or a wrapper is checked in
    // PageBridgeTest.
    static constexpr const char* EIM = "manager.ExternalInterfaceManager";
    static constexpr const char* DM = "manager.DesktopManager";
    // The rows that need a finished key get it through the key lambda; the others take the modulus
    // and the exponent themselves, as base64 text or as bytes.
    static constexpr const char* RSA = "CrytoUtils";

    // Turns a fixed list of values into the function that Row wants. The list is copied into a
    // vector because an initializer_list merely refers to an array that is gone once the row is
    // built. The values are made while the table is built and not when the row runs, so rows that
    // need the stage, or an object made at call time, use a lambda of their own.
    auto a = [](std::initializer_list<Value> v) { return [items = std::vector<Value>(v)] { return items; }; };
    // Null, passed on purpose, is another value than Value(), which is undefined and is what a
    // missing argument reads as.
    const Value none = Value::null();
    auto component = [this] { return made("com.quillsen.ui.core.Component"); };
    // One small sheet with an entry of each sort that the factory and model rows look up: the set
    // f, the component c, the custom object k, a tip list and a bitmap. The names are tied to
    // those rows: creatComponentByStylename asks for c, creatCustomObject for k and getSet for f,
    // so rename them together.
    auto sheet = [] {
        return xml(
            "<style name=\"surface\"><sets><set type=\"flash.text.TextFormat\" stylename=\"f\" args=\"\"/></sets>"
            "<components><component classname=\"com.quillsen.ui.core.Component\" stylename=\"c\"/></components>"
            "<customDisplay><custom classname=\"flash.display.Sprite\" stylename=\"k\"/></customDisplay>"
            "<tips alltips=\"t\"/><bitmaps><bitmapData resourceLink=\"surface.Picture\" width=\"1\" "
            "height=\"1\"/></bitmaps>"
            "</style>");
    };
    auto key = [this] {
        // Makes the key by name, as a script would, so the encryption rows depend on
        // generateRsaKey working; if it fails, those rows fail while their arguments are made. The
        // modulus goes first, the exponent second.
        return cls("CrytoUtils")->callStatic("generateRsaKey", {base64(modulus()), base64(exponent())});
    };

    // The loop runs the rows from top to bottom within one test, and static members and shared
    // instances keep what a row does to them. Order therefore matters inside a group: the stage
    // reference, the layer manager, the component factory and the translation table are set up
    // before the rows that use them. Put a new row after the setup of its class, and write a
    // static to a value that later rows can live with.
    return {
        // Framework settings, resource path rules and md5 tables.
        {CS, "getUISourcePath", Kind::Static, a({s("mainloading")})},
        {CS, "getUIConfigZIPPath", Kind::Static},
        {CS, "getUIConfigXMLPath", Kind::Static, a({s("core")})},
        {CS, "getUISizeXMLPath", Kind::Static},
        {CS, "LanguagePath", Kind::StaticGet},
        {CS, "newbieConfigPath", Kind::StaticGet},
        {CS, "newGuildHelpPath", Kind::StaticGet},
        {CS, "getProjectSourcePath", Kind::Static, a({s("2.png")})},
        {CS, "ZhanPath", Kind::StaticGet},
        {CS, "AgentZhanPath", Kind::StaticGet},
        {CS, "templatePath", Kind::StaticGet},
        {CS, "getOuterCityMapsData", Kind::Static, a({Value(1)})},
        {CS, "getOuterCityTilesData", Kind::Static, a({Value(1)})},
        {CS, "mapNameMoviePath", Kind::Static, a({Value(1)})},
        {CS, "getBattleMapPath", Kind::Static, a({Value(1)})},
        {CS, "getStoryMoviePath", Kind::Static},
        {CS, "getMD5FilePathByUrl", Kind::Static, a({s("Ui/A.png?x=1")})},
        {CS, "getMD5FileNameByFilePath", Kind::Static, a({s("ui/a.png")})},
        {CS, "getUrlMd5", Kind::Static, a({s("ui/a.png")})},
        {CS, "checkNeedAnalyzeMd5", Kind::Static, a({s("0123")})},
        {CS, "compareMD5", Kind::Static, a({bytes("wave90123"), s("0123")})},

        // Stage reference.
        {SR, "setup", Kind::Static, [this] { return Args{Value(stage)}; }},
        {SR, "stage", Kind::StaticGet},
        {SR, "stageWidth", Kind::StaticGet},
        {SR, "stageWidth", Kind::StaticSet, a({Value(1000)})},
        {SR, "stageHeight", Kind::StaticGet},
        {SR, "stageHeight", Kind::StaticSet, a({Value(600)})},
        {SR, "commit", Kind::Static},
        {SR, "addEventListener", Kind::Static, a({s("resize"), noop()})},
        {SR, "removeEventListener", Kind::Static, a({s("resize"), noop()})},
        {SR, "gameStageWidth", Kind::StaticGet},
        {SR, "gameStageHeight", Kind::StaticGet},
        {SR, "gameScaleX", Kind::StaticGet},
        {SR, "gameScaleY", Kind::StaticGet},

        // The ownership, size, display and tip interfaces: what each declares,
        // read through it on a class of the tree that implements it.
        {DISPOSEABLE, "dispose", Kind::Interface},
        {MANUAL_SIZE, "viewRectangle", Kind::Interface},
        {DISPLAY, "accessibilityProperties", Kind::Interface},
        {DISPLAY, "alpha", Kind::Interface},
        {DISPLAY, "blendMode", Kind::Interface},
        {DISPLAY, "cacheAsBitmap", Kind::Interface},
        {DISPLAY, "filters", Kind::Interface},
        {DISPLAY, "height", Kind::Interface},
        {DISPLAY, "loaderInfo", Kind::Interface},
        {DISPLAY, "mask", Kind::Interface},
        {DISPLAY, "mouseX", Kind::Interface},
        {DISPLAY, "mouseY", Kind::Interface},
        {DISPLAY, "name", Kind::Interface},
        {DISPLAY, "opaqueBackground", Kind::Interface},
        {DISPLAY, "parent", Kind::Interface},
        {DISPLAY, "root", Kind::Interface},
        {DISPLAY, "rotation", Kind::Interface},
        {DISPLAY, "scale9Grid", Kind::Interface},
        {DISPLAY, "scaleX", Kind::Interface},
        {DISPLAY, "scaleY", Kind::Interface},
        {DISPLAY, "scrollRect", Kind::Interface},
        {DISPLAY, "stage", Kind::Interface},
        {DISPLAY, "transform", Kind::Interface},
        {DISPLAY, "visible", Kind::Interface},
        {DISPLAY, "width", Kind::Interface},
        {DISPLAY, "x", Kind::Interface},
        {DISPLAY, "y", Kind::Interface},
        {DISPLAY, "getBounds", Kind::Interface},
        {DISPLAY, "getRect", Kind::Interface},
        {DISPLAY, "globalToLocal", Kind::Interface},
        {DISPLAY, "hitTestObject", Kind::Interface},
        {DISPLAY, "hitTestPoint", Kind::Interface},
        {DISPLAY, "localToGlobal", Kind::Interface},
        {DISPLAY, "asDisplayObject", Kind::Interface},
        {TIPED, "tipStyle", Kind::Interface},
        {TIPED, "tipData", Kind::Interface},
        {TIPED, "tipDirctions", Kind::Interface},
        {TIPED, "tipGapV", Kind::Interface},
        {TIPED, "tipGapH", Kind::Interface},
        {TIPED, "isFollowMouse", Kind::Interface},
        {TIPED, "startPoint", Kind::Interface},
        {TRANSFORMABLE_TIPED, "tipWidth", Kind::Interface},
        {TRANSFORMABLE_TIPED, "tipHeight", Kind::Interface},
        {MANUAL_TIP_SIZE, "manualHeight", Kind::Interface},
        {MANUAL_TIP_SIZE, "manualWidth", Kind::Interface},
        {TIP, "tipData", Kind::Interface},
        {TIP, "isFollowMouse", Kind::Interface},
        {TIP, "isSingleToneTip", Kind::Interface},
        {TIP, "direction", Kind::Interface},
        {TRANSFORMABLE_TIP, "tipWidth", Kind::Interface},
        {TRANSFORMABLE_TIP, "tipHeight", Kind::Interface},

        // Class lookup by name.
        {CU, "CreatInstance", Kind::Static, a({s("flash.display.Sprite"), list()})},
        {CU, "getDefinition", Kind::Static, a({s("flash.display.Sprite")})},
        {CU, "classIsBitmapData", Kind::Static, a({s("flash.display.Sprite")})},
        {CU, "classIsComponent", Kind::Static, a({s("com.quillsen.ui.core.Component")})},
        {CU, "uiSourceDomain", Kind::StaticGet},
        {CU, "uiSourceDomain", Kind::StaticSet, [this] { return Args{Value(domain)}; }},

        // String utilities.
        {SU, "trim", Kind::Static, a({s(" a ")})},
        {SU, "trimLeft", Kind::Static, a({s(" a")})},
        {SU, "trimRight", Kind::Static, a({s("a ")})},
        {SU, "trimAll", Kind::Static, a({s(" a b ")})},
        {SU, "isEmpty", Kind::Static, a({s("")})},
        {SU, "isNullOrEmpty", Kind::Static, a({none})},
        {SU, "checkStringLength", Kind::Static, a({s("abc")})},
        {SU, "substrLastFolder", Kind::Static, a({s("ui/zh_cn/avatar/hero01.bswf")})},
        {SU, "substrBswfName", Kind::Static, a({s("ui/zh_cn/avatar/hero01.bswf")})},
        {SU, "afterFirst", Kind::Static, a({s("a.b.c"), s(".")})},
        {SU, "afterLast", Kind::Static, a({s("a.b.c"), s(".")})},
        {SU, "beforeFirst", Kind::Static, a({s("a.b.c"), s(".")})},
        {SU, "beforeLast", Kind::Static, a({s("a.b.c"), s(".")})},
        {SU, "between", Kind::Static, a({s("a[b]c"), s("["), s("]")})},
        {SU, "beginsWith", Kind::Static, a({s("abc"), s("a")})},
        {SU, "endsWith", Kind::Static, a({s("abc"), s("c")})},
        {SU, "contains", Kind::Static, a({s("abc"), s("b")})},
        {SU, "countOf", Kind::Static, a({s("abab"), s("a"), Value(true)})},
        {SU, "remove", Kind::Static, a({s("abab"), s("a"), Value(true)})},
        {SU, "block", Kind::Static, a({s("a.b.c"), Value(2), s(".")})},
        {SU, "substr", Kind::Static, a({s("abcdef"), Value(3)})},
        {SU, "capitalize", Kind::Static, a({s("abc"), Value(true)})},
        {SU, "properCase", Kind::Static, a({s("hello world")})},
        {SU, "swapCase", Kind::Static, a({s("abc")})},
        {SU, "ljust", Kind::Static, a({s("a"), Value(3), s(" ")})},
        {SU, "rjust", Kind::Static, a({s("a"), Value(3), s(" ")})},
        {SU, "center", Kind::Static, a({s("ab"), Value(7), s(" ")})},
        {SU, "padLeft", Kind::Static, a({s("a"), s("0"), Value(3)})},
        {SU, "padRight", Kind::Static, a({s("a"), s("0"), Value(3)})},
        {SU, "repeat", Kind::Static, a({s("a"), Value(2)})},
        {SU, "quote", Kind::Static, a({s("a\"b")})},
        {SU, "stripTags", Kind::Static, a({s("<b>a</b>")})},
        {SU, "removeExtraWhitespace", Kind::Static, a({s(" a  b ")})},
        {SU, "reverse", Kind::Static, a({s("abc")})},
        {SU, "reverseWords", Kind::Static, a({s("a b")})},
        {SU, "truncate", Kind::Static, a({s("a sentence of twenty"), Value(10), s("...")})},
        {SU, "wordCount", Kind::Static, a({s("a b")})},
        {SU, "hasText", Kind::Static, a({s(" a ")})},
        {SU, "isNumeric", Kind::Static, a({s("1.5")})},
        {SU, "converBoolean", Kind::Static, a({s("true")})},
        {SU, "editDistance", Kind::Static, a({s("ab"), s("ac")})},
        {SU, "similarity", Kind::Static, a({s("ab"), s("ac")})},
        {SU, "base64Encode", Kind::Static, a({s("ab")})},
        {SU, "supplant", Kind::Static, a({s("{0}"), s("x")})},
        {SU, "relativePath", Kind::Static, a({s("a/b/c"), s("a/d/e"), s("/")})},

        // Object utilities and disposal.
        {OU, "disposeObject", Kind::Static, [] { return Args{shape()}; }},
        {OU, "disposeAllChildren", Kind::Static, [] { return Args{sprite()}; }},
        {OU, "disposeViolentMc", Kind::Static, [] { return Args{sprite()}; }},
        {OU, "copyPorpertiesByXML", Kind::Static, [=] { return Args{component(), xml("<c width=\"10\"/>")}; }},
        {OU, "combineXML", Kind::Static, [] { return Args{xml("<a x=\"1\"/>"), xml("<b x=\"2\" y=\"3\"/>")}; }},
        {OU, "getObjectWidth", Kind::Static, [] { return Args{shape()}; }},
        {OU, "getObjectHeight", Kind::Static, [] { return Args{shape()}; }},
        {OU, "removeChildAllChildren", Kind::Static, [] { return Args{sprite()}; }},
        {OU, "removeChildAllChildrenFromStage", Kind::Static, [] { return Args{sprite()}; }},
        {OU, "disposeAllGrandson", Kind::Static, [] { return Args{sprite()}; }},
        {OU, "stopAllSubClips", Kind::Static, [] { return Args{clip()}; }},
        {OU, "disposeSelf", Kind::Static, [] { return Args{sprite()}; }},
        {OU, "modifyVisibility", Kind::Static, [] { return Args{Value(false), shape(), shape()}; }},
        {OU, "copyPropertyByRectangle", Kind::Static, [] { return Args{shape(), rect(1, 2, 0, 4)}; }},
        {OU, "copyProperties", Kind::Static, a({record({{"a", Value(1)}}), record({{"a", Value(2)}}), Value(true)})},
        {OU, "cloneSimpleObject", Kind::Static, a({record({{"a", Value(1)}})})},
        {OU, "clearDictionary", Kind::Static, a({record({{"a", Value(1)}})})},
        {OU, "describeTypeSave", Kind::Static, [] { return Args{sprite()}; }},
        {OU, "encode", Kind::Static, a({s("node"), record({{"a", Value(1)}})})},
        {OU, "cleanFrameScript", Kind::Static, [] { return Args{clip()}; }},

        // Display utilities and bitmap hit areas.
        {DU, "drawRectShape", Kind::Static, a({Value(10), Value(10), none})},
        {DU, "drawTextShape", Kind::Static, [] { return Args{textField()}; }},
        {DU, "isInTheStage", Kind::Static, [] { return Args{point(), Value::null()}; }},
        {DU, "layoutDisplayWithInnerRect", Kind::Static,
         [=, this] { return Args{component(), made(IR, constructorArgs.at(IR)()), Value(100), Value(100)}; }},
        {DU, "fullInRect", Kind::Static, [] { return Args{shape(), rect(0, 0, 100, 100), Value(true)}; }},
        {DU, "setFrame", Kind::Static, [] { return Args{clip(), Value(1)}; }},
        {DU, "setDisplayObjectNotEnable", Kind::Static, [] { return Args{sprite()}; }},
        {DU, "getTextFieldLineHeight", Kind::Static, [] { return Args{textField()}; }},
        {DU, "getTextFieldCareLinePosY", Kind::Static, [] { return Args{textField()}; }},
        {DU, "getTextFieldCareLinePosX", Kind::Static, [] { return Args{textField()}; }},
        {DU, "getVisibleSize", Kind::Static, [] { return Args{shape()}; }},
        {DU, "getTextFieldMaxLineWidth", Kind::Static, [] { return Args{Value("a<BR>b"), format(), Value(true)}; }},
        {DU, "isTargetOrContain", Kind::Static, [] { auto o = sprite(); return Args{o, o}; }},
        {DU, "getPointFromObject", Kind::Static, [] { return Args{point(), sprite(), sprite()}; }},
        {DU, "getHitArea", Kind::Static, [] { return Args{pixels(), Value(2)}; }},
        {PNG, "drawHitArea", Kind::Static, [] { return Args{bitmap()}; }},
        {PNG, "getPointAroundImage", Kind::Static, [] { return Args{bitmap(), Value(0), Value(0)}; }},

        // Shared-object file cache.
        {LSM, "setup", Kind::Static},
        {LSM, "loadFilesInLocal", Kind::Static, a({Value(false)})},
        {LSM, "parseUpdate", Kind::Static,
         [] { return Args{xml("<update><version from=\"1\" to=\"2\"><file value=\"a*\"/></version></update>")}; }},
        {LSM, "applyUpdate", Kind::Static, a({Value(1), Value(2), list({s("a*")})})},
        {LSM, "updateVersionToMD5", Kind::Static, a({record({{"ui/a.png", s("0123")}})})},
        {LSM, "clearFiles", Kind::Static, a({s("ui/a.png")})},
        {LSM, "loadCachedFile", Kind::Static, a({s("ui/a.png"), Value(false), s("0123")})},
        {LSM, "cacheFile", Kind::Static, a({s("ui/a.png"), bytes("x"), Value(false), s("0123")})},
        {LSM, "checkIsCached", Kind::Static, a({s("ui/a.png")})},
        {LSM, "hasFileToSave", Kind::StaticGet},
        {LSM, "cacheAble", Kind::StaticGet},
        {LSM, "cacheAble", Kind::StaticSet, a({Value(false)})},
        {LSM, "saveFilesToLocal", Kind::Static},
        {LSM, "checkCloseShardObject", Kind::Static},
        {LSM, "cleanTempSaveFile", Kind::Static},
        {UCA, "data", Kind::StaticGet},

        // Resource requests, the queue and its fetchers and content loaders.
        {INFO, "dispose", Kind::Call},
        {PRIORITY, "isImidiatyLoader", Kind::Static, [this] { return Args{made(INFO)}; }},
        {PRIORITY, "isMonopolizeLoader", Kind::Static, [this] { return Args{made(INFO)}; }},
        {PRIORITY, "isCanClearLoader", Kind::Static, [this] { return Args{made(INFO)}; }},
        {EVENT, "info", Kind::Get},
        {EVENT, "data", Kind::Get},
        {FETCHER, "startLoad", Kind::Call, a({s("http://127.0.0.1:9/surface.bin"), none, Value(true), s("GET")})},
        {FETCHER, "isLoading", Kind::Get},
        {FETCHER, "reset", Kind::Call},
        {QUEUE, "instance", Kind::StaticGet},
        {QUEUE, "load", Kind::Call,
         a({s("http://127.0.0.1:9/surface.bin"), Value(1), Value(8), noop(), none, none, none, none, s("GET"),
            Value(false)})},
        {QUEUE, "isLoaded", Kind::Call, a({s("ui/a.png")})},
        {QUEUE, "hasPrority", Kind::Call, a({Value(8)})},
        {QUEUE, "removeCanClearList", Kind::Call},
        {QUEUE, "clearLoaderInfoBypriority", Kind::Call, a({Value(8)})},
        {QUEUE, "clearLoaderInfoByCompleteFunction", Kind::Call, a({noop()})},
        {QUEUE, "notExist", Kind::Get},
        {DL, "loadFromBytes", Kind::Call, [this] { return Args{bytes("not a picture"), made(INFO)}; }},
        {DL, "content", Kind::Get},
        {DL, "info", Kind::Get},
        {DL, "dispose", Kind::Call},
        {DL, "Context", Kind::StaticGet},
        {DL, "Context", Kind::StaticSet, [this] { return Args{cls(DL)->getStatic("Context")}; }},
        {DL, "isDebug", Kind::StaticGet},
        {DL, "isDebug", Kind::StaticSet, a({Value(false)})},
        {DL, "tempContext", Kind::StaticGet},
        {ML, "loadFromBytes", Kind::Call, [this] { return Args{bytes("not a module"), made(INFO)}; }},
        {ML, "dispose", Kind::Call},
        {ML, "getDefinition", Kind::Static, a({s("flash.display.Sprite")})},
        {ML, "hasDefinition", Kind::Static, a({s("flash.display.Sprite")})},
        {ML, "decry", Kind::Static, a({bytes("scrambled module bytes")})},
        {DRL, "hasDomainResource", Kind::Static, a({s("ui/avatar/hero01.bswf")})},
        {DRL, "getPackageName", Kind::Static, a({s("ui/avatar/hero01.bswf")})},
        {DRL, "clearDomainResource", Kind::Static},
        {DRL, "loaderContext", Kind::StaticGet},
        {DRL, "loaderContext", Kind::StaticSet, [this] { return Args{cls(DRL)->getStatic("loaderContext")}; }},
        {DRL, "loadFromBytes", Kind::Call, [this] { return Args{bytes(std::vector<std::uint8_t>{1, 5}), made(INFO)}; }},
        {DRL, "dispose", Kind::Call},

        // Component base.
        {CE, "changedProperties", Kind::Get},
        {COMP, "stylename", Kind::Get},
        {COMP, "stylename", Kind::Set, a({s("surface")})},
        {COMP, "groups", Kind::Get},
        {COMP, "asDisplayObject", Kind::Call},
        {COMP, "beginChanges", Kind::Call},
        {COMP, "commitChanges", Kind::Call},
        {COMP, "getMousePosition", Kind::Call},
        {COMP, "dispose", Kind::Call},
        {COMP, "draw", Kind::Call},
        {COMP, "getBitmapdata", Kind::Call, a({Value(false)}), true}, // a new component is 0 x 0
        {COMP, "height", Kind::Get},
        {COMP, "height", Kind::Set, a({Value(10)})},
        {COMP, "id", Kind::Get},
        {COMP, "id", Kind::Set, a({Value(5)})},
        {COMP, "move", Kind::Call, a({Value(1), Value(2)})},
        {COMP, "tipData", Kind::Get},
        {COMP, "tipData", Kind::Set, a({s("data")})},
        {COMP, "tipDirctions", Kind::Get},
        {COMP, "tipDirctions", Kind::Set, a({s("3,0")})},
        {COMP, "tipGapV", Kind::Get},
        {COMP, "tipGapV", Kind::Set, a({Value(2)})},
        {COMP, "tipGapH", Kind::Get},
        {COMP, "tipGapH", Kind::Set, a({Value(2)})},
        {COMP, "tipStyle", Kind::Get},
        {COMP, "tipStyle", Kind::Set, a({s("surfaceTip")})},
        {COMP, "width", Kind::Get},
        {COMP, "width", Kind::Set, a({Value(10)})},
        {COMP, "x", Kind::Set, a({Value(10.5)})},
        {COMP, "y", Kind::Set, a({Value(10.5)})},
        {COMP, "displayWidth", Kind::Get},
        {COMP, "displayHeight", Kind::Get},
        {COMP, "isFollowMouse", Kind::Set, a({Value(false)})},
        {COMP, "isFollowMouse", Kind::Get},
        {COMP, "startPoint", Kind::Get},
        {COMP, "startPoint", Kind::Set, [] { return Args{point(3, 4)}; }},

        // Layer containers, display layers and window fitting.
        {SL, "addTolayer", Kind::Call, [] { return Args{sprite(), Value(1), Value(0)}; }},
        {SL, "autoClickTotop", Kind::Set, a({Value(true)})},
        {UISL, "getContainerByType", Kind::Call, a({Value(0)})},
        {LM, "Instance", Kind::StaticGet},
        {LM, "janelaEscala", Kind::StaticGet},
        {LM, "janelaEscala", Kind::StaticSet, a({Value(1)})},
        {LM, "setup", Kind::Call, [this] { return Args{Value(stage)}; }},
        {LM, "getLayerByType", Kind::Call, a({Value(0)})},
        {LM, "cleanLayerByType", Kind::Call, a({Value(1)})},
        {LM, "clearGameMenuLayer", Kind::Call},
        {LM, "clearnStageDynamic", Kind::Call},
        {LM, "cleanGameTop", Kind::Call},
        {LM, "clearnGameDynamic", Kind::Call},
        {LM, "addToLayer", Kind::Call,
         [] {
             // All eight arguments are written out, while the stores test calls the same member
             // with two and with four, so the shorter forms are covered there.
             return Args{shape(), Value(1), Value(true), Value(true), Value(0), Value(0), Value(false), Value(0)};
         }},
        {LM, "addToSpecial", Kind::Call,
         [] {
             // The shape is made when the row runs, so this call does not take the one that the
             // row above has already placed on a layer.
             return Args{shape(), Value(1),    Value(false), Value(false), Value(0),
                         Value(0), Value(0), Value(0),     Value(false)};
         }},
        {LM, "addTolayerRelated", Kind::Call,
         [] { return Args{shape(), shape(), Value(1), Value(true), Value(false), Value(0), Value(35)}; }},
        {LM, "settingMap", Kind::Get},

        // Layout rules.
        {IR, "getInnerRect", Kind::Call, a({Value(100), Value(50)})},
        {IR, "equals", Kind::Call, a({none})},
        {ORP, "getPos", Kind::Call, a({Value(10), Value(10), Value(100), Value(50)})},

        // Images: the picture bitmap.
        {CB, "stylename", Kind::Get},
        {CB, "stylename", Kind::Set, a({s("surface")})},
        {CB, "resourceLink", Kind::Get},
        {CB, "resourceLink", Kind::Set, a({s("")})},
        {CB, "dispose", Kind::Call},

        // Style-definition store, component factory and group exclusivity.
        {MODEL, "addComponentSet", Kind::Call, [=] { return Args{sheet()}; }},
        {MODEL, "addBitmapSet", Kind::Call, [] { return Args{s("b"), xml("<bitmapData resourceLink=\"b\"/>")}; }},
        {MODEL, "getSet", Kind::Call, a({s("f")})},
        {MODEL, "getComonentStyle", Kind::Call, a({s("c")})},
        {MODEL, "getCustomObjectStyle", Kind::Call, a({s("c")})},
        {MODEL, "getBitmapSet", Kind::Call, a({s("b")})},
        {MODEL, "allTipStyles", Kind::Get},
        {MODEL, "loadedComponentSet", Kind::Get},
        {MODEL, "getComponentConfig", Kind::Call, a({s("c")})},
        {MODEL, "deleteComponentConfig", Kind::Call, a({s("c")})},
        {CF, "Instance", Kind::StaticGet},
        {CF, "setup", Kind::Call, [=] { return Args{sheet()}; }},
        {CF, "model", Kind::Get},
        {CF, "parasArgs", Kind::Static, a({s(" a , b ")})},
        {CF, "creat", Kind::Call, a({s("flash.display.Sprite"), none})},
        {CF, "creatComponentByStylename", Kind::Call, a({s("c"), none})},
        {CF, "creatCustomObject", Kind::Call, a({s("k"), none})},
        {CF, "creatBitmap", Kind::Call, a({s("surface.Picture")})},
        {CF, "creatBitmapData", Kind::Call, a({s("surface.Picture")})},
        // The base component belongs to no group.
        {CF, "createComponentGroupByStylename", Kind::Call, a({s("c"), Value(false), none}), true},
        {CF, "getComponentByID", Kind::Call, a({Value(1)})},
        {CF, "removeComponent", Kind::Call, a({Value(1)})},
        {CF, "creatFrameFilters", Kind::Call, a({s("null,f")})},
        {CF, "creatFilters", Kind::Call, a({s("f|f")})},
        {CF, "componentID", Kind::StaticGet},
        {CGM, "Instance", Kind::StaticGet},
        {CGM, "addGroups", Kind::Call, [=] { return Args{s("k"), component()}; }},
        {CGM, "hasInstanceClass", Kind::Call, a({s("k")})},
        {CGM, "getInstanceByKey", Kind::Call, a({s("k")})},
        {CGM, "disposeAllOpenFrame", Kind::Call},

        // Images and framed text.
        {IMG, "resourceLink", Kind::Get},
        {IMG, "resourceLink", Kind::Set, a({s("flash.display.Sprite")})},
        {IMG, "filterString", Kind::Get},
        {IMG, "filterString", Kind::Set, a({s("null,f")})},
        {IMG, "frameFilters", Kind::Set, a({list()})},
        {IMG, "scaleGridString", Kind::Get},
        {IMG, "scaleGridString", Kind::Set, a({s("1,1,2,2")})},
        {IMG, "display", Kind::Get},
        {IMG, "setFrame", Kind::Call, a({Value(2)})},
        {IMG, "dispose", Kind::Call},
        {FFT, "stylename", Kind::Get},
        {FFT, "stylename", Kind::Set, a({s("surface")})},
        {FFT, "id", Kind::Get},
        {FFT, "id", Kind::Set, a({Value(7)})},
        {FFT, "totalFrame", Kind::Get},
        {FFT, "filterString", Kind::Set, a({s("null,f")})},
        {FFT, "idfilterString", Kind::Get},
        {FFT, "frameFilters", Kind::Set, a({list()})},
        {FFT, "textFormatStyle", Kind::Get},
        {FFT, "textFormatStyle", Kind::Set, a({s("f,f")})},
        {FFT, "isAutoFitLength", Kind::Set, a({Value(true)})},
        {FFT, "autoDisplay", Kind::Set, a({Value(false)})},
        {FFT, "setFrame", Kind::Call, a({Value(2)})},
        {FFT, "text", Kind::Set, a({s("a framed text")})},
        {FFT, "width", Kind::Set, a({Value(100)})},
        {FFT, "height", Kind::Set, a({Value(20)})},
        {FFT, "type", Kind::Set, a({s("input")})},
        {FFT, "setFocus", Kind::Call},
        {FFT, "removeFromParent", Kind::Call, a({Value(false)})},
        {FFT, "dispose", Kind::Call},

        // Buttons.
        {BB, "frameFilter", Kind::Get},
        {BB, "frameFilter", Kind::Set, a({list()})},
        {BB, "autoSizeAble", Kind::Set, a({Value(false)})},
        {BB, "autoSizeAble", Kind::Get},
        {BB, "backStyle", Kind::Get},
        {BB, "backStyle", Kind::Set, a({s("flash.display.Sprite")})},
        {BB, "backgound", Kind::Get},
        {BB, "backgound", Kind::Set, [] { return Args{shape()}; }},
        {BB, "backgoundRotation", Kind::Set, a({Value(90)})},
        {BB, "displacement", Kind::Get},
        {BB, "displacement", Kind::Set, a({Value(false)})},
        {BB, "dispose", Kind::Call},
        {BB, "enable", Kind::Get},
        {BB, "enable", Kind::Set, a({Value(false)})},
        {BB, "filterString", Kind::Set, a({s("null,f,null,f")})},
        {BB, "filterString", Kind::Get},
        {BB, "pressEnable", Kind::Set, a({Value(true)})},
        {BB, "pressEnable", Kind::Get},
        {BB, "transparentEnable", Kind::Get},
        {BB, "transparentEnable", Kind::Set, a({Value(true)})},
        {BB, "delayClick", Kind::Set, a({Value(true)})},
        {BB, "delayClickTime", Kind::Set, a({Value(300)})},
        {BB, "setFrame", Kind::Call, a({Value(2)})},
        {BB, "height", Kind::Get},
        {BB, "width", Kind::Get},
        {ATB, "enableHtml", Kind::Get},
        {ATB, "enableHtml", Kind::Set, a({Value(true)})},
        {ATB, "textFrameChange", Kind::Get},
        {ATB, "textFrameChange", Kind::Set, a({Value(false)})},
        {ATB, "text", Kind::Get},
        {ATB, "text", Kind::Set, a({s("press")})},
        {ATB, "textField", Kind::Get},
        {ATB, "textField", Kind::Set, [] { return Args{textField()}; }},
        {ATB, "textStyle", Kind::Get},
        {ATB, "textStyle", Kind::Set, a({s("flash.text.TextField")})},
        {ATB, "backgoundInnerRectString", Kind::Get},
        {ATB, "backgoundInnerRectString", Kind::Set, a({s("10,10,5,5,-1")})},
        {IB, "icon", Kind::Get},
        {IB, "icon", Kind::Set, [] { return Args{shape()}; }},
        {IB, "iconStyle", Kind::Get},
        {IB, "iconStyle", Kind::Set, a({s("flash.display.Shape")})},
        {IB, "iconInnerRectString", Kind::Get},
        {IB, "iconInnerRectString", Kind::Set, a({s("1,39,31,14,13")})},
        {IB, "iconFrameChange", Kind::Get},
        {IB, "iconFrameChange", Kind::Set, a({Value(false)})},
        {IB, "autoCenter", Kind::Get},
        {IB, "autoCenter", Kind::Set, a({Value(true)})},
        {IB, "offSetX", Kind::Get},
        {IB, "offSetX", Kind::Set, a({Value(2)})},
        {IB, "offSetY", Kind::Get},
        {IB, "offSetY", Kind::Set, a({Value(2)})},

        // Frame windows.
        {FRAME, "backStyle", Kind::Get},
        {FRAME, "backStyle", Kind::Set, a({s("flash.display.Sprite")})},
        {FRAME, "backgound", Kind::Set, [] { return Args{shape()}; }},
        {FRAME, "closestyle", Kind::Get},
        {FRAME, "closestyle", Kind::Set, a({s(BB)})},
        {FRAME, "closeButton", Kind::Get},
        {FRAME, "closeButton", Kind::Set, [this] { return Args{made("com.quillsen.ui.controls.BaseButton")}; }},
        {FRAME, "closeInnerRectString", Kind::Get},
        {FRAME, "closeInnerRectString", Kind::Set, a({s("1,2,3,4")})},
        {FRAME, "moveInnerRectString", Kind::Get},
        {FRAME, "moveInnerRectString", Kind::Set, a({s("1,2,3,4,1")})},
        {FRAME, "titleOuterRectPosString", Kind::Get},
        {FRAME, "titleOuterRectPosString", Kind::Set, a({s("1,2,5")})},
        {FRAME, "titleStyle", Kind::Get},
        {FRAME, "titleStyle", Kind::Set, a({s("flash.text.TextField")})},
        {FRAME, "title", Kind::Set, [] { return Args{textField()}; }},
        {FRAME, "titleText", Kind::Get},
        {FRAME, "titleText", Kind::Set, a({s("a title")})},
        {FRAME, "containerX", Kind::Get},
        {FRAME, "containerX", Kind::Set, a({Value(3)})},
        {FRAME, "containerY", Kind::Get},
        {FRAME, "containerY", Kind::Set, a({Value(3)})},
        {FRAME, "disposeChildren", Kind::Get},
        {FRAME, "disposeChildren", Kind::Set, a({Value(false)})},
        {FRAME, "moveEnable", Kind::Set, a({Value(true)})},
        {FRAME, "escEnable", Kind::Get},
        {FRAME, "escEnable", Kind::Set, a({Value(true)})},
        {FRAME, "enterEnable", Kind::Get},
        {FRAME, "enterEnable", Kind::Set, a({Value(true)})},
        {FRAME, "closeButtonEnable", Kind::Get},
        {FRAME, "closeButtonEnable", Kind::Set, a({Value(true)})},
        {FRAME, "hasOpenFrame", Kind::StaticGet},
        {FRAME, "hasOpenFrame", Kind::StaticSet, a({Value(false)})},
        {FRAME, "closeSoundFunc", Kind::StaticGet},
        {FRAME, "closeSoundFunc", Kind::StaticSet, a({none})},
        {FRAME, "submitSoundFunc", Kind::StaticGet},
        {FRAME, "submitSoundFunc", Kind::StaticSet, a({none})},
        {FRAME, "addToContent", Kind::Call, [] { return Args{shape()}; }},
        {FRAME, "addToContentAt", Kind::Call, [] { return Args{shape(), Value(0)}; }},
        {FRAME, "dispose", Kind::Call},

        // Tips.
        {TIPS, "Instance", Kind::StaticGet},
        {TIPS, "setup", Kind::Call},
        {TIPS, "addTip", Kind::Call, [=] { return Args{component()}; }},
        {TIPS, "removeTip", Kind::Call, [=] { return Args{component()}; }},
        {TIPS, "showTip", Kind::Call, [=] { return Args{component()}; }},
        {TIPS, "hideTip", Kind::Call, [=] { return Args{component()}; }},
        {TIPS, "removeCurrentTip", Kind::Call},
        {TIPS, "removeAllTip", Kind::Call},
        {TIPS, "getTipPosByDirction", Kind::Call, [=] { return Args{shape(), component(), Value(3)}; }},
        {TIPS, "setSimpleTip", Kind::Call, [=] { return Args{component(), s("")}; }},

        // Effects.
        {EU, "imageGlower", Kind::Static, [] { return Args{sprite(), Value(1), Value(3), Value(15), Value("blue")}; }},
        {EU, "imageShiner", Kind::Static, [] { return Args{sprite(), Value(30)}; }},
        {EU, "creatMcToBitmap", Kind::Static, [] { return Args{shape(), Value(0)}; }},
        {EU, "toRadian", Kind::Static, a({Value(45)})},
        {IEFFECT, "dispose", Kind::Interface},
        {IEFFECT, "init", Kind::Interface},
        {IEFFECT, "stop", Kind::Interface},
        {IEFFECT, "play", Kind::Interface},
        {IEFFECT, "target", Kind::Interface},
        {IEFFECT, "id", Kind::Interface},
        {BE, "init", Kind::Call, [] { return Args{sprite(), list()}; }},
        {BE, "play", Kind::Call},
        {BE, "stop", Kind::Call},
        {BE, "dispose", Kind::Call},
        {BE, "target", Kind::Get},
        {BE, "id", Kind::Get},
        {BE, "id", Kind::Set, a({Value(3)})},
        {AME, "movie", Kind::Get},
        {AME, "init", Kind::Call, [] { return Args{sprite(), clip(), point(5, 5)}; }},
        {AME, "play", Kind::Call},
        {AME, "stop", Kind::Call},
        {AME, "dispose", Kind::Call},
        {AME, "target", Kind::Get},
        {AME, "id", Kind::Get},
        {AME, "id", Kind::Set, a({Value(3)})},
        {SHINE, "init", Kind::Call, [] { return Args{drawnSprite(), record({{"isLoop", Value(false)}})}; }},
        {SHINE, "play", Kind::Call},
        {SHINE, "stop", Kind::Call},
        {SHINE, "dispose", Kind::Call},
        {SHINE, "target", Kind::Get},
        {SHINE, "id", Kind::Get},
        {SHINE, "id", Kind::Set, a({Value(3)})},
        {ALPHA_SHINE, "init", Kind::Call, [] { return Args{drawnSprite(), record({{"color", Value("gold")}})}; }},
        {ALPHA_SHINE, "play", Kind::Call},
        {ALPHA_SHINE, "stop", Kind::Call},
        {ALPHA_SHINE, "dispose", Kind::Call},
        {ALPHA_SHINE, "target", Kind::Get},
        {ALPHA_SHINE, "id", Kind::Get},
        {ALPHA_SHINE, "id", Kind::Set, a({Value(3)})},
        {EM, "Instance", Kind::StaticGet},
        {EM, "getEffectID", Kind::Call},
        {EM, "creatEffectByEffectType", Kind::Call, a({Value(1)})},
        {EM, "creatEffect", Kind::Call, [] { return Args{Value(1), sprite()}; }},
        {EM, "getEffectByTarget", Kind::Call, [] { return Args{sprite()}; }},
        {EM, "removeEffect", Kind::Call, [this] { return Args{made(AME, {Value(9)})}; }},

        // The shell: its start, reached by the launcher's road by name.
        {LOADING, "etapa", Kind::Static},
        {LOADING, "mensagem", Kind::Static},
        // The main loading screen.
        {MAX, "Instance", Kind::StaticGet},
        {MAX, "t", Kind::Static, a({s("load")})},
        {MAX, "art", Kind::Static, a({s("logo.png"), s("cc")})},
        {MAX, "disposeArt", Kind::Static, a({none})},
        {MAX, "addBgToMc", Kind::Call, [] { return Args{record({{"url", Value("asset.loading.MainLoadingBg")}})}; }},
        {MAX, "show", Kind::Call, [this] { return Args{Value(stage)}; }},
        {MAX, "setProgress", Kind::Call, a({Value(53.75)})},
        {MAX, "setItemLoaderInfo", Kind::Call, a({Value(0.5), s("")})},
        {MAX, "hide", Kind::Call},
        // The translation table.
        {LANG, "hasSetup", Kind::StaticGet},
        {LANG, "setup", Kind::Static, a({record({{"languages", record({{"id", Value("text {0}")}})}})})},
        {LANG, "GetTranslation", Kind::Static, a({s("id"), s("one")})},
        // The page-script bridge (on a device: no host page).
        {EIM, "instance", Kind::StaticGet},
        {EIM, "setup", Kind::Call},
        {EIM, "isSafeFlash", Kind::Call},
        {EIM, "setSelfAdapting", Kind::Call},
        {EIM, "setExternalInfo", Kind::Call, a({s("title"), s("1.0")})},
        {EIM, "returnHome", Kind::Call},
        {EIM, "syncDesktopTime", Kind::Call, a({Value(5)})},
        {EIM, "refreshWebSite", Kind::Call},
        {EIM, "setFirstLeave", Kind::Call, a({s("local"), s("demo")})},
        {EIM, "setEnterGameEvent", Kind::Call, a({s("local"), s("demo")})},
        {EIM, "AASRegisterPath", Kind::Call, a({s("http://127.0.0.1/register")})},
        {EIM, "existGame", Kind::Call, a({s("http://127.0.0.1/exit"), Value(true)})},
        {EIM, "leaveToLoginPath", Kind::Call, a({s("http://127.0.0.1/login")})},
        {EIM, "navigateToStore", Kind::Call, a({s("title"), s(" http://127.0.0.1/ ")})},
        {EIM, "setFavorite", Kind::Call, a({s("local"), s("name")})},
        {EIM, "initNews", Kind::Call, a({Value(1)})},
        {DM, "Instance", Kind::StaticGet},
        {DM, "checkIsDesktop", Kind::Call},
        {DM, "isDesktop", Kind::Get},
        {DM, "desktopType", Kind::Get},
        // RSA and Base64 of the game login.
        {RSA, "generateRsaKey", Kind::Static, [] { return Args{base64(modulus()), base64(exponent())}; }},
        {RSA, "generateRsaKey2", Kind::Static, [] { return Args{bytes(modulus()), bytes(exponent())}; }},
        {RSA, "rsaEncry4", Kind::Static, [=] { return Args{key(), bytes("demo|t|1|0")}; }},
        {RSA, "rsaEncry5", Kind::Static, [=] { return Args{key(), bytes("demo|t|1|0")}; }},
        {RSA, "rsaEncry3", Kind::Static, [=] { return Args{key(), s("demo|t|1|0")}; }},
        {RSA, "rsaEncry2", Kind::Static, [] { return Args{bytes(modulus()), bytes(exponent()), s("demo|t|1|0")}; }},
        {RSA, "rsaEncry", Kind::Static, [] { return Args{base64(modulus()), base64(exponent()), s("demo|t|1|0")}; }},
    };
}

// The implementer, in the tree, of each interface whose members are read
// through it; the tip interfaces and the manual size are implemented by the
// game client's own displays, so only their declaration is checked.
const std::map<std::string, std::string>& implementers() {
    // An interface listed here has its members called on an instance of the class beside it. One
    // that is not listed, such as IDisplayObject or ITip, is checked for its declarations alone,
    // so adding an entry makes the check stricter: the interface's rows are then also called,
    // without arguments.
    static const std::map<std::string, std::string> m{
        {"com.quillsen.ui.core.Disposeable", "com.quillsen.ui.core.Component"},
        {"com.quillsen.ui.core.ITipedDisplay", "com.quillsen.ui.core.Component"},
        {"com.quillsen.effect.IEffect", "com.quillsen.effect.BaseEffect"},
    };
    // Returned by reference, so the loop compares a find() result with the end() of the same map;
    // returning a copy would compare iterators of two different maps.
    return m;
}

} // namespace

// Takes each row through three steps: find the declaration, make the receiver if one is needed,
// call the member once. A row that fails a step is reported and the loop goes on, so one run lists
// the failures of the whole table. Return values are not looked at here; the two tests after this
// one check results.
TEST_F(ReachableSurface, EveryPublicOperationIsFoundByNameAndAnswersACall) {
    auto rows = surface();
    for (const Row& row : rows) {
        const std::string where = row.className + "." + row.member + " (" + kindName(row.kind) + ")";
        SCOPED_TRACE(where);
        ClassRef def = domain->findDefinition(row.className);
        if (!def) {
            ADD_FAILURE() << "no class " << row.className;
            continue;
        }

        // Declared as the row asks.
        bool declared = false;
        switch (row.kind) {
        case Kind::Static:
        case Kind::StaticGet:
        // This tells that the static name exists but not whether it can be read or written. A
        // read-only static with a write row would pass here and be caught at setStatic below,
        // through the error that isSurfaceError recognises.
        case Kind::StaticSet: declared = def->hasStatic(row.member); break;
        case Kind::Call:
        // Members of an interface are looked up as methods even where they are accessors on a
        // display, such as alpha or width. The call further down matches: it goes through call()
        // on the interface and not through getMember.
        case Kind::Interface: declared = def->findMethod(row.member) != nullptr; break;
        case Kind::Get: {
            // A property may exist with a writer alone, so finding the name is not enough and the
            // reader is tested too.
            auto* p = def->findProperty(row.member);
            declared = p && p->get;
            break;
        }
        case Kind::Set: {
            auto* p = def->findProperty(row.member);
            // A property that can be read but not written is found as well, so the test asks for
            // the writable mark and for the setter.
            declared = p && p->writable && p->set;
            break;
        }
        }
        EXPECT_TRUE(declared) << where << " is not declared";
        if (!declared) continue;

        // The receiver of an instance operation, made by name: failing to
        // make one is a fault of the surface, not an answer of the operation.
        ObjectRef self;
        // Interface rows are left out here: the receiver for them comes from the table of
        // implementers, if the interface has an entry there.
        const bool onInstance = row.kind == Kind::Call || row.kind == Kind::Get || row.kind == Kind::Set;
        auto implementer = implementers().find(row.className);
        if (onInstance || (row.kind == Kind::Interface && implementer != implementers().end())) {
            const std::string of = onInstance ? row.className : implementer->second;
            try {
                self = instanceOf(of);
            } catch (const std::exception& e) {
                ADD_FAILURE() << where << ": no instance of " << of << ": " << e.what();
                continue;
            }
            // A construction may also end without an error and without an object; calling through
            // an empty reference could end the whole run.
            if (!self) {
                ADD_FAILURE() << where << ": no instance of " << of;
                continue;
            }
        }

        // Called once.
        try {
            // Making the arguments is inside the try block, since it may construct objects and
            // call operations by name; an exception there is reported against this row and does
            // not stop the table.
            const Args args = row.args();
            // A setter takes one value. With an empty list that value is undefined, so args[0] is
            // not read where there is none.
            const Value first = args.empty() ? Value() : args[0];
            switch (row.kind) {
            case Kind::Static: def->callStatic(row.member, args); break;
            case Kind::StaticGet: def->getStatic(row.member); break;
            case Kind::StaticSet: def->setStatic(row.member, first); break;
            // Goes through the object and not through the definition found above, as a script call
            // does, so this also proves that the object that was made answers to the name.
            case Kind::Call: callMember(self, row.member, args); break;
            case Kind::Get: getMember(self, row.member); break;
            case Kind::Set: setMember(self, row.member, first); break;
            case Kind::Interface:
                // Calls through the interface's definition with the implementer as receiver and no
                // arguments, even for init. self is empty for an interface without an implementer,
                // and the row then ends with the declaration check.
                if (self) def->call(*self, row.member, {});
                break;
            }
            // Reached when nothing was thrown. For the two rows marked as refusals, getBitmapdata
            // on an empty component and createComponentGroupByStylename for a component of no
            // group, that itself is the failure.
            EXPECT_FALSE(row.refuses) << where << " took arguments it is meant to refuse";
        } catch (const ScriptError& e) {
            // A member missing as asked is never an answer.
            EXPECT_FALSE(isSurfaceError(e, row.member)) << where << ": " << e.what();
            // A script error is a right answer for a row marked as a refusal and a failure for the
            // others. The check above applies to marked rows too: refusing is fine, not being
            // found is not.
            EXPECT_TRUE(row.refuses) << where << " refused its arguments: " << e.what();
        } catch (const std::exception& e) {
            // Exceptions of other types carry no error number, so there is nothing to ask
            // isSurfaceError; they count as a refusal in the same way.
            EXPECT_TRUE(row.refuses) << where << " refused its arguments: " << e.what();
        }
    }
}

// The operations declared last answer by name as the design says, with their
// arguments in the design's order.
TEST_F(ReachableSurface, TheUtilitiesAnswerByNameWithTheirArgumentsInOrder) {
    auto du = cls("com.quillsen.utils.DisplayUtils");
    auto ou = cls("com.quillsen.utils.ObjectUtils");
    // Reads a number from an object by member name, so a result is tested the way a script sees it
    // and not through its C++ type.
    auto num = [](const Value& o, const char* name) { return getMember(o.toObject(), name).toNumber(); };

    // A 50 x 50 object covering 100 x 200 grows by 4, from the corner.
    auto square = std::make_shared<Shape>();
    square->graphics()->beginFill(0, 1);
    square->graphics()->drawRect(0, 0, 50, 50);
    // The factors are 100 / 50 = 2 across and 200 / 50 = 4 down, and the larger one is used for
    // both sides, so the shape covers the rectangle and is wider than it. The third argument is
    // left out.
    Value fitted = du->callStatic("fullInRect", {Value(square), rect(7, 8, 100, 200)});
    EXPECT_EQ(num(fitted, "width"), 200);
    EXPECT_EQ(num(fitted, "height"), 200);
    // The operation changes the shape itself besides returning the size: it now stands at the
    // rectangle's corner with the new width.
    EXPECT_EQ(square->x(), 7);
    EXPECT_EQ(square->width(), 200);
    // zoomOut false keeps a shrinking object's size.
    du->callStatic("fullInRect", {Value(square), rect(0, 0, 100, 100), Value(false)});
    // Filling 100 x 100 from 200 x 200 would need the factor 0.5, which is a shrink, so the width
    // stays 200.
    EXPECT_EQ(square->width(), 200);

    // From the source's space through the stage into the destination's.
    auto source = std::make_shared<Sprite>(), destination = std::make_shared<Sprite>();
    // With the source at x 10 the point (1, 2) lies at (11, 2) on the stage. The destination
    // stands at y 5, so in its space the point is (11, 2 - 5) = (11, -3). Offsets on different
    // axes keep a swap of the two sprites from passing unnoticed: that would give (-9, 7).
    source->setX(10);
    destination->setY(5);
    Value carried = du->callStatic("getPointFromObject", {point(1, 2), Value(source), Value(destination)});
    EXPECT_EQ(num(carried, "x"), 11);
    EXPECT_EQ(num(carried, "y"), -3);

    Value drawn = du->callStatic("drawRectShape", {Value(20), Value(10)});
    EXPECT_EQ(drawn.as<Shape>()->width(), 20);
    EXPECT_EQ(drawn.as<Shape>()->height(), 10);

    // The rule's rectangle (margins 10, 20, 5, 5 in 100 x 50) on a component.
    Value comp = made("com.quillsen.ui.core.Component");
    du->callStatic("layoutDisplayWithInnerRect",
                   {comp, made("com.quillsen.geom.InnerRectangle", {Value(10), Value(20), Value(5), Value(5)}),
                    Value(100), Value(50)});
    // x is the left margin 10 and y the upper margin 5. The width is 100 - 10 - 20 = 70 and the
    // height 50 - 5 - 5 = 40; as the side margins differ, an exchange of left and right would show
    // in x.
    EXPECT_EQ(num(comp, "x"), 10);
    EXPECT_EQ(num(comp, "y"), 5);
    EXPECT_EQ(num(comp, "width"), 70);
    EXPECT_EQ(num(comp, "height"), 40);

    auto panel = std::make_shared<Sprite>();
    du->callStatic("setDisplayObjectNotEnable", {Value(panel)});
    // Both flags are needed: mouseEnabled concerns the sprite itself, mouseChildren the objects
    // inside it.
    EXPECT_FALSE(panel->mouseEnabled());
    EXPECT_FALSE(panel->mouseChildren());

    // The text-field measures are the C++ ones.
    auto field = textField().as<TextField>();
    // The expected value comes from the C++ function, so the test does not depend on the font's
    // measures; it checks that the name leads to the same result and that the argument arrives.
    EXPECT_EQ(du->callStatic("getTextFieldLineHeight", {Value(field)}).toInt32(),
              com::quillsen::utils::DisplayUtils::getTextFieldLineHeight(*field));
    // Position 4 is behind the c, at the end of the second line, so the caret is away from the
    // first character in both directions.
    field->setSelection(4, 4);
    EXPECT_EQ(du->callStatic("getTextFieldCareLinePosY", {Value(field)}).toNumber(),
              com::quillsen::utils::DisplayUtils::getTextFieldCareLinePosY(*field));
    EXPECT_EQ(du->callStatic("getTextFieldCareLinePosX", {Value(field)}).toNumber(),
              com::quillsen::utils::DisplayUtils::getTextFieldCareLinePosX(*field));
    // The null format corresponds to nullptr on the C++ side, so this also covers the conversion
    // of an absent object.
    EXPECT_EQ(du->callStatic("getTextFieldMaxLineWidth", {s("a<BR>bbbb<br>c"), Value::null(), Value(true)}).toNumber(),
              com::quillsen::utils::DisplayUtils::getTextFieldMaxLineWidth("a<BR>bbbb<br>c", nullptr, true));
    // The C++ function takes a reference, so null has to be turned into a script error before the
    // call; there is no field to refer to.
    EXPECT_THROW(du->callStatic("getTextFieldLineHeight", {Value::null()}), TypeError);

    // The outline of an opaque 3 x 2 bitmap: the top points, then the bottom ones back.
    Value outline = cls("com.quillsen.utils.PNGHitAreaFactory")->callStatic("getPointAroundImage", {bitmap()});
    auto pair = outline.as<Array>();
    ASSERT_TRUE(pair);
    // The result is a pair of lists, commands first and coordinates second; the fatal checks keep
    // the reads below from going into missing entries.
    ASSERT_EQ(pair->length(), 2u);
    std::vector<int> commands;
    auto commandList = pair->at(0).as<Array>(), coordList = pair->at(1).as<Array>();
    ASSERT_TRUE(commandList && coordList);
    for (auto& c : commandList->items()) commands.push_back(c.toInt32());
    std::vector<double> coords;
    for (auto& c : coordList->items()) coords.push_back(c.toNumber());
    EXPECT_EQ(commands, (std::vector<int>{1, 2, 2, 2, 2, 2}));
    // Twelve numbers make six points, one per command: (0,0), (1,0), (2,0) along the top row, then
    // (2,1), (1,1), (0,1) back along the bottom one. They are pixel positions, so the greatest x
    // of a picture 3 wide is 2.
    EXPECT_EQ(coords, (std::vector<double>{0, 0, 1, 0, 2, 0, 2, 1, 1, 1, 0, 1}));

    // combineXML edits the caller's element: its own attributes win.
    Value child = xml("<c a=\"1\"/>");
    ou->callStatic("combineXML", {child, xml("<p a=\"2\" b=\"3\"/>")});
    // a stands in both elements and keeps the child's 1, not the other's 2; b is missing in the
    // child and is copied. The result is read from the child because the call changes it in place.
    EXPECT_EQ(child.as<XmlObject>()->attribute("a"), "1");
    EXPECT_EQ(child.as<XmlObject>()->attribute("b"), "3");

    Value styled = made("com.quillsen.ui.core.Component");
    ou->callStatic("copyPorpertiesByXML", {styled, xml("<c width=\"12.7\" isFollowMouse=\"false\"/>")});
    EXPECT_EQ(num(styled, "width"), 12.7);
    // The text "false" has to become the Boolean false. By the usual script rule a non-empty
    // string counts as true, so passing the text on unchanged would leave this true.
    EXPECT_FALSE(getMember(styled.toObject(), "isFollowMouse").toBoolean());

    // A rectangle side of 0 keeps the object's own.
    auto moved = shape().as<Shape>();
    ou->callStatic("copyPropertyByRectangle", {Value(moved), rect(5, 6, 0, 30)});
    EXPECT_EQ(moved->x(), 5);
    EXPECT_EQ(moved->y(), 6);
    // The shape was 20 x 10: the rectangle's width 0 leaves 20 as it is, and the height 30
    // replaces 10.
    EXPECT_EQ(moved->width(), 20);
    EXPECT_EQ(moved->height(), 30);

    Value encoded = ou->callStatic("encode", {s("node"), record({{"a", Value(1)}, {"b", Value("x")}})});
    // Fatal, since the lines below use the element. A key of the record becomes an attribute's
    // name, and the number 1 becomes the text 1.
    ASSERT_TRUE(encoded.as<XmlObject>());
    EXPECT_EQ(encoded.as<XmlObject>()->name(), "node");
    EXPECT_EQ(encoded.as<XmlObject>()->attribute("a"), "1");
    EXPECT_EQ(encoded.as<XmlObject>()->attribute("b"), "x");
}

TEST_F(ReachableSurface, TheStoresAndTheLayersShowWhatTheyHoldByName) {
    // A version step from 0 changes the file cache's index.
    auto lsm = cls("com.quillsen.loader.LoaderSavingManager");
    lsm->callStatic("setup");
    // The step lists no files, so the answer true stands for the change of version alone.
    EXPECT_TRUE(lsm->callStatic("parseUpdate", {xml("<update><version from=\"0\" to=\"3\"/></update>")}).toBoolean());

    // The keep-centred map, entry by entry.
    auto lm = cls("com.quillsen.ui.LayerManager")->getStatic("Instance").toObject();
    cls("com.quillsen.toplevel.StageReferance")->callStatic("setup", {Value(stage)});
    callMember(lm, "setup", {Value(stage)});
    auto window = std::make_shared<Sprite>(), corner = std::make_shared<Sprite>();
    callMember(lm, "addToLayer", {Value(window), Value(3), Value(true), Value(true)});
    callMember(lm, "addToLayer", {Value(corner), Value(3)});
    // Keyed by address, so the comparison is about identity and does not depend on the order of
    // the entries. The plain pointers stay valid because window and corner hold the objects.
    std::map<const Object*, bool> kept;
    auto entries = getMember(lm, "settingMap").as<Array>();
    ASSERT_TRUE(entries);
    for (auto& e : entries->items())
        kept[getMember(e.toObject(), "object").toObject().get()] = getMember(e.toObject(), "keepCentred").toBoolean();
    // Comparing whole maps also fails on an entry for some other object, not just on a wrong flag.
    EXPECT_EQ(kept, (std::map<const Object*, bool>{{window.get(), true}, {corner.get(), false}}));
    // An object that left its layer has no entry.
    window->parent()->removeChild(window);
    // Read again and not taken from entries, which was fetched before the removal.
    EXPECT_EQ(getMember(lm, "settingMap").as<Array>()->length(), 1u);

    // The style store's bitmap entries and the sheets it has read.
    auto model = made("com.quillsen.ui.ComponentModel").toObject();
    // The component stands directly under style here, without the components element that the
    // table's sheet has, and is still found below.
    callMember(model, "addComponentSet",
               {xml("<style name=\"one\"><component classname=\"com.quillsen.ui.core.Component\" stylename=\"c\"/>"
                    "</style>")});
    callMember(model, "addBitmapSet", {s("pic"), xml("<bitmapData resourceLink=\"pic\" width=\"4\"/>")});
    // The test looks for one attribute in the entry's text, so it does not depend on how the rest
    // of the element is written out.
    EXPECT_NE(callMember(model, "getBitmapSet", {s("pic")}).toString().find("width=\"4\""), std::string::npos);
    auto sheets = getMember(model, "loadedComponentSet").as<Record>();
    ASSERT_TRUE(sheets);
    // Just the sheet's own name: the bitmap entry added by hand does not count as a sheet.
    EXPECT_EQ(sheets->keys(), std::vector<std::string>{"one"});
    EXPECT_NE(sheets->get("one").as<Record>()->get("c").toString().find("stylename=\"c\""), std::string::npos);

    // The main loading screen: its one instance, shown on the stage.
    auto max = cls("loading.MaxLoading");
    auto screen = max->getStatic("Instance").toObject();
    // The object got by name has to be the very one the C++ side uses, or the shell and the client
    // would drive two screens.
    EXPECT_EQ(screen, loading::MaxLoading::Instance());
    // Leaves the screen on the stage; the fixture's destructor takes it down.
    callMember(screen, "show", {Value(stage)});
    // Both sides are brought to the container type, so that two pointers to the same object
    // compare as such.
    EXPECT_EQ(loading::MaxLoading::Instance()->parent().get(), static_cast<DisplayObjectContainer*>(stage.get()));
    EXPECT_TRUE(max->callStatic("art", {s("logo.png")}).as<Sprite>());
}
