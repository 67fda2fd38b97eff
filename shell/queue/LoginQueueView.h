#pragma once
// The queue panel: the QueueAsset clip centred on the stage, showing the
// players queued, the wait and the position drawn from the digit strip.
#include "shell/queue/QueueAssets.h"

#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace queue {

class LoginQueueView : public ambrel::Sprite {
public:
    static std::shared_ptr<LoginQueueView> create(const std::shared_ptr<ambrel::Stage>& stage);
    void update(long long time, long long position, long long total);
    void dispose();

    const std::shared_ptr<QueueAsset>& clip() const { return clip_; }

private:
    void place();
    std::weak_ptr<ambrel::Stage> stage_;
    std::shared_ptr<QueueAsset> clip_;
    std::shared_ptr<ambrel::BitmapData> strip_;
    ambrel::FunctionRef resize_;
};

} // namespace queue
