#pragma once
// The stage for the shell, the frameworks and the game client, with a
// logical size that follows the screen's aspect ratio when the launcher
// letterboxes the game at the top, one "resize" notice for its listeners and
// the game's minimum metrics against the design size 1000 x 600.
#include "platform/core/ClassDef.h"
#include "platform/core/EventDispatcher.h"
#include "platform/display/Stage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace com::quillsen::toplevel {

class StageReferance final {
public:
    static constexpr const char* kClassName = "com.quillsen.toplevel.StageReferance";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::int32_t kGameMinWidth = 800;
    static constexpr std::int32_t kGameMinHeight = 480;
    static constexpr double kDesignWidth = 1000;
    static constexpr double kDesignHeight = 600;

    StageReferance() = delete;

    // Only the first call counts.
    static void setup(const std::shared_ptr<ambrel::Stage>& stage);
    static const std::shared_ptr<ambrel::Stage>& stage();

    static std::int32_t stageWidth();
    static std::int32_t stageHeight();
    // A different value is stored and marks its change; an equal one does nothing.
    static void setStageWidth(std::int32_t w);
    static void setStageHeight(std::int32_t h);
    // Sends "resize" when a size changed since the last commit.
    static void commit();

    static void addEventListener(const std::string& type, const ambrel::FunctionRef& listener, bool useCapture = false,
                                 int priority = 0, bool useWeakReference = false);
    static void removeEventListener(const std::string& type, const ambrel::FunctionRef& listener,
                                    bool useCapture = false);

    static std::int32_t gameStageWidth();
    static std::int32_t gameStageHeight();
    static double gameScaleX();
    static double gameScaleY();

    // The logical height of a stage: under "showAll" aligned to the top, at
    // least the height the full screen's aspect ratio gives its width.
    static std::int32_t tavAltura(const ambrel::Stage& stage);

    // Frames answer Enter and Esc only while this is true.
    static inline bool keyBoardEnable = true;

    // Forgets the stage and its listeners (tests, a fresh process).
    static void resetForTests();

private:
    static void onStageResize();
    static void onExitFrame();
    static void readStageSize();
};

} // namespace com::quillsen::toplevel
