/*
 * Measures, places and draws display objects for the UI framework, as static helpers that keep no
 * state apart from a per-thread class cache in setFrame. The layout helpers write positions and
 * sizes through an object's registered class where there is one, so that a component's own setters
 * run. The text and pixel helpers draw into short-lived bitmaps or probe fields and read the
 * result back. declareClass at the end offers most of them to script, turning loose arguments into
 * the types the C++ functions take.
 */
#include "framework/utils/DisplayUtils.h"

#include "framework/core/InterfaceProbe.h"
#include "framework/core/StageReferance.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/core/TypeCast.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/geom/GeomObjects.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace com::quillsen::utils {

using ambrel::DisplayObject;
using ambrel::DisplayObjectRef;
using ambrel::Point;
using ambrel::Rectangle;
using ambrel::Value;

namespace {
// The multi-state displays setFrame drives by their own setFrame.
constexpr const char* kImageClass = "com.quillsen.ui.image.Image";
constexpr const char* kFilterFrameTextClass = "com.quillsen.ui.text.FilterFrameText";
} // namespace

// An empty result means there is no stage yet, which callers can tell apart from a stage of size 0
// x 0.
std::optional<Point> DisplayUtils::stageSize() {
    using toplevel::StageReferance;
    if (!StageReferance::stage()) return std::nullopt;
    return Point{static_cast<double>(StageReferance::stageWidth()), static_cast<double>(StageReferance::stageHeight())};
}

// A shape passed in is reused and loses its earlier drawing; without one, a new shape is made. The
// fill is opaque red and starts at the shape's own origin.
ambrel::ShapeRef DisplayUtils::drawRectShape(double width, double height, ambrel::ShapeRef target) {
    auto s = target ? target : std::make_shared<ambrel::Shape>();
    s->graphics()->clear();
    s->graphics()->beginFill(0xFF0000, 1);
    s->graphics()->drawRect(0, 0, width, height);
    s->graphics()->endFill();
    return s;
}

// Redraws the field as vector dots: the text is rendered to a bitmap, and each pixel that does not
// read as zero becomes a small black circle of the same opacity. The text's colour is therefore
// lost. The cost grows with the field's area, as every pixel is read.
ambrel::ShapeRef DisplayUtils::drawTextShape(const ambrel::TextField& field) {
    const int w = static_cast<int>(field.width()), h = static_cast<int>(field.height());
    auto shape = std::make_shared<ambrel::Shape>();
    shape->setCacheAsBitmap(true);
    // A field under one pixel gives an empty shape, but one too large for the bitmap gives null,
    // so callers must test for null.
    if (w < 1 || h < 1) return shape;
    // The area counts as well as the sides: 16384 x 1023 is 16760832 and passes, while 16384 x
    // 1024 is 16777216, one too many.
    if (w > 16384 || h > 16384 || long(w) * long(h) > 16777215L) return nullptr;
    auto pixels = ambrel::BitmapData::create(w, h, true, 0x00FF0000);
    pixels->draw(field);
    auto& g = shape->graphics();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const std::uint32_t px = pixels->getPixel32(x, y);
            if (px == 0) continue;
            // The top byte is the pixel's alpha, scaled to 0..1: 0x80 gives 128 / 255, about 0.5.
            // Each pixel needs its own fill because the alpha can differ from one to the next.
            g->beginFill(0x000000, (px >> 24) / 255.0);
            g->drawCircle(x, y, 1);
            g->endFill();
        }
    }
    pixels->dispose();
    return shape;
}

void DisplayUtils::layoutDisplayWithInnerRect(const DisplayObjectRef& object, const ambrel::ObjectRef& rule, int width,
                                              int height) {
    if (!object || !rule) return;
    // The rule is called by member name, so an object of whatever class can serve if it offers
    // getInnerRect(width, height). A null answer leaves the object where it was.
    auto r = ambrel::callMember(rule, "getInnerRect", {Value(width), Value(height)}).toObject();
    if (!r) return;
    const Rectangle rect{ambrel::getMember(r, "x").toNumber(), ambrel::getMember(r, "y").toNumber(),
                         ambrel::getMember(r, "width").toNumber(), ambrel::getMember(r, "height").toNumber()};
    layoutDisplayInRect(object, rect);
}

void DisplayUtils::layoutDisplayInRect(const DisplayObjectRef& object, const Rectangle& rect) {
    if (!object) return;
    // Through the object's own class, so a component rounds and marks; an
    // object of a type nobody registered takes the platform's setters, as
    // ObjectUtils::copyPropertyByRectangle does.
    auto def = registeredClassOf(object);
    // Both members are required, so a batch is opened only when it can also be closed.
    const bool batched = def && def->hasMember("beginChanges") && def->hasMember("commitChanges");
    // Between the two calls the four writes form one change for the component, so the commit has
    // to follow the last of them.
    if (batched) ambrel::callMember(object, "beginChanges");
    auto put = [&](const std::string& name, double v) {
        const ambrel::PropertyDef* p = def ? def->findProperty(name) : nullptr;
        // A property without a setter falls through to the platform's setter, just like one the
        // class does not declare. The last branch takes every other name as height, so a fifth
        // property needs a branch of its own.
        if (p && p->set) p->set(*object, Value(v));
        else if (name == "x") object->setX(v);
        else if (name == "y") object->setY(v);
        else if (name == "width") object->setWidth(v);
        else object->setHeight(v);
    };
    // Static, so the lookup by std::string does not build four strings at each layout.
    static const std::string x = "x", y = "y", width = "width", height = "height";
    put(x, rect.x);
    put(y, rect.y);
    put(width, rect.width);
    put(height, rect.height);
    if (batched) ambrel::callMember(object, "commitChanges");
}

// Splits the text into lines and measures each in its own left-autosized field, which does not
// wrap it. The result is the widest line plus 2. HTML text ignores the format argument.
double DisplayUtils::getTextFieldMaxLineWidth(const std::string& text, const ambrel::TextFormat* format,
                                              bool isHtmlText) {
    std::string t = text;
    if (isHtmlText) {
        std::string out;
        for (std::size_t i = 0; i < t.size();) {
            // Setting bit 0x20 lowers the letter's case, so <br>, <BR> and <Br> all become line
            // breaks. A tag such as <br/> does not match and stays in the text.
            if (i + 4 <= t.size() && t[i] == '<' && (t[i + 1] | 0x20) == 'b' && (t[i + 2] | 0x20) == 'r' &&
                t[i + 3] == '>') {
                out += '\n';
                i += 4;
            } else {
                out += t[i++];
            }
        }
        t = out;
    }
    double widest = 0;
    std::size_t start = 0;
    // The test is <= so that empty text still measures one line, and a closing line break adds an
    // empty last one. For "ab\n" the starts are 0 and 3, and the next, 4, ends the loop.
    while (start <= t.size()) {
        std::size_t end = t.find('\n', start);
        if (end == std::string::npos) end = t.size();
        const std::string line = t.substr(start, end - start);
        auto probe = std::make_shared<ambrel::TextField>();
        probe->setAutoSize("left");
        if (isHtmlText) {
            probe->setHtmlText(line);
        } else {
            probe->setText(line);
            // Applied once the text is in, because a text format acts on the characters already
            // there.
            if (format) probe->setTextFormat(*format);
        }
        widest = std::max(widest, probe->width());
        start = end + 1;
    }
    return widest + 2;
}

// The point is in the container's coordinates, or in the stage's when the container is null. The
// edges count as inside: on a stage 800 wide, x = 800 is still in. Without a stage the answer is
// false.
bool DisplayUtils::isInTheStage(const Point& point, const DisplayObjectRef& container) {
    Point p = container ? container->localToGlobal(point) : point;
    auto size = stageSize();
    if (!size) return false;
    return p.x >= 0 && p.y >= 0 && p.x <= size->x && p.y <= size->y;
}

Rectangle DisplayUtils::fullInRect(const DisplayObjectRef& o, const Rectangle& r, bool zoomOut) {
    if (!o) return {};
    const double w = o->width(), h = o->height();
    // Written as negated comparisons so that NaN sizes are caught along with zero and negative
    // ones. The object is left alone and its present bounds are returned, which also avoids
    // dividing by zero.
    if (!(w > 0) || !(h > 0) || !(r.width > 0) || !(r.height > 0)) return {o->x(), o->y(), w, h};
    // This picks the larger of the two scales, so the object covers the rectangle and may stick
    // out on the right or at the bottom. A 400 x 400 object in 200 x 100 compares 2 with 4, takes
    // 200 / 400 = 0.5 and becomes 200 x 200.
    const double k = (w / r.width > h / r.height) ? r.height / h : r.width / w;
    // With zoomOut false the object may grow but not shrink: in the 0.5 case it moves to the
    // rectangle's corner and stays 400 x 400.
    Rectangle out = (!zoomOut && k < 1) ? Rectangle{r.x, r.y, w, h} : Rectangle{r.x, r.y, w * k, h * k};
    o->setX(out.x);
    o->setY(out.y);
    o->setWidth(out.width);
    o->setHeight(out.height);
    return out;
}

void DisplayUtils::setFrame(const ambrel::ObjectRef& object, int frame) {
    if (!object) return;
    // The framework's two multi-state displays, by their kind (another module
    // carries its own copies of their C++ types); any other object that
    // declares setFrame is left alone unless it is a clip.
    // A registered class's kind and members do not change: each class is
    // judged once (held weakly, so one made later at its address is judged anew).
    struct Judged {
        std::weak_ptr<ambrel::ClassDef> def;
        // Points into the class description, so it may be used only while that class is alive; the
        // check against the weak pointer sees to that. Null records a class that was judged and is
        // not one of the two kinds.
        const ambrel::MethodDef* setFrame;
    };
    constexpr std::size_t kKeptClasses = 512;
    // One cache per thread, so lookups need no lock.
    thread_local std::unordered_map<const ambrel::ClassDef*, Judged> judged;
    if (auto def = registeredClassOf(object)) {
        const ambrel::MethodDef* setFrame = nullptr;
        if (auto it = judged.find(def.get()); it != judged.end() && it->second.def.lock() == def) {
            setFrame = it->second.setFrame;
        } else {
            if (def->isSubclassOf(kImageClass) || def->isSubclassOf(kFilterFrameTextClass))
                setFrame = def->findMethod("setFrame");
            // Emptying the whole cache bounds its size; the classes still in use are simply judged
            // again.
            if (judged.size() >= kKeptClasses) judged.clear();
            judged.insert_or_assign(def.get(), Judged{def, setFrame});
        }
        if (setFrame) {
            setFrame->call(*object, {Value(frame)});
            return;
        }
    }
    // Reached by unregistered objects too. Whatever is not a clip is left unchanged.
    if (auto* clip = ambrel::objectCast<ambrel::MovieClip>(object.get())) clip->gotoAndStop(frame);
}

void DisplayUtils::setDisplayObjectNotEnable(const DisplayObjectRef& object) {
    // The container test comes first, because its children have to be switched off as well. An
    // object that takes no input at all passes through untouched.
    if (auto c = std::dynamic_pointer_cast<ambrel::DisplayObjectContainer>(object)) {
        c->setMouseEnabled(false);
        c->setMouseChildren(false);
    } else if (auto i = std::dynamic_pointer_cast<ambrel::InteractiveObject>(object)) {
        i->setMouseEnabled(false);
    }
}

int DisplayUtils::getTextFieldLineHeight(const ambrel::TextField& field) {
    // Taken from the first line and cut to a whole number, so 17.8 becomes 17.
    return static_cast<int>(field.getLineMetrics(0).height);
}

double DisplayUtils::getTextFieldCareLinePosY(const ambrel::TextField& field) {
    // The character before the caret decides the line; at the very start there is none, and the
    // answer is 0.
    const int i = field.caretIndex() - 1;
    if (i < 0) return 0;
    int line = field.getLineIndexOfChar(i);
    if (line < 0) line = 0;
    const std::string& text = field.text();
    // The caret index counts characters; the text is UTF-8.
    int count = 0;
    for (std::size_t b = 0; b < text.size(); ++b) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With "é\r" and the
        // caret at 2, i is 1: the two bytes of é count once, so the carriage return is found at
        // count 1.
        if ((static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) continue;
        if (count == i) {
            // A caret just after a carriage return already stands on the next line, though the
            // character itself belongs to the one before.
            if (text[b] == '\r') ++line;
            break;
        }
        ++count;
    }
    // Multiplying by the first line's height takes all lines to be equally high.
    return static_cast<double>(getTextFieldLineHeight(field)) * line;
}

double DisplayUtils::getTextFieldCareLinePosX(const ambrel::TextField& field) {
    const int i = field.caretIndex() - 1;
    if (i < 0) return 0;
    // The caret stands at the right edge of the character before it. A character without
    // boundaries gives 0.
    auto b = field.getCharBoundaries(i);
    return b ? b->right() : 0;
}

Rectangle DisplayUtils::getVisibleSize(const DisplayObject& object) {
    auto probe = ambrel::BitmapData::create(kVisibleProbeSize, kVisibleProbeSize, true, 0);
    probe->draw(object);
    // With this mask only alpha is compared, and false asks for the pixels that differ from 0, so
    // the result bounds whatever is not fully transparent. Content beyond the probe's square is
    // not counted.
    Rectangle found = probe->getColorBoundsRect(0xFF000000, 0, false);
    probe->dispose();
    if (found.isEmpty()) return {};
    // The last two values are the right and bottom edges measured from the object's origin, not
    // the size of the found box: x = 10 with a width of 30 returns 40.
    return {found.x, found.y, found.x + found.width, found.y + found.height};
}

bool DisplayUtils::isTargetOrContain(const DisplayObjectRef& target, const DisplayObjectRef& container) {
    // Two null references are not a match, which the equality test below would otherwise report.
    if (!target || !container) return false;
    if (target == container) return true;
    auto c = std::dynamic_pointer_cast<ambrel::DisplayObjectContainer>(container);
    return c && c->contains(target);
}

Point DisplayUtils::getPointFromObject(const Point& point, const DisplayObject& source,
                                       const DisplayObject& destination) {
    // Goes by way of stage coordinates, so the two objects need not share a parent.
    return destination.globalToLocal(source.localToGlobal(point));
}

ambrel::SpriteRef DisplayUtils::getHitArea(const ambrel::BitmapData& pixels, int step) {
    // A step of zero or less would keep the loops from ending.
    if (step < 1) step = 1;
    auto area = std::make_shared<ambrel::Sprite>();
    auto& g = area->graphics();
    // The fill has alpha 0, so the area has a shape but shows nothing. One fill spans all the
    // rectangles.
    g->beginFill(0x000000, 0);
    const int w = pixels.width(), h = pixels.height();
    // Only the top-left pixel of each step x step cell is looked at, so details between samples
    // are missed. A cell at the edge can reach past the picture: width 5 with step 2 samples 0, 2
    // and 4, and the last rectangle ends at 6.
    for (int x = 0; x < w; x += step)
        for (int y = 0; y < h; y += step)
            if (pixels.getPixel32(x, y) != 0) g->drawRect(x, y, step, step);
    g->endFill();
    return area;
}

namespace {
ambrel::Point pointOf(const Value& v) {
    auto o = v.toObject();
    // No object counts as the point 0, 0.
    if (!o) return {};
    return {ambrel::getMember(o, "x").toNumber(), ambrel::getMember(o, "y").toNumber()};
}
ambrel::RecordRef rectRecord(const ambrel::Rectangle& r) {
    return ambrel::makeRecord({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
}
// An argument the operation reads from: none is the caller's error, as a
// null object reference is.
template <class T> T& required(const ambrel::Args& a, std::size_t i, const char* operation) {
    // The caller gets a bare reference, which relies on the argument list keeping the object
    // alive, so use it only within the call. The message counts from 1: index 0 is reported as
    // argument 1.
    auto o = ambrel::argAt(a, i).as<T>();
    if (!o)
        throw ambrel::TypeError(
            std::string("DisplayUtils.") + operation + ": argument " + std::to_string(i + 1) + " is null", 1009);
    return *o;
}
} // namespace

ambrel::ClassRef DisplayUtils::declareClass(ambrel::ApplicationDomain& domain) {
    using ambrel::argAt;
    using ambrel::Args;
    using ambrel::TextField;
    return ambrel::ClassBuilder<DisplayUtils>(kClassName)
        .staticMethodRaw(
            "drawRectShape",
            [](const Args& a) {
        return Value(drawRectShape(argAt(a, 0).toNumber(), argAt(a, 1).toNumber(), argAt(a, 2).as<ambrel::Shape>()));
            })
        .staticMethodRaw("drawTextShape",
                         [](const Args& a) { return Value(drawTextShape(required<TextField>(a, 0, "drawTextShape"))); })
        .staticMethodRaw(
            "isInTheStage",
            [](const Args& a) {
        return Value(isInTheStage(pointOf(argAt(a, 0)), argAt(a, 1).as<ambrel::DisplayObject>()));
            })
        .staticMethodRaw(
            "layoutDisplayWithInnerRect",
            [](const Args& a) {
        layoutDisplayWithInnerRect(argAt(a, 0).as<DisplayObject>(), argAt(a, 1).toObject(), argAt(a, 2).toInt32(),
                                   argAt(a, 3).toInt32());
        return Value();
            })
        .staticMethodRaw(
            "fullInRect",
            [](const Args& a) {
        // An argument left out means true, so shrinking is the default for script; an explicit
        // false still reaches fullInRect.
        const bool zoomOut = argAt(a, 2).isUndefined() || argAt(a, 2).toBoolean();
        return ambrel::toValue(
            fullInRect(argAt(a, 0).as<DisplayObject>(), ambrel::rectangleFromValue(argAt(a, 1)), zoomOut));
            })
        .staticMethodRaw(
            "getVisibleSize",
            [](const Args& a) {
        auto o = argAt(a, 0).as<ambrel::DisplayObject>();
        return o ? Value(rectRecord(getVisibleSize(*o))) : Value::null();
            })
        .staticMethodRaw(
            "setFrame",
            [](const Args& a) {
        setFrame(argAt(a, 0).toObject(), argAt(a, 1).toInt32());
        return Value();
            })
        .staticMethodRaw(
            "setDisplayObjectNotEnable",
            [](const Args& a) {
        setDisplayObjectNotEnable(argAt(a, 0).as<DisplayObject>());
        return Value();
            })
        .staticMethodRaw(
            "getTextFieldLineHeight",
            [](const Args& a) {
        return Value(getTextFieldLineHeight(required<TextField>(a, 0, "getTextFieldLineHeight")));
            })
        .staticMethodRaw(
            "getTextFieldCareLinePosY",
            [](const Args& a) {
        return Value(getTextFieldCareLinePosY(required<TextField>(a, 0, "getTextFieldCareLinePosY")));
            })
        .staticMethodRaw(
            "getTextFieldCareLinePosX",
            [](const Args& a) {
        return Value(getTextFieldCareLinePosX(required<TextField>(a, 0, "getTextFieldCareLinePosX")));
            })
        .staticMethodRaw(
            "getTextFieldMaxLineWidth",
            [](const Args& a) {
        const Value& text = argAt(a, 0);
        auto format = argAt(a, 1).as<ambrel::TextFormat>();
        // Null or undefined text is measured as an empty string, not as the word its conversion
        // would give.
        return Value(getTextFieldMaxLineWidth(text.isNullish() ? std::string() : text.toString(), format.get(),
                                              argAt(a, 2).toBoolean()));
            })
        .staticMethodRaw(
            "isTargetOrContain",
            [](const Args& a) {
        return Value(
            isTargetOrContain(argAt(a, 0).as<ambrel::DisplayObject>(), argAt(a, 1).as<ambrel::DisplayObject>()));
            })
        .staticMethodRaw(
            "getPointFromObject",
            [](const Args& a) {
        return ambrel::toValue(getPointFromObject(ambrel::pointFromValue(argAt(a, 0)),
                                                  required<DisplayObject>(a, 1, "getPointFromObject"),
                                                  required<DisplayObject>(a, 2, "getPointFromObject")));
            })
        .staticMethodRaw(
            "getHitArea",
            [](const Args& a) {
        auto p = argAt(a, 0).as<ambrel::BitmapData>();
        // The step is 2 only when the argument is left out; a 0 passed in is raised to 1 by
        // getHitArea.
        return p ? Value(getHitArea(*p, a.size() > 1 ? argAt(a, 1).toInt32() : 2)) : Value::null();
            })
        .registerIn(domain);
}

} // namespace com::quillsen::utils
