/*
 * Loads the descriptor as a chain: one read picks the path, the other takes the bytes, and parse
 * builds the tree. The lookups then walk that tree again at each call, caching nothing.
 */
#include "platform/app/ApplicationDescriptor.h"

#include "platform/core/Errors.h"
#include "platform/fs/Paths.h"
#include "platform/util/Errors.h"

#include <fstream>
#include <sstream>

namespace ambrel {

ApplicationDescriptor ApplicationDescriptor::read() { return read(Paths::applicationDirectory() / FILE); }

ApplicationDescriptor ApplicationDescriptor::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IOError("cannot read the application descriptor " + file.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

ApplicationDescriptor ApplicationDescriptor::parse(const std::string& text) {
    try {
        return ApplicationDescriptor(util::Xml::parse(text));
    } catch (const util::XmlError& e) {
        // Rethrown as IOError, so a caller catches one type for both an unreadable and a malformed
        // file.
        throw IOError(std::string("the application descriptor is not XML: ") + e.what());
    }
}

std::string ApplicationDescriptor::versionNumber() const {
    auto r = root();
    auto el = r.childNS(r.namespaceURI(), "versionNumber");
    return el ? el.text() : std::string();
}

std::string ApplicationDescriptor::renderMode() const {
    auto r = root();
    auto window = r.childNS(r.namespaceURI(), "initialWindow");
    // A missing initialWindow gives the same empty text as a missing renderMode, so callers cannot
    // tell them apart.
    if (!window) return {};
    auto el = window.childNS(r.namespaceURI(), "renderMode");
    return el ? el.text() : std::string();
}

} // namespace ambrel
