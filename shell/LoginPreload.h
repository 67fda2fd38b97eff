#pragma once
// The background preload of the new-account path: while the player creates
// a character, the client's files are fetched at the lowest queued level (1,
// spared by the queue's bulk clear) and the client's own start-up loader is
// started, so the launch after the creation finds most of them answered.
// Three stages, each started at most once per run: the creation set (only
// when asked from the registration), the normal set (style archive and core),
// then, once the client's start-up loader says "coreUILoadComplete", the
// other set (its CORE and ARMY UI modules and "5.png"). A request that fails
// counts as done; a client class that is missing stops the preload silently
// (traced), and the launch handles the client.
#include "platform/core/Record.h"
#include "platform/util/Xml.h"

namespace ambrel {
class ApplicationDomain;
}

namespace shell {

class LoginPreload {
public:
    static constexpr const char* kClassName = "LoginPreload";
    static constexpr int kPriority = 1;
    static constexpr const char* CORE_UI_LOAD_COMPLETE = "coreUILoadComplete";
    static constexpr const char* OTHER_CODE = "5.png";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    enum class Stage { Creation = 0, Normal = 1, Other = 2 };

    // Kept for load (called at login). movieLoad: the load record the client's
    // config parser is handed (the shell movie's, when a loader holds it).
    static void setup(const ambrel::util::XmlElement& config, const ambrel::RecordRef& userInfo,
                      const ambrel::ObjectRef& movieLoad = nullptr);
    // Waits for the resource check list, then runs the stages.
    static void load(bool fromRegister = true);
    // Drops the configuration, the login record and the stage in progress.
    static void dispose();

    static bool started(Stage stage);
    static bool done(Stage stage);
    static void reset(); // a fresh code domain in tests
};

} // namespace shell
