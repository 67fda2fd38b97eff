/*
 * Turns the names of a style sheet into live objects: components, custom objects, bitmaps, filters
 * and text formats. A component build resolves the style and its parents into a plan, constructs
 * the class, gives the object an id, registers it and then copies the style onto it. Plans, frame
 * filters and text formats are kept between calls and checked against the store's edition, so a
 * changed store has them read again. The registry holds a reference to a component until its id is
 * removed, which Component::dispose does. The reflection table at the end offers the same
 * operations to callers that pass untyped values.
 */
#include "framework/ui/core/ComponentFactory.h"

#include "framework/utils/ClassUtils.h"
#include "framework/core/ComponentSetting.h"
#include "framework/utils/StringUtils.h"
#include "framework/ui/core/ComponentGroupManager.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/ui/core/StyleKinds.h"
#include "framework/utils/ObjectUtils.h"
#include "framework/utils/StyleAttributes.h"
#include "platform/core/Errors.h"
#include "platform/core/ScopeGuard.h"
#include "platform/util/XmlObject.h"

#include <algorithm>
#include <set>
#include <utility>

namespace com::quillsen::ui {

using ambrel::Args;
using ambrel::ObjectRef;
using ambrel::Value;
using ambrel::util::XmlElement;
using utils::ClassUtils;
using utils::ObjectUtils;

namespace {
std::shared_ptr<ComponentFactory>& instanceSlot() {
    static std::shared_ptr<ComponentFactory> slot;
    return slot;
}
// Starts at 1, so an id handed out is never the -1 that marks a Component without one. It lives
// outside the factory: after resetForTests a new factory goes on counting and repeats no earlier
// id.
int& idCounter() {
    static int next = 1;
    return next;
}
std::string attr(const XmlElement& e, const char* name) { return e.attribute(name).value_or(std::string()); }
// The same from the attributes of a style read once.
const std::string& attrOf(const utils::StyleAttributes& attributes, std::string_view name) {
    // Static, so that a missing attribute can also be returned by reference. A value that is found
    // points into `attributes`, which the caller must keep alive.
    static const std::string none;
    for (const auto& a : attributes)
        if (a.name == name) return a.value;
    return none;
}
} // namespace

ComponentFactory::ComponentFactory(ComponentFactoryEnforcer) {
    // Every class name of a sheet is resolved where the framework's own
    // classes live (the shell's domain, which the game's modules join).
    ClassUtils::setUiSourceDomain(utils::frameworkDomain());
}

const std::shared_ptr<ComponentFactory>& ComponentFactory::Instance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_shared<ComponentFactory>(ComponentFactoryEnforcer());
    return slot;
}

void ComponentFactory::resetForTests() { instanceSlot().reset(); }

void ComponentFactory::setup(std::string_view sheetText) {
    auto doc = ambrel::util::Xml::parse(sheetText);
    setup(doc.root());
}

// Splits at commas and trims each item. Empty items stay, because callers use the position as a
// frame number: "a, ,b" gives three items with an empty one in the middle. Only an entirely empty
// text gives no items.
std::vector<std::string> ComponentFactory::parasArgs(std::string_view text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    items.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        items.push_back(utils::StringUtils::trim(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

// Each read uses up an id, also when it comes through the reflected property of the same name.
int ComponentFactory::componentID() { return idCounter()++; }

// The order decides when a name exists in several kinds: component style, then bitmap, then custom
// object, then plain class. The arguments reach the constructor only in the last case.
ObjectRef ComponentFactory::creat(const std::string& stylename, const Args& args) {
    // A style built before (and still as it was) is a component style.
    if (hasKeptPlan(stylename) || model_->getComonentStyle(stylename)) return creatComponentByStylename(stylename);
    if (model_->getBitmapSet(stylename) || ClassUtils::classIsBitmapData(stylename)) return creatBitmap(stylename);
    if (model_->getCustomObjectStyle(stylename)) return creatCustomObject(stylename);
    requireStyleKind(stylename);
    return ClassUtils::CreatInstance(stylename, args);
}

// Returns the style with its chain of parents merged in; `custom` picks which of the two style
// stores is searched. An unknown first name raises an error, while an unknown parent further up
// just ends the chain with what has been merged so far.
XmlElement ComponentFactory::resolve(const std::string& stylename, bool custom) {
    auto lookup = [&](const std::string& n) {
        return custom ? model_->getCustomObjectStyle(n) : model_->getComonentStyle(n);
    };
    XmlElement e = lookup(stylename);
    if (!e)
        throw ambrel::ReferenceError(std::string(custom ? "No custom style named " : "No component style named ") +
                                     stylename + " is stored.");
    // Each style of the chain is merged once: a cycle further up (B to C and
    // back to B) ends where it closes instead of merging forever. A resolved
    // style (the common case) has no parent left to look for.
    if (!e.hasAttribute("parentStyle")) return e;
    std::set<std::string> seen{stylename};
    while (auto parentName = e.attribute("parentStyle")) {
        // Taken off before the merge, so a parentStyle seen on the next pass can only have come
        // from the parent just merged. For A with parent B, whose parent is C, the passes handle B
        // and then C.
        e.removeAttribute("parentStyle");
        // If A names B and B names A, the first pass merges B and the second finds A already in
        // `seen` and stops.
        if (!seen.insert(*parentName).second) break;
        XmlElement parentStyle = lookup(*parentName);
        if (!parentStyle) break;
        ObjectUtils::combineXML(e, parentStyle);
    }
    return e;
}

// A plan is good only while nothing it was made from has moved: the store, the class definitions,
// the domain in use, and the style element itself, whose edit count tells of changes made to it in
// place.
bool ComponentFactory::stillHolds(const ComponentPlan& kept) const {
    return kept.storeEdition == model_->edition() && kept.domainEdition == ambrel::ApplicationDomain::edition() &&
           kept.domain == ClassUtils::uiSourceDomain() && kept.style.editCount() == kept.styleEdits;
}

bool ComponentFactory::hasKeptPlan(const std::string& stylename) const {
    auto it = componentPlans_.find(stylename);
    return it != componentPlans_.end() && stillHolds(it->second);
}

ComponentFactory::ComponentPlan ComponentFactory::componentPlan(const std::string& stylename) {
    const auto& domain = ClassUtils::uiSourceDomain();
    if (auto it = componentPlans_.find(stylename); it != componentPlans_.end()) {
        if (stillHolds(it->second)) return it->second;
        // The outdated entry has to go, since the emplace below would leave an existing key
        // untouched.
        componentPlans_.erase(it);
    }
    // Resolved and checked as every build did, so a style that cannot be
    // built raises the same errors, and is not kept.
    ComponentPlan plan;
    plan.style = resolve(stylename, false);
    const auto attributes = utils::styleAttributesOf(plan.style);
    // A reference into `attributes`, which therefore stays in scope until the class has been
    // looked up.
    const std::string& className = attrOf(*attributes, "classname");
    plan.def = styleClassOf(className).def;
    plan.component = ClassUtils::classIsComponent(className);
    // Read after resolve, which may itself edit the style by merging parents. An earlier count
    // could make the new plan look outdated at the next call.
    plan.styleEdits = plan.style.editCount();
    plan.storeEdition = model_->edition();
    plan.domainEdition = ambrel::ApplicationDomain::edition();
    plan.domain = domain;
    constexpr std::size_t kKeptPlans = 1024;
    // A full table is emptied as a whole: the 1025th plan starts a new table, and the dropped ones
    // are made again when next asked for.
    if (componentPlans_.size() >= kKeptPlans) componentPlans_.clear();
    componentPlans_.emplace(stylename, plan);
    return plan;
}

// Builds a component, registers it under a new id and applies its style. If a step after
// construction fails, the guard disposes the object and takes its id out of the registry before
// the error reaches the caller.
ObjectRef ComponentFactory::creatComponentByStylename(const std::string& stylename, const Args& args) {
    // A copy, not a reference into the table: applying the style can build further components, and
    // those builds may erase or clear table entries while this one is still in use.
    ComponentPlan plan = componentPlan(stylename);
    const XmlElement& style = plan.style;
    ObjectRef built = ClassUtils::CreatInstance(plan.def, args);
    const int id = componentID();
    // What a half-built component holds goes with it; the caller gets the error.
    ambrel::ScopeGuard disposeHalfBuilt([&] {
        ObjectUtils::disposeObject(built);
        registry_.erase(id); // also for an object that does not report its dispose
    });
    // The members reached by name are found once for the type built, as
    // setMember and callMember find them; a type that lacks one (or a
    // record) is reached by name every time, with their errors.
    const ambrel::Object& builtObject = *built;
    // True on the first build of a plan, and again if the class yields an object of another type
    // than last time. Records are left out and keep going by name.
    if (plan.builtType != &typeid(builtObject) && !dynamic_cast<const ambrel::Record*>(&builtObject)) {
        if (auto def = ambrel::ClassDef::forType(typeid(builtObject))) {
            const ambrel::PropertyDef* idProperty = def->findProperty("id");
            plan.builtType = &typeid(builtObject);
            // Held beside the raw member pointers below, which were taken from this definition.
            plan.builtDef = def;
            // A read-only id counts as not found, so the assignment below goes through setMember
            // and gets its handling of that case.
            plan.idProperty = idProperty && idProperty->writable && idProperty->set ? idProperty : nullptr;
            plan.beginChanges = def->findMethod("beginChanges");
            plan.commitChanges = def->findMethod("commitChanges");
            // Looked up afresh, because constructing the object may have changed the table. The
            // findings are written back only to a plan for the same class definition.
            if (auto it = componentPlans_.find(stylename); it != componentPlans_.end() && it->second.def == plan.def)
                it->second = plan;
        }
    }
    const bool found = plan.builtType == &typeid(builtObject);
    // Registered before the copy, so a component that reports its id while
    // its style is applied (or is disposed half-built) finds itself.
    if (found && plan.idProperty) plan.idProperty->set(*built, Value(id));
    else ambrel::setMember(built, "id", Value(id));
    registry_.put(id, built);
    auto call = [&](const ambrel::MethodDef* member, const char* name) {
        if (found && member) member->call(*built, {});
        else ambrel::callMember(built, name);
    };
    // The begin and commit pair holds back drawing while the style is copied: a style that sets
    // width, height and tipData marks three keys and draws once, at the commit. Objects that are
    // not components may lack these methods and get the plain copy.
    if (plan.component) {
        call(plan.beginChanges, "beginChanges");
        ObjectUtils::copyPorpertiesByXML(built, style);
        call(plan.commitChanges, "commitChanges");
    } else {
        ObjectUtils::copyPorpertiesByXML(built, style);
    }
    disposeHalfBuilt.dismiss();
    return built;
}

// Unlike a component, a custom object gets no id and no registry entry, and its style is resolved
// on each call. The caller holds the only reference made here.
ObjectRef ComponentFactory::creatCustomObject(const std::string& stylename, const Args& args) {
    XmlElement style = resolve(stylename, true);
    const auto attributes = utils::styleAttributesOf(style);
    const std::string& className = attrOf(*attributes, "classname");
    requireStyleKind(className);
    ObjectRef built = ClassUtils::CreatInstance(className, args);
    ambrel::ScopeGuard disposeHalfBuilt([&] { ObjectUtils::disposeObject(built); });
    ObjectUtils::copyPorpertiesByXML(built, style);
    disposeHalfBuilt.dismiss();
    return built;
}

namespace {
// Serves both to get the class and to check it: a name that is not pixel data raises an error
// before anything is constructed.
ambrel::ClassRef pictureClass(const std::string& className) {
    const StyleClass found = styleClassOf(className);
    if (!found.picture)
        throw ambrel::ArgumentError("The bitmap style " + className + " does not name a pixel-data class.");
    return found.def;
}
} // namespace

// A name with neither a store entry nor a class gives null. A name that is only a class is built
// directly and gets an entry made for it, so the next call takes the entry path below.
image::CustomBitmapRef ComponentFactory::creatBitmap(const std::string& classname) {
    XmlElement entry = model_->getBitmapSet(classname);
    if (!entry) {
        const auto& domain = ClassUtils::uiSourceDomain();
        if (!domain || !domain->hasDefinition(classname)) return nullptr;
        auto picture =
            std::dynamic_pointer_cast<ambrel::BitmapData>(pictureClass(classname)->construct({Value(0), Value(0)}));
        auto bitmap = std::make_shared<image::CustomBitmap>(picture);
        auto generated = ambrel::util::Xml::parse("<bitmapData/>").root();
        // This attribute must be set first: the entry path recognises a self-linked entry by its
        // first attribute. For a picture of 32 x 16 the entry then carries width 32 and height 16.
        generated.setAttribute("resourceLink", classname);
        generated.setAttribute("width", ambrel::numberToString(bitmap->width()));
        generated.setAttribute("height", ambrel::numberToString(bitmap->height()));
        model_->addBitmapSet(classname, generated);
        return bitmap;
    }
    image::CustomBitmapRef bitmap;
    if (entry.name() == ComponentSetting::BITMAPDATA_TAG_NAME) {
        // An entry whose first attribute links its own picture class (every
        // entry made here does) has its picture rebuilt from that class as
        // soon as its attributes are copied: a picture of the entry's size
        // would be made only to be freed. The class is still checked.
        const auto attributes = utils::styleAttributesOf(entry);
        const bool rebuiltAtOnce = !attributes->empty() && attributes->front().name == "resourceLink" &&
                                   attributes->front().value == classname;
        ambrel::BitmapDataRef picture;
        // Called only for the error it raises on a wrong class; the result is dropped and
        // `picture` stays null until the attributes are copied.
        if (rebuiltAtOnce) (void)pictureClass(classname);
        else picture = creatBitmapData(classname);
        bitmap = std::make_shared<image::CustomBitmap>(picture, "auto", attrOf(*attributes, "smoothing") == "true");
    } else {
        // An entry with any other tag links a whole bitmap class instead of pixel data. The
        // declared class is checked before construction and the object actually built is checked
        // after it.
        const std::string link = attr(entry, "resourceLink");
        auto def = ClassUtils::getDefinition(link);
        if (!def->isSubclassOf(image::CustomBitmap::kClassName))
            throw ambrel::ArgumentError("The bitmap style " + classname + " does not name a CustomBitmap class.");
        bitmap = std::dynamic_pointer_cast<image::CustomBitmap>(def->construct());
        if (!bitmap)
            throw ambrel::ArgumentError("The bitmap style " + classname + " built no bitmap of this framework.");
    }
    ambrel::ScopeGuard disposeHalfBuilt([&] { ObjectUtils::disposeObject(bitmap); });
    ObjectUtils::copyPorpertiesByXML(bitmap, entry);
    disposeHalfBuilt.dismiss();
    return bitmap;
}

// Gives only the pixels. A name without a store entry gives null here, even if a class of that
// name exists; creatBitmap is the one that falls back to the class.
ambrel::BitmapDataRef ComponentFactory::creatBitmapData(const std::string& classname) {
    XmlElement entry = model_->getBitmapSet(classname);
    if (!entry) return nullptr;
    if (entry.name() == ComponentSetting::BITMAPDATA_TAG_NAME) {
        auto whole = [&](const char* n) { return Value(attr(entry, n)).toInt32(); };
        return std::dynamic_pointer_cast<ambrel::BitmapData>(
            pictureClass(classname)->construct({Value(whole("width")), Value(whole("height"))}));
    }
    // Reached only for entries with another tag, for which creatBitmap does not call back into
    // this method, so the two cannot recurse endlessly.
    auto bitmap = creatBitmap(classname);
    return bitmap ? bitmap->bitmapData() : nullptr;
}

// Works as a switch: if the style is already shown, that instance is disposed and returned in its
// disposed state; otherwise a new one is built and entered under its groups.
ObjectRef ComponentFactory::createComponentGroupByStylename(const std::string& stylename, bool, const Args& args) {
    auto& groups = instance::ComponentGroupManager::Instance();
    if (groups->hasInstanceClass(stylename)) {
        ObjectRef shown = groups->getInstanceByKey(stylename);
        ObjectUtils::disposeObject(shown);
        return shown;
    }
    ObjectRef built = creatComponentByStylename(stylename, args);
    auto list = ambrel::getMember(built, "groups").as<ambrel::Array>();
    // The base Component reports an empty list, so a class must override groups() to be built this
    // way.
    if (!list || list->items().empty()) {
        ObjectUtils::disposeObject(built);
        // A Component with an id has already removed itself while being disposed, and the second
        // removal then finds nothing. The call matters for objects that do not do so.
        removeComponent(ambrel::getMember(built, "id").toInt32());
        throw ambrel::ScriptError("Error", kNoGroups);
    }
    groups->addGroups(stylename, built);
    return built;
}

ObjectRef ComponentFactory::getComponentByID(int id) const {
    return registry_.find(id);
}

// Drops the registry's reference without disposing the object, which lives on while others hold
// it.
void ComponentFactory::removeComponent(int id) { registry_.erase(id); }

// Probes slot by slot from the id's home, wrapping at the end through the mask, which needs a
// table size that is a power of two. The table size itself is returned for "not found"; for an
// empty table that is 0.
std::size_t ComponentFactory::Registry::slotOf(int id) const {
    if (slots_.empty()) return 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(id);; i = (i + 1) & mask) {
        // Only a free slot ends the search. A given-up slot is passed over, because an id stored
        // while it was in use may lie beyond it.
        if (slots_[i].state == State::Free) return slots_.size();
        if (slots_[i].state == State::Used && slots_[i].id == id) return i;
    }
}

void ComponentFactory::Registry::rebuild() {
    // Twice the size when more than a quarter is in use, else the same size
    // without the slots given up.
    std::vector<Slot> old = std::move(slots_);
    // With 64 slots, 10 in use and 22 given up, 11 * 4 = 44 keeps the size and just clears the
    // given-up ones; with 32 in use, 33 * 4 = 132 doubles it to 128. Starting at 64 and doubling
    // keeps the size a power of two.
    const std::size_t size = old.empty() ? 64 : (size_ + 1) * 4 > old.size() ? old.size() * 2 : old.size();
    slots_ = std::vector<Slot>(size);
    givenUp_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (auto& slot : old) {
        if (slot.state != State::Used) continue;
        std::size_t i = home(slot.id);
        while (slots_[i].state != State::Free) i = (i + 1) & mask;
        slots_[i] = std::move(slot);
    }
}

// An id already present gets its object replaced and the counts stay as they are; a new id takes
// the first slot not in use on its probe path.
void ComponentFactory::Registry::put(int id, ObjectRef object) {
    if (const std::size_t at = slotOf(id); at < slots_.size()) {
        // The one replaced is released once the table is whole.
        ObjectRef replaced = std::exchange(slots_[at].object, std::move(object));
        return;
    }
    // Used and given-up slots at most half the table, so every probe ends
    // soon at a free slot.
    if ((size_ + givenUp_ + 1) * 2 > slots_.size()) rebuild();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(id);
    while (slots_[i].state == State::Used) i = (i + 1) & mask;
    // A given-up slot can be taken again, since slotOf has already shown that the id is nowhere
    // further along. It then leaves the given-up count, so that no slot is counted twice.
    if (slots_[i].state == State::GivenUp) --givenUp_;
    slots_[i].id = id;
    slots_[i].state = State::Used;
    slots_[i].object = std::move(object);
    ++size_;
}

ObjectRef ComponentFactory::Registry::find(int id) const {
    const std::size_t at = slotOf(id);
    return at < slots_.size() ? slots_[at].object : nullptr;
}

// An unknown id is ignored, so dispose and a separate removal may both ask for the same one.
void ComponentFactory::Registry::erase(int id) {
    const std::size_t at = slotOf(id);
    if (at >= slots_.size()) return;
    // Released once the table is whole again: its destruction may look here.
    ObjectRef removed = std::move(slots_[at].object);
    // Marked given up instead of free: a free slot here would cut off ids stored further along the
    // same probe path.
    slots_[at].state = State::GivenUp;
    --size_;
    ++givenUp_;
}

// Gives one filter list per frame. The lists returned are copies, but the filter objects in them
// are shared by all who ask with the same text.
std::vector<ComponentFactory::FilterList> ComponentFactory::creatFrameFilters(std::string_view filterString) {
    // Every button of a style is given the same text: it is read once while
    // the store has the same sets.
    if (auto it = frameFilters_.find(filterString); it != frameFilters_.end()) {
        if (it->second.storeEdition == model_->edition()) return it->second.frames;
        frameFilters_.erase(it);
    }
    std::vector<FilterList> frames = readFrameFilters(filterString);
    constexpr std::size_t kKeptTexts = 256;
    if (frameFilters_.size() >= kKeptTexts) frameFilters_.clear();
    frameFilters_.emplace(std::string(filterString), KeptFrameFilters{model_->edition(), frames});
    return frames;
}

std::vector<ComponentFactory::FilterList> ComponentFactory::readFrameFilters(std::string_view filterString) {
    std::vector<FilterList> frames;
    auto items = parasArgs(filterString);
    frames.reserve(items.size());
    // "a,null,a|b" gives three frames: one filter, none, and two, if the store has both. The word
    // null keeps the place of a frame without filters, so later frames do not move up.
    for (auto& item : items) frames.push_back(item == "null" ? FilterList{} : creatFilters(item));
    return frames;
}

// Keeps the list aligned with the names: a name that is unknown or not a text format leaves a null
// at its position, where creatFilters would leave it out. The formats themselves are shared
// between callers.
std::vector<std::shared_ptr<ambrel::TextFormat>> ComponentFactory::creatTextFormats(std::string_view names) {
    // Every framed text of a style is given the same list: it is read once
    // while the store has the same sets.
    if (auto it = textFormats_.find(names); it != textFormats_.end()) {
        if (it->second.storeEdition == model_->edition()) return it->second.formats;
        textFormats_.erase(it);
    }
    std::vector<std::shared_ptr<ambrel::TextFormat>> formats;
    for (auto& name : parasArgs(names))
        formats.push_back(std::dynamic_pointer_cast<ambrel::TextFormat>(model_->getSet(name)));
    constexpr std::size_t kKeptLists = 256;
    if (textFormats_.size() >= kKeptLists) textFormats_.clear();
    textFormats_.emplace(std::string(names), KeptTextFormats{model_->edition(), formats});
    return formats;
}

// Splits one frame's text at the bars, keeping the order of the names. They are looked up exactly
// as written, without trimming around a bar.
ComponentFactory::FilterList ComponentFactory::creatFilters(std::string_view text) {
    FilterList filters;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        std::string name(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        // A name the store lacks, or a set of another kind (a text format),
        // gives nothing in its place; the slot's other names still apply.
        if (auto filter = std::dynamic_pointer_cast<ambrel::BitmapFilter>(model_->getSet(name)))
            filters.push_back(filter);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return filters;
}

} // namespace com::quillsen::ui

namespace com::quillsen::ui {

namespace {
ambrel::ArrayRef arrayOf(const std::vector<std::shared_ptr<ambrel::BitmapFilter>>& filters) {
    auto list = std::make_shared<ambrel::Array>();
    for (auto& f : filters) list->push(Value(std::static_pointer_cast<ambrel::Object>(f)));
    return list;
}
// Anything but an array, including a missing argument, counts as no constructor arguments.
Args argsOf(const Value& v) {
    if (auto list = v.as<ambrel::Array>()) return list->items();
    return {};
}
std::string textAt(const Args& a, std::size_t i) { return ambrel::argAt(a, i).toString(); }
} // namespace

// Most methods are bound raw, because their arguments arrive as untyped values and lists of
// filters or items must go back as the object model's arrays.
ambrel::ClassRef ComponentFactory::declareClass(ambrel::ApplicationDomain& domain) {
    using F = ComponentFactory;
    return ambrel::ClassBuilder<F>(kClassName)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<F> { return Instance(); })
        .staticProperty("componentID", &F::componentID)
        .staticMethodRaw(
            "parasArgs",
            [](const Args& a) {
        auto list = std::make_shared<ambrel::Array>();
        // Checked before the conversion to text, so that null or undefined gives an empty array
        // instead of an item spelled like the value.
        if (!ambrel::argAt(a, 0).isNullish())
            for (auto& item : parasArgs(textAt(a, 0))) list->push(Value(item));
        return Value(list);
            })
        .methodRaw(
            "setup",
            [](F& f, const Args& a) {
        // The sheet as an XML object or as its text.
        f.setup(ambrel::xmlFromValue(ambrel::argAt(a, 0)));
        return Value();
            })
        .property("model", &F::modelRef)
        .methodRaw("creat",
                   [](F& f, const Args& a) { return Value(f.creat(textAt(a, 0), argsOf(ambrel::argAt(a, 1)))); })
        .methodRaw(
            "creatComponentByStylename",
            [](F& f, const Args& a) {
        return Value(f.creatComponentByStylename(textAt(a, 0), argsOf(ambrel::argAt(a, 1))));
            })
        .methodRaw(
            "creatCustomObject",
            [](F& f, const Args& a) { return Value(f.creatCustomObject(textAt(a, 0), argsOf(ambrel::argAt(a, 1)))); })
        .methodRaw(
            "creatBitmap",
            [](F& f, const Args& a) {
        auto b = f.creatBitmap(textAt(a, 0));
        // A missing bitmap is passed on as an explicit null of the object model.
        return b ? Value(std::static_pointer_cast<ambrel::Object>(b)) : Value::null();
            })
        .methodRaw(
            "creatBitmapData",
            [](F& f, const Args& a) {
        auto b = f.creatBitmapData(textAt(a, 0));
        return b ? Value(std::static_pointer_cast<ambrel::Object>(b)) : Value::null();
            })
        .methodRaw(
            "createComponentGroupByStylename",
            [](F& f, const Args& a) {
        return Value(f.createComponentGroupByStylename(textAt(a, 0), ambrel::fromValue<bool>(ambrel::argAt(a, 1)),
                                                       argsOf(ambrel::argAt(a, 2))));
            })
        .methodRaw("getComponentByID",
                   [](F& f, const Args& a) { return Value(f.getComponentByID(ambrel::argAt(a, 0).toInt32())); })
        .methodRaw(
            "removeComponent",
            [](F& f, const Args& a) {
        f.removeComponent(ambrel::argAt(a, 0).toInt32());
        return Value();
            })
        .methodRaw(
            "creatFrameFilters",
            [](F& f, const Args& a) {
        // The result is nested: one inner array for each frame, empty where the frame has no
        // filters.
        auto frames = std::make_shared<ambrel::Array>();
        for (auto& frame : f.creatFrameFilters(textAt(a, 0))) frames->push(Value(arrayOf(frame)));
        return Value(frames);
            })
        .methodRaw("creatFilters", [](F& f, const Args& a) { return Value(arrayOf(f.creatFilters(textAt(a, 0)))); })
        .registerIn(domain);
}

} // namespace com::quillsen::ui
