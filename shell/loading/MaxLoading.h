#pragma once
// The main loading screen of the normal start path: slides, a bar with a
// moving shine and its percentage, rotating tips and the help and notices
// buttons that open frames of the game's help module. It also carries what
// the other screens use before any translation table exists: the shell's own
// four-language text table `t` and the picture factory `art`.
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/loader/Loader.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {
class ApplicationDomain;
}

namespace loading {

class Critter;

// A picture of the resource folder "loadingnovo/", placed by its anchor
// ("tl", "cc", "bl", "bc" ...) once it has loaded; fetched through the
// launcher's download hook when the launcher offers it.
class ArtImage : public ambrel::Sprite {
public:
    static constexpr const char* FOLDER = "loadingnovo/";
    ArtImage(std::string file, std::string anchor = "tl");
    void start(); // begins loading; needs the object to be owned
    bool ready() const { return ready_; }
    void dispose();
    const std::string& file() const { return file_; }

private:
    void onLoaded();
    std::string file_, anchor_;
    std::shared_ptr<ambrel::Loader> loader_;
    bool ready_ = false;
};

// The screens' plain label (shell::plainLabel) with a glow of 0x2A0A00.
ambrel::TextFieldRef shellLabel(double size, std::uint32_t color, const std::string& align, double width,
                                double glowStrength = 5);

class MaxLoading : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "loading.MaxLoading";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr double BAR_X = 150, BAR_Y = 500, HOLE_X = 61, HOLE_Y = 14, HOLE_W = 577, HOLE_H = 18;

    static std::string lang;
    static bool loadingSusliks;

    static const std::shared_ptr<MaxLoading>& Instance();
    static bool exists();
    static std::string t(const std::string& key);
    // The text of `key` in the table of `code`, without changing `lang`.
    static std::string textIn(const std::string& code, const std::string& key);
    static std::shared_ptr<ambrel::Sprite> art(const std::string& file, const std::string& anchor = "tl");
    static void disposeArt(const ambrel::ObjectRef& object);

    void addBgToMc(const ambrel::Value& obj);
    void show(const std::shared_ptr<ambrel::Stage>& stage);
    void setProgress(int percent);
    void setItemLoaderInfo(double, const std::string&) {}
    void hide();
    // The waiting mini-game's stop: the game, then the blade cursor; both
    // are safe to call again, also after the client called them.
    void hideSusliksl();
    void resetCursor();

    // For tests and the screenshots.
    double target() const { return target_; }
    double shown() const { return shown_; }
    int tick() const { return tick_; }
    int slideIndex() const { return slideIdx_; }
    std::string percentText() const { return percent_ ? percent_->text() : std::string(); }
    std::string tipText() const { return tip_ ? tip_->text() : std::string(); }
    const ambrel::TextFieldRef& percentField() const { return percent_; }
    const ambrel::TextFieldRef& tipField() const { return tip_; }
    const ambrel::SpriteRef& backdrop() const { return backdrop_; }
    const ambrel::SpriteRef& content() const { return content_; }
    const ambrel::SpriteRef& helpButton() const { return helpBtn_; }
    const ambrel::SpriteRef& noticeButton() const { return noticeBtn_; }
    const std::shared_ptr<ambrel::Shape>& fillShape() const { return fill_; }
    const std::shared_ptr<ambrel::Shape>& shineShape() const { return shine_; }
    void frame(); // one per-frame step
    void clickNotices();
    void clickHelp();
    const ambrel::ObjectRef& helpFrame() const { return helpFrame_; }
    const ambrel::ObjectRef& noticeFrame() const { return noticeFrame_; }
    // The mini-game, for tests and the road.
    const std::vector<std::shared_ptr<Critter>>& critters() const { return critters_; }
    int scoreCount() const { return scoreCount_; }
    std::string scoreText() const { return score_ ? score_->text() : std::string(); }
    bool scoreShown() const { return score_ && score_->visible(); }
    bool bladeOn() const { return bladeOn_; }
    const std::shared_ptr<ambrel::Sprite>& blade() const { return blade_; }
    const std::shared_ptr<ambrel::Sprite>& strike() const { return strike_; }

    MaxLoading() = default;
    void build();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void drawBar();
    void initGame();
    void onStagePress(ambrel::MouseEvent& e);
    void onStageRelease();
    void stepGame();
    bool pointerOverInterface(double x, double y) const;
    void stepSlides();
    void openFrame(bool notice);
    void closeFrame(bool notice);
    // The listeners on an open frame ("min", "dispose"); the frame is the
    // event's current target.
    void onFrameMinimised(ambrel::Event& e);
    void onFrameDisposed(ambrel::Event& e);

    double target_ = 1, shown_ = 1;
    int tick_ = 0;
    std::array<std::string, 4> tips_;
    std::array<ambrel::DisplayObjectRef, 5> slides_{};
    int slideIdx_ = 0, slideNext_ = 0, slideTick_ = 0, slideFade_ = -1;
    ambrel::SpriteRef backdrop_, content_, ui_, slideHolder_, gameLayer_, helpBtn_, noticeBtn_;
    std::shared_ptr<ambrel::Shape> fill_, shine_;
    // What the bar shows now: drawn again only when it changes.
    double drawnFill_ = -1;
    std::string drawnPercent_;
    ambrel::TextFieldRef percent_, tip_, score_;
    std::vector<std::shared_ptr<Critter>> critters_;
    int scoreCount_ = 0;
    std::shared_ptr<ambrel::Sprite> blade_, strike_;
    bool bladeOn_ = false;
    bool listening_ = false;
    ambrel::ObjectRef helpFrame_, noticeFrame_;
    std::shared_ptr<ambrel::Stage> stage_;
    ambrel::FunctionRef enterFrame_;
    bool requested18_ = false, wantsNotice_ = false;
};

} // namespace loading
