#pragma once
// The record of one load: its events ("init" once the content is built and
// under the loader, "complete", "ioError", "unload"), what was loaded and
// with what, and the movie's uncaught-error channel.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObject.h"
#include "platform/loader/UncaughtErrorEvents.h"

#include <memory>
#include <string>

namespace ambrel {

class Loader;

class LoaderInfo : public EventDispatcher {
public:
    LoaderInfo();

    // The start parameters (an empty record when none were given).
    const RecordRef& parameters() const { return parameters_; }
    const DomainRef& applicationDomain() const { return domain_; }
    DisplayObjectRef content() const { return content_; }
    std::shared_ptr<Loader> loader() const { return loader_.lock(); }
    double bytesLoaded() const { return bytesLoaded_; }
    double bytesTotal() const { return bytesTotal_; }
    // "application/x-shockwave-flash", "image/png", "image/jpeg" or "".
    const std::string& contentType() const { return contentType_; }
    double frameRate() const { return frameRate_; }
    double width() const { return width_; }
    double height() const { return height_; }
    const std::shared_ptr<UncaughtErrorEvents>& uncaughtErrorEvents() const { return uncaught_; }
    // The execution context of the loaded movie's code (null before a load).
    const ContextRef& executionContext() const { return context_; }

protected:
    std::string nativeClassName() const override { return "flash.display::LoaderInfo"; }

private:
    friend class Loader;
    RecordRef parameters_;
    DomainRef domain_;
    DisplayObjectRef content_;
    std::weak_ptr<Loader> loader_;
    double bytesLoaded_ = 0, bytesTotal_ = 0;
    std::string contentType_;
    double frameRate_ = 0, width_ = 0, height_ = 0;
    std::shared_ptr<UncaughtErrorEvents> uncaught_;
    ContextRef context_;
};

using LoaderInfoRef = std::shared_ptr<LoaderInfo>;

} // namespace ambrel
