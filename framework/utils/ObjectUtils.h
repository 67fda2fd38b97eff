#pragma once
// The one place that decides how a thing of each kind is released, plus
// property copying (from a style element's attributes, from another object's
// declared variables), the framework's size rules and one-element XML text.
//
// Disposal loops work on a snapshot of the children taken when they start:
// each member is disposed at most once, one that already left (a sibling's
// dispose took it) is skipped, and what a dispose adds to the container stays
// there, so a dispose that opens something new cannot make the loop endless.
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/geom/Geom.h"
#include "platform/util/Xml.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace com::quillsen::utils {

class ObjectUtils final {
public:
    static constexpr const char* kClassName = "com.quillsen.utils.ObjectUtils";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // The declared types copyProperties copies, in reflection's names.
    static const std::vector<std::string>& copyableTypes();

    ObjectUtils() = delete;

    static void disposeObject(const ambrel::ObjectRef& target);
    static void disposeAllChildren(const ambrel::DisplayObjectContainerRef& container);
    static void disposeViolentMc(const ambrel::DisplayObjectContainerRef& container);
    static void removeChildAllChildren(const ambrel::DisplayObjectContainerRef& container);
    static void removeChildAllChildrenFromStage(const ambrel::DisplayObjectContainerRef& container);
    static void disposeAllGrandson(const ambrel::DisplayObjectContainerRef& container);
    static void stopAllSubClips(const ambrel::DisplayObjectContainerRef& container);
    static void disposeSelf(const ambrel::ObjectRef& object);
    static void modifyVisibility(bool visible, const std::vector<ambrel::DisplayObjectRef>& objects);
    // Clips of this runtime carry no frame scripts: nothing is left to remove.
    static void cleanFrameScript(const ambrel::ObjectRef& clip);

    // Attribute texts onto same-named writable properties, in one change
    // batch when the object has one; "false" is the Boolean false, other
    // texts take the property's type. Unknown, read-only and method names
    // are skipped.
    static void copyPorpertiesByXML(const ambrel::ObjectRef& object, const ambrel::util::XmlElement& element);
    // Adds data's attributes that result lacks (result's own win).
    static void combineXML(ambrel::util::XmlElement result, const ambrel::util::XmlElement& data);

    static double getObjectWidth(const ambrel::ObjectRef& object);
    static double getObjectHeight(const ambrel::ObjectRef& object);
    static void copyPropertyByRectangle(const ambrel::DisplayObjectRef& object, const ambrel::Rectangle& rect);

    static void copyProperties(const ambrel::ObjectRef& destination, const ambrel::ObjectRef& origin,
                               bool useOrigDescript = true);
    // A deep copy (see ambrel::deepCopy): a shared or cyclic value is copied once.
    static ambrel::Value cloneSimpleObject(const ambrel::Value& object);
    static ambrel::RecordRef clearDictionary(const ambrel::RecordRef& map);
    // The class record of an object, cached per qualified class name for
    // the life of the program (none for an object of no registered class).
    static ambrel::ClassRef describeTypeSave(const ambrel::ObjectRef& object);
    // One element <nodeName a="..." .../> of the object's properties, parsed.
    // Values are escaped as character references, so every element parses
    // and gives its values back; names that are not XML names and array
    // values are left out. A node name that is not an XML name raises.
    static ambrel::util::XmlElement encode(const std::string& nodeName, const ambrel::ObjectRef& object);

    // An XML 1.0 name (no namespace prefix rules).
    static bool isXmlName(const std::string& name);
};

} // namespace com::quillsen::utils
