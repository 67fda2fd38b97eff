#pragma once
// Turns the bytes of a code module (loader type 3) into classes of the game
// code domain. A file on the check part of the md5 list must carry the
// md5-tagged header with its own md5 and pass the size test; a payload that
// does not begin as a compressed movie is unscrambled; the launcher's module
// patcher, when present, may rewrite it. One "complete": the module's root
// object, or none after a failed check or load.
//
// Md5-tagged header: "wave9" (5 bytes), the md5 as 32 hexadecimal characters
// exactly as the list gives it, then the payload.
#include "framework/loader/DisplayLoader.h"

#include <string>

namespace com::quillsen::loader {

class ModuleLoader : public DisplayLoader {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.ModuleLoader";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::size_t kHeaderBytes = 37;
    // Largest difference between a listed size and the file's length that
    // still passes the size test (exclusive).
    static constexpr std::int64_t kSizeTolerance = 3000;
    // The name by which the launcher's patcher is found.
    static constexpr const char* kPatcherClass = "ModuloMapaAndroid";

    void loadFromBytes(const ambrel::ByteArrayRef& bytes, const data::LoaderInfoRef& info) override;
    void dispose() override;

    // In the game code domain (that of DisplayLoader.Context); getDefinition
    // raises the domain's lookup error for an unknown name.
    static ambrel::ClassRef getDefinition(const std::string& name);
    static bool hasDefinition(const std::string& name);
    // Unscrambles a module; a buffer shorter than the two fixed blocks gives
    // none.
    static ambrel::ByteArrayRef decry(const ambrel::ByteArrayRef& bytes);

    // The size test on its own: passes unless the UI size table gives a
    // non-zero size for the URL's file name that is 3000 bytes or more away
    // from the file's whole length.
    static bool passesSizeTest(const std::string& url, std::size_t length);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void analyMd5(const ambrel::ByteArrayRef& bytes);
    void handleModule(ambrel::ByteArrayRef bytes, const std::string& md5);
    ambrel::ByteArrayRef patched(const ambrel::ByteArrayRef& bytes, const std::string& md5);

    ambrel::ByteArrayRef payload_;     // the bytes after the header
    ambrel::ByteArrayRef unscrambled_; // what decry made of them
};

} // namespace com::quillsen::loader
