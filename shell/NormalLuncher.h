#pragma once
// Starts the game client: its core module "2.png" into the game code domain,
// the style archive of the language into the component factory, then the
// entry class by name, relaying the client's start-up progress to a loading
// view until the client reports its core set up. A failed start is reported
// and tried again, at most 4 times 2000 ms apart, each time asking the core
// anew; after the last the view goes and the message shows.
#include "shell/LaunchRules.h"

#include "platform/core/Record.h"
#include "platform/core/Timer.h"
#include "platform/display/Stage.h"
#include "platform/util/Xml.h"

#include <functional>
#include <memory>
#include <string>

namespace shell {

class NormalLuncher : public ambrel::Object {
public:
    static constexpr const char* UIMODULE_NAME = "mainloading";
    static constexpr const char* CORE_CODE = "2.png";
    static constexpr const char* BREVAN_CLASS_PATH = "brevan.lunch.Brevan";
    static constexpr const char* CONFIG_PARSER_CLASS = "brevan.lunch.ConfigParaser";
    static constexpr const char* STARTUP_LOADER_CLASS = "brevan.lunch.StartupResourcesLoader";
    static constexpr const char* UIMODULE_TYPES_CLASS = "brevan.datas.UIModuleTypes";
    static constexpr const char* kStartFailed = "Failed to resolve core DB, please refresh2.png";
    static constexpr const char* kArchiveFailed = "Failed to read the style archive xml.png";
    static constexpr const char* kGaveUp = "The game could not be started. Please try again later.";
    static constexpr int kMaxStarts = 4;
    static constexpr double kRetryMs = 2000;
    static constexpr std::size_t kMaxArchiveBytes = 32u << 20;
    static constexpr std::size_t kMaxArchiveEntries = 1000;
    static constexpr std::uint64_t kMaxArchiveInflated = 64ull << 20;

    // Shows a text in the shell's centre message (after the last failure).
    using Message = std::function<void(const std::string&)>;

    static std::shared_ptr<NormalLuncher> lunch(const ambrel::util::XmlElement& config,
                                                const ambrel::RecordRef& userInfo,
                                                const std::shared_ptr<ambrel::Stage>& stage,
                                                const ambrel::ObjectRef& view, std::function<void()> complete = nullptr,
                                                Message message = nullptr);

    int starts() const { return starts_; }
    bool done() const { return done_; }
    bool gaveUp() const { return gaveUp_; }

    // Reads every entry of the archive (after the header rule) as a style
    // sheet for the component factory; an entry that is not XML is skipped.
    // Throws for an archive that is missing, shorter than its header, not a
    // ZIP or empty.
    static int setupStyleArchive(const ambrel::util::Bytes& data, const std::string& listedMd5);
    // The md5 the check list's check part gives the file at `url`; empty when
    // the check part does not list it (a version-part entry alone carries no
    // header).
    static std::string checkedMd5(const std::string& url);

private:
    ambrel::FunctionRef progressTo(double base, double span, const std::string& name);
    void loadCore();
    void loadArchive();
    void onArchive(const ambrel::Value& content);
    void startClient();
    void failed(const std::string& report);
    void relay();
    void onSetupComplete();
    void toView(double value);
    void dropClient();

    ambrel::util::XmlElement config_;
    ambrel::RecordRef userInfo_;
    std::shared_ptr<ambrel::Stage> stage_;
    ambrel::ObjectRef view_;
    std::function<void()> complete_;
    Message message_;
    std::unique_ptr<StallWatchdog> watchdog_;
    ambrel::ObjectRef entry_, startupLoader_;
    ambrel::FunctionRef relay_, setupListener_;
    std::shared_ptr<ambrel::Timer> retry_;
    double lastTotal_ = std::nan("");
    double lastSub_ = std::nan("");
    std::string lastSubName_;
    int starts_ = 0;
    bool done_ = false, gaveUp_ = false;
};

} // namespace shell
