#include "platform/util/Xml.h"

#include "platform/util/Errors.h"
#include "platform/util/Text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <unordered_set>

namespace ambrel::util {

namespace detail {
struct XmlDoc {
    pugi::xml_document doc;
    // Removed elements move here instead of being freed, so that handles to
    // them stay valid. It is a second top-level node, after the root, and
    // never serialised.
    pugi::xml_node detached;
    // Edits made through any handle, so a reader that keeps what it read of
    // an element knows when to read it again.
    std::uint64_t edits = 0;

    // The holder is made on first use and appended last, so document_element() still finds the
    // real root first. The document must already have its root when this is called.
    pugi::xml_node detachedHolder() {
        if (!detached) detached = doc.append_child(pugi::node_element);
        return detached;
    }
};
} // namespace detail

namespace {

using detail::XmlDoc;

// parse_fragment makes pugixml keep top-level text and accept input without an element, so that
// parse() can see both cases and report them itself.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_trim_pcdata | pugi::parse_fragment;

pugi::xml_node nodeOf(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

// Next node in document order below `top`, or null when the walk is done;
// `depth` follows the node (top's children are at top's depth + 1).
pugi::xml_node nextInOrder(pugi::xml_node n, pugi::xml_node top, std::size_t& depth) {
    // Each step asked once: a long list's walk is mostly these calls.
    if (pugi::xml_node child = n.first_child()) {
        ++depth;
        return child;
    }
    while (n && n != top) {
        if (pugi::xml_node sibling = n.next_sibling()) return sibling;
        n = n.parent();
        --depth;
    }
    return {};
}

pugi::xml_node nextInOrder(pugi::xml_node n, pugi::xml_node top) {
    std::size_t depth = 0;
    return nextInOrder(n, top, depth);
}

// One walk over the parsed document: nesting and repeated attributes.
void checkDocument(pugi::xml_node root) {
    std::unordered_set<std::string_view> seen;
    std::size_t depth = 1;
    for (pugi::xml_node n = root; n; n = nextInOrder(n, root, depth)) {
        if (n.type() != pugi::node_element) continue;
        if (depth > Xml::kMaxDepth)
            throw XmlError("XML parse error: elements nested deeper than " + std::to_string(Xml::kMaxDepth) +
                           " levels");
        if (!n.first_attribute()) continue;
        seen.clear();
        for (auto a : n.attributes()) {
            if (!seen.insert(a.name()).second)
                throw XmlError(std::string("XML parse error: attribute \"") + a.name() + "\" repeated in element <" +
                               n.name() + ">");
        }
    }
}

// Names are serialised unescaped, so a space, bracket, quote or slash inside one would change the
// markup that is written.
void checkName(std::string_view name, const char* what) {
    bool ok = !name.empty();
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>' || c == '&' || c == '"' ||
            c == '\'' || c == '=' || c == '/')
            ok = false;
    }
    if (!ok) throw XmlError(std::string("invalid XML ") + what + " name \"" + std::string(name) + "\"");
}

std::string print(pugi::xml_node n) {
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

// Splits at the first colon: "air:version" gives "version", and a name without a colon is returned
// whole.
std::string_view localPart(std::string_view qname) {
    auto colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string_view prefixPart(std::string_view qname) {
    auto colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string resolveNamespace(pugi::xml_node n) {
    const std::string_view prefix = prefixPart(n.name());
    if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
    const std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // Walks outward from the element itself, so the innermost declaration wins, and an empty one
    // ends the search as unbound. For a removed element the walk passes through the holder, so
    // declarations on its former ancestors no longer count.
    for (; n && n.type() == pugi::node_element; n = n.parent()) {
        if (auto a = n.attribute(decl.c_str())) return a.value();
    }
    return {};
}

} // namespace

Xml Xml::parse(std::string_view text) {
    // The document is text already (decoded by whoever read the bytes), so
    // it is UTF-8 and every text read from it stays valid UTF-8.
    const std::string clean = sanitizeUtf8(text);
    auto doc = std::make_shared<XmlDoc>();
    const pugi::xml_parse_result r =
        doc->doc.load_buffer(clean.data(), clean.size(), kParseOptions, pugi::encoding_utf8);
    if (!r)
        throw XmlError(std::string("XML parse error: ") + r.description() + " at offset " + std::to_string(r.offset));
    pugi::xml_node root;
    for (auto n : doc->doc.children()) {
        if (n.type() == pugi::node_element) {
            if (root) throw XmlError("XML parse error: more than one root element");
            root = n;
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            throw XmlError("XML parse error: text outside the root element");
        }
    }
    if (!root) throw XmlError("XML parse error: no root element");
    checkDocument(root);
    return Xml(std::move(doc));
}

XmlElement Xml::root() const {
    if (!doc_) return {};
    return XmlElement(doc_, doc_->doc.document_element().internal_object());
}

std::string Xml::toXmlString() const { return root().toXmlString(); }

XmlElement::XmlElement() = default;

namespace {
// pugixml quietly ignores edits on a null node; throwing here keeps such an edit from being lost
// unnoticed.
pugi::xml_node editable(void* p) {
    pugi::xml_node n = nodeOf(p);
    if (!n) throw XmlError("edit of a null XML element");
    return n;
}
} // namespace

std::string XmlElement::name() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    return n.name();
}

std::string XmlElement::localName() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    return std::string(localPart(n.name()));
}

std::string XmlElement::prefix() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    return std::string(prefixPart(n.name()));
}

std::string XmlElement::namespaceURI() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    return resolveNamespace(n);
}

std::vector<XmlAttribute> XmlElement::attributes() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    std::vector<XmlAttribute> out;
    for (auto a : n.attributes()) out.push_back({a.name(), a.value()});
    return out;
}

std::optional<std::string> XmlElement::attribute(std::string_view name) const {
    if (auto v = attributeView(name)) return std::string(*v);
    return std::nullopt;
}

std::uint64_t XmlElement::editCount() const { return node_ ? doc_->edits : 0; }

std::string_view XmlElement::nameView() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    return n.name();
}

std::optional<std::string_view> XmlElement::attributeView(std::string_view name) const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return std::nullopt;
    for (auto a : n.attributes())
        if (name == a.name()) return std::string_view(a.value());
    return std::nullopt;
}

bool XmlElement::hasAttribute(std::string_view name) const { return attributeView(name).has_value(); }

void XmlElement::setAttribute(std::string_view name, std::string_view value) {
    pugi::xml_node n = editable(node_);
    ++doc_->edits;
    checkName(name, "attribute");
    const std::string key(name);
    pugi::xml_attribute a = n.attribute(key.c_str());
    if (!a) a = n.append_attribute(key.c_str());
    a.set_value(value.data(), value.size());
}

bool XmlElement::removeAttribute(std::string_view name) {
    pugi::xml_node n = editable(node_);
    ++doc_->edits;
    return n.remove_attribute(std::string(name).c_str());
}

std::string XmlElement::text() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    std::string out;
    // Pieces are joined without a separator: x, then a child holding y, then z gives "xyz".
    for (pugi::xml_node d = nextInOrder(n, n); d; d = nextInOrder(d, n)) {
        if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata) out += d.value();
    }
    return out;
}

void XmlElement::setText(std::string_view text) {
    pugi::xml_node n = editable(node_);
    ++doc_->edits;
    while (pugi::xml_node c = n.first_child()) {
        if (c.type() == pugi::node_element) doc_->detachedHolder().append_move(c);
        else n.remove_child(c); // no handle can refer to a text node
    }
    if (!text.empty()) n.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

std::vector<XmlElement> XmlElement::children() const { return children("*"); }

std::vector<XmlElement> XmlElement::children(std::string_view name) const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    std::vector<XmlElement> out;
    for (auto c : n.children()) {
        if (c.type() == pugi::node_element && (name == "*" || name == c.name()))
            out.push_back(XmlElement(doc_, c.internal_object()));
    }
    return out;
}

// Unlike children(), this gives "*" no special meaning.
XmlElement XmlElement::child(std::string_view name) const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    for (auto c : n.children()) {
        if (c.type() == pugi::node_element && name == c.name()) return XmlElement(doc_, c.internal_object());
    }
    return {};
}

XmlElement XmlElement::childNS(std::string_view namespaceURI, std::string_view localName) const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    for (auto c : n.children()) {
        // The prefix is not compared, only the URI it resolves to, so an empty namespaceURI
        // matches unbound children. Testing the local name first spares the walk up the ancestors.
        if (c.type() == pugi::node_element && localPart(c.name()) == localName && resolveNamespace(c) == namespaceURI)
            return XmlElement(doc_, c.internal_object());
    }
    return {};
}

std::vector<XmlElement> XmlElement::descendants(std::string_view name) const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    std::vector<XmlElement> out;
    for (pugi::xml_node d = nextInOrder(n, n); d; d = nextInOrder(d, n)) {
        if (d.type() == pugi::node_element && (name == "*" || name == d.name()))
            out.push_back(XmlElement(doc_, d.internal_object()));
    }
    return out;
}

void XmlElement::walk(const std::function<void(const XmlElement&, std::size_t)>& visit) const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return;
    std::size_t depth = 0;
    // One handle moved from element to element: the visitor sees each for
    // the call only (a copy it keeps is its own), and the document is not
    // counted again per element.
    XmlElement current(doc_, nullptr);
    for (pugi::xml_node d = nextInOrder(n, n, depth); d; d = nextInOrder(d, n, depth)) {
        if (d.type() != pugi::node_element) continue;
        current.node_ = d.internal_object();
        visit(current, depth);
    }
}

namespace {
// The scan's loop: pugixml moves from node to node itself, and each element
// costs a read of its name and one pass over its attributes.
class Scanner final : public pugi::xml_tree_walker {
public:
    Scanner(std::initializer_list<std::string_view> names, void (*visit)(void*, const XmlScanned&), void* context)
        : names_(names), found_(names.size()), visit_(visit), context_(context) {}

    bool for_each(pugi::xml_node& n) override {
        if (n.type() != pugi::node_element) return true;
        std::fill(found_.begin(), found_.end(), std::nullopt);
        std::size_t left = names_.size();
        // An attribute always has a name (parse and setAttribute refuse an
        // empty one): the empty name of the null attribute past the last
        // ends the loop, one call fewer per attribute.
        // The loop stops as soon as every name is answered, before the next
        // attribute is asked for.
        for (pugi::xml_attribute a = left > 0 ? n.first_attribute() : pugi::xml_attribute(); left > 0;) {
            const char* attributeName = a.name();
            if (*attributeName == '\0') break;
            std::size_t i = 0;
            for (std::string_view name : names_) {
                // Parse refuses repeated attributes: an attribute is the only
                // one of its name (and answers each entry asking for it).
                if (!found_[i] && xmlTextIsName(attributeName, name)) {
                    found_[i] = std::string_view(a.value());
                    --left;
                }
                ++i;
            }
            if (left > 0) a = a.next_attribute();
        }
        const XmlScanned element{n.name(), static_cast<std::size_t>(depth()) + 1, found_.data()};
        visit_(context_, element);
        return true;
    }

private:
    std::initializer_list<std::string_view> names_;
    std::vector<std::optional<std::string_view>> found_;
    void (*visit_)(void*, const XmlScanned&);
    void* context_;
};
} // namespace

void XmlElement::scanWith(std::initializer_list<std::string_view> attributeNames,
                          void (*visit)(void*, const XmlScanned&), void* context) const {
    pugi::xml_node n = nodeOf(node_);
    if (!n) return;
    Scanner scanner(attributeNames, visit, context);
    n.traverse(scanner);
}

XmlElement XmlElement::parent() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    pugi::xml_node p = n.parent();
    // The root's parent is the document node and a removed element's parent is the holder; neither
    // may reach the caller as an element.
    if (!p || p.type() != pugi::node_element || p == doc_->detached) return {};
    return XmlElement(doc_, p.internal_object());
}

XmlElement XmlElement::appendChild(std::string_view name) {
    pugi::xml_node n = editable(node_);
    ++doc_->edits;
    checkName(name, "element");
    pugi::xml_node c = n.append_child(std::string(name).c_str());
    return XmlElement(doc_, c.internal_object());
}

bool XmlElement::remove() {
    pugi::xml_node n = editable(node_);
    ++doc_->edits;
    pugi::xml_node p = n.parent();
    if (!p || p.type() != pugi::node_element || p == doc_->detached) return false;
    return static_cast<bool>(doc_->detachedHolder().append_move(n));
}

XmlElement XmlElement::copy() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    auto doc = std::make_shared<XmlDoc>();
    // Only the subtree is copied: a prefix declared on an ancestor of the original is unbound in
    // the copy.
    pugi::xml_node c = doc->doc.append_copy(n);
    return XmlElement(std::move(doc), c.internal_object());
}

// For a removed element this is still the document it came from, whose root no longer contains it.
Xml XmlElement::document() const { return Xml(doc_); }

std::string XmlElement::toXmlString() const {
    const pugi::xml_node n = nodeOf(node_);
    if (!n) return {};
    return print(n);
}

} // namespace ambrel::util
