#pragma once
// The event of the fetchers and content loaders: the request it is about and
// its payload (bytes, content, or none). Does not bubble, cannot be cancelled.
#include "framework/loader/LoaderInfo.h"
#include "platform/core/Event.h"

namespace com::quillsen::loaderii {

class LoaderEventII : public ambrel::Event {
public:
    static constexpr const char* kClassName = "com.quillsen.loaderii.LoaderEventII";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // Also sent after a final failure, then with no data.
    static constexpr const char* COMPLETE = "complete";
    // The numbers are in the record.
    static constexpr const char* PROGRESS = "progress";
    // Declared for the game client's code; never sent.
    static constexpr const char* LOAD_ERROR = "loadError";

    LoaderEventII(std::string type, loader::data::LoaderInfoRef info, ambrel::Value data = ambrel::Value::null());

    const loader::data::LoaderInfoRef& info() const { return info_; }
    const ambrel::Value& data() const { return data_; }

    std::shared_ptr<ambrel::Event> clone() const override;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    loader::data::LoaderInfoRef info_;
    ambrel::Value data_;
};

using LoaderEventIIRef = std::shared_ptr<LoaderEventII>;

} // namespace com::quillsen::loaderii
