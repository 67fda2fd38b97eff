#pragma once
// The game's interface layer: four sub-containers (up, right, down, left) for
// the interface panels. Its children live in the sub-containers, so it takes
// no grounds: a ground could not lie under them.
#include "framework/ui/layer/SpriteLayer.h"

#include <array>

namespace com::quillsen::ui::core {

class UISpriteLayer : public SpriteLayer {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.core.UISpriteLayer";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr int UP_CONTAINER = 0;
    static constexpr int RIGHT_CONTAINER = 1;
    static constexpr int DOWN_CONTAINER = 2;
    static constexpr int LEFT_CONTAINER = 3;

    explicit UISpriteLayer(bool mouseEnable = false);

    SpriteLayerRef getContainerByType(int type) const;
    ambrel::DisplayObjectContainerRef destinationOf(int containerType) override;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void start() override;
    bool takesGrounds() const override { return false; }
    void addToContainer(const ambrel::DisplayObjectRef& child, int container = 0) override;

private:
    std::array<SpriteLayerRef, 4> containers_;
};

} // namespace com::quillsen::ui::core
