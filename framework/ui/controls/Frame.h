#pragma once
// The window component: background, content container, title, an invisible
// drag area and a close button, built from style names and laid out by the
// layout-rule strings of its style. It answers the close button, Esc and
// Enter with a FrameEvent "response", can be dragged by its drag area and
// keeps the count of open windows (hasOpenFrame).
//
// The open-window count: a frame adds 1 when it first arrives on the stage
// and takes that 1 back at its dispose, so moves between layers, a second
// dispose or the dispose of a frame never shown leave the count true
// exactly while an arrived, undisposed frame exists.
#include "framework/ui/core/Component.h"
#include "platform/core/Function.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Sprite.h"

#include <limits>
#include <string>

namespace com::quillsen::ui::controls {

class Frame : public core::Component {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.controls.Frame";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* P_backgound = "backgound";
    static constexpr const char* P_closeButton = "closeButton";
    static constexpr const char* P_closeButton_Enable = "P_closeButton_Enable";
    static constexpr const char* P_closeInnerRect = "closeInnerRect";
    static constexpr const char* P_containerX = "containerX";
    static constexpr const char* P_containerY = "containerY";
    static constexpr const char* P_disposeChildren = "disposeChildren";
    static constexpr const char* P_moveEnable = "moveEnable";
    static constexpr const char* P_moveInnerRect = "moveInnerRect";
    static constexpr const char* P_title = "title";
    static constexpr const char* P_titleText = "titleText";
    static constexpr const char* P_titleOuterRectPos = "titleOuterRectPos";
    static constexpr const char* P_escEnable = "escEnable";
    static constexpr const char* P_enterEnable = "enterEnable";

    Frame();
    ~Frame() override;

    // --- the open-window count and the sound hooks (statics) ---
    static bool hasOpenFrame();
    // true adds 1, false takes 1 (never below 0).
    static void setHasOpenFrame(bool open);
    static int openFrameCount();
    static ambrel::FunctionRef& closeSoundFunc();
    static ambrel::FunctionRef& submitSoundFunc();
    // A fresh process's count and hooks for the next test.
    static void resetForTests();

    std::uint32_t frameType = 0;

    const std::string& backStyle() const { return backStyle_; }
    void setBackStyle(const std::string& v);
    const ambrel::DisplayObjectRef& backgound() const { return background_; }
    void setBackgound(const ambrel::DisplayObjectRef& v);
    const std::string& closestyle() const { return closeStyle_; }
    void setClosestyle(const std::string& v);
    const ambrel::DisplayObjectRef& closeButton() const { return closeButton_; }
    void setCloseButton(const ambrel::DisplayObjectRef& v);
    const std::string& closeInnerRectString() const { return closeInnerRectString_; }
    void setCloseInnerRectString(const std::string& v);
    const std::string& moveInnerRectString() const { return moveInnerRectString_; }
    void setMoveInnerRectString(const std::string& v);
    const std::string& titleOuterRectPosString() const { return titleOuterRectPosString_; }
    void setTitleOuterRectPosString(const std::string& v);
    const std::string& titleStyle() const { return titleStyle_; }
    void setTitleStyle(const std::string& v);
    const ambrel::DisplayObjectRef& title() const { return title_; }
    void setTitle(const ambrel::DisplayObjectRef& v);
    const std::string& titleText() const { return titleText_; }
    void setTitleText(const std::string& v);
    double containerX() const { return containerX_; }
    void setContainerX(double v);
    double containerY() const { return containerY_; }
    void setContainerY(double v);
    bool disposeChildren() const { return disposeChildren_; }
    void setDisposeChildren(bool v);
    bool moveEnable() const { return moveEnable_; }
    void setMoveEnable(bool v);
    bool escEnable() const { return escEnable_; }
    void setEscEnable(bool v);
    bool enterEnable() const { return enterEnable_; }
    void setEnterEnable(bool v);
    bool closeButtonEnable() const { return closeButtonEnable_; }
    void setCloseButtonEnable(bool v);

    void addToContent(const ambrel::DisplayObjectRef& child);
    void addToContentAt(const ambrel::DisplayObjectRef& child, int index);
    void dispose() override;

    // The parts, for subclasses and tests.
    const ambrel::SpriteRef& container() const { return container_; }
    const ambrel::SpriteRef& moveArea() const { return moveArea_; }
    bool dragging() const { return dragging_; }

protected:
    // Component::create runs init on the finished object.
    friend class core::Component;
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    void init() override;
    void addChildren() override;
    void onProppertiesUpdate() override;
    void onResponse(int type, bool payType = true);

    virtual void updateClosePos();
    virtual void updateContainerPos();
    virtual void updateMoveRect();
    virtual void updateTitlePos();

private:
    void onAddedToStage(ambrel::Event& e);
    void onFrameDown(ambrel::MouseEvent& e);
    void onCloseClick(ambrel::MouseEvent& e);
    void onKeyDown(ambrel::KeyboardEvent& e);
    void onMoveAreaDown(ambrel::MouseEvent& e);
    void onDragMove(ambrel::MouseEvent& e);
    void onDragUp(ambrel::MouseEvent& e);
    void endDrag();
    void listenKeys(bool on);
    void listenCloseButton(const ambrel::DisplayObjectRef& button, bool on);
    // The items of a layout rule's comma list; a rule raises (and the
    // caller keeps the previous one) when they do not build it.
    static std::vector<ambrel::Value> ruleItems(const std::string& text);

    ambrel::SpriteRef container_;
    ambrel::SpriteRef moveArea_;
    ambrel::DisplayObjectRef background_;
    ambrel::DisplayObjectRef title_;
    ambrel::DisplayObjectRef closeButton_;
    ambrel::ObjectRef closeInnerRect_;
    ambrel::ObjectRef moveInnerRect_;
    ambrel::ObjectRef titleOuterRectPos_;

    std::string backStyle_, closeStyle_, titleStyle_, titleText_;
    std::string closeInnerRectString_, moveInnerRectString_, titleOuterRectPosString_;
    double containerX_ = std::numeric_limits<double>::quiet_NaN();
    double containerY_ = std::numeric_limits<double>::quiet_NaN();
    bool disposeChildren_ = true;
    bool moveEnable_ = false;
    bool escEnable_ = false;
    bool enterEnable_ = false;
    bool closeButtonEnable_ = false;

    bool counted_ = false; // this frame's 1 in the open-window count
    bool keysHeard_ = false;
    bool dragging_ = false;
    std::weak_ptr<ambrel::Stage> dragStage_;
};

using FrameRef = std::shared_ptr<Frame>;

} // namespace com::quillsen::ui::controls
