// The UI gallery movie. Its code carries the UI framework as the shell's
// does; its document class "Gallery" plays the shell's part when it arrives
// on the stage (stage reference, layers, the movie's domain as the modules'
// load context and the UI source, the resource path and language from its
// start parameters, its style sheet in the factory) and runs its scenes one
// by one when the gallery program asks by name (`runScene`), with the
// program's driver functions for input, time and pictures.
#include "GalleryParts.h"
#include "GalleryStyle.h"
#include "Scenes.h"

#include "framework/effect/FrameworkClasses.h"
#include "framework/utils/ClassUtils.h"
#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/core/StageReferance.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/tip/ShowTipManager.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/ExecutionContext.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/loader/LoaderContext.h"
#include "platform/movie/ModuleHost.h"
#include "platform/util/Trace.h"

namespace {

using namespace ambrel;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::ui::LayerManager;

struct ModuleState {
    DomainRef domain;
    ContextRef context;
    RecordRef parameters;
    std::weak_ptr<class Gallery> gallery;
};
ModuleState& moduleState() {
    static ModuleState s;
    return s;
}

class Gallery : public Sprite {
public:
    static constexpr const char* kClassName = "Gallery";

    static ClassRef declareClass(ApplicationDomain& domain) {
        return ClassBuilder<Gallery>(kClassName)
            .base(Sprite::kClassName)
            .factory([](const Args&) {
                auto g = std::make_shared<Gallery>();
                g->build();
                moduleState().gallery = g;
                return g;
            })
            .staticMethod("ready", &Gallery::ready)
            .staticMethod("sceneNames", &Gallery::sceneNames)
            .staticMethod("aloneSceneNames", &Gallery::aloneSceneNames)
            .staticMethodRaw("runScene",
                             [](const Args& a) -> Value {
                                 return Value(runScene(argAt(a, 0).toString(), argAt(a, 1).as<Record>()));
                             })
            .registerIn(domain);
    }

    // Whether the shell's part is done (the document is on the stage).
    static bool ready() {
        auto g = moduleState().gallery.lock();
        return g && g->started_;
    }

    static std::string sceneNames() {
        std::string out;
        for (auto& s : gallery::scenes())
            if (!s.alone) out += (out.empty() ? "" : ",") + s.name;
        return out;
    }

    // The scenes that need a process of their own.
    static std::string aloneSceneNames() {
        std::string out;
        for (auto& s : gallery::scenes())
            if (s.alone) out += (out.empty() ? "" : ",") + s.name;
        return out;
    }

    // Runs one scene as this movie's code; "" when every check held, else
    // what failed.
    static std::string runScene(const std::string& name, const RecordRef& driverFunctions) {
        auto g = moduleState().gallery.lock();
        if (!g || !g->started_) return "the gallery is not on the stage";
        const gallery::Scene* scene = nullptr;
        for (auto& s : gallery::scenes())
            if (s.name == name) scene = &s;
        if (!scene) return "no scene named " + name;
        ExecutionContext::Scope scope(moduleState().context);
        gallery::Driver driver(driverFunctions);
        g->title_->setText(scene->name + ": " + scene->title);
        gallery::SceneContext ctx{driver, g->board_};
        std::string failure;
        try {
            scene->run(ctx);
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = "failed";
        }
        g->takeDown();
        return failure;
    }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    void build() {
        auto g = graphics();
        g->beginFill(0x140C08);
        g->drawRect(0, 0, 1000, 600);
        g->endFill();
        g->beginFill(0x2A1A10);
        g->drawRect(0, 0, 1000, 44);
        g->endFill();
        title_ = gallery::caption("Ambrel UI gallery", 20, 0xFFE186u, 960);
        title_->setX(20);
        title_->setY(8);
        addChild(title_);
        board_ = std::make_shared<Sprite>();
        addChild(board_);
        addEventListener(Event::ADDED_TO_STAGE, listener<Event>([this](Event&) { start(); }));
    }

    // The shell's part of the start, in the shell's order.
    void start() {
        if (started_ || !stage()) return;
        auto& m = moduleState();
        com::quillsen::toplevel::StageReferance::setup(stage());
        LayerManager::Instance()->setup(stage());
        com::quillsen::ui::ShowTipManager::Instance()->setup();
        auto context = std::make_shared<LoaderContext>(false, m.domain);
        context->allowCodeImport = true;
        com::quillsen::loader::DisplayLoader::setContext(context);
        com::quillsen::utils::ClassUtils::setUiSourceDomain(m.domain);
        auto param = [&](const char* name) {
            return m.parameters ? m.parameters->get(name).toString() : std::string();
        };
        ComponentSetting::RESOURCE_PATH = param("resourcePath");
        ComponentSetting::BACKUP_RESOURCE_PATH = ComponentSetting::RESOURCE_PATH;
        ComponentSetting::LANGUAGE = param("language");
        com::quillsen::loader::LoaderSavingManager::setup();
        ComponentFactory::Instance()->setup(gallery::GalleryStyle::getXML().root());
        started_ = true;
    }

    // After a scene, pass or fail: the layers that hold exhibits and the
    // board are emptied (the game layer 8 and the UI layer 4 keep their
    // sub-layers). A scene that resized the screen sizes it back itself.
    void takeDown() {
        auto lm = LayerManager::Instance();
        for (int type : {7, 0, 1, 2, 3, 9, 5, 6}) {
            try {
                lm->cleanLayerByType(type);
            } catch (const std::exception& e) {
                util::trace(std::string("gallery: cleaning layer ") + std::to_string(type) + ": " + e.what());
            }
        }
        while (board_->numChildren() > 0) board_->removeChildAt(0);
        title_->setText("Ambrel UI gallery");
    }

    bool started_ = false;
    TextFieldRef title_;
    SpriteRef board_;
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    auto& m = moduleState();
    m.domain = host.domain();
    m.context = host.context();
    m.parameters = host.parameters();
    auto& d = *host.domain();
    // The frameworks this movie carries, in its own code domain, as the
    // shell registers them; then the movie's own classes.
    com::quillsen::registerFrameworkClasses(d);
    gallery::registerGalleryParts(d);
    Gallery::declareClass(d);
}
