#pragma once
// The style-definition store: style sheets read into filter and text-format
// sets, component and custom styles, bitmap entries and tip style names.
// Elements are held by reference (the factory's style inheritance merges
// into them), sets as the objects built from them.
#include "platform/core/ClassDef.h"
#include "platform/core/Object.h"
#include "platform/core/Record.h"
#include "platform/util/Xml.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace com::quillsen::ui {

class ComponentModel final : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.ComponentModel";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // The message of a component or custom style defined twice, followed by its name.
    static constexpr const char* kDuplicateStyle = "样式重名。。。请注意检查!!!!!!!!";

    using SheetRecord = std::map<std::string, ambrel::util::XmlElement>;

    ComponentModel() = default;

    // Reads one sheet (its root element). A sheet whose name was read before
    // is ignored; an error (a duplicate style, a set that cannot be built)
    // ends the reading there, keeps what was read and leaves the sheet loaded.
    void addComponentSet(const ambrel::util::XmlElement& sheet);
    void addBitmapSet(const std::string& name, const ambrel::util::XmlElement& element);

    // Grows with every sheet read and every bitmap entry added: what was
    // found in the store is still what it holds while this stays.
    std::uint64_t edition() const { return edition_; }

    ambrel::ObjectRef getSet(const std::string& name) const;
    ambrel::util::XmlElement getComonentStyle(const std::string& name) const;
    ambrel::util::XmlElement getCustomObjectStyle(const std::string& name) const;
    ambrel::util::XmlElement getBitmapSet(const std::string& name) const;
    const std::vector<std::string>& allTipStyles() const { return tipStyles_; }
    ambrel::ArrayRef allTipStylesList() const;
    const std::map<std::string, SheetRecord>& loadedComponentSet() const { return loaded_; }
    // The same records by name: sheet name to a record of entry key to the
    // entry's element (as text, as the store's other readers give elements).
    ambrel::RecordRef loadedComponentSetRecord() const;
    // Kept for callers of the interface: nothing is reported or removed.
    ambrel::Value getComponentConfig(const std::string&) const { return {}; }
    void deleteComponentConfig(const std::string&) {}

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void readSet(const ambrel::util::XmlElement& e, SheetRecord& record);
    void readStyle(const ambrel::util::XmlElement& e, std::unordered_map<std::string, ambrel::util::XmlElement>& kind,
                   SheetRecord& record);
    void readTips(const ambrel::util::XmlElement& tips);

    std::unordered_map<std::string, ambrel::ObjectRef> sets_;
    std::unordered_map<std::string, ambrel::util::XmlElement> components_;
    std::unordered_map<std::string, ambrel::util::XmlElement> customs_;
    std::unordered_map<std::string, ambrel::util::XmlElement> bitmaps_;
    std::vector<std::string> tipStyles_;
    std::set<std::string> tipIndex_;
    std::map<std::string, SheetRecord> loaded_;
    std::uint64_t edition_ = 0;
};

using ComponentModelRef = std::shared_ptr<ComponentModel>;

} // namespace com::quillsen::ui
