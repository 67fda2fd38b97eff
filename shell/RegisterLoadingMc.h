#pragma once
// The shell movie's library symbol "asset.smallloading.RegisterLoadingMc",
// drawn in code since the movie format has no vector or text tag: a clip of
// 100 frames whose frame n shows the bar filled to n percent with "n%", over
// two background clips `bg1` (the panel) and `bg2` (its rim), each of two
// frames, the second labelled "morlun" (lit as embers).
#include "platform/display/MovieClip.h"

namespace ambrel {
class ApplicationDomain;
}

namespace shell {

class RegisterLoadingMc : public ambrel::MovieClip {
public:
    static constexpr const char* kClassName = "asset.smallloading.RegisterLoadingMc";
    static constexpr int kFrames = 100;
    static constexpr double kWidth = 420, kHeight = 132;
    static constexpr const char* kLitLabel = "morlun";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    RegisterLoadingMc();
    static std::shared_ptr<RegisterLoadingMc> make();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace shell
