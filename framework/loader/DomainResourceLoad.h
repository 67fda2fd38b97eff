#pragma once
// Loads asset packages (loader type 4, ".bswf"): a run of tagged values (the
// character's display parameters, kept in LoaderHeaderList) followed by an
// embedded movie whose classes go into the asset domain, where the game
// client finds them under "asset.<folder>_<name>.". Every request is
// answered once with "complete" (info, none): after its classes are in, and
// also when the header is cut short, there is no movie, the movie does not
// load (the URL is then remembered as missing) or clearDomainResource cut
// the load. Requests for a package whose movie is already loading share
// that load.
//
// Package: tag bytes read as signed 8-bit, values big-endian:
//   1 int8 sizeType, 2 text standsPara, 3 text walksPara, 4 byte noShadow,
//   5 int32 showNamePosY, 6 int8 curTotalFrameX, 7 int32 offsetY,
//   8 text attackPara, 9 int32 flight, 16 int32 N + N bytes of movie (ends
//   the header); any other byte: skipped. Text: u16 byte count + UTF-8.
#include "framework/loader/LoaderInfo.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Record.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"

#include <optional>
#include <string>

namespace com::quillsen::loader {

class DomainResourceLoad : public ambrel::EventDispatcher {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.DomainResourceLoad";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* B_SWF = ".bswf";

    DomainResourceLoad() = default;
    ~DomainResourceLoad() override;

    void loadFromBytes(const ambrel::ByteArrayRef& bytes, const data::LoaderInfoRef& info);
    // Releases the movie bytes and stops waiting; an in-flight load that
    // others wait for goes on for them.
    void dispose();
    const data::LoaderInfoRef& info() const { return info_; }

    // The probe class of the URL's package is in the asset domain.
    static bool hasDomainResource(const std::string& url);
    // "asset." + folder + "_" + name + "." of the lower-cased URL.
    static std::string getPackageName(const std::string& url);
    // Unloads every movie in flight (their requests are answered with none)
    // and starts a new asset domain: every package counts as absent.
    static void clearDomainResource();
    static const ambrel::LoaderContextRef& loaderContext();
    static void setLoaderContext(ambrel::LoaderContextRef context);
    // How many package movies are loading now.
    static std::size_t inFlight();

    struct Header {
        ambrel::RecordRef values;
        ambrel::util::Bytes movie;
    };
    // The tagged values from offset 0; none when a value runs past the end
    // (a movie length that is negative or longer than what is left included).
    static std::optional<Header> readHeader(ambrel::util::ByteView bytes);

    static void resetForTests();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    friend struct PackageLoads;
    void answer();
    void answerLater();

    data::LoaderInfoRef info_;
    ambrel::ByteArrayRef movie_;
    std::string url_;
    bool answered_ = false;
    bool disposed_ = false;
};

using DomainResourceLoadRef = std::shared_ptr<DomainResourceLoad>;

} // namespace com::quillsen::loader
