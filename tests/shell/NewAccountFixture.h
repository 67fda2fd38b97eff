#pragma once
// The shell's new-account path as the launcher starts it for "teste" (an
// account without a character) in Portuguese ("zh_cn"), against a
// development server, headless on the accelerated clock. The character is
// created as a person does it, by taps and keys on the creation screen's
// views, found by their qualified class names.
#include "ShellRoadFixture.h"

#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/TextField.h"
#include "platform/util/Trace.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace shelltest {

// A file of the served world for one test, put back as it was afterwards.
class WorldFile {
public:
    WorldFile(const std::filesystem::path& www, const std::string& relative, const std::string& bytes)
        : path_(www / relative) {
        if (std::filesystem::exists(path_)) {
            std::ifstream in(path_, std::ios::binary);
            before_ = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::filesystem::create_directories(path_.parent_path());
        write(bytes);
    }
    ~WorldFile() {
        if (before_) write(*before_);
        else std::filesystem::remove(path_);
    }
    WorldFile(const WorldFile&) = delete;
    WorldFile& operator=(const WorldFile&) = delete;

private:
    void write(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path path_;
    std::optional<std::string> before_;
};

class NewAccountFixture : public ShellRoadFixture {
protected:
    static constexpr const char* kLanguage = "zh_cn";
    static inline const std::string kModulePath = "/res/ui/zh_cn/swf/mainloadingii.swf";
    static inline const std::string kWordListPath = "/template/zip_dirty.txt";
    static inline const std::string kAgentListPath = "/template/proxy_dirty.txt";
    static inline const std::string kLanguagePath = "/res/ui/zh_cn/language.txt";

    std::filesystem::path www() { return server->worldDir() / "www"; }
    void startTeste(const ambrel::RecordRef& extra = nullptr) {
        auto params = ambrel::makeRecord({{"idioma", ambrel::Value(kLanguage)}});
        if (extra)
            for (auto& [k, v] : extra->entries()) params->set(k, v);
        start("teste", token("teste", "senha2"), params);
    }
    // Runs until the creation screen shows (false when the path stopped first).
    bool toCreation() {
        return runTo([&] { return loading->step() == "creation" || loading->step() == "failed"; }) &&
               loading->step() == "creation";
    }
    std::shared_ptr<ambrel::DisplayObjectContainer> layer(int type) {
        return com::quillsen::ui::LayerManager::Instance()->getLayerByType(type);
    }
    std::vector<ambrel::DisplayObjectRef> layerChildren(int type) {
        auto l = layer(type);
        return l ? l->children() : std::vector<ambrel::DisplayObjectRef>{};
    }
    ambrel::DisplayObjectRef screen() {
        auto path = shell::RegisterLuncher::current();
        return path ? path->screen() : nullptr;
    }

    // Every display object below root (root included) of that class
    // ("register.RoleItem", reported as "register::RoleItem").
    static std::vector<ambrel::DisplayObjectRef> allOfClass(const ambrel::DisplayObjectRef& root,
                                                            const std::string& qualifiedName) {
        const std::string className = ambrel::toReportedName(qualifiedName);
        std::vector<ambrel::DisplayObjectRef> out;
        std::function<void(const ambrel::DisplayObjectRef&)> walk = [&](const ambrel::DisplayObjectRef& d) {
            if (!d) return;
            if (d->qualifiedClassName() == className) out.push_back(d);
            if (auto c = std::dynamic_pointer_cast<ambrel::DisplayObjectContainer>(d))
                for (auto& child : c->children()) walk(child);
        };
        walk(root);
        return out;
    }
    static ambrel::DisplayObjectRef firstOfClass(const ambrel::DisplayObjectRef& root, const std::string& className) {
        auto all = allOfClass(root, className);
        return all.empty() ? nullptr : all.front();
    }

    // Lets the frames run for ms of virtual time, as a person waits.
    void frames(double ms) {
        for (double t = 0; t < ms; t += 40) ambrel::Runtime::instance().advance(40);
    }
    void tap(const ambrel::DisplayObject& d) {
        auto b = d.getBounds(*stage);
        host->tap(b.x + b.width / 2, b.y + b.height / 2);
        ambrel::Runtime::instance().runFrame();
    }

    // ---- the real creation screen, as a person uses it

    ambrel::DisplayObjectRef roleTile(int index) {
        for (auto& tile : allOfClass(stage, "register.RoleItem"))
            if (ambrel::getMember(tile, "index").toInt32() == index) return tile;
        return nullptr;
    }
    ambrel::DisplayObjectRef nameView() { return firstOfClass(stage, "register.InputNameView"); }
    std::shared_ptr<ambrel::TextField> nameField() {
        auto view = nameView();
        return view ? ambrel::getMember(view, "inputTxt").as<ambrel::TextField>() : nullptr;
    }
    // The name panel's alert line: its text display that is not the field.
    std::string alertText() {
        auto field = nameField();
        for (auto& t : allOfClass(nameView(), "com.quillsen.ui.text.FilterFrameText"))
            if (t != field)
                if (auto f = std::dynamic_pointer_cast<ambrel::TextField>(t)) return f->text();
        return {};
    }
    // Taps role 3, confirms and waits for the name panel and its focus.
    ::testing::AssertionResult toNamePanel() {
        auto tile = roleTile(3);
        if (!tile) return ::testing::AssertionFailure() << "no register.RoleItem of index 3";
        tap(*tile);
        frames(800);
        auto choose = firstOfClass(stage, "register.ChooseView");
        auto confirm = firstOfClass(choose, "com.quillsen.ui.controls.IconButton");
        if (!confirm) return ::testing::AssertionFailure() << "no confirm button in register.ChooseView";
        tap(*confirm);
        frames(1200);
        auto field = nameField();
        if (!field || !field->stage()) return ::testing::AssertionFailure() << "the name panel did not come in";
        return ::testing::AssertionSuccess();
    }
    void clearName() {
        if (auto f = nameField())
            for (std::size_t i = f->text().size() + 1; i-- > 0;) host->key(8);
    }
    // Types the name and presses Enter; no frame runs after it, so nothing of
    // an answer has arrived yet.
    void enterName(const std::string& name) {
        clearName();
        host->type(name);
        host->key(13);
    }

    // Creates the character: role 3, the name and Enter.
    ::testing::AssertionResult createCharacter(const std::string& name = " Aurelia ") {
        if (auto r = toNamePanel(); !r) return r;
        enterName(name);
        return ::testing::AssertionSuccess();
    }

    // A world of its own for a run that creates the character, which then
    // stays the account's (the shell stopped before).
    void freshWorld() {
        own_ = std::make_unique<ambrel::testing::DevServer>(ambrel::testing::DevServer::demoWithoutUpdate().dump());
        server = own_.get();
    }

    std::unique_ptr<ambrel::testing::DevServer> own_;
};

template <class Fixture = NewAccountFixture> class NewAccountOnDemoWorld : public DemoWorldSuite<Fixture> {
protected:
    ambrel::testing::DevServer& world() override { return *this->demoWorld; }
};

} // namespace shelltest
