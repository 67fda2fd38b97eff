// The game's help module (served as "18.png"): the help and notice frames the
// main loading screen opens. Constructing doctor.DoctorStyle or
// notice.NoticeStyle registers the frame's style ("doctor.DoctorFrame",
// "notice.NoticeFrame") with the shell's component factory, found by name;
// a frame sends "dispose" from its close button and "min" from its
// minimise button, and the notice frame fills its list on load().
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/movie/ModuleHost.h"
#include "platform/util/Trace.h"

namespace help {
namespace {

using ambrel::Args;
using ambrel::Value;

// Builds two framed windows, one of help lines and one of notices, for a shell that finds their
// classes by name. ambrel_module_register stores the host's domain here and declares both frames
// and both styles in it. A style, once constructed, looks up the component factory through this
// domain and hands it XML tying a style name to a frame class. Each frame's class factory creates
// the object and then calls init(), which draws the window through build(). The domain is held
// weakly, so this variable does not keep it alive.
std::weak_ptr<ambrel::ApplicationDomain> gDomain;

// Makes a text field of fixed size that wraps inside its width and takes no mouse input, so a
// click on a button's glyph goes to the button under it. The default format is set first because
// it governs text put in afterwards.
ambrel::TextFieldRef label(const std::string& s, double size, std::uint32_t colour, double width, double height,
                           bool bold = false, const char* align = "left") {
    ambrel::TextFormat f;
    f.font = "_sans";
    f.size = size;
    f.color = colour;
    f.bold = bold;
    f.align = std::string(align);
    auto field = std::make_shared<ambrel::TextField>();
    field->setWidth(width);
    field->setHeight(height);
    field->setDefaultTextFormat(f);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setWordWrap(true);
    field->setMultiline(true);
    field->setText(s);
    return field;
}

// A framed window of W x H with a title bar, a minimise and a close button.
class GameFrame : public ambrel::Sprite {
public:
    // Size of the window's face; the shadow reaches beyond it, to 526 x 368.
    static constexpr double W = 520, H = 360;

    // What the component factory calls on a component it builds.
    void beginChanges() {}
    // Both calls are empty because build() and addLine() add their content at once and leave
    // nothing to commit.
    void commitChanges() {}
    void dispose() {
        // A frame without a parent is left as it is, so a repeated call does nothing.
        if (auto p = parent()) p->removeChild(self<ambrel::DisplayObject>());
    }

    // Draws back to front: shadow, face, inner panel, then title, buttons and body. It must run
    // before addLine(), which writes into the body made here, and after a shared_ptr owns the
    // frame, because addButton() takes a weak reference to it.
    void build(const std::string& title) {
        auto g = graphics();
        g->beginFill(0x000000, 0.35);
        g->drawRoundRect(6, 8, W, H, 18, 18);
        g->endFill();
        g->beginFill(0x6a4a20);
        g->drawRoundRect(0, 0, W, H, 18, 18);
        g->endFill();
        g->beginFill(0x1e140c);
        g->drawRoundRect(6, 40, W - 12, H - 46, 12, 12);
        g->endFill();
        // The title runs from x 18 to 418, short of the minimise button at 444 (520 - 76); the
        // close button spans 480 to 508.
        auto t = label(title, 18, 0xffe3a8, W - 120, 28, true);
        t->setX(18);
        t->setY(8);
        addChild(t);
        addButton("_", W - 76, "min", "min");
        addButton("X", W - 40, "dispose", "close");
        body_ = std::make_shared<ambrel::Sprite>();
        body_->setX(24);
        body_->setY(54);
        addChild(body_);
    }

    // y counts from the top of the body, not of the window. A line is 44 high, so the callers'
    // step of 56 leaves a gap of 12; a line at 112 ends at 156, which is y 210 in the window, well
    // above the panel's end at 354.
    void addLine(const std::string& text, double y, std::uint32_t colour = 0xf0e6d0) {
        auto line = label(text, 15, colour, W - 48, 44);
        line->setY(y);
        body_->addChild(line);
    }

private:
    // Named for what a person would call it ("min", "close").
    void addButton(const char* glyph, double x, const char* event, const char* name) {
        auto button = std::make_shared<ambrel::Sprite>();
        button->setName(name);
        auto g = button->graphics();
        g->beginFill(0x3a2810);
        g->drawRoundRect(0, 0, 28, 24, 8, 8);
        g->endFill();
        auto l = label(glyph, 14, 0xffe3a8, 28, 22, true, "center");
        l->setY(1);
        button->addChild(l);
        button->setX(x);
        button->setY(8);
        button->setButtonMode(true);
        // The listener belongs to a button inside the frame, so a strong reference here would form
        // an ownership cycle and could keep a removed frame alive.
        std::weak_ptr<GameFrame> me = self<GameFrame>();
        const std::string type = event;
        button->addEventListener(ambrel::MouseEvent::CLICK, ambrel::Function::make([me, type](const Args&) -> Value {
                                     // A click just announces the event on the frame; taking the
                                     // frame off its parent is left to dispose().
                                     if (auto self = me.lock())
                                         self->dispatchEvent(std::make_shared<ambrel::Event>(type));
                                     return Value();
                                 }));
        addChild(button);
    }

    std::shared_ptr<ambrel::Sprite> body_;
};

class DoctorFrame : public GameFrame {
public:
    // Must match the classname in the XML that DoctorStyle sends.
    static constexpr const char* kClassName = "doctor.DoctorFrameView";
    int id = 0; // the component factory's registration
    // After construction: the buttons hold the frame weakly.
    void init() {
        build("Help");
        addLine("Tap the monsters while the world loads: each one is a point.", 0);
        addLine("Your progress is saved on the server; you can close the game at any time.", 56);
        addLine("Lost connection? Use the connection button in the corner.", 112);
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        // The declared base is Sprite, as GameFrame is not declared in the domain; the calls the
        // two frames share are therefore declared on each of them.
        return ambrel::ClassBuilder<DoctorFrame>(kClassName)
            .base(ambrel::Sprite::kClassName)
            .factory([](const Args&) {
                // init() cannot move into the constructor: the buttons need a weak reference to
                // the frame, which exists only once make_shared has returned.
                auto frame = std::make_shared<DoctorFrame>();
                frame->init();
                return frame;
            })
            .variable("id", &DoctorFrame::id)
            .methodRaw(
                "beginChanges",
                [](DoctorFrame& f, const Args&) {
            f.beginChanges();
            return Value();
                })
            .methodRaw(
                "commitChanges",
                [](DoctorFrame& f, const Args&) {
            f.commitChanges();
            return Value();
                })
            .methodRaw(
                "dispose",
                [](DoctorFrame& f, const Args&) {
            f.dispose();
            return Value();
                })
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// Opens with an empty body: init() draws the window and title, and the lines come when load() is
// called.
class NoticeFrame : public GameFrame {
public:
    static constexpr const char* kClassName = "notice.NoticeFrameView";
    int id = 0;
    void init() { build("Notices"); }
    void load() {
        // Without this check a second load() would add the same three labels again on top of the
        // first ones.
        if (loaded_) return;
        loaded_ = true;
        addLine("Server maintenance: Thursday, 04:00 to 05:00.", 0, 0xffd890);
        addLine("New this week: the Amber Coast opens for levels 20 and up.", 56);
        addLine("Double experience on the weekend.", 112);
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<NoticeFrame>(kClassName)
            .base(ambrel::Sprite::kClassName)
            .factory([](const Args&) {
                auto frame = std::make_shared<NoticeFrame>();
                frame->init();
                return frame;
            })
            .variable("id", &NoticeFrame::id)
            .methodRaw(
                "beginChanges",
                [](NoticeFrame& f, const Args&) {
            f.beginChanges();
            return Value();
                })
            .methodRaw(
                "commitChanges",
                [](NoticeFrame& f, const Args&) {
            f.commitChanges();
            return Value();
                })
            .methodRaw(
                "dispose",
                [](NoticeFrame& f, const Args&) {
            f.dispose();
            return Value();
                })
            .method("load", &NoticeFrame::load)
            .registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    bool loaded_ = false;
};

// Registers a frame's style with the shell's component factory (by name).
void registerStyle(const std::string& sheet) {
    // Does nothing when the domain is gone or holds no component factory, so a style can still be
    // constructed without one.
    auto domain = gDomain.lock();
    if (!domain || !domain->hasDefinition("com.quillsen.ui.ComponentFactory")) return;
    // The lookup and the call go by name and may throw; a standard exception is traced here and
    // does not escape the style's constructor.
    try {
        auto factory = domain->getDefinition("com.quillsen.ui.ComponentFactory")->getStatic("Instance").toObject();
        ambrel::callMember(factory, "setup", {Value(sheet)});
    } catch (const std::exception& e) {
        ambrel::util::trace(std::string("[help] style: ") + e.what());
    }
}

class DoctorStyle : public ambrel::Object {
public:
    static constexpr const char* kClassName = "doctor.DoctorStyle";
    DoctorStyle() {
        // The two literals join into one string, and the space ending the first separates the
        // attributes. classname has to name a declared frame class; stylename is the name it is
        // registered under.
        registerStyle(R"(<style name="doctor"><component classname="doctor.DoctorFrameView" )"
                      R"(stylename="doctor.DoctorFrame"/></style>)");
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<DoctorStyle>(kClassName).constructor<>().registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

class NoticeStyle : public ambrel::Object {
public:
    static constexpr const char* kClassName = "notice.NoticeStyle";
    NoticeStyle() {
        // Same form as in DoctorStyle; classname must equal NoticeFrame::kClassName.
        registerStyle(R"(<style name="notice"><component classname="notice.NoticeFrameView" )"
                      R"(stylename="notice.NoticeFrame"/></style>)");
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain) {
        return ambrel::ClassBuilder<NoticeStyle>(kClassName).constructor<>().registerIn(domain);
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace
} // namespace help

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    // Set before the style classes are declared, since their constructors reach the factory
    // through it.
    help::gDomain = host.domain();
    help::DoctorFrame::declareClass(*host.domain());
    help::NoticeFrame::declareClass(*host.domain());
    help::DoctorStyle::declareClass(*host.domain());
    help::NoticeStyle::declareClass(*host.domain());
}
