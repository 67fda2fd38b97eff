#pragma once
// Loads a movie or an image from bytes and shows it as its only child. The
// load always completes in a later frame: "init" (the content is built and
// under the loader), then "complete"; or "ioError". Each load runs its code
// in an execution context of its own (a child of the loading code's), whose
// uncaught errors arrive on contentLoaderInfo()->uncaughtErrorEvents().
// unloadAndStop() stops that context: none of the movie's timers, listeners
// (wherever it added them), frame work or requests runs again. load() fetches
// the bytes first; a fetch that fails ends in "ioError" like bytes that do
// not load.
#include "platform/core/ByteArray.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/movie/CodeTrust.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"

#include <memory>

namespace ambrel {

class Loader : public DisplayObjectContainer {
public:
    Loader();
    ~Loader() override;

    // A load in progress or loaded content is unloaded first (not stopped).
    // Null bytes raise TypeError.
    void loadBytes(const ByteArrayRef& bytes, const LoaderContextRef& context = nullptr);
    // Fetches the request's bytes, then loads them as loadBytes does. A null
    // request raises TypeError; an answer that does not come (an HTTP error,
    // a refused address) ends in "ioError" with the fetch's text.
    void load(const URLRequestRef& request, const LoaderContextRef& context = nullptr);

    DisplayObjectRef content() const { return info_->content(); }
    const LoaderInfoRef& contentLoaderInfo();

    // Removes the content (the movie's code keeps running).
    void unload();
    // Removes the content and stops everything its code started.
    // gc is accepted for the caller's sake; memory is released as
    // references go.
    void unloadAndStop(bool gc = true);

    // The keys that code must be signed with (the application's by default).
    void setCodeTrust(CodeTrust* trust) { trust_ = trust; }

protected:
    std::string nativeClassName() const override { return "flash.display::Loader"; }

private:
    void finish(std::uint64_t generation, util::Bytes bytes, LoaderContextRef context);
    void fail(const std::string& message);
    void resetInfo(bool notify);
    void bindInfo();
    void stopFetch();

    LoaderInfoRef info_;
    std::uint64_t generation_ = 0;
    CodeTrust* trust_ = nullptr;
    URLLoaderRef fetch_; // the fetch of load(), until its answer
};

using LoaderRef = std::shared_ptr<Loader>;

} // namespace ambrel
