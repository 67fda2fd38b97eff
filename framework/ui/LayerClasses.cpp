/*
 * Registers the layer containers and then the layer manager in one domain, with SpriteLayer
 * declared ahead of UISpriteLayer.
 */
#include "framework/ui/LayerClasses.h"

#include "framework/ui/LayerManager.h"
#include "framework/ui/SpriteLayer.h"
#include "framework/ui/UISpriteLayer.h"

namespace com::quillsen::ui {

void registerLayerClasses(ambrel::ApplicationDomain& domain) {
    core::SpriteLayer::declareClass(domain);
    core::UISpriteLayer::declareClass(domain);
    LayerManager::declareClass(domain);
}

} // namespace com::quillsen::ui
