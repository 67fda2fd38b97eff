#include "framework/loader/ModuleLoader.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/loader/UiConfigAnalyzer.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Record.h"
#include "platform/loader/ByName.h"
#include "platform/movie/Scramble.h"

#include <cstdlib>

namespace com::quillsen::loader {

using namespace ambrel;
using ui::ComponentSetting;

namespace {

// "CWS" opens a zlib-compressed movie. Other movie signatures do not match, so handleModule sends
// such bytes to decry.
bool startsAsCompressedMovie(const util::Bytes& b) {
    return b.size() >= 3 && b[0] == 'C' && b[1] == 'W' && b[2] == 'S';
}

// Where modules go: the shell's load context, or, before the shell has set
// one, the framework's own domain.
LoaderContextRef moduleContext() {
    if (auto& ctx = DisplayLoader::Context()) return ctx;
    auto ctx = std::make_shared<LoaderContext>(false, utils::frameworkDomain());
    ctx->allowCodeImport = true;
    return ctx;
}

} // namespace

bool ModuleLoader::passesSizeTest(const std::string& url, std::size_t length) {
    const auto& table = UiConfigAnalyzer::data();
    if (!table) return true;
    // A missing name counts as 0: no size to test against.
    auto it = table->find(ComponentSetting::getMD5FileNameByFilePath(url));
    // Listed 50000 and length 52999 differ by 2999 and pass; length 53000 differs by 3000 and
    // fails.
    std::int64_t listed = it == table->end() ? 0 : it->second;
    if (listed == 0) return true;
    // The length turns signed before the subtraction; unsigned arithmetic would wrap when the file
    // is longer than listed.
    return std::llabs(listed - static_cast<std::int64_t>(length)) < kSizeTolerance;
}

void ModuleLoader::loadFromBytes(const ByteArrayRef& bytes, const data::LoaderInfoRef& info) {
    info_ = info;
    if (!bytes) {
        answerLater(Value::null());
        return;
    }
    analyMd5(bytes);
}

void ModuleLoader::analyMd5(const ByteArrayRef& bytes) {
    const std::string url = info_ ? info_->url : std::string();
    const std::string md5 = ComponentSetting::getUrlMd5(url);
    if (!ComponentSetting::checkNeedAnalyzeMd5(md5)) {
        // An unchecked file goes on whole, with no header cut off. The copy keeps later position
        // changes away from the caller's buffer.
        handleModule(std::make_shared<ByteArray>(bytes->bytes), md5);
        return;
    }
    // The header test runs first, so its trace appears whatever the size.
    bytes->position = 0;
    // The length test comes first because the slice below starts 37 bytes in and needs them to
    // exist.
    bool headerOk = bytes->length() >= kHeaderBytes && ComponentSetting::compareMD5(*bytes, md5);
    bool sizeOk = passesSizeTest(url, bytes->length());
    if (!headerOk || !sizeOk) {
        answerLater(Value::null());
        return;
    }
    payload_ = std::make_shared<ByteArray>(util::Bytes(bytes->bytes.begin() + kHeaderBytes, bytes->bytes.end()));
    handleModule(payload_, md5);
}

ByteArrayRef ModuleLoader::decry(const ByteArrayRef& bytes) {
    if (!bytes || bytes->length() < Scramble::kHead + Scramble::kTail) return nullptr;
    return std::make_shared<ByteArray>(Scramble::unscramble(bytes->bytes));
}

void ModuleLoader::handleModule(ByteArrayRef bytes, const std::string& md5) {
    if (!startsAsCompressedMovie(bytes->bytes)) {
        // decry answers null for a buffer too short to unscramble, which ends the load with a null
        // answer.
        unscrambled_ = decry(bytes);
        if (!unscrambled_) {
            answerLater(Value::null());
            return;
        }
        bytes = unscrambled_;
    }
    bytes = patched(bytes, md5);
    // The patcher may have moved the position or returned a buffer of its own, so the rewind comes
    // after it.
    bytes->position = 0;
    loadInto(bytes, moduleContext());
}

ByteArrayRef ModuleLoader::patched(const ByteArrayRef& bytes, const std::string& md5) {
    // The patcher is the launcher's: absent in a domain without it, and
    // whatever goes wrong in it leaves the module as it came.
    auto def = byname::find(DisplayLoader::codeDomain(), kPatcherClass);
    if (!def) return bytes;
    bytes->position = 0;
    auto out = byname::callStatic(def, "aplicar", {Value(info_ ? info_->url : std::string()), Value(md5), Value(bytes)},
                                  Value())
                   .as<ByteArray>();
    return out ? out : bytes;
}

void ModuleLoader::dispose() {
    payload_.reset();
    unscrambled_.reset();
    // The content goes; its classes stay in the game code domain.
    if (loader_) loader_->unload();
    DisplayLoader::dispose();
}

ClassRef ModuleLoader::getDefinition(const std::string& name) {
    return moduleContext()->applicationDomain->getDefinition(name);
}

bool ModuleLoader::hasDefinition(const std::string& name) {
    return moduleContext()->applicationDomain->hasDefinition(name);
}

ClassRef ModuleLoader::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<ModuleLoader>(kClassName)
        .base(DisplayLoader::kClassName)
        .constructor<>()
        .staticMethodRaw("getDefinition",
                         [](const Args& a) { return Value(ModuleLoader::getDefinition(argAt(a, 0).toString())); })
        .staticMethodRaw("hasDefinition",
                         [](const Args& a) { return Value(ModuleLoader::hasDefinition(argAt(a, 0).toString())); })
        .staticMethodRaw("decry", [](const Args& a) { return Value(ModuleLoader::decry(argAt(a, 0).as<ByteArray>())); })
        .registerIn(domain);
}

} // namespace com::quillsen::loader
