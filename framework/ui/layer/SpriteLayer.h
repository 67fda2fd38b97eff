#pragma once
// The container of one display layer. A child may ask for a modal ground: the
// black ground dims the screen and swallows presses, the invisible one only
// catches them; each ground lies directly under the latest child that asked
// for it. Children that asked to stay centred follow stage resizes, and with
// autoClickTotop a pressed child comes to the top.
#include "platform/display/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace ambrel {
class Event;
class MouseEvent;
} // namespace ambrel

namespace com::quillsen::ui::core {

class SpriteLayer : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.core.SpriteLayer";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr double kGroundAlphaBlack = 0.6;
    static constexpr double kGroundAlphaInvisible = 0.001;

    // Listens for the stage reference's stage resize: StageReferance must be
    // set up first. Use create, which also runs the first re-centring.
    explicit SpriteLayer(bool mouseEnable = false);
    ~SpriteLayer() override;

    template <class T = SpriteLayer, class... A> static std::shared_ptr<T> create(A&&... args) {
        auto layer = std::make_shared<T>(std::forward<A>(args)...);
        static_cast<SpriteLayer&>(*layer).start();
        return layer;
    }

    void addTolayer(const ambrel::DisplayObjectRef& child, int blockGound, int containerType = 0);
    void setAutoClickTotop(bool v) { autoClickTotop_ = v; }
    bool autoClickTotop() const { return autoClickTotop_; }

    // The container a child added with this container number goes into
    // (null: nowhere).
    virtual ambrel::DisplayObjectContainerRef destinationOf(int containerType);

    // For tests and the gallery: the grounds while they exist.
    const ambrel::SpriteRef& blackGround() const { return blackGround_; }
    const ambrel::SpriteRef& alphaGround() const { return alphaGround_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    virtual void start();
    // The interface layer's children live in sub-containers: no ground can
    // lie under them, so it takes every ground kind as none.
    virtual bool takesGrounds() const { return true; }
    virtual void addToContainer(const ambrel::DisplayObjectRef& child, int container = 0);
    void onResize();

private:
    friend class UISpriteLayer;
    void onStageResize(ambrel::Event& e);
    void onChildLeave(ambrel::Event& e);
    void onChildDown(ambrel::MouseEvent& e);
    void onBlackDown(ambrel::MouseEvent& e);
    void onAlphaDown(ambrel::MouseEvent& e);
    void onAlphaUp(ambrel::MouseEvent& e);
    void arrangeGrounds();
    ambrel::SpriteRef makeGround(double alpha);
    void releaseGround(ambrel::SpriteRef& ground);
    static ambrel::DisplayObjectRef latest(const std::vector<std::weak_ptr<ambrel::DisplayObject>>& list);

    bool autoClickTotop_ = false;
    std::vector<std::weak_ptr<ambrel::DisplayObject>> blackList_, alphaList_;
    ambrel::SpriteRef blackGround_, alphaGround_;
    std::weak_ptr<ambrel::Stage> listenedStage_;
};

using SpriteLayerRef = std::shared_ptr<SpriteLayer>;

} // namespace com::quillsen::ui::core
