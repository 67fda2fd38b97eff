/*
 * Shows the queue panel and keeps it centred while the stage changes size. create builds the clip
 * and glyph strip, update writes new figures into them, and dispose releases both and detaches the
 * view. The null clip after dispose is what makes later update and place calls return at once.
 */
#include "shell/queue/LoginQueueView.h"

#include "shell/queue/CopyBitmapDataUtils.h"

#include "platform/core/Event.h"

#include <cmath>

namespace queue {

using namespace ambrel;

std::shared_ptr<LoginQueueView> LoginQueueView::create(const std::shared_ptr<Stage>& stage) {
    auto v = std::make_shared<LoginQueueView>();
    v->stage_ = stage;
    v->strip_ = QueueNumberAsset::make();
    v->clip_ = std::make_shared<QueueAsset>();
    v->clip_->build();
    v->addChild(v->clip_);
    // Without a stage the view is still built and can be updated, but it is neither shown nor
    // centred.
    if (stage) {
        stage->addChild(v);
        v->resize_ = Function::bind(v, &LoginQueueView::place);
        stage->addEventListener(Event::RESIZE, v->resize_);
    }
    v->place();
    return v;
}

void LoginQueueView::place() {
    auto stage = stage_.lock();
    if (!stage || !clip_) return;
    // Truncated to whole pixels, so the panel does not sit on a fraction.
    clip_->setX(std::trunc((stage->stageWidth() - QueueAsset::kWidth) / 2));
    clip_->setY(std::trunc((stage->stageHeight() - QueueAsset::kHeight) / 2));
}

void LoginQueueView::update(long long time, long long position, long long total) {
    if (!clip_) return;
    clip_->countTxt->setText(std::to_string(total));
    // -2 is the marker that QueueForm::timeShown passes through when the wait is unknown.
    clip_->timeTxt->setText(time == -2 ? std::string("Calculating...") : std::to_string(time) + "  Minutes");
    CopyBitmapDataUtils::getNumberView(position, *clip_->numberPos, *strip_, QueueNumberAsset::kGlyphW,
                                       QueueNumberAsset::kGlyphH, 15, QueueNumberAsset::kGlyphW);
    // The digits centred in the panel.
    const double width = CopyBitmapDataUtils::digitsOf(position, 2).size() * 15.0 + 5;
    // The digits are drawn 15 apart, so a three-digit position counts as 3 * 15 + 5 = 50 wide.
    clip_->numberPos->setX(std::trunc((QueueAsset::kWidth - width) / 2));
}

void LoginQueueView::dispose() {
    // Uses the same function object that create registered, so it must go before resize_ is reset.
    if (auto stage = stage_.lock(); stage && resize_) stage->removeEventListener(Event::RESIZE, resize_);
    resize_.reset();
    if (clip_) {
        clip_->stop();
        removeChild(clip_);
        clip_.reset();
    }
    // The digits on show were copied out of the strip and do not depend on it.
    if (strip_) strip_->dispose();
    strip_.reset();
    if (auto p = parent()) p->removeChild(self<DisplayObject>());
}

} // namespace queue
