#pragma once
// The attributes of an element that properties are copied from, read once
// while its document has no edit: a style element is copied onto every
// element built from it, and reading an element's attributes copies each
// name and value.
#include "platform/util/Xml.h"

#include <memory>
#include <vector>

namespace com::quillsen::utils {

using StyleAttributes = std::vector<ambrel::util::XmlAttribute>;

// The element's attributes in document order, as they are now. The list
// given stays as it was read, whatever is edited later.
std::shared_ptr<const StyleAttributes> styleAttributesOf(const ambrel::util::XmlElement& element);

} // namespace com::quillsen::utils
