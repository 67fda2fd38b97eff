// The cost of telemetry's frame callback on a headless frame: the same stage
// (a few hundred boxes, one moving so that every frame renders) with
// telemetry started, against one with an empty enter-frame listener at the
// same priority (-1000). Both on a virtual clock moved 16 ms per frame, so
// the tick and the minute close run as often as on a device.
#include "launcher/TelemetriaApp.h"

#include "platform/core/Clock.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace ambrel;

namespace {

struct Palco {
    std::filesystem::path dir;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Sprite> movel;

    Palco() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ambrel-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        Paths::setStorageDirectory(dir);
        Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
        HostOptions o;
        o.headless = true;
        host = std::make_unique<HeadlessHost>(o);
        for (int i = 0; i < 300; ++i) {
            auto s = std::make_shared<Sprite>();
            s->graphics()->beginFill(0x204060 + i, 1);
            s->graphics()->drawRect(0, 0, 40, 30);
            s->graphics()->endFill();
            s->setX((i % 30) * 50);
            s->setY((i / 30) * 40);
            host->stage()->addChild(s);
        }
        movel = std::make_shared<Sprite>();
        movel->graphics()->beginFill(0xFF0000, 1);
        movel->graphics()->drawRect(0, 0, 20, 20);
        movel->graphics()->endFill();
        host->stage()->addChild(movel);
    }
    ~Palco() {
        launcher::TelemetriaApp::reinicia();
        host.reset();
        Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
        Paths::setStorageDirectory({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void quadro(int i) {
        movel->setX(i % 1500);
        Runtime::instance().advance(16);
        host->renderNow();
    }
};

void HeadlessFrameWithTelemetry(benchmark::State& state) {
    Palco p;
    auto base = makeRecord({{"login", Value("bench")}, {"ficha", Value("x")}, {"modo", Value("normal")}});
    launcher::TelemetriaApp::inicia(p.host->stage(), nullptr, "", base);
    int i = 0;
    for (auto _ : state) p.quadro(++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HeadlessFrameWithTelemetry)->Unit(benchmark::kMicrosecond);

void HeadlessFrameWithEmptyListener(benchmark::State& state) {
    Palco p;
    long chamadas = 0;
    auto vazio = Function::make([&] { ++chamadas; });
    p.host->stage()->addEventListener(Event::ENTER_FRAME, vazio, false, -1000);
    int i = 0;
    for (auto _ : state) p.quadro(++i);
    benchmark::DoNotOptimize(chamadas);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HeadlessFrameWithEmptyListener)->Unit(benchmark::kMicrosecond);

// The frame callback alone, as the cost run ("custo") measures it.
void FrameCallbackAlone(benchmark::State& state) {
    Palco p;
    auto base = makeRecord({{"login", Value("bench")}});
    launcher::TelemetriaApp::inicia(p.host->stage(), nullptr, "", base);
    Runtime::instance().advance(16);
    for (auto _ : state) launcher::TelemetriaApp::quadro();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrameCallbackAlone);

} // namespace

BENCHMARK_MAIN();
