/*
 * Registers the layer classes with the domain, the containers ahead of the manager that creates
 * and fills them.
 */
#include "framework/ui/layer/LayerClasses.h"

#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "framework/ui/layer/UISpriteLayer.h"

namespace com::quillsen::ui {

void registerLayerClasses(ambrel::ApplicationDomain& domain) {
    core::SpriteLayer::declareClass(domain);
    core::UISpriteLayer::declareClass(domain);
    LayerManager::declareClass(domain);
}

} // namespace com::quillsen::ui
