/*
 * Runs a window whose parts are built from style names and placed by layout rules. Setters store a
 * value and mark a property name through onPropertiesChanged; onProppertiesUpdate reads the marks,
 * sizes the background, places the parts and switches listeners. Close clicks, Esc and Enter all
 * end in onResponse, which dispatches a FrameEvent. Keys are answered while the focus is in the
 * window, so arrival on the stage and mouse presses move the focus there. The open-window count
 * and the two sound hooks are shared between windows. A background, title or close button handed
 * to the window belongs to it, and is disposed when replaced or in dispose.
 */
#include "framework/ui/controls/Frame.h"

#include "framework/core/StageReferance.h"
#include "framework/ui/controls/BaseButton.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/text/FilterFrameText.h"
#include "framework/ui/events/FrameEvent.h"
#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/OuterRectPos.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/core/InterfaceProbe.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Errors.h"
#include "platform/display/Graphics.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <cmath>

namespace com::quillsen::ui::controls {

using ambrel::DisplayObjectRef;
using ambrel::Event;
using ambrel::Function;
using ambrel::KeyboardEvent;
using ambrel::MouseEvent;
using ambrel::Value;
using toplevel::StageReferance;
using utils::ObjectUtils;

namespace {

// State shared by the frames: the count of open windows and the two optional sounds. An empty hook
// means no sound, and callers test it before calling.
struct Statics {
    int openFrames = 0;
    ambrel::FunctionRef closeSound;
    ambrel::FunctionRef submitSound;
};

// Built on first use, so it is ready however early another static object asks for it.
Statics& statics() {
    static Statics s;
    return s;
}

// Compares by registered class name, which also works for an object whose C++ type this module
// cannot cast to. An object without a registered class is of no kind.
bool isKind(const ambrel::ObjectRef& o, const char* className) {
    auto def = utils::registeredClassOf(o);
    return def && def->isSubclassOf(className);
}

bool isTextField(const ambrel::ObjectRef& o) {
    return std::dynamic_pointer_cast<ambrel::TextField>(o) || isKind(o, ambrel::TextField::kClassName);
}

// A castable field is asked directly; a field known just by its registered class has its "type"
// read by name.
bool isInputText(const ambrel::ObjectRef& o) {
    if (auto t = std::dynamic_pointer_cast<ambrel::TextField>(o)) return t->type() == "input";
    return isTextField(o) && ambrel::getMember(o, "type").toString() == "input";
}

// A part built from a style name must be of its kind: the half-built object
// goes, and the error names the style.
DisplayObjectRef buildPart(const std::string& style, const char* part, bool (*fits)(const ambrel::ObjectRef&),
                           const char* kind) {
    // The check comes before the cast below, so each fits function has to reject whatever is not a
    // DisplayObject; otherwise the caller would get null instead of the error.
    auto made = ComponentFactory::Instance()->creat(style);
    if (!made || !fits(made)) {
        ObjectUtils::disposeObject(made);
        throw ambrel::ArgumentError("Frame " + std::string(part) + ": the style \"" + style + "\" gives no " + kind);
    }
    return std::dynamic_pointer_cast<ambrel::DisplayObject>(made);
}

bool isDisplay(const ambrel::ObjectRef& o) { return std::dynamic_pointer_cast<ambrel::DisplayObject>(o) != nullptr; }
// This module's buttons by cast, another module's by their class.
bool isButton(const ambrel::ObjectRef& o) {
    return std::dynamic_pointer_cast<BaseButton>(o) || (isDisplay(o) && isKind(o, BaseButton::kClassName));
}
// isTextField can be satisfied by the class name alone, so the display check is what keeps the
// cast in buildPart from giving null.
bool isTitle(const ambrel::ObjectRef& o) { return isDisplay(o) && isTextField(o); }

} // namespace

Frame::Frame() = default;
Frame::~Frame() = default;

// --- statics ---

bool Frame::hasOpenFrame() { return statics().openFrames > 0; }

// A counter behind a bool-like setter: two frames arriving give 2, the dispose of one gives 1, and
// hasOpenFrame stays true until the second goes. A false at 0 leaves 0.
void Frame::setHasOpenFrame(bool open) {
    auto& n = statics().openFrames;
    if (open) ++n;
    else if (n > 0) --n;
}

int Frame::openFrameCount() { return statics().openFrames; }
// Returns the stored hook by reference, so assigning to the result replaces the sound for every
// frame.
ambrel::FunctionRef& Frame::closeSoundFunc() { return statics().closeSound; }
ambrel::FunctionRef& Frame::submitSoundFunc() { return statics().submitSound; }
// A frame counted before the reset still has its own counted_ set and takes 1 off the new count at
// its dispose, so dispose such frames first.
void Frame::resetForTests() { statics() = Statics{}; }

// --- construction and parts ---

void Frame::init() {
    // Both sprites are made ahead of Component::init, so addChildren finds them whenever the base
    // calls it from there on.
    container_ = std::make_shared<ambrel::Sprite>();
    moveArea_ = std::make_shared<ambrel::Sprite>();
    Component::init();
    auto me = self<Frame>();
    addEventListener(Event::ADDED_TO_STAGE, Function::bind(me, &Frame::onAddedToStage));
    addEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &Frame::onFrameDown));
}

// The order is the stacking order, with later children on top. The drag area lies over the title,
// so a press on the title text can still start a drag, and the close button lies over the drag
// area, so it stays clickable. Parts not set are skipped.
void Frame::addChildren() {
    if (background_) addChild(background_);
    if (container_) addChild(container_);
    if (title_) addChild(title_);
    if (moveArea_) addChild(moveArea_);
    if (closeButton_) addChild(closeButton_);
}

void Frame::addToContent(const DisplayObjectRef& child) {
    // After dispose container_ is null, so late additions are dropped without an error. The same
    // holds for addToContentAt, which passes the index on unchecked.
    if (container_ && child) container_->addChild(child);
}

void Frame::addToContentAt(const DisplayObjectRef& child, int index) {
    if (container_ && child) container_->addChildAt(child, index);
}

// --- properties ---

void Frame::setBackStyle(const std::string& v) {
    if (v == backStyle_) return;
    backStyle_ = v;
    setBackgound(buildPart(v, "background", isDisplay, "display object"));
}

void Frame::setBackgound(const DisplayObjectRef& v) {
    if (v == background_) return;
    // The new part is in the member before the old one is disposed, so code run by that disposal
    // already sees the new background. Passing null just removes the old one.
    auto old = std::move(background_);
    background_ = v;
    if (old) ObjectUtils::disposeObject(old);
    if (auto* i = dynamic_cast<ambrel::InteractiveObject*>(v.get())) i->setMouseEnabled(true);
    onPropertiesChanged(P_backgound);
}

void Frame::setClosestyle(const std::string& v) {
    if (v == closeStyle_) return;
    closeStyle_ = v;
    setCloseButton(buildPart(v, "close button", isButton, "BaseButton"));
}

void Frame::setCloseButton(const DisplayObjectRef& v) {
    if (v == closeButton_) return;
    auto old = std::move(closeButton_);
    closeButton_ = v;
    if (old) {
        // The old button loses its listener here, but the new one gets its own in
        // onProppertiesUpdate, so its clicks are answered from that update on.
        listenCloseButton(old, false);
        ObjectUtils::disposeObject(old);
    }
    onPropertiesChanged(P_closeButton);
}

std::vector<Value> Frame::ruleItems(const std::string& text) {
    std::vector<Value> items;
    for (auto& item : ComponentFactory::parasArgs(text)) items.push_back(Value(item));
    return items;
}

void Frame::setCloseInnerRectString(const std::string& v) {
    if (v == closeInnerRectString_) return;
    // Built first: a list that builds no rule (an empty one too) raises the
    // rule's argument error and leaves the previous rule.
    ambrel::ObjectRef rule = geom::InnerRectangle::fromArguments(ruleItems(v));
    closeInnerRectString_ = v;
    closeInnerRect_ = rule;
    onPropertiesChanged(P_closeInnerRect);
}

void Frame::setMoveInnerRectString(const std::string& v) {
    if (v == moveInnerRectString_) return;
    // Same order as for the close rule: the rule is built before anything is stored, so if
    // building throws, the string and the rule still belong together.
    ambrel::ObjectRef rule = geom::InnerRectangle::fromArguments(ruleItems(v));
    moveInnerRectString_ = v;
    moveInnerRect_ = rule;
    onPropertiesChanged(P_moveInnerRect);
}

void Frame::setTitleOuterRectPosString(const std::string& v) {
    if (v == titleOuterRectPosString_) return;
    ambrel::ObjectRef rule = geom::OuterRectPos::fromArguments(ruleItems(v));
    titleOuterRectPosString_ = v;
    titleOuterRectPos_ = rule;
    onPropertiesChanged(P_titleOuterRectPos);
}

void Frame::setTitleStyle(const std::string& v) {
    if (v == titleStyle_) return;
    titleStyle_ = v;
    setTitle(buildPart(v, "title", isTitle, "text field"));
}

void Frame::setTitle(const DisplayObjectRef& v) {
    if (v == title_) return;
    // The frame owns its title as it owns its background: the one replaced goes.
    auto old = std::move(title_);
    title_ = v;
    if (old) ObjectUtils::disposeObject(old);
    onPropertiesChanged(P_title);
}

void Frame::setTitleText(const std::string& v) {
    if (v == titleText_) return;
    titleText_ = v;
    onPropertiesChanged(P_titleText);
}

void Frame::setContainerX(double v) {
    // NaN never equals itself, so without the second test each repeated write of NaN would count
    // as a change and mark the property again.
    if (v == containerX_ || (std::isnan(v) && std::isnan(containerX_))) return;
    containerX_ = v;
    onPropertiesChanged(P_containerX);
}

void Frame::setContainerY(double v) {
    if (v == containerY_ || (std::isnan(v) && std::isnan(containerY_))) return;
    containerY_ = v;
    onPropertiesChanged(P_containerY);
}

void Frame::setDisposeChildren(bool v) {
    if (v == disposeChildren_) return;
    disposeChildren_ = v;
    onPropertiesChanged(P_disposeChildren);
}

void Frame::setMoveEnable(bool v) {
    if (v == moveEnable_) return;
    moveEnable_ = v;
    onPropertiesChanged(P_moveEnable);
}

void Frame::setEscEnable(bool v) {
    if (v == escEnable_) return;
    escEnable_ = v;
    onPropertiesChanged(P_escEnable);
}

void Frame::setEnterEnable(bool v) {
    if (v == enterEnable_) return;
    enterEnable_ = v;
    onPropertiesChanged(P_enterEnable);
}

void Frame::setCloseButtonEnable(bool v) {
    // Marked on every write: the button may have been switched by its owner.
    closeButtonEnable_ = v;
    onPropertiesChanged(P_closeButton_Enable);
}

// --- the draw ---

void Frame::onProppertiesUpdate() {
    // Marks are independent, so one update may handle several. The steps follow their
    // dependencies: the background takes the new size before the close button is placed, and the
    // title gets its text before it is measured.
    Component::onProppertiesUpdate();
    const bool sized = isMarked(P_width) || isMarked(P_height);
    if ((sized || isMarked(P_backgound)) && background_) {
        background_->setWidth(width());
        background_->setHeight(height());
        updateClosePos();
    }
    // The drag area is computed from the frame's width and height, so a resize has to redraw it
    // even when its rule is unchanged.
    if (sized || isMarked(P_moveInnerRect)) updateMoveRect();
    if (isMarked(P_closeButton) && closeButton_) listenCloseButton(closeButton_, true);
    if (isMarked(P_closeButton) || isMarked(P_closeInnerRect)) updateClosePos();
    if (isMarked(P_containerX) || isMarked(P_containerY)) updateContainerPos();
    if (isMarked(P_titleOuterRectPos) || isMarked(P_titleText) || sized) {
        // By name, as the text buttons do: the platform field's setter is not
        // virtual, so a framed title would neither shorten nor grow. A field
        // of a type nobody registered takes the platform's setter.
        if (title_ && ambrel::hasMember(title_, "text")) ambrel::setMember(title_, "text", Value(titleText_));
        else if (auto t = std::dynamic_pointer_cast<ambrel::TextField>(title_)) t->setText(titleText_);
        updateTitlePos();
    }
    // The listener follows moveEnable_, while the drawn area stays as it is: switching dragging
    // off leaves the shape in place.
    if (isMarked(P_moveEnable) && moveArea_) {
        auto handler = Function::bind(self<Frame>(), &Frame::onMoveAreaDown);
        if (moveEnable_) moveArea_->addEventListener(MouseEvent::MOUSE_DOWN, handler);
        else moveArea_->removeEventListener(MouseEvent::MOUSE_DOWN, handler);
    }
    // Written by name because a button from another module may not cast to BaseButton. A part
    // without an "enable" member is left alone.
    if (isMarked(P_closeButton_Enable) && closeButton_ && ambrel::hasMember(closeButton_, "enable"))
        ambrel::setMember(closeButton_, "enable", Value(closeButtonEnable_));
    // One key listener serves both answers: with Esc on and Enter off it is added, and onKeyDown
    // tests each flag itself. Running this on every update costs little, since listenKeys returns
    // when the state is unchanged.
    listenKeys(escEnable_ || enterEnable_);
}

void Frame::updateClosePos() {
    if (!closeButton_ || !closeInnerRect_) return;
    // Rules work in whole pixels and the casts cut the fraction off: a width of 300.7 is passed as
    // 300.
    utils::DisplayUtils::layoutDisplayWithInnerRect(closeButton_, closeInnerRect_, int(width()), int(height()));
}

void Frame::updateContainerPos() {
    if (!container_) return;
    // NaN means "leave this axis alone". It does not reset the axis: after containerX goes from 10
    // to NaN the container remains at 10.
    if (!std::isnan(containerX_)) container_->setX(containerX_);
    if (!std::isnan(containerY_)) container_->setY(containerY_);
}

void Frame::updateMoveRect() {
    if (!moveInnerRect_ || !moveArea_) return;
    auto r = ambrel::callMember(moveInnerRect_, "getInnerRect", {Value(int(width())), Value(int(height()))}).toObject();
    auto& g = *moveArea_->graphics();
    // Cleared before the result is tested, so a rule that gives no rectangle leaves no drag area
    // instead of the one from the old size.
    g.clear();
    if (!r) return;
    // The fill has alpha 0: the shape gives the sprite an area to press without being seen.
    g.beginFill(0x000000, 0);
    g.drawRect(ambrel::getMember(r, "x").toNumber(), ambrel::getMember(r, "y").toNumber(),
               ambrel::getMember(r, "width").toNumber(), ambrel::getMember(r, "height").toNumber());
    g.endFill();
}

void Frame::updateTitlePos() {
    if (!title_ || !titleOuterRectPos_) return;
    // Depends on the title's current width and height, so it must run after any change of the
    // text; a longer title measured too early would be placed by its old size.
    auto p = ambrel::callMember(
                 titleOuterRectPos_, "getPos",
                 {Value(int(title_->width())), Value(int(title_->height())), Value(int(width())), Value(int(height()))})
                 .toObject();
    if (!p) return;
    title_->setX(ambrel::getMember(p, "x").toNumber());
    title_->setY(ambrel::getMember(p, "y").toNumber());
}

// --- answers ---

void Frame::onResponse(int type, bool payType) { dispatchEvent(std::make_shared<events::FrameEvent>(type, payType)); }

void Frame::listenCloseButton(const DisplayObjectRef& button, bool on) {
    // The binding is made anew for adding and for removing, so removal relies on two bindings of
    // the same object and method counting as the same listener. The other add and remove pairs
    // here rely on it too.
    auto handler = Function::bind(self<Frame>(), &Frame::onCloseClick);
    if (on) button->addEventListener(MouseEvent::CLICK, handler);
    else button->removeEventListener(MouseEvent::CLICK, handler);
}

void Frame::onCloseClick(MouseEvent&) {
    if (auto& sound = closeSoundFunc()) sound->call();
    onResponse(events::FrameEvent::CLOSE_CLICK);
}

void Frame::listenKeys(bool on) {
    // keysHeard_ records whether the listener is on, which keeps repeated calls from adding it
    // twice or removing it twice.
    if (on == keysHeard_) return;
    keysHeard_ = on;
    auto handler = Function::bind(self<Frame>(), &Frame::onKeyDown);
    if (on) addEventListener(KeyboardEvent::KEY_DOWN, handler);
    else removeEventListener(KeyboardEvent::KEY_DOWN, handler);
}

void Frame::onKeyDown(KeyboardEvent& e) {
    if (!StageReferance::keyBoardEnable) return;
    auto st = stage();
    if (!st) return;
    auto focus = std::dynamic_pointer_cast<ambrel::DisplayObject>(st->focus());
    // Answers just when the focus is this frame or something inside it, so with two windows open
    // the one without the focus stays silent.
    if (!utils::DisplayUtils::isTargetOrContain(focus, self<ambrel::DisplayObject>())) return;
    if (e.keyCode == ambrel::Keyboard::ENTER && enterEnable_) {
        if (auto& sound = submitSoundFunc()) sound->call();
        // An input field inside takes its own Enter.
        if (isInputText(focus)) return;
        onResponse(events::FrameEvent::ENTER_CLICK);
        // Stops the key here once it is answered, so a frame around this one does not answer the
        // same press. Keys that get no answer travel on.
        e.stopImmediatePropagation();
    } else if (e.keyCode == ambrel::Keyboard::ESCAPE && escEnable_) {
        // Unlike Enter, Esc has no exception for input fields: pressed while typing inside the
        // frame, it still gives the response.
        if (auto& sound = closeSoundFunc()) sound->call();
        onResponse(events::FrameEvent::ESC_CLICK);
        e.stopImmediatePropagation();
    }
}

// --- stage arrival and presses ---

void Frame::onAddedToStage(Event& e) {
    // Ignores an arrival event whose target is some other object, so it neither counts the frame
    // nor moves the focus.
    if (e.target().get() != this) return;
    // counted_ holds the frame to a single 1: taken off the stage and added again, it skips this
    // block. The isDie test keeps a disposed frame from being counted, as no later dispose would
    // have a reason to take that 1 back.
    if (!counted_ && !isDie) {
        counted_ = true;
        setHasOpenFrame(true);
    }
    auto st = stage();
    if (!st) return;
    auto focus = st->focus();
    const bool framedText =
        std::dynamic_pointer_cast<text::FilterFrameText>(focus) || isKind(focus, text::FilterFrameText::kClassName);
    // A framed input field that already has the focus keeps it, so a window opening does not
    // interrupt typing. In other cases the frame takes the focus, which onKeyDown needs.
    if (focus && framedText && isInputText(focus)) return;
    st->setFocus(self<ambrel::DisplayObject>());
}

void Frame::onFrameDown(MouseEvent& e) {
    // The focus goes to the pressed object itself, not to the frame, so a pressed field can be
    // typed in; being inside the frame, it still passes the focus test in onKeyDown.
    if (auto st = stage()) st->setFocus(std::dynamic_pointer_cast<ambrel::DisplayObject>(e.target()));
}

// --- dragging ---

void Frame::onMoveAreaDown(MouseEvent&) {
    auto st = stage();
    if (!st || dragging_) return;
    auto me = self<Frame>();
    // Move and release are heard on the stage, not on the drag area, because the pointer can leave
    // that area during a drag.
    st->addEventListener(MouseEvent::MOUSE_MOVE, Function::bind(me, &Frame::onDragMove));
    st->addEventListener(MouseEvent::MOUSE_UP, Function::bind(me, &Frame::onDragUp));
    // Remembered because stage() may be null or different by the time the drag ends, while the
    // listeners must come off the stage they were added to. The weak pointer does not keep that
    // stage alive.
    dragStage_ = st;
    dragging_ = true;
    startDrag();
}

void Frame::onDragMove(MouseEvent& e) {
    // The pointer's own stage point: a point local to whatever lies under
    // the pointer says nothing about where the pointer is.
    if (!utils::DisplayUtils::isInTheStage({e.stageX, e.stageY})) endDrag();
}

void Frame::onDragUp(MouseEvent&) { endDrag(); }

void Frame::endDrag() {
    // Leaving the stage and the release can both lead here; the first call clears the flag and the
    // second returns, so one drag sends one FRAME_MOVE_COMPLETE.
    if (!dragging_) return;
    dragging_ = false;
    if (auto st = dragStage_.lock()) {
        auto me = self<Frame>();
        st->removeEventListener(MouseEvent::MOUSE_MOVE, Function::bind(me, &Frame::onDragMove));
        st->removeEventListener(MouseEvent::MOUSE_UP, Function::bind(me, &Frame::onDragUp));
    }
    dragStage_.reset();
    stopDrag();
    // Sent last, when the listeners are off and the state is reset, so a handler may read the
    // final position or dispose the frame.
    dispatchEvent(std::make_shared<events::ComponentEvent>(events::ComponentEvent::FRAME_MOVE_COMPLETE));
}

// --- dispose ---

void Frame::dispose() {
    auto me = self<Frame>();
    // Done while the frame can still reach its stage: the focus must not stay on an object that is
    // about to be disposed. A focus outside the frame is left as it is.
    if (auto st = stage()) {
        auto focus = std::dynamic_pointer_cast<ambrel::DisplayObject>(st->focus());
        if (utils::DisplayUtils::isTargetOrContain(focus, me)) st->setFocus(nullptr);
    }
    // Ends a running drag by hand instead of through endDrag, so a frame being disposed sends no
    // FRAME_MOVE_COMPLETE.
    if (auto st = dragStage_.lock()) {
        st->removeEventListener(MouseEvent::MOUSE_MOVE, Function::bind(me, &Frame::onDragMove));
        st->removeEventListener(MouseEvent::MOUSE_UP, Function::bind(me, &Frame::onDragUp));
    }
    if (dragging_) stopDrag();
    dragging_ = false;
    dragStage_.reset();
    listenKeys(false);
    removeEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &Frame::onFrameDown));
    removeEventListener(Event::ADDED_TO_STAGE, Function::bind(me, &Frame::onAddedToStage));
    // Only the 1 this frame added comes off the count.
    if (counted_) {
        counted_ = false;
        setHasOpenFrame(false);
    }
    // Moving each part out empties its member before disposal, so a second dispose finds null and
    // skips it, and code called back meanwhile cannot reach a half-disposed part.
    if (auto b = std::move(background_)) ObjectUtils::disposeObject(b);
    if (auto c = std::move(closeButton_)) {
        listenCloseButton(c, false);
        ObjectUtils::disposeObject(c);
    }
    if (auto t = std::move(title_)) ObjectUtils::disposeObject(t);
    if (auto content = std::move(container_)) {
        // The content's children are disposed ahead of their container, while it still holds them.
        // Content meant to outlive the window needs disposeChildren set to false before this
        // point.
        if (disposeChildren_) ObjectUtils::disposeAllChildren(content);
        ObjectUtils::disposeObject(content);
    }
    if (auto area = std::move(moveArea_)) {
        area->removeEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &Frame::onMoveAreaDown));
        ObjectUtils::disposeObject(area);
    }
    // The base goes last, since the steps above still use this object's listeners and stage.
    Component::dispose();
}

} // namespace com::quillsen::ui::controls

namespace com::quillsen::ui::controls {

namespace {

// By-name readers get a null value for an unset hook instead of a function value with nothing
// behind it.
Value hookValue(const ambrel::FunctionRef& f) { return f ? Value(f) : Value(nullptr); }
Value closeSoundValue() { return hookValue(Frame::closeSoundFunc()); }
void setCloseSoundValue(Value v) { Frame::closeSoundFunc() = v.toFunction(); }
Value submitSoundValue() { return hookValue(Frame::submitSoundFunc()); }
void setSubmitSoundValue(Value v) { Frame::submitSoundFunc() = v.toFunction(); }

} // namespace

ambrel::ClassRef Frame::declareClass(ambrel::ApplicationDomain& domain) {
    using F = Frame;
    using ambrel::argAt;
    using ambrel::Args;
    // The strings are the names that styles and by-name callers use, so their spelling,
    // "backgound" and "closestyle" included, must stay as it is even if a C++ member is renamed.
    // Writing "hasOpenFrame" adjusts a count instead of storing a flag: two writes of true need
    // two of false.
    return ambrel::ClassBuilder<Frame>(kClassName)
        .base(core::Component::kClassName)
        .factory([](const Args&) { return core::Component::create<Frame>(); })
        .variable("frameType", &F::frameType)
        .property("backStyle", &F::backStyle, &F::setBackStyle)
        .property("backgound", &F::backgound, &F::setBackgound)
        .property("closestyle", &F::closestyle, &F::setClosestyle)
        .property("closeButton", &F::closeButton, &F::setCloseButton)
        .property("closeInnerRectString", &F::closeInnerRectString, &F::setCloseInnerRectString)
        .property("moveInnerRectString", &F::moveInnerRectString, &F::setMoveInnerRectString)
        .property("titleOuterRectPosString", &F::titleOuterRectPosString, &F::setTitleOuterRectPosString)
        .property("titleStyle", &F::titleStyle, &F::setTitleStyle)
        .property("title", &F::title, &F::setTitle)
        .property("titleText", &F::titleText, &F::setTitleText)
        .property("containerX", &F::containerX, &F::setContainerX)
        .property("containerY", &F::containerY, &F::setContainerY)
        .property("disposeChildren", &F::disposeChildren, &F::setDisposeChildren)
        .property("moveEnable", &F::moveEnable, &F::setMoveEnable)
        .property("escEnable", &F::escEnable, &F::setEscEnable)
        .property("enterEnable", &F::enterEnable, &F::setEnterEnable)
        .property("closeButtonEnable", &F::closeButtonEnable, &F::setCloseButtonEnable)
        .method("addToContent", &F::addToContent)
        .method("addToContentAt", &F::addToContentAt)
        .methodRaw(
            "onResponse",
            [](F& f, const Args& a) {
        // Repeats the C++ default for by-name calls, which do not see it: one argument gives
        // payType true, while a second argument of false gives false.
        f.onResponse(argAt(a, 0).toInt32(), a.size() < 2 || argAt(a, 1).toBoolean());
        return Value();
            })
        .methodRaw("updateClosePos", [](F& f, const Args&) { return f.updateClosePos(), Value(); })
        .methodRaw("updateContainerPos", [](F& f, const Args&) { return f.updateContainerPos(), Value(); })
        .methodRaw("updateMoveRect", [](F& f, const Args&) { return f.updateMoveRect(), Value(); })
        .methodRaw("updateTitlePos", [](F& f, const Args&) { return f.updateTitlePos(), Value(); })
        .method("dispose", &F::dispose)
        .staticProperty("hasOpenFrame", &F::hasOpenFrame, &F::setHasOpenFrame)
        .staticProperty("closeSoundFunc", &closeSoundValue, &setCloseSoundValue)
        .staticProperty("submitSoundFunc", &submitSoundValue, &setSubmitSoundValue)
        .staticConstant("P_backgound", P_backgound)
        .staticConstant("P_closeButton", P_closeButton)
        .staticConstant("P_closeButton_Enable", P_closeButton_Enable)
        .staticConstant("P_closeInnerRect", P_closeInnerRect)
        .staticConstant("P_containerX", P_containerX)
        .staticConstant("P_containerY", P_containerY)
        .staticConstant("P_disposeChildren", P_disposeChildren)
        .staticConstant("P_moveEnable", P_moveEnable)
        .staticConstant("P_moveInnerRect", P_moveInnerRect)
        .staticConstant("P_title", P_title)
        .staticConstant("P_titleText", P_titleText)
        .staticConstant("P_titleOuterRectPos", P_titleOuterRectPos)
        .staticConstant("P_escEnable", P_escEnable)
        .staticConstant("P_enterEnable", P_enterEnable)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::controls
