/*
 * Reads style sheets into tables by name and answers lookups from them. addComponentSet drives the
 * reading: sets become live objects at once, through the class named in their type, while
 * component, custom and bitmap entries are kept as XML elements for later use. Alongside the
 * tables, loaded_ records per sheet which entries it brought, and doubles as the test for a sheet
 * that was already read. Each change moves edition_, which tells holders of derived results that
 * theirs are out of date. Scripts reach the same store through declareClass, where elements travel
 * as text.
 */
#include "framework/ui/core/ComponentModel.h"

#include "framework/utils/ClassUtils.h"
#include "framework/core/ComponentSetting.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/core/StyleKinds.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Record.h"
#include "platform/core/ScopeGuard.h"
#include "platform/display/TextFormat.h"
#include "platform/util/XmlObject.h"

namespace com::quillsen::ui {

using ambrel::Value;
using ambrel::util::XmlElement;

namespace {
// A missing attribute and an empty one look the same to callers; code that must tell them apart
// asks hasAttribute, as readSet does.
std::string attr(const XmlElement& e, const char* name) { return e.attribute(name).value_or(std::string()); }

// A miss gives a default XmlElement, which tests false, and adds nothing to the table.
template <class Map> XmlElement find(const Map& m, const std::string& name) {
    auto it = m.find(name);
    return it == m.end() ? XmlElement() : it->second;
}
} // namespace

// A sheet is known by its name attribute alone: a second one with the same name is skipped
// whatever it contains, and sheets without a name all share one entry.
void ComponentModel::addComponentSet(const XmlElement& sheet) {
    if (!sheet) return;
    const std::string name = attr(sheet, "name");
    if (loaded_.count(name)) return;
    // Whatever is read, also when the reading stops at an error.
    ++edition_;
    // The second step outdates results derived while the reading was under way. From edition 4,
    // reading runs at 5 and ends at 6, so something kept at 5 from a half-read store no longer
    // matches.
    ambrel::ScopeGuard readEnds([&] { ++edition_; });
    // Counts as loaded from here on, whatever fails below.
    SheetRecord& record = loaded_[name];
    // descendants() walks iteratively, so a deeply nested sheet cannot
    // exhaust the stack.
    for (auto& e : sheet.descendants("set")) readSet(e, record);
    for (auto& e : sheet.descendants("component")) readStyle(e, components_, record);
    for (auto& e : sheet.descendants("custom")) readStyle(e, customs_, record);
    if (auto tips = sheet.child("tips")) readTips(tips);
    // The link is also written into the element as its stylename, so these entries carry a name
    // like the other styles do and appear in the sheet's record under it.
    for (auto& e : sheet.descendants(ComponentSetting::BITMAPDATA_TAG_NAME)) {
        const std::string link = attr(e, "resourceLink");
        e.setAttribute("stylename", link);
        bitmaps_[link] = e;
        record[link] = e;
    }
    // Read after the entries above, so on an equal resourceLink this one replaces the earlier
    // element in bitmaps_. Repeats are not an error here, unlike in readStyle, and the sheet's
    // record is left alone.
    for (auto& e : sheet.descendants("bitmap")) bitmaps_[attr(e, "resourceLink")] = e;
}

void ComponentModel::readSet(const XmlElement& e, SheetRecord& record) {
    const std::string type = attr(e, "type");
    // Without the attribute the list still holds one item, so the constructor is given one
    // argument rather than none.
    auto items = e.hasAttribute("args") ? ComponentFactory::parasArgs(attr(e, "args")) : std::vector<std::string>{""};
    ambrel::Args args;
    // This filter takes its numbers as one array: items a, b, c become the single argument [a, b,
    // c], where other types get three arguments. Both names pass through toLookupName so they are
    // compared in the same form.
    if (ambrel::toLookupName(type) == ambrel::toLookupName(utils::ClassUtils::COLOR_MATIX_FILTER)) {
        auto matrix = std::make_shared<ambrel::Array>();
        for (auto& i : items) matrix->push(Value(i));
        args.push_back(Value(matrix));
    } else {
        for (auto& i : items) args.push_back(Value(i));
    }
    // Comes before the instance is built. The tables are written only at the end of the method, so
    // an exception from here on leaves sets_ and record as they were.
    requireStyleKind(type);
    auto built = utils::ClassUtils::CreatInstance(type, args);
    // `type` names the class here; offered as a property it would overwrite
    // the gradient glow's own type that its arguments gave.
    auto properties = e.copy();
    properties.removeAttribute("type");
    utils::ObjectUtils::copyPorpertiesByXML(built, properties);
    // Done after the properties are copied, so a letterSpacing given in the sheet does not
    // survive.
    if (auto format = std::dynamic_pointer_cast<ambrel::TextFormat>(built)) format->letterSpacing = 0;
    const std::string name = attr(e, "stylename");
    // A repeated name replaces the earlier object, also across sheets; whoever holds the old one
    // keeps it.
    sets_[name] = built;
    record[name] = e;
}

// The table passed in spans all sheets, so a name must be unique within its kind over everything
// loaded. Component and custom styles may share a name, but the sheet's record has one entry for
// both and keeps the custom one, read later. A throw here ends the whole sheet: what was read
// stays, the rest is not read, and the name already counts as loaded.
void ComponentModel::readStyle(const XmlElement& e, std::unordered_map<std::string, XmlElement>& kind,
                               SheetRecord& record) {
    const std::string name = attr(e, "stylename");
    if (kind.count(name)) throw ambrel::ScriptError("Error", kDuplicateStyle + name);
    kind[name] = e;
    record[name] = e;
}

// Splits on commas without trimming and keeps first-seen order over all sheets. For "a,b,a" the
// items start at 0, 2 and 4; the last finds no further comma, fails to insert as a repeat, and
// ends the loop.
void ComponentModel::readTips(const XmlElement& tips) {
    const std::string all = attr(tips, "alltips");
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = all.find(',', start);
        std::string item = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (tipIndex_.insert(item).second) tipStyles_.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// Replaces an entry of the same name and steps the edition, but belongs to no sheet, so
// loadedComponentSetRecord does not show it.
void ComponentModel::addBitmapSet(const std::string& name, const XmlElement& element) {
    ++edition_;
    bitmaps_[name] = element;
}

// Hands out the stored object itself, so a change made by one caller is seen by the others.
ambrel::ObjectRef ComponentModel::getSet(const std::string& name) const {
    auto it = sets_.find(name);
    return it == sets_.end() ? nullptr : it->second;
}
XmlElement ComponentModel::getComonentStyle(const std::string& name) const { return find(components_, name); }
XmlElement ComponentModel::getCustomObjectStyle(const std::string& name) const { return find(customs_, name); }
// Builds a new array per call; changing it does not touch tipStyles_.
ambrel::ArrayRef ComponentModel::allTipStylesList() const {
    auto list = std::make_shared<ambrel::Array>();
    for (auto& n : tipStyles_) list->push(Value(n));
    return list;
}

XmlElement ComponentModel::getBitmapSet(const std::string& name) const { return find(bitmaps_, name); }

namespace {
// Elements cross the object model as their XML text.
Value elementText(const XmlElement& e) { return e ? Value(e.toXmlString()) : Value::null(); }
} // namespace

// Builds a fresh snapshot, nested as sheet name, then entry name, then XML text. Editing the
// result changes nothing in the store.
ambrel::RecordRef ComponentModel::loadedComponentSetRecord() const {
    auto sheets = std::make_shared<ambrel::Record>();
    for (auto& [sheet, entries] : loaded_) {
        auto record = std::make_shared<ambrel::Record>();
        for (auto& [key, element] : entries) record->set(key, elementText(element));
        sheets->set(sheet, Value(record));
    }
    return sheets;
}

ambrel::ClassRef ComponentModel::declareClass(ambrel::ApplicationDomain& domain) {
    using M = ComponentModel;
    // The raw wrappers convert loosely typed script arguments to strings or elements before
    // calling the C++ methods. Style getters go through elementText, so a script sees null for an
    // unknown name.
    return ambrel::ClassBuilder<M>(kClassName)
        .factory([](const ambrel::Args&) { return std::make_shared<M>(); })
        .methodRaw(
            "addComponentSet",
            [](M& m, const ambrel::Args& a) {
        // The sheet as an XML object or as its text.
        m.addComponentSet(ambrel::xmlFromValue(ambrel::argAt(a, 0)));
        return Value();
            })
        .methodRaw(
            "addBitmapSet",
            [](M& m, const ambrel::Args& a) {
        m.addBitmapSet(ambrel::argAt(a, 0).toString(), ambrel::xmlFromValue(ambrel::argAt(a, 1)));
        return Value();
            })
        .methodRaw("getSet",
                   [](M& m, const ambrel::Args& a) { return Value(m.getSet(ambrel::argAt(a, 0).toString())); })
        .methodRaw(
            "getComonentStyle",
            [](M& m, const ambrel::Args& a) { return elementText(m.getComonentStyle(ambrel::argAt(a, 0).toString())); })
        .methodRaw(
            "getCustomObjectStyle",
            [](M& m, const ambrel::Args& a) {
        return elementText(m.getCustomObjectStyle(ambrel::argAt(a, 0).toString()));
            })
        .methodRaw(
            "getBitmapSet",
            [](M& m, const ambrel::Args& a) { return elementText(m.getBitmapSet(ambrel::argAt(a, 0).toString())); })
        .property("allTipStyles", &M::allTipStylesList)
        .property("loadedComponentSet", &M::loadedComponentSetRecord)
        .methodRaw("getComponentConfig", [](M&, const ambrel::Args&) { return Value(); })
        .methodRaw("deleteComponentConfig", [](M&, const ambrel::Args&) { return Value(); })
        .registerIn(domain);
}

} // namespace com::quillsen::ui
