#pragma once
// The first loading screen after the login (an ember-lit backdrop, the logo,
// a thin bar) and the language picker shown before the login when the
// player must choose the game language.
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace loading {

// The backdrop and the 36 ember dots both screens share.
class Embers {
public:
    static constexpr int EMBERS = 36;
    void build(ambrel::Sprite& into, double w, double h);
    void drawBackdrop(double w, double h);
    void step(int tick, double w, double h);
    ambrel::SpriteRef backdrop, dots;
};

class SmallLoading : public ambrel::Sprite {
public:
    static constexpr int MIN_FRAMES = 72;

    static const std::shared_ptr<SmallLoading>& Instance();
    static bool exists();

    void show(bool withLogo = false);
    void setProgress(int percent); // `progress`
    void exit(std::function<void(const ambrel::Value&)> call, ambrel::Value arg = ambrel::Value());
    void dispose();

    // The picker for the offered codes that are among its four; none of them:
    // no picker (false), and the configured language stays.
    static bool askLanguage(const std::vector<std::string>& offered, std::function<void(const std::string&)> cb);
    // The four codes in the picker's order that the offered list holds.
    static std::vector<std::string> pickerCodes(const std::vector<std::string>& offered);
    // x of button k of n, for a stage w wide.
    static double buttonX(int k, int n, double w) { return w * 0.5 + (k - (n - 1) / 2.0) * 240; }

    double target() const { return target_; }
    double shown() const { return shown_; }
    int tick() const { return tick_; }
    bool built() const { return hasInit_; }
    // The display parts, for tests and the screenshots.
    const std::shared_ptr<ambrel::Sprite>& logo() const { return logo_; }
    const std::shared_ptr<ambrel::Shape>& barBack() const { return barBack_; }
    const std::shared_ptr<ambrel::Shape>& barFill() const { return barFill_; }
    const ambrel::TextFieldRef& percentField() const { return text_; }
    void frame();

private:
    void onAdded();
    void layout();
    void drawBar();
    double w() const;
    double h() const;

    bool hasInit_ = false, exiting_ = false, listening_ = false;
    int tick_ = 0;
    double target_ = 1, shown_ = 1;
    std::function<void(const ambrel::Value&)> exitCall_;
    ambrel::Value exitArg_;
    Embers embers_;
    std::shared_ptr<ambrel::Sprite> logo_;
    std::shared_ptr<ambrel::Shape> barBack_, barFill_;
    ambrel::TextFieldRef text_;
    ambrel::FunctionRef enterFrame_, resize_, added_;
};

class LangPicker : public ambrel::Sprite {
public:
    LangPicker(std::vector<std::string> codes, std::function<void(const std::string&)> cb);
    void build();
    void choose(const std::string& code);
    void frame();
    void layout();
    const std::vector<ambrel::SpriteRef>& buttons() const { return btns_; }
    std::string title() const { return title_ ? title_->text() : std::string(); }
    const ambrel::TextFieldRef& titleField() const { return title_; }
    const std::shared_ptr<ambrel::Sprite>& logo() const { return logo_; }
    bool done() const { return done_; }

private:
    void onButtonOver(ambrel::Event& e);
    void onButtonOut(ambrel::Event& e);
    void onButtonClick(ambrel::Event& e);
    void dispose();
    std::vector<std::string> codes_;
    std::function<void(const std::string&)> cb_;
    std::vector<ambrel::SpriteRef> btns_;
    std::vector<std::shared_ptr<ambrel::Sprite>> flags_;
    int tick_ = 0;
    bool done_ = false;
    Embers embers_;
    std::shared_ptr<ambrel::Sprite> logo_;
    ambrel::TextFieldRef title_;
    ambrel::FunctionRef enterFrame_, resize_;
};

// The picker on the stage now, if any (tests and the headless road tap it).
std::shared_ptr<LangPicker> currentPicker();

} // namespace loading
