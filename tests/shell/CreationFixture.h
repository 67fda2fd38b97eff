#pragma once
// The character creation screen on a real 1000 x 600 headless stage, on the
// virtual clock: the shell's classes registered as its module registers them
// (in the application's domain, which each test gets back empty, as the
// shell's road tests do), the demo world's built UI module
// "mainloadingii" loaded from its movie (signed, with the build's code key
// trusted), and the shell's own sheet "mainloadingii" set up.
#include "shell/Loading.h"
#include "shell/manager/FilterWordManager.h"
#include "shell/manager/LanguageMgr.h"
#include "shell/register/MainFigureView.h"
#include "shell/register/RegisterUIConfig.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"
#include "framework/ui/core/ComponentFactory.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Events.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/util/Trace.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace creationtest {

namespace fs = std::filesystem;

inline ambrel::util::Bytes readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The translations the tests show, in Portuguese ("zh_cn") and English.
inline std::map<std::string, std::string> alertTexts(const std::string& language) {
    const std::string p = "noviceII.node.AddUserNameFrame.";
    if (language == "en")
        return {{p + "describt01", "Give your hero a name."},
                {p + "describt02", "The name cannot be empty."},
                {p + "describt03", "The name is too short."},
                {p + "describt04", "The name is too long."},
                {p + "describt05", "The name holds a word or sign that is not allowed."},
                {p + "describt09", " Use 4 to 12 letters."}};
    return {{p + "describt01", "Dê um nome ao seu herói."},
            {p + "describt02", "O nome não pode ficar vazio."},
            {p + "describt03", "O nome é curto demais."},
            {p + "describt04", "O nome é longo demais."},
            {p + "describt05", "O nome tem uma palavra ou um sinal proibido."},
            {p + "describt09", " Use de 4 a 12 letras."}};
}

class CreationFixture : public ambrel::testsupport::FrameworkTest {
protected:
    CreationFixture() : FrameworkTest(ambrel::testsupport::FrameworkHome::Application) {
        using namespace ambrel;
        fs::copy_file(fs::path(AMBREL_OUT_DIR) / "app" / "code-keys.txt", storage.app() / "code-keys.txt");
        manager::LanguageMgr::reset();
        manager::FilterWordManager::reset();
        context_ = std::make_shared<ExecutionContext>("shell");
        scope_.emplace(context_);
        // As the shell's module registers its classes when it loads.
        shell::registerShellClasses(domain);
        host = testsupport::headlessScreen();
        stage = host->stage();
        com::quillsen::toplevel::StageReferance::setup(stage);
        ExecutionContext::root()->setErrorSink(
            [this](std::exception_ptr, const std::string& message) { uncaught.push_back(message); });
        context_->setErrorSink([this](std::exception_ptr, const std::string& message) { uncaught.push_back(message); });
    }
    ~CreationFixture() override {
        if (view) view->dispose();
        view.reset();
        manager::LanguageMgr::reset();
        manager::FilterWordManager::reset();
        scope_.reset();
        context_->stop();
    }

    // The built UI module of that language, loaded into the shell's domain.
    void loadModule(const std::string& language = "zh_cn") {
        using namespace ambrel;
        auto loader = std::make_shared<Loader>();
        auto ctx = std::make_shared<LoaderContext>(false, domain);
        ctx->allowCodeImport = true;
        std::string end;
        loader->contentLoaderInfo()->addEventListener(Event::COMPLETE, Function::make([&end] { end = "complete"; }));
        loader->contentLoaderInfo()->addEventListener(IOErrorEvent::IO_ERROR,
                                                      Function::make([&end] { end = "ioError"; }));
        const auto movie = fs::path(AMBREL_OUT_DIR) / "demo" / ("mainloadingii-" + language + ".swf");
        loader->loadBytes(std::make_shared<ByteArray>(readAll(movie)), ctx);
        for (int i = 0; i < 20 && end.empty(); ++i) Runtime::instance().runFrame();
        ASSERT_EQ(end, "complete") << movie;
        loaders_.push_back(loader);
    }

    void setupSheet() {
        com::quillsen::ui::ComponentFactory::Instance()->setup(register_::RegisterUIConfig().getXML().root());
    }

    // The translation table as the new-account path fills it.
    void translations(const std::map<std::string, std::string>& texts) {
        auto table = std::make_shared<ambrel::Record>();
        for (const auto& [id, text] : texts) table->set(id, ambrel::Value(text));
        if (!texts.count(manager::FilterWordManager::channelIds().front()))
            table->set(manager::FilterWordManager::channelIds().front(), ambrel::Value("Equipe"));
        manager::LanguageMgr::setup(ambrel::Value(ambrel::makeRecord({{"languages", ambrel::Value(table)}})));
    }

    // The shell's word filter with a small list: "#" and "$" unusable,
    // "admin" a forbidden name word, and the first channel named "Equipe" in
    // the translation table (see translations()).
    void standInWordFilter() {
        manager::FilterWordManager::setUnableChar("#$");
        manager::FilterWordManager::setNICKADDWORDS({"admin"});
    }

    std::shared_ptr<ambrel::Record> userInfo() {
        return ambrel::makeRecord({{"user", ambrel::Value("teste")},
                                   {"userId", ambrel::Value(1002)},
                                   {"playfb", ambrel::Value("0")},
                                   {"site", ambrel::Value("local")},
                                   {"key", ambrel::Value("0123456789abcdef0123456789abcdef")}});
    }

    // The screen on the stage, as the new-account path shows it.
    void showScreen(const ambrel::ObjectRef& info = nullptr, const ambrel::util::XmlElement& config = {}) {
        auto record = info ? info : std::static_pointer_cast<ambrel::Object>(userInfo());
        view = register_::MainFigureView::create(record, ambrel::Function::make([this] { ++createdCalls; }), config);
        stage->addChild(view);
    }

    void frames(int n, double ms = 40) {
        for (int i = 0; i < n; ++i) ambrel::Runtime::instance().advance(ms);
    }
    void shot(const std::string& name) {
        auto dir = fs::path(AMBREL_OUT_DIR) / "shots";
        fs::create_directories(dir);
        host->renderPng((dir / name).string());
    }
    // The stage point of a point of `o`.
    static ambrel::Point onStage(const ambrel::DisplayObjectRef& o, double x, double y) {
        return o->localToGlobal({x, y});
    }

    ambrel::testsupport::TempStorage storage;
    std::shared_ptr<ambrel::ExecutionContext> context_;
    std::optional<ambrel::ExecutionContext::Scope> scope_;
    std::unique_ptr<ambrel::HeadlessHost> host;
    std::shared_ptr<ambrel::Stage> stage;
    std::vector<std::shared_ptr<ambrel::Loader>> loaders_;
    register_::MainFigureViewRef view;
    int createdCalls = 0;
    std::vector<std::string> uncaught;
};

} // namespace creationtest
