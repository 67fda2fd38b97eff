#pragma once
// Builds what a Loader shows from loaded bytes: an image becomes a Bitmap; a
// movie has the signatures of all its code checked before any of it is
// mapped, its modules registered in the target domain, its symbols bound to
// their classes, and then its document class (or main timeline) made.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObject.h"
#include "platform/movie/CodeTrust.h"
#include "platform/util/Bytes.h"

#include <string>

namespace ambrel {

struct BuiltContent {
    DisplayObjectRef content;
    std::string contentType;
    double frameRate = 0, width = 0, height = 0;
};

struct ContentRequest {
    util::ByteView bytes;
    DomainRef domain;
    ContextRef context; // the movie's own
    RecordRef parameters;
    ObjectRef loaderInfo;
    bool allowCodeImport = false;
    CodeTrust* trust = nullptr;
};

class ContentBuilder {
public:
    // Throws MovieError for anything that makes the load fail. An error
    // thrown by the movie's own code is also reported on the movie's
    // uncaught-error channel first.
    static BuiltContent build(const ContentRequest& request);
};

} // namespace ambrel
