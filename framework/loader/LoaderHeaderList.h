#pragma once
// The header of every asset package read so far, by the package's stored
// URL: the character's display parameters that the game client reads. Never
// cleared.
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

namespace com::quillsen::loader {

class LoaderHeaderList final {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.LoaderHeaderList";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    LoaderHeaderList() = delete;

    // Stored URL to header record (keys of the tags that occurred).
    static const ambrel::RecordRef& avatarShowNamePos();

    static void resetForTests();
};

} // namespace com::quillsen::loader
