#pragma once
// An XML element as a value of the object model ("XML"), so a parsed document
// crosses movies by name: the shell hands its configuration element to the
// game client and style sheets to the component factory of whichever module
// defined it first. The object is a handle: every copy edits the one tree.
#include "platform/core/Convert.h"
#include "platform/core/Object.h"
#include "platform/util/Xml.h"

namespace ambrel {

class XmlObject : public Object {
public:
    static constexpr const char* kClassName = "XML";
    static ClassRef declareClass(ApplicationDomain& domain);

    XmlObject() = default;
    explicit XmlObject(util::XmlElement element) : element_(std::move(element)) {}

    const util::XmlElement& element() const { return element_; }

    // Reads for code that reaches the element by name.
    std::string name() const { return element_.name(); }
    std::string attribute(std::string name) const { return element_.attribute(name).value_or(""); }
    void setAttribute(std::string name, std::string value) { element_.setAttribute(name, value); }
    std::string toXMLString() const { return element_ ? element_.toXmlString() : std::string(); }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    util::XmlElement element_;
};

// Another value as an element: an XML object gives its element, a text is
// parsed (a malformed one throws XmlError), anything else the null handle.
util::XmlElement xmlFromValue(const Value& v);

template <> struct Coerce<util::XmlElement> {
    static util::XmlElement from(const Value& v) { return xmlFromValue(v); }
    static Value to(util::XmlElement e) {
        if (!e) return Value::null();
        return Value(std::make_shared<XmlObject>(std::move(e)));
    }
    static const char* typeName() { return XmlObject::kClassName; }
};

} // namespace ambrel
