#pragma once
// Turns the bytes of an image or a movie (loader type 2) into a display
// object of the display domain, and holds the framework-wide load context of
// code modules (`Context`) and the debug switch of the path rules. The
// request queue makes one per record, listens to its one "complete"
// (info, content or none) and disposes it.
#include "framework/loader/LoaderInfo.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/EventDispatcher.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"

#include <memory>

namespace com::quillsen::loader {

class DisplayLoader : public ambrel::EventDispatcher {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.DisplayLoader";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    DisplayLoader();
    ~DisplayLoader() override;

    // Keeps the record and loads the bytes (from position 0) into the
    // display domain; "complete" follows in a later frame.
    virtual void loadFromBytes(const ambrel::ByteArrayRef& bytes, const data::LoaderInfoRef& info);

    // A loaded clip (marked "biaoji" = the record's URL where it accepts the
    // mark), the pixel data of a loaded bitmap, else none.
    ambrel::ObjectRef content() const;
    const data::LoaderInfoRef& info() const { return info_; }
    // Stops listening and lets go of the platform loader and the record; the
    // content lives on with whoever holds it.
    virtual void dispose();

    // The load context of code modules: the game code domain, set by the
    // shell's start-up (none until then).
    static const ambrel::LoaderContextRef& Context();
    static void setContext(ambrel::LoaderContextRef context);
    static bool isDebug();
    static void setIsDebug(bool debug);
    // The display domain's context, made on the first display load.
    static const ambrel::LoaderContextRef& tempContext();

    // The shell's code domain: that of `Context`, else the framework's own
    // (utils::frameworkDomain). The launcher's hooks and the game client's
    // classes are looked up here, the one place that says where they are.
    static ambrel::DomainRef codeDomain();

    // Back to a fresh shell's values (tests).
    static void resetForTests();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    // Loads into the given context through the platform loader: "complete"
    // (info, content) when it loads, (info, none) when it does not.
    void loadInto(const ambrel::ByteArrayRef& bytes, const ambrel::LoaderContextRef& context);
    // Sends the one "complete" of this loader, in a later frame, unless it
    // was disposed meanwhile.
    void answerLater(ambrel::Value data);
    void answer(ambrel::Value data);

    data::LoaderInfoRef info_;
    ambrel::LoaderRef loader_;

private:
    void onLoaded();
    void onLoadError();
    void listen(bool on);

    bool answered_ = false;
    bool disposed_ = false;
};

using DisplayLoaderRef = std::shared_ptr<DisplayLoader>;

} // namespace com::quillsen::loader
