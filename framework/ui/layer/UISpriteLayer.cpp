/*
 * Routes children into one of four nested layers by container number, through the hooks that
 * addTolayer calls in the base class. The nested layers are made in start, so a lookup before it
 * yields null. Each has its own resize listener and re-centres its own children.
 */
#include "framework/ui/layer/UISpriteLayer.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"

namespace com::quillsen::ui::core {

UISpriteLayer::UISpriteLayer(bool mouseEnable) : SpriteLayer(mouseEnable) {
    // The layer and its sub-containers take no presses; their children do.
    setMouseEnabled(false);
}

// The order of the addChild calls sets what covers what, and it differs from the container
// numbers: left, number 3, is on top, and down, number 2, is at the bottom.
void UISpriteLayer::start() {
    SpriteLayer::start();
    for (auto& c : containers_) {
        c = SpriteLayer::create<SpriteLayer>();
        c->setMouseEnabled(false);
    }
    // Bottom to top: down, right, up, left.
    addChild(containers_[DOWN_CONTAINER]);
    addChild(containers_[RIGHT_CONTAINER]);
    addChild(containers_[UP_CONTAINER]);
    addChild(containers_[LEFT_CONTAINER]);
}

SpriteLayerRef UISpriteLayer::getContainerByType(int type) const {
    // Numbers 0 to 3 are valid; -1 or 4 gives null.
    if (type < 0 || type >= static_cast<int>(containers_.size())) return nullptr;
    return containers_[static_cast<std::size_t>(type)];
}

ambrel::DisplayObjectContainerRef UISpriteLayer::destinationOf(int containerType) {
    return getContainerByType(containerType);
}

// For a number out of range nothing is added, and addTolayer has by then taken the child from its
// old parent, so it ends up without one.
void UISpriteLayer::addToContainer(const ambrel::DisplayObjectRef& child, int container) {
    if (auto c = getContainerByType(container)) c->addChild(child);
}

ambrel::ClassRef UISpriteLayer::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<UISpriteLayer>(kClassName)
        .base(SpriteLayer::kClassName)
        .factory([](const ambrel::Args& a) { return create<UISpriteLayer>(ambrel::argAt(a, 0).toBoolean()); }, 1)
        .staticConstant("UP_CONTAINER", UP_CONTAINER)
        .staticConstant("RIGHT_CONTAINER", RIGHT_CONTAINER)
        .staticConstant("DOWN_CONTAINER", DOWN_CONTAINER)
        .staticConstant("LEFT_CONTAINER", LEFT_CONTAINER)
        .methodRaw(
            "getContainerByType",
            [](UISpriteLayer& l, const ambrel::Args& a) {
        return ambrel::Value(l.getContainerByType(ambrel::argAt(a, 0).toInt32()));
            })
        .registerIn(domain);
}

} // namespace com::quillsen::ui::core
