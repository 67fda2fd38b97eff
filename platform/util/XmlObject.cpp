/*
 * Exposes XML elements to the object model by converting values to elements and registering the
 * XML class with its constructor and methods. Constructor input goes through xmlFromValue(), and
 * the query methods turn the elements they find back into values.
 */
#include "platform/util/XmlObject.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

namespace ambrel {

namespace {
Value listOf(const std::vector<util::XmlElement>& elements) {
    auto list = std::make_shared<Array>();
    for (const auto& e : elements) list->push(toValue(e));
    return Value(list);
}
} // namespace

util::XmlElement xmlFromValue(const Value& v) {
    // An XML object shares its tree with the result, whereas a string is parsed into a new
    // document that the returned handle keeps alive.
    if (auto x = v.as<XmlObject>()) return x->element();
    if (v.isString()) return util::Xml::parse(v.stringRef()).root();
    return {};
}

ClassRef XmlObject::declareClass(ApplicationDomain& domain) {
    using X = XmlObject;
    return ClassBuilder<X>(kClassName)
        .factory([](const Args& a) { return std::make_shared<X>(xmlFromValue(argAt(a, 0))); }, 1)
        .method("name", &X::name)
        .method("attribute", &X::attribute)
        .method("setAttribute", &X::setAttribute)
        .method("toXMLString", &X::toXMLString)
        .methodRaw("child", [](X& x, const Args& a) { return toValue(x.element().child(argAt(a, 0).toString())); })
        .methodRaw("children", [](X& x, const Args&) { return listOf(x.element().children()); })
        .methodRaw(
            "descendants",
            [](X& x, const Args& a) {
        const Value& n = argAt(a, 0);
        // A nullish name selects all descendants; child has no such default.
        return listOf(x.element().descendants(n.isNullish() ? std::string("*") : n.toString()));
            })
        .methodRaw("text", [](X& x, const Args&) { return Value(x.element().text()); })
        .registerIn(domain);
}

} // namespace ambrel
