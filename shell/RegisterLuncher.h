#pragma once
// The new-account start path. It loads what character creation needs (the UI
// module "mainloadingii", the word lists and the translation table), sets up
// the word filter and the translation table where nobody has yet, installs
// the creation screen's style sheet and shows the creation screen on a black
// backdrop in layer 0, where the background preload starts. When the
// character is created, the progress panel goes over the screen and the
// client is launched; when its core is set up, the path is torn down.
//
// Each set-up step runs on its own: a text that did not arrive or does not
// parse leaves its service unset (the game client may still fill it), and
// the later steps run.
#include "shell/RegisterLoading.h"

#include "framework/loader/LoaderManagerII.h"

#include "platform/core/Record.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/util/Xml.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {
class ApplicationDomain;
}

namespace loading {
class SmallLoading;
}

namespace shell {

class NormalLuncher;

class RegisterLuncher : public ambrel::Object {
public:
    static constexpr const char* kClassName = "RegisterLuncher";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* UIMODULE_NAME = "mainloadingii";
    static constexpr const char* FORMAT_TEXT = "text";
    static constexpr const char* FORMAT_XML = "xml";
    static constexpr const char* SCREEN_CLASS = "register.MainFigureView";
    // The module's class the creation screen cannot be without, looked up in
    // the game code domain once the module has answered.
    static constexpr const char* BACK_CLASS = "asset.mainloadingii.register.MainFigureBack";
    static constexpr int kPriority = 8;
    static constexpr double kShowDelayMs = 1500;
    static constexpr const char* kNoCreation = "Character creation could not be loaded. Please try again later.";
    // Past its cap a text is not set up.
    static constexpr std::uint64_t kMaxWordListBytes = 4u << 20;
    static constexpr std::uint64_t kMaxAgentListBytes = 1u << 20;
    static constexpr std::uint64_t kMaxLanguageBytes = 16u << 20;

    enum class Role { Module, WordList, AgentList, Language };
    struct Resource {
        Role role;
        std::string url;
        int type;
        com::quillsen::loader::LoadCaps caps;
    };
    // The four creation resources, as the path and the preload ask for them.
    static std::vector<Resource> creationResources();

    // What the shell is told: each step reached ("register", "creation",
    // "launch", "client") and the text for its centre message when the path
    // cannot go on (after the path is torn down, so nothing covers it).
    struct Report {
        std::function<void(const std::string&)> step;
        std::function<void(const std::string&)> message;
    };

    static std::shared_ptr<RegisterLuncher> lunch(const ambrel::util::XmlElement& config,
                                                  const ambrel::RecordRef& userInfo,
                                                  const std::shared_ptr<ambrel::Stage>& stage,
                                                  bool showRegister = false, std::function<void()> complete = nullptr,
                                                  Report report = {});
    // Tears the path in progress down (the client launch's completion).
    static void unload();
    static std::shared_ptr<RegisterLuncher> current();

    // The loading view's value for a progress event: 50 + 50 x (ratio x done
    // / needed), cut to a whole number; none for an event without a total.
    static std::optional<int> viewProgress(double loaded, double total, int done, int needed);
    // What the site's NODE says of trimming (FILTER_TRIM of its first SWITCHS
    // child, false without one); none when no NODE is the site's.
    static std::optional<bool> filterTrimOf(const ambrel::util::XmlElement& config, const std::string& site);

    // For tests and the headless road.
    const ambrel::DisplayObjectRef& screen() const { return screen_; }
    const ambrel::SpriteRef& backdrop() const { return backdrop_; }
    bool resourcesSetUp() const { return setUp_; }
    int doneCount() const { return done_; }
    int neededCount() const { return needed_; }
    const std::shared_ptr<RegisterLoading>& registerLoading() const { return register_; }

private:
    void request(const Resource& resource);
    void onProgress(const ambrel::Args& a);
    void onResource(Role role, const ambrel::Value& content);
    void setupResources();
    static void setUpStep(const char* what, const std::function<void()>& step);
    void setupTrim();
    void setupWordFilter();
    void setupLanguage();
    void setupAgentFilter();
    void setupSheet();
    void showRegisterView();
    void lunchMaxLoadingII();
    void unloadPath();
    void tearDown();
    void fail(const std::string& text);
    void toView(int percent);
    void reportStep(const std::string& step);

    ambrel::util::XmlElement config_;
    ambrel::RecordRef userInfo_;
    std::shared_ptr<ambrel::Stage> stage_;
    std::function<void()> complete_;
    Report report_;
    std::shared_ptr<loading::SmallLoading> small_;
    std::shared_ptr<RegisterLoading> register_;
    std::optional<std::string> wordList_, agentList_, language_;
    int done_ = 0, needed_ = 0;
    bool setUp_ = false, created_ = false, over_ = false;
    ambrel::SpriteRef backdrop_;
    ambrel::DisplayObjectRef screen_;
    std::shared_ptr<NormalLuncher> launch_;
};

} // namespace shell
