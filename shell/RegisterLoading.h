#pragma once
// The registration loading view of the new-account path: the library clip
// "asset.smallloading.RegisterLoadingMc" centred in layer 0 over an
// invisible modal ground, its frame the progress. Its show can be put off
// (RegisterLuncher shows it 1500 ms after the path starts); the pending show
// belongs to the view, so exit, dispose and hide end it and no instance
// appears after the view has gone.
#include "shell/RegisterLoadingMc.h"

#include "platform/core/Timer.h"
#include "platform/display/Sprite.h"

#include <functional>
#include <memory>

namespace ambrel {
class ApplicationDomain;
}

namespace shell {

class RegisterLoading : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "RegisterLoading";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static const std::shared_ptr<RegisterLoading>& instance();
    static bool exists();

    RegisterLoading() = default;
    void build();

    void show();
    // Shows the view after ms, unless it goes first.
    void showLater(double ms);
    bool showPending() const { return pending_ != nullptr; }
    void cancelShow();
    void hide();
    void setProgress(double percent); // the write-only `progress`
    void exit(std::function<void(const ambrel::Value&)> call, ambrel::Value arg = ambrel::Value());
    void dispose();

    const std::shared_ptr<RegisterLoadingMc>& clip() const { return clip_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    std::shared_ptr<RegisterLoadingMc> clip_;
    ambrel::TimerRef pending_;
};

} // namespace shell
