#pragma once
// The application's descriptor, "app:/application.xml". Its elements live in
// the namespace of its root element (whatever that is), so lookups go by
// that namespace rather than by prefix.
#include "platform/util/Xml.h"

#include <filesystem>
#include <string>

namespace ambrel {

class ApplicationDescriptor {
public:
    static constexpr const char* FILE = "application.xml";

    // Throws IOError when the file cannot be read or is not XML.
    static ApplicationDescriptor read();
    static ApplicationDescriptor read(const std::filesystem::path& file);
    static ApplicationDescriptor parse(const std::string& text);

    util::XmlElement root() const { return xml_.root(); }
    // The text of versionNumber ("" when absent).
    std::string versionNumber() const;
    // The text of initialWindow/renderMode ("" when absent; "cpu" for the
    // software renderer).
    std::string renderMode() const;

private:
    explicit ApplicationDescriptor(util::Xml xml) : xml_(std::move(xml)) {}
    util::Xml xml_;
};

} // namespace ambrel
