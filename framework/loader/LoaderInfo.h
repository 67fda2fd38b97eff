#pragma once
// One resource request of the loading framework: made by the queue's `load`,
// ordered by `priority` then `id`, fetched, decoded by `type` and answered
// through its callbacks. The game client, in the same code domain, uses the
// record too, so every field is reachable by name.
#include "platform/core/Function.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/net/URLVariables.h"

#include <cstdint>
#include <limits>
#include <string>

namespace com::quillsen::loader::data {

class LoaderInfo : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.loader.data.LoaderInfo";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // Loader types: how the fetched bytes become the content of `callBack`.
    static constexpr int BYTE_LOADER = 1;
    static constexpr int DISPLAY_LOADER = 2;
    static constexpr int MODULE_LOADER = 3;
    static constexpr int DOMAIN_RESOURCE_LOADER = 4;
    static constexpr int COMPRESS_TEXT_LOADER = 5;
    static constexpr int TEXT_LOADER = 7;
    static constexpr int UN_COMPRESS_TEXT_LOADER = 8;
    // Further attempts after a failed first one.
    static constexpr int TRY_LOAD_TIMES = 3;

    // Types 5, 7 and 8: one download never serves several of them.
    static bool isTextType(int type) {
        return type == COMPRESS_TEXT_LOADER || type == TEXT_LOADER || type == UN_COMPRESS_TEXT_LOADER;
    }

    LoaderInfo();

    // Taken from a counter shared by all records of this module, starting at
    // 1; a disposed record takes a new one.
    std::int32_t id() const { return id_; }

    // Takes a new id; clears args, url, callbacks, type and priority. Keeps
    // urlArgs, method and the byte counts. The queue ignores an answer for a
    // record without a URL.
    void dispose();

    // Fields in declaration order (reflection reports them in this order).
    std::string url;
    ambrel::Value args;
    ambrel::URLVariablesRef urlArgs;
    std::int32_t type = 0;
    std::string method;
    std::int32_t priority = 0;
    // (info, content), at most once; cleared after the call.
    ambrel::FunctionRef callBack;
    // (info), after bytesLoaded/bytesTotal were set.
    ambrel::FunctionRef progress;
    // (info, none), only on a final download failure, just before callBack.
    ambrel::FunctionRef errorFun;
    double bytesLoaded = std::numeric_limits<double>::quiet_NaN();
    double bytesTotal = std::numeric_limits<double>::quiet_NaN();
    // A slot for callers' analyzers; the framework neither sets nor reads it.
    ambrel::ObjectRef analyzer;
    // Caps of this request's answer below the framework's own, 0 for none:
    // the bytes fetched and, for a compressed text, the inflated text. Past
    // either the request is answered with no data. Set by C++ callers only.
    std::uint64_t maxBytes = 0;
    std::uint64_t maxInflatedBytes = 0;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    std::int32_t id_;
};

using LoaderInfoRef = std::shared_ptr<LoaderInfo>;

} // namespace com::quillsen::loader::data
