#pragma once
// The two library symbols of the queue panel, drawn in code since the movie
// format has no text-field or vector tag: the clip "asset.queue.QueueAsset"
// with its fields `countTxt`, `timeTxt` and the container `numberPos`, and the
// image "asset.queue.QueueNumberAsset", a strip of the glyphs "0123456789."
// 20 x 22 each.
#include "platform/display/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"

namespace ambrel {
class ApplicationDomain;
}

namespace queue {

class QueueAsset : public ambrel::MovieClip {
public:
    static constexpr const char* kClassName = "asset.queue.QueueAsset";
    static constexpr double kWidth = 460, kHeight = 230;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    void build();

    ambrel::TextFieldRef countTxt, timeTxt;
    ambrel::SpriteRef numberPos;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

class QueueNumberAsset {
public:
    static constexpr const char* kClassName = "asset.queue.QueueNumberAsset";
    static constexpr int kGlyphW = 20, kGlyphH = 22;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    static std::shared_ptr<ambrel::BitmapData> make();
};

void registerQueueAssets(ambrel::ApplicationDomain& domain);

} // namespace queue
