/*
 * Releases runtime objects by kind, and copies, measures and serialises their properties. Every
 * disposal path meets in disposeObject, which picks one way of release per object; the container
 * loops feed it from a snapshot of the children, because disposing one child may change the live
 * list. Copying and encoding work through registered class records, while plain records are
 * handled by key. Two caches persist between calls: per-thread copy plans for style elements and a
 * class record per class name. declareClass puts thin wrappers around these functions, so callers
 * by name run the same code.
 */
#include "framework/utils/ObjectUtils.h"

#include "framework/core/Disposeable.h"
#include "framework/core/IDrawnSize.h"
#include "framework/core/IManualSize.h"
#include "framework/core/InterfaceProbe.h"
#include "framework/core/TipInterfaces.h"
#include "framework/utils/StyleAttributes.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Date.h"
#include "platform/core/Errors.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypeCast.h"
#include "platform/core/ValueCopy.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/geom/GeomObjects.h"
#include "platform/loader/Loader.h"
#include "platform/util/XmlObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace com::quillsen::utils {

using ambrel::DisplayObject;
using ambrel::DisplayObjectContainer;
using ambrel::DisplayObjectContainerRef;
using ambrel::DisplayObjectRef;
using ambrel::ObjectRef;
using ambrel::Value;

namespace {

// Does nothing for an object that is not a display object or has no parent, so callers can use it
// without testing first.
void leaveParent(const ObjectRef& obj) {
    auto d = ambrel::objectCast<DisplayObject>(obj);
    if (!d) return;
    if (auto p = d->parent()) p->removeChild(d);
}

// Asks the child for its current parent instead of searching the container's list, so the answer
// follows every move made since the snapshot. A null child gives false.
bool isChildOf(const DisplayObjectRef& child, const DisplayObjectContainerRef& container) {
    return child && child->parentObject() == container.get();
}

// The children at the start, each visited once while it is still a child:
// `visit` gets the ones a sibling's visit has not already taken out.
template <class F> void forSnapshot(const DisplayObjectContainerRef& container, bool lastFirst, F visit) {
    // A copy, since each visit may remove children from the live list or add to it.
    std::vector<DisplayObjectRef> snapshot = container->children();
    if (snapshot.empty()) return;
    if (lastFirst) std::reverse(snapshot.begin(), snapshot.end());
    // A few children (the common case) are checked against the ones before
    // them; a long list keeps a set.
    constexpr std::size_t kFewChildren = 16;
    // Filled only when the snapshot has more than 16 entries; shorter ones take the linear search
    // below.
    std::unordered_set<std::uint64_t> seen;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const DisplayObjectRef& child = snapshot[i];
        if (snapshot.size() <= kFewChildren) {
            // Searches only the entries before i, so the first occurrence is the one visited. For
            // A, B, A the entry at index 2 is found at index 0 and skipped.
            if (std::find(snapshot.begin(), snapshot.begin() + static_cast<std::ptrdiff_t>(i), child) !=
                snapshot.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
        } else if (!seen.insert(child->objectId()).second) {
            continue;
        }
        // Tested just before the visit and not once up front: an earlier sibling's disposal may
        // have removed this child or moved it into another container, which then keeps it.
        if (!isChildOf(child, container)) continue;
        visit(child);
        // Whatever the kind did, a member of the snapshot does not stay.
        if (isChildOf(child, container)) container->removeChild(child);
    }
}

} // namespace

// Names are compared exactly with a property's declared type in copyProperties, so a type outside
// this list is never copied. "Date" is listed here but takes its own path there, because it is an
// object and not a plain value.
const std::vector<std::string>& ObjectUtils::copyableTypes() {
    static const std::vector<std::string> t{"int", "uint", "String", "Boolean", "Number", "Date"};
    return t;
}

// The first matching kind wins, so the order of the tests matters. A Bitmap subclass that
// implements Disposeable gets its own dispose, and the general DisplayObject test stands after
// Bitmap and MovieClip, which it would otherwise swallow. A null or an object of no known kind is
// left alone.
void ObjectUtils::disposeObject(const ObjectRef& target) {
    if (!target) return;
    // The parameter may refer to a slot that the disposal itself clears, and leaving the parent
    // may drop the last other reference. This copy keeps the object alive until the function
    // returns.
    auto keep = target;
    if (auto* d = ambrel::objectCast<ui::core::Disposeable>(target.get())) {
        // Detached first, so dispose runs when the object is already out of the display tree.
        leaveParent(target);
        d->dispose();
        return;
    }
    if (auto bmp = ambrel::objectCast<ambrel::Bitmap>(target)) {
        if (auto p = bmp->parent()) {
            // A bitmap that sits directly in a Loader is that loader's content, so the loader is
            // told to unload instead of having its child taken away.
            if (auto loader = ambrel::objectCast<ambrel::Loader>(p)) loader->unload();
            else p->removeChild(bmp);
        }
        // The pixel data goes with the bitmap, whoever else still refers to it. A bitmap whose
        // data must live on has to be detached by other means, such as
        // removeChildAllChildrenFromStage on its container.
        if (auto data = bmp->bitmapData(); data && !data->disposed()) data->dispose();
        return;
    }
    if (auto data = ambrel::objectCast<ambrel::BitmapData>(target)) {
        if (!data->disposed()) data->dispose();
        return;
    }
    // Another module's Disposeable, or any object with a public dispose.
    if (ui::core::Disposeable::isDisposeable(target)) {
        leaveParent(target);
        // Called by name because the object does not derive from the C++ Disposeable tested above.
        ambrel::callMember(target, "dispose");
        return;
    }
    if (auto clip = ambrel::objectCast<ambrel::MovieClip>(target)) {
        // Only this clip is stopped and removed; its children are neither stopped nor disposed.
        // disposeViolentMc and stopAllSubClips are the ones that go deeper.
        clip->stop();
        leaveParent(target);
        return;
    }
    if (ambrel::objectCast<DisplayObject>(target.get())) {
        leaveParent(target);
        return;
    }
    if (auto bytes = ambrel::objectCast<ambrel::ByteArray>(target)) {
        bytes->bytes.clear();
        // clear alone keeps the buffer's capacity; this asks for the memory back. The position
        // returns to 0 so that it does not point past the end of the emptied data.
        bytes->bytes.shrink_to_fit();
        bytes->position = 0;
    }
}

// Leaves the container itself in its parent. The children are still attached when disposeObject
// gets them, so a Bitmap child can still find its parent there.
void ObjectUtils::disposeAllChildren(const DisplayObjectContainerRef& container) {
    if (!container) return;
    // A child's dispose may release the last outside reference to the container, which the loop
    // goes on using.
    auto keep = container;
    forSnapshot(container, false, [](const DisplayObjectRef& child) { disposeObject(child); });
}

void ObjectUtils::removeChildAllChildren(const DisplayObjectContainerRef& container) {
    if (!container) return;
    auto keep = container;
    forSnapshot(container, false, [&](const DisplayObjectRef& child) {
        // Removal comes before disposal here, unlike in disposeAllChildren, so a child's dispose
        // runs with the child already outside this container.
        container->removeChild(child);
        disposeObject(child);
    });
}

// Detaches without disposing: children held elsewhere stay usable and can be added again.
void ObjectUtils::removeChildAllChildrenFromStage(const DisplayObjectContainerRef& container) {
    if (!container) return;
    container->removeChildren();
}

// Goes one level deeper than disposeAllChildren. With a sprite S holding bitmap B, and a bitmap C
// beside S, both B and C are disposed, while S is only emptied and removed; its own dispose is not
// called.
void ObjectUtils::disposeAllGrandson(const DisplayObjectContainerRef& container) {
    if (!container) return;
    auto keep = container;
    forSnapshot(container, false, [&](const DisplayObjectRef& child) {
        container->removeChild(child);
        if (auto sub = std::dynamic_pointer_cast<DisplayObjectContainer>(child)) disposeAllChildren(sub);
        else disposeObject(child);
    });
}

// Tears down a whole subtree from the bottom up: each container leaves its parent, stops if it is
// a clip, has its children handled last to first, and is disposed only after them.
void ObjectUtils::disposeViolentMc(const DisplayObjectContainerRef& container) {
    if (!container) return;
    auto keep = container;
    leaveParent(container);
    if (auto clip = std::dynamic_pointer_cast<ambrel::MovieClip>(container)) clip->stop();
    forSnapshot(container, true, [&](const DisplayObjectRef& child) {
        container->removeChild(child);
        if (auto clip = std::dynamic_pointer_cast<ambrel::MovieClip>(child)) clip->stop();
        // The recursive call ends by disposing the child container itself, so only children that
        // are not containers need disposeObject here.
        if (auto sub = std::dynamic_pointer_cast<DisplayObjectContainer>(child)) disposeViolentMc(sub);
        else disposeObject(child);
    });
    // Comes last, so a container's own dispose finds the children of the snapshot already gone.
    disposeObject(container);
}

void ObjectUtils::stopAllSubClips(const DisplayObjectContainerRef& container) {
    if (!container) return;
    if (auto clip = std::dynamic_pointer_cast<ambrel::MovieClip>(container)) clip->stop();
    // Iterates over a copy, so a change to the child list during the walk does not invalidate the
    // loop.
    for (auto& child : std::vector<DisplayObjectRef>(container->children())) {
        if (auto sub = std::dynamic_pointer_cast<DisplayObjectContainer>(child)) stopAllSubClips(sub);
    }
}

// Detaches and nothing more, despite the name: no dispose is called. An object that is not a
// container, a Bitmap for instance, stays where it is.
void ObjectUtils::disposeSelf(const ObjectRef& object) {
    if (std::dynamic_pointer_cast<DisplayObjectContainer>(object)) leaveParent(object);
}

void ObjectUtils::modifyVisibility(bool visible, const std::vector<DisplayObjectRef>& objects) {
    for (auto& o : objects)
        if (o) o->setVisible(visible);
}

void ObjectUtils::cleanFrameScript(const ObjectRef&) {}

namespace {

// What copying one style element onto objects of one class comes to: the
// class's batch members, and the writable property found for each attribute
// with the value it is given, in document order. Made at the first copy and
// kept while the element has no edit (its attribute list is the key) and the
// object's class is the same definition; a registered class does not change.
struct CopyStep {
    // Borrowed from the class record, which the plan keeps alive through def.
    const ambrel::PropertyDef* property;
    Value value;
};
struct CopyPlan {
    ambrel::ClassRef def;
    std::shared_ptr<const StyleAttributes> attributes;
    // Both set or both null; copyPlanOf sees to it, so testing begin alone is enough to know that
    // a batch can be opened and closed.
    const ambrel::MethodDef* begin = nullptr;
    const ambrel::MethodDef* end = nullptr;
    std::vector<CopyStep> steps;
};

// The value an attribute text gives: "false" is the Boolean false; Boolean
// properties take any other non-empty text as true ("0" too); the platform's
// own conversions give the numeric and text types when the value is set (a
// setter of a Number gets the number the platform reads from the text).
Value attributeValue(const std::string& text, const ambrel::PropertyDef* p) {
    // For a record p is null and this is the only conversion: "false" becomes the Boolean, while
    // "12" stays text. The same Boolean is also given to a String or Number property, since the
    // later steps touch only values that are still strings.
    Value v = text == "false" ? Value(false) : Value(text);
    if (p && p->typeName == "Boolean" && v.isString()) v = Value(!v.stringRef().empty());
    if (p && p->takesNumber && v.isString()) v = Value(v.toNumber());
    return v;
}

std::shared_ptr<const CopyPlan> copyPlanOf(const ambrel::ClassRef& def,
                                           const std::shared_ptr<const StyleAttributes>& attributes) {
    // Identity, not content: two attribute lists with equal text at different addresses get
    // separate plans.
    struct Key {
        const void* def;
        const void* attributes;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.def) * 31 + std::hash<const void*>()(k.attributes);
        }
    };
    // Each plan holds its class and its attribute list, so no other one can
    // take their addresses while it is kept; a full store starts again.
    constexpr std::size_t kKeptPlans = 512;
    // One store per thread, so no lock is needed and each thread builds its own plans.
    thread_local std::unordered_map<Key, std::shared_ptr<const CopyPlan>, KeyHash> plans;
    const Key key{def.get(), attributes.get()};
    if (auto it = plans.find(key); it != plans.end()) return it->second;
    auto plan = std::make_shared<CopyPlan>();
    plan->def = def;
    plan->attributes = attributes;
    plan->begin = def->findMethod("beginChanges");
    plan->end = plan->begin ? def->findMethod("commitChanges") : nullptr;
    // A class with beginChanges but no commitChanges counts as having no batch, since one that was
    // opened could not be closed.
    if (!plan->end) plan->begin = nullptr;
    plan->steps.reserve(attributes->size());
    for (const auto& attr : *attributes) {
        const ambrel::PropertyDef* p = def->findProperty(attr.name);
        if (!p || !p->writable || !p->set) continue;
        // The text is converted here once, so later copies onto objects of this class only call
        // the setters.
        plan->steps.push_back({p, attributeValue(attr.value, p)});
    }
    // Emptying the store does not hurt a copy in progress, for instance when a setter starts
    // another copy: the caller holds its plan through a shared pointer.
    if (plans.size() >= kKeptPlans) plans.clear();
    plans.emplace(key, plan);
    return plan;
}

} // namespace

void ObjectUtils::copyPorpertiesByXML(const ObjectRef& object, const ambrel::util::XmlElement& element) {
    if (!object || !element) return;
    auto def = registeredClassOf(object);
    auto* record = ambrel::objectCast<ambrel::Record>(object.get());
    // What the element had when the copy began, whatever a setter edits.
    const auto attributes = styleAttributesOf(element);
    // Each member was looked up once for the class and is called as found.
    const auto plan = def ? copyPlanOf(def, attributes) : nullptr;
    const bool batched = plan && plan->begin;
    // Stands before the guard is created, so a beginChanges that throws is not followed by a
    // commitChanges.
    if (batched) plan->begin->call(*object, {});
    // The batch ends on every exit, also when a property refuses its value.
    ambrel::ScopeGuard commit([&] {
        if (batched) plan->end->call(*object, {});
    });
    // A record takes only the keys it already has, so the element cannot add new ones to it.
    if (record) {
        for (const auto& attr : *attributes)
            if (record->has(attr.name)) record->set(attr.name, attributeValue(attr.value, nullptr));
        return;
    }
    // Setters run in document order. If one throws, the remaining attributes are not applied, but
    // those already set are still committed.
    if (plan)
        for (const auto& step : plan->steps) step.property->set(*object, step.value);
}

void ObjectUtils::combineXML(ambrel::util::XmlElement result, const ambrel::util::XmlElement& data) {
    if (!result || !data) return;
    // With a="1" in result and a="2" b="3" in data, result ends up with a="1" b="3".
    for (auto& attr : data.attributes())
        if (!result.hasAttribute(attr.name)) result.setAttribute(attr.name, attr.value);
}

namespace {
// The first source that answers decides, even with 0: view rectangle, manual size, drawn size,
// then the display object's own measure. An object with a manualWidth of 120 that is drawn 95 wide
// reports 120. Width and height take the same route, so both come from the same source.
std::optional<double> declaredSize(const ObjectRef& object, bool wantWidth) {
    if (auto r = instance::IManualSize::viewRectangleOf(object)) return wantWidth ? r->width : r->height;
    if (auto* m = dynamic_cast<ui::tip::IManualTipTargetSize*>(object.get()))
        return wantWidth ? m->manualWidth() : m->manualHeight();
    // Serves objects that offer the members by name without implementing the C++ interface. Both
    // names must be declared, so one side is never taken from here and the other from a later
    // source.
    if (declaresMembers(object, {"manualWidth", "manualHeight"}))
        return ambrel::getMember(object, wantWidth ? "manualWidth" : "manualHeight").toNumber();
    if (auto* c = dynamic_cast<ui::core::IDrawnSize*>(object.get()))
        return wantWidth ? c->displayWidth() : c->displayHeight();
    if (declaresMembers(object, {"displayWidth", "displayHeight"}))
        return ambrel::getMember(object, wantWidth ? "displayWidth" : "displayHeight").toNumber();
    if (auto d = std::dynamic_pointer_cast<DisplayObject>(object)) return wantWidth ? d->width() : d->height();
    return std::nullopt;
}
} // namespace

// An object without any size gives 0, the same as one that is really 0 wide.
double ObjectUtils::getObjectWidth(const ObjectRef& object) { return declaredSize(object, true).value_or(0); }
double ObjectUtils::getObjectHeight(const ObjectRef& object) { return declaredSize(object, false).value_or(0); }

void ObjectUtils::copyPropertyByRectangle(const DisplayObjectRef& object, const ambrel::Rectangle& rect) {
    if (!object) return;
    // Through the object's own class, so a component rounds and marks.
    auto def = registeredClassOf(object);
    // Prefers the setter of the registered class and falls back to the platform's own when the
    // class has none for that name.
    auto put = [&](const char* name, double v) {
        if (def && def->findProperty(name) && def->findProperty(name)->set) def->set(*object, name, Value(v));
        else if (std::string(name) == "x") object->setX(v);
        else if (std::string(name) == "y") object->setY(v);
        else if (std::string(name) == "width") object->setWidth(v);
        else object->setHeight(v);
    };
    put("x", rect.x);
    put("y", rect.y);
    // A zero side means that the object keeps its own: (10, 20, 0, 50) sets x, y and height and
    // leaves the width. The position is written even when it is 0.
    if (rect.width != 0) put("width", rect.width);
    if (rect.height != 0) put("height", rect.height);
}

void ObjectUtils::copyProperties(const ObjectRef& destination, const ObjectRef& origin, bool useOrigDescript) {
    if (!destination || !origin) return;
    // useOrigDescript chooses whose class supplies the list of properties; the values come from
    // origin either way.
    auto record = describeTypeSave(useOrigDescript ? origin : destination);
    if (!record) return;
    auto destDef = registeredClassOf(destination);
    const auto& types = copyableTypes();
    for (const auto* p : record->allProperties()) {
        // Only declared variables are copied; properties behind getters and setters are left out.
        if (p->isAccessor) continue;
        if (std::find(types.begin(), types.end(), p->typeName) == types.end()) continue;
        if (p->typeName == "Date") {
            auto from = ambrel::getMember(origin, p->name).as<ambrel::Date>();
            // A missing or invalid date leaves the destination's own value in place.
            if (!from || !from->valid()) continue;
            // A new Date, so a later change to one object's date does not reach the other. It is
            // rebuilt from local fields down to the second; milliseconds are not carried over.
            auto copy = ambrel::Date::fromLocal(static_cast<int>(from->fullYear()), static_cast<int>(from->month()),
                                                static_cast<int>(from->date()), static_cast<int>(from->hours()),
                                                static_cast<int>(from->minutes()), static_cast<int>(from->seconds()));
            // Written whether or not the destination declares it: one that
            // cannot take it raises.
            ambrel::setMember(destination, p->name, Value(copy));
            continue;
        }
        // Without a registered class there are no setters to look up, so such a destination
        // receives dates only.
        if (!destDef) continue;
        const auto* dp = destDef->findProperty(p->name);
        if (!dp || !dp->writable || !dp->set) continue;
        dp->set(*destination, ambrel::getMember(origin, p->name));
    }
}

Value ObjectUtils::cloneSimpleObject(const Value& object) { return ambrel::deepCopy(object); }

ambrel::RecordRef ObjectUtils::clearDictionary(const ambrel::RecordRef& map) {
    // Every key of a record is text.
    if (map) map->clear();
    return map;
}

ambrel::ClassRef ObjectUtils::describeTypeSave(const ObjectRef& object) {
    // Weak references, so the cache does not keep a class alive. An expired entry is looked up
    // again and replaced.
    static std::map<std::string, std::weak_ptr<ambrel::ClassDef>> cache;
    if (!object) return nullptr;
    const std::string name = object->qualifiedClassName();
    if (auto it = cache.find(name); it != cache.end())
        if (auto d = it->second.lock()) return d;
    auto def = registeredClassOf(object);
    // A failed lookup is not stored, so a class registered later is still found.
    if (def) cache[name] = def;
    return def;
}

bool ObjectUtils::isXmlName(const std::string& name) {
    if (name.empty()) return false;
    // Works on bytes, taking every byte from 0x80 up as a letter so that UTF-8 names pass without
    // decoding. The unsigned type matters: isalpha is undefined for negative values.
    auto startOk = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; };
    auto restOk = [&](unsigned char c) { return startOk(c) || std::isdigit(c) || c == '-' || c == '.'; };
    if (!startOk(static_cast<unsigned char>(name[0]))) return false;
    // Setting bit 0x20 lowers ASCII letters, so any mix of case in "xml" matches. Only names that
    // also contain a colon are refused: "xml:lang" fails, "xmlData" passes.
    if (name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l' &&
        name.find(':') != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (!restOk(c)) return false;
    return true;
}

namespace {
std::string escapeAttributeValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Written raw, a tab or line break would be turned into a space when the attribute is
            // parsed. As references they survive: a line break becomes &#xA;.
            if (c < 0x20 || c == 0x7f) {
                // The longest result, &#x7F;, has six characters, so with the terminator it fits
                // in eight.
                char buf[8];
                std::snprintf(buf, sizeof buf, "&#x%X;", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}
} // namespace

// Builds the element as text and parses it, so whatever goes into the text must be well formed. A
// null object gives an element without attributes.
ambrel::util::XmlElement ObjectUtils::encode(const std::string& nodeName, const ObjectRef& object) {
    if (!isXmlName(nodeName)) throw ambrel::ArgumentError("encode: \"" + nodeName + "\" is not an XML element name");
    std::string text = "<" + nodeName + " ";
    std::unordered_set<std::string> written;
    auto add = [&](const std::string& name, const Value& v) {
        if (v.isFunction() || std::dynamic_pointer_cast<ambrel::Array>(v.toObject())) return;
        // A repeated attribute name would make the element malformed, so the first value wins. The
        // name is checked first, so an unusable one is not recorded.
        if (!isXmlName(name) || !written.insert(name).second) return;
        // A record entry t holding a<b is written as t="a&lt;b", and a null value as the word
        // null.
        text += name + "=\"" +
                escapeAttributeValue(v.isNullish() ? v.typeName() == "null" ? "null" : "undefined" : v.toString()) +
                "\" ";
    };
    if (auto r = std::dynamic_pointer_cast<ambrel::Record>(object)) {
        for (auto& [k, v] : r->entries()) add(k, v);
    } else if (auto def = describeTypeSave(object)) {
        for (const auto* p : def->allProperties())
            if (p->readable && p->get) add(p->name, p->get(*object));
    }
    text += "/>";
    return ambrel::util::Xml::parse(text).root();
}

} // namespace com::quillsen::utils

namespace com::quillsen::utils {

// Registers the functions under their own names; each wrapper unpacks the argument list and
// returns an empty value where the function has no result.
ambrel::ClassRef ObjectUtils::declareClass(ambrel::ApplicationDomain& domain) {
    using ambrel::argAt;
    using ambrel::Args;
    // Captured by copy in the wrappers below, because they are kept by the class record after this
    // function has returned.
    auto container = [](const Args& a, std::size_t i) { return argAt(a, i).as<DisplayObjectContainer>(); };
    return ambrel::ClassBuilder<ObjectUtils>(kClassName)
        .staticMethodRaw(
            "disposeObject",
            [](const Args& a) {
        disposeObject(argAt(a, 0).toObject());
        return Value();
            })
        .staticMethodRaw(
            "disposeAllChildren",
            [=](const Args& a) {
        disposeAllChildren(container(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "disposeViolentMc",
            [=](const Args& a) {
        disposeViolentMc(container(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "removeChildAllChildren",
            [=](const Args& a) {
        removeChildAllChildren(container(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "removeChildAllChildrenFromStage",
            [=](const Args& a) {
        removeChildAllChildrenFromStage(container(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "disposeAllGrandson",
            [=](const Args& a) {
        disposeAllGrandson(container(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "stopAllSubClips",
            [=](const Args& a) {
        stopAllSubClips(container(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "disposeSelf",
            [](const Args& a) {
        disposeSelf(argAt(a, 0).toObject());
        return Value();
            })
        .staticMethodRaw(
            "modifyVisibility",
            [](const Args& a) {
        std::vector<DisplayObjectRef> objs;
        // Argument 0 is the visibility flag, so the objects start at 1.
        for (std::size_t i = 1; i < a.size(); ++i) objs.push_back(a[i].as<DisplayObject>());
        modifyVisibility(ambrel::fromValue<bool>(argAt(a, 0)), objs);
        return Value();
            })
        // Elements cross as XML objects (a text is parsed), so an element
        // edited in place is the caller's own.
        .staticMethodRaw(
            "copyPorpertiesByXML",
            [](const Args& a) {
        copyPorpertiesByXML(argAt(a, 0).toObject(), ambrel::xmlFromValue(argAt(a, 1)));
        return Value();
            })
        .staticMethodRaw(
            "combineXML",
            [](const Args& a) {
        combineXML(ambrel::xmlFromValue(argAt(a, 0)), ambrel::xmlFromValue(argAt(a, 1)));
        return Value();
            })
        .staticMethodRaw("getObjectWidth", [](const Args& a) { return Value(getObjectWidth(argAt(a, 0).toObject())); })
        .staticMethodRaw("getObjectHeight",
                         [](const Args& a) { return Value(getObjectHeight(argAt(a, 0).toObject())); })
        .staticMethodRaw(
            "copyPropertyByRectangle",
            [](const Args& a) {
        copyPropertyByRectangle(argAt(a, 0).as<DisplayObject>(), ambrel::rectangleFromValue(argAt(a, 1)));
        return Value();
            })
        .staticMethodRaw(
            "copyProperties",
            [](const Args& a) {
        // With fewer than three arguments the flag is true, matching the default in the C++
        // declaration.
        copyProperties(argAt(a, 0).toObject(), argAt(a, 1).toObject(), a.size() < 3 || argAt(a, 2).toBoolean());
        return Value();
            })
        .staticMethodRaw("cloneSimpleObject", [](const Args& a) { return cloneSimpleObject(argAt(a, 0)); })
        .staticMethodRaw("clearDictionary",
                         [](const Args& a) { return Value(clearDictionary(argAt(a, 0).as<ambrel::Record>())); })
        .staticMethodRaw("describeTypeSave",
                         [](const Args& a) { return Value(describeTypeSave(argAt(a, 0).toObject())); })
        .staticMethodRaw(
            "encode",
            [](const Args& a) {
        const Value& name = argAt(a, 0);
        // A null name becomes empty text, which encode rejects with an ArgumentError; converted
        // directly it could pass as an element called "null".
        return ambrel::toValue(encode(name.isNullish() ? std::string() : name.toString(), argAt(a, 1).toObject()));
            })
        .staticMethodRaw("cleanFrameScript", [](const Args&) { return Value(); })
        .registerIn(domain);
}

} // namespace com::quillsen::utils
