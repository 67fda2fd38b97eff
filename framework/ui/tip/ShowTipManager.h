#pragma once
// Pop-up tips of components. One tip display per tip style, built by the
// factory on first need and shared by every target of that style; shown on
// roll-over (at the pointer, or on the first side of the target's direction
// list where it fits the stage) and hidden on roll-out. A watcher of the
// stage's pointer moves closes tips left behind (touch screens send no
// roll-out). A style the factory cannot build yet loads the tip resources
// ("16.png" and the UI module "tips") and shows nothing that time.
#include "framework/ui/vo/DirectionPos.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/core/Object.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/geom/Geom.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace com::quillsen::ui {

class ShowTipManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.ShowTipManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // A shift of this size: the tip cannot be brought onto the stage along
    // that axis in that direction.
    static constexpr std::int32_t kCannotFit = 2147483647 / 2;
    // The tip resources, asked for as code modules.
    static constexpr const char* kTipPicture = "16.png";
    static constexpr const char* kTipModule = "tips";
    static constexpr int kResourcePriority = 8;

    // While the framework's debug mode is on, roll-outs leave tips shown.
    static inline bool TEST_CMD_SWITCH_HIDE = false;
    static ambrel::Point StartPoint() { return {0, 0}; }

    static const std::shared_ptr<ShowTipManager>& Instance();
    // A fresh process's manager for the next test.
    static void resetForTests();

    ShowTipManager();
    ~ShowTipManager() override;

    void setup();
    void addTip(const ambrel::ObjectRef& target);
    void removeTip(const ambrel::ObjectRef& target);
    void showTip(const ambrel::ObjectRef& target);
    void hideTip(const ambrel::ObjectRef& target);
    void removeCurrentTip();
    void removeAllTip();
    ambrel::Point getTipPosByDirction(const ambrel::ObjectRef& tip, const ambrel::ObjectRef& target, int direction);
    // No simple-tip preset exists: nothing to do.
    void setSimpleTip(const ambrel::ObjectRef&, const std::string& = {}) {}

    // --- the placement rules ---
    // The tip's offset from the start point for a direction code.
    static ambrel::Point baseOffset(int direction, double targetW, double targetH, double tipW, double tipH, int gapH,
                                    int gapV);
    // "3, 0" -> {3, 0}; elements as numbers cut toward zero, text that is no
    // number as 0; an empty list is one empty element, so code 0.
    static std::vector<int> parseDirections(const std::string& list);
    // The shifts for a tip whose top-left corner would be at topLeft, on a
    // stage of stageW x stageH.
    static vo::DirectionPosRef fit(int direction, ambrel::Point topLeft, double tipW, double tipH, double stageW,
                                   double stageH);
    // The first candidate that fits without a shift, else the one with the
    // smallest shifts (the earlier one when equal).
    static vo::DirectionPosRef choose(const std::vector<int>& directions, ambrel::Point start, double targetW,
                                      double targetH, double tipW, double tipH, int gapH, int gapV, double stageW,
                                      double stageH);

    // --- state, for the launcher's and the tests' eyes ---
    const ambrel::DisplayObjectContainerRef& tipLayer() const { return tipLayer_; }
    ambrel::ObjectRef currentTarget() const { return current_.lock(); }
    ambrel::ObjectRef tipFor(const std::string& style) const;
    bool resourcesLoaded() const { return loaded_; }
    bool watching() const { return watcher_ != nullptr; }
    bool following() const { return follower_ != nullptr; }
    std::size_t registeredCount() const;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    struct Registered {
        std::weak_ptr<ambrel::Object> target;
        ambrel::FunctionRef over, out;
    };

    void unregister(const ambrel::ObjectRef& target);
    void onRollOver(const ambrel::ObjectRef& target);
    void onRollOut(const ambrel::ObjectRef& target);
    // The listeners on a target: the event's current target is the target.
    void onTargetRollOver(ambrel::Event& e);
    void onTargetRollOut(ambrel::Event& e);
    ambrel::ObjectRef build(const std::string& style);
    void loadResources();
    void onResourceAnswered(const std::string& which, const ambrel::Value& data);
    void placeAtPointer();
    void placeBySide(const ambrel::ObjectRef& tip, const ambrel::ObjectRef& target);
    void startFollowing();
    void stopFollowing();
    void startWatcher();
    void stopWatcher();
    void onWatch();
    ambrel::ObjectRef storedTipOf(const ambrel::ObjectRef& target) const;

    std::map<std::string, ambrel::ObjectRef> tips_;
    std::vector<Registered> targets_;
    ambrel::DisplayObjectContainerRef tipLayer_;
    std::weak_ptr<ambrel::Object> current_;
    ambrel::ObjectRef currentFollowTip_;
    // The lazy load counts each resource once, and only an answer with data.
    static constexpr int kLoadsNeeded = 2;
    bool pictureAnswered_ = false, moduleAnswered_ = false;
    bool loaded_ = false;
    bool pointerOwned_ = false;
    ambrel::FunctionRef follower_, watcher_;
};

} // namespace com::quillsen::ui
