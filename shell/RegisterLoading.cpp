/*
 * Keeps one shared loading view, made on first use and taken out of its slot on disposal, so a
 * later request builds a new one. Showing is immediate or put off by a timer, and show, hide and
 * dispose each end a pending timer first. The view wraps a clip whose frame number is the percent.
 */
#include "shell/RegisterLoading.h"

#include "framework/ui/layer/LayerManager.h"
#include "framework/utils/ObjectUtils.h"

#include "platform/core/ClassDef.h"

#include <cmath>

namespace shell {

using namespace ambrel;
using com::quillsen::ui::LayerManager;
using com::quillsen::utils::ObjectUtils;

namespace {
std::shared_ptr<RegisterLoading>& slot() {
    static std::shared_ptr<RegisterLoading> one;
    return one;
}
} // namespace

const std::shared_ptr<RegisterLoading>& RegisterLoading::instance() {
    auto& one = slot();
    if (!one) {
        one = std::make_shared<RegisterLoading>();
        one->build();
    }
    return one;
}

// Asks without creating the view, which instance() would do.
bool RegisterLoading::exists() { return slot() != nullptr; }

void RegisterLoading::build() {
    setMouseEnabled(false);
    setMouseChildren(false);
    clip_ = RegisterLoadingMc::make();
    clip_->setMouseEnabled(false);
    clip_->setMouseChildren(false);
    for (const char* name : {"bg1", "bg2"})
        if (auto bg = std::dynamic_pointer_cast<MovieClip>(clip_->getChildByName(name)))
            bg->gotoAndStop(RegisterLoadingMc::kLitLabel);
    setProgress(1);
    addChild(clip_);
}

// A timer runs until stopped, whoever holds it.
void RegisterLoading::cancelShow() {
    if (pending_) pending_->stop();
    pending_.reset();
}

void RegisterLoading::show() {
    cancelShow();
    LayerManager::Instance()->addToLayer(self<DisplayObject>(), LayerManager::STAGE_TOP_LAYER, true, true,
                                         LayerManager::ALPHA_BLOCKGOUND);
}

void RegisterLoading::showLater(double ms) {
    // Drops an earlier delay, so the last call counts. The timer holds the view weakly and does
    // not keep it alive.
    cancelShow();
    auto weak = weakSelf<RegisterLoading>();
    pending_ = Timer::once(ms, [weak] {
        if (auto me = weak.lock()) me->show();
    });
}

void RegisterLoading::hide() {
    cancelShow();
    if (auto p = parent()) p->removeChild(self<DisplayObject>());
}

void RegisterLoading::setProgress(double percent) {
    // After dispose there is no clip and the call is ignored. Otherwise the fraction is cut, so
    // 62.9 goes to frame 62.
    if (!clip_) return;
    // Not a number counts as 0; the clip keeps the frame within its own.
    clip_->gotoAndStop(std::isfinite(percent) ? static_cast<int>(std::trunc(percent)) : 0);
}

void RegisterLoading::exit(std::function<void(const Value&)> call, Value arg) {
    // The view has left the slot before call runs, so call may ask for a new instance.
    dispose();
    if (call) call(arg);
}

void RegisterLoading::dispose() {
    // Holds the view through its own disposal, since the parent and the slot may have the last
    // pointers to it.
    auto keep = self<RegisterLoading>();
    cancelShow();
    if (clip_) ObjectUtils::disposeViolentMc(clip_);
    clip_.reset();
    ObjectUtils::disposeAllChildren(keep);
    if (auto p = parent()) p->removeChild(keep);
    // Only the shared view empties the slot; disposing another object leaves it as it is.
    if (slot() == keep) slot().reset();
}

ClassRef RegisterLoading::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<RegisterLoading>(kClassName)
        .base(Sprite::kClassName)
        .staticProperty(
            "instance", +[]() -> std::shared_ptr<RegisterLoading> { return RegisterLoading::instance(); })
        .method("show", &RegisterLoading::show)
        .method("hide", &RegisterLoading::hide)
        .writeOnlyProperty("progress", &RegisterLoading::setProgress)
        .methodRaw(
            "exit",
            [](RegisterLoading& r, const Args& a) {
        FunctionRef call = argAt(a, 0).toFunction();
        r.exit(
            [call](const Value& v) {
            if (call) call->call({v});
            },
            argAt(a, 1));
        return Value();
            })
        .method("dispose", &RegisterLoading::dispose)
        .registerIn(domain);
}

} // namespace shell
