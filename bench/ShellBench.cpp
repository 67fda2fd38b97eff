// Two of the shell's costs, each beside its yardstick in one run:
// - the md5 tables filled from a 20,000-item check list, against parsing the
//   same text alone (what the tables add to the XML reader);
// - a frame of the main loading screen on a 1600 x 720 stage, with the
//   development world's pictures, against a frame of one full-screen bitmap
//   (what the screen costs beyond one blit).
// The pictures come from the built game files (out/game/loadingnovo/) through
// a download hook of the bench's own, as the launcher's would serve them.
#include "shell/MD5Installer.h"
#include "shell/loading/MaxLoading.h"

#include "framework/core/ComponentSetting.h"

#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Clock.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/util/Xml.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace ambrel;
using com::quillsen::ui::ComponentSetting;

namespace {

constexpr int kItems = 20000;
constexpr int kStageW = 1600, kStageH = 720;

// A check list as the world builder writes it: the pictures and data files
// in the version part, the md5-tagged files in the check part.
std::string checkList() {
    std::string text = "<resources><version>";
    char md5[33];
    auto item = [&](int i) {
        std::snprintf(md5, sizeof md5, "%08x%08x%08x%08x", i * 2654435761u, i + 17u, i * 40503u, ~i);
        return "<Item name=\"img/p" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".png\" md5=\"" + md5 +
               "\"/>";
    };
    for (int i = 0; i < kItems * 3 / 4; ++i) text += item(i);
    text += "</version><g><check>";
    for (int i = kItems * 3 / 4; i < kItems; ++i) text += item(i);
    return text + "</check></g></resources>";
}

void clearTables() {
    ComponentSetting::md5Dic.clear();
    ComponentSetting::checkMD5.clear();
    ComponentSetting::MD5_OBJECT.clear();
}

void Md5TablesFromTheCheckList(benchmark::State& state) {
    const std::string text = checkList();
    for (auto _ : state) {
        state.PauseTiming();
        clearTables();
        state.ResumeTiming();
        shell::MD5Installer::fillTables(text, "http://127.0.0.1/res/");
    }
    if (ComponentSetting::md5Dic.size() != kItems) state.SkipWithError("the tables do not hold every item");
    clearTables();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(Md5TablesFromTheCheckList)->Unit(benchmark::kMillisecond);

void CheckListTextParsedAlone(benchmark::State& state) {
    const std::string text = checkList();
    for (auto _ : state) {
        auto doc = util::Xml::parse(text);
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(CheckListTextParsedAlone)->Unit(benchmark::kMillisecond);

std::filesystem::path gameFile(const std::string& name) {
    return std::filesystem::path(AMBREL_OUT_DIR) / "game" / name;
}

ByteArrayRef readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::make_shared<ByteArray>(util::Bytes(std::istreambuf_iterator<char>(in), {}));
}

// The download hook the screen's pictures ask for by name: the file of the
// built game files that the address names.
void registerPictureHook() {
    ClassBuilder<Object>("TavBaixa")
        .staticMethodRaw("carregaLoader",
                         [](const Args& a) -> Value {
                             auto loader = argAt(a, 0).as<Loader>();
                             const std::string url = argAt(a, 1).toString();
                             const auto at = url.find("/res/");
                             if (loader && at != std::string::npos)
                                 loader->loadBytes(readFile(gameFile(url.substr(at + 5))));
                             return Value();
                         })
        .registerIn(*ApplicationDomain::current());
}

struct Palco {
    std::unique_ptr<HeadlessHost> host;
    int i = 0;
    Palco() {
        Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
        registerPlatformClasses();
        HostOptions o;
        o.headless = true;
        o.screenWidth = o.stageWidth = kStageW;
        o.screenHeight = o.stageHeight = kStageH;
        host = std::make_unique<HeadlessHost>(o);
    }
    ~Palco() {
        host.reset();
        Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
    }
    // One frame of the shell's 25 a second, drawn.
    void quadro() {
        Runtime::instance().advance(40);
        host->renderNow();
    }
};

void MainLoadingFrameOnAWideStage(benchmark::State& state) {
    if (!std::filesystem::exists(gameFile("loadingnovo/barra.png"))) {
        state.SkipWithError("no built game files in out/game");
        return;
    }
    Palco p;
    registerPictureHook();
    ComponentSetting::RESOURCE_PATH = "http://127.0.0.1/res/";
    loading::MaxLoading::lang = "en";
    auto screen = loading::MaxLoading::Instance();
    // The start path's background in slot 0, as the normal path hands it.
    auto bg = std::make_shared<Loader>();
    bg->loadBytes(readFile(gameFile("background.jpg")));
    Runtime::instance().runUntil([&] { return bg->content() != nullptr; }, 10000, 10000);
    screen->addBgToMc(Value(makeRecord({{"url", Value("asset.loading.MainLoadingBg")}, {"bg", Value(bg->content())}})));
    screen->show(p.host->stage());
    screen->setProgress(60);
    // The pictures decode, the bar reaches its target, the first slide turn.
    for (int k = 0; k < 250; ++k) p.quadro();
    if (screen->slideIndex() == 0) {
        state.SkipWithError("the slide pictures did not load");
        return;
    }
    for (auto _ : state) p.quadro();
    state.SetItemsProcessed(state.iterations());
    screen->hide();
}
BENCHMARK(MainLoadingFrameOnAWideStage)->Unit(benchmark::kMicrosecond);

void OneFullScreenBitmapFrame(benchmark::State& state) {
    Palco p;
    auto picture = std::make_shared<Bitmap>(std::make_shared<BitmapData>(kStageW, kStageH, false, 0xFF3A2A12));
    p.host->stage()->addChild(picture);
    for (auto _ : state) {
        // A change every frame, so that every frame is drawn.
        picture->setX(p.i++ % 2);
        p.quadro();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OneFullScreenBitmapFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
