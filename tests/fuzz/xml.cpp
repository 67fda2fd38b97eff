// XML text, parsed and written back.
#include "FuzzInput.h"

#include "platform/util/Errors.h"
#include "platform/util/Xml.h"

using namespace ambrel::util;

// Reads the attributes and text of the root's direct children before writing the document back; an
// XmlError is the accepted outcome for malformed text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto doc = Xml::parse(fuzz::text(data, size));
        auto root = doc.root();
        for (auto& child : root.children()) (void)child.attributes(), (void)child.text();
        (void)doc.toXmlString();
    } catch (const XmlError&) {
    }
    return 0;
}
