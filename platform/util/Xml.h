#pragma once
// XML documents as the game's code uses them: parsed once, then read and
// edited in place through element handles. Every handle of a document shares
// it, so an edit made through one handle is seen through all the others.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ambrel::util {

namespace detail {
struct XmlDoc;
}

class XmlElement;

// An element as XmlElement::scan hands it to its visitor, for the call only:
// its name and level below the scanned element (as walk counts them), and
// the values of the attributes the scan asks for, as views into the document.
// Whether `text` (NUL-terminated) is `name`, read no further than its end.
inline bool xmlTextIsName(const char* text, std::string_view name) {
    std::size_t i = 0;
    for (; i < name.size(); ++i)
        if (text[i] == '\0' || text[i] != name[i]) return false;
    return text[i] == '\0';
}

struct XmlScanned {
    // The name as the document holds it, NUL-terminated: name() measures
    // it, isNamed compares it without measuring.
    const char* nameText;
    std::size_t depth;
    // attributes[i] answers the scan's names[i]; none when the element has no such attribute.
    const std::optional<std::string_view>* attributes;

    std::string_view name() const { return nameText; }
    bool isNamed(std::string_view name) const { return xmlTextIsName(nameText, name); }
};

struct XmlAttribute {
    std::string name;
    std::string value;
    bool operator==(const XmlAttribute&) const = default;
};

class Xml {
public:
    // The text is UTF-8 (invalid sequences read as U+FFFD; a byte order mark
    // is skipped). Whitespace-only text, comments, processing instructions and the
    // declaration are dropped, and text is trimmed at both ends, as the
    // runtime's XML parsing does by default. Malformed text (including a
    // missing or second root element, text outside the root and repeated
    // attributes) throws XmlError, and so does a document whose elements
    // nest deeper than kMaxDepth (the root is level 1): no document the game
    // reads comes near it, and a reader that walks a subtree per ancestor
    // stays within kMaxDepth walks of each element.
    static constexpr std::size_t kMaxDepth = 256;
    static Xml parse(std::string_view text);

    XmlElement root() const;
    std::string toXmlString() const;

private:
    friend class XmlElement;
    explicit Xml(std::shared_ptr<detail::XmlDoc> doc) : doc_(std::move(doc)) {}
    std::shared_ptr<detail::XmlDoc> doc_;
};

class XmlElement {
public:
    XmlElement(); // the null handle: reads give nothing, edits throw XmlError

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlElement& o) const { return node_ == o.node_; }
    // Equal for handles of the same element.
    std::size_t hashCode() const { return std::hash<const void*>()(node_); }
    // How many edits the element's document has had (through any handle):
    // what was read of an element holds while this stays the same.
    std::uint64_t editCount() const;

    // The name as written ("air:versionNumber"), its parts, and the namespace
    // URI its prefix (or the default namespace) is bound to in scope; empty
    // when unbound.
    std::string name() const;
    std::string localName() const;
    std::string prefix() const;
    std::string namespaceURI() const;

    std::vector<XmlAttribute> attributes() const; // in document order
    std::optional<std::string> attribute(std::string_view name) const;
    // The name and an attribute's value as views into the document, for a
    // reader of a large document that copies only what it keeps: a view
    // stays valid until the element is edited or its document is let go.
    std::string_view nameView() const;
    std::optional<std::string_view> attributeView(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    // An existing attribute keeps its place; a new one goes last.
    void setAttribute(std::string_view name, std::string_view value);
    bool removeAttribute(std::string_view name);

    // All text below the element, in document order.
    std::string text() const;
    // Replaces everything below the element by one text.
    void setText(std::string_view text);

    std::vector<XmlElement> children() const;
    std::vector<XmlElement> children(std::string_view name) const;
    XmlElement child(std::string_view name) const; // first, or null
    XmlElement childNS(std::string_view namespaceURI, std::string_view localName) const;
    // Elements below this one (not itself) named `name`, or all for "*", in document order.
    std::vector<XmlElement> descendants(std::string_view name = "*") const;
    XmlElement parent() const; // null for the root and for removed elements
    // Every element below this one (not itself), once each and in document
    // order, with its level below this one (1 for a child): one walk however
    // the elements nest, for a reader that keeps its own stack of the
    // elements it is inside instead of searching each one's subtree again.
    // The visitor reads; it must not edit the document during the walk.
    void walk(const std::function<void(const XmlElement& element, std::size_t depth)>& visit) const;
    // The same walk for a reader of a large document that needs each
    // element's name, level and a few of its attributes: each element is
    // read once, in one loop, and handed over with the values of
    // `attributeNames` as views (see XmlScanned), with no handle or text
    // built per element. The visitor is called as visit(const XmlScanned&);
    // it must not edit the document during the scan.
    template <class Visit>
    void scan(std::initializer_list<std::string_view> attributeNames, Visit&& visit) const {
        using V = std::remove_reference_t<Visit>;
        scanWith(
            attributeNames, [](void* v, const XmlScanned& element) { (*static_cast<V*>(v))(element); },
            const_cast<void*>(static_cast<const void*>(std::addressof(visit))));
    }
    void scanWith(std::initializer_list<std::string_view> attributeNames,
                  void (*visit)(void* context, const XmlScanned& element), void* context) const;

    XmlElement appendChild(std::string_view name);
    // Takes the element out of its parent; its handles stay valid. The root
    // cannot be removed (false).
    bool remove();

    // A deep copy as the root of a new, independent document.
    XmlElement copy() const;
    Xml document() const;
    std::string toXmlString() const;

private:
    friend class Xml;
    XmlElement(std::shared_ptr<detail::XmlDoc> doc, void* node) : doc_(std::move(doc)), node_(node) {}
    std::shared_ptr<detail::XmlDoc> doc_;
    void* node_ = nullptr; // pugi::xml_node_struct, kept alive by doc_
};

} // namespace ambrel::util
