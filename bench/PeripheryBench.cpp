// Two of the shell's periphery costs, each beside its yardstick in one run:
// - the test bridge's tavTree in mode "tudo" over 20,000 objects twelve
//   levels deep, against a plain walk that reads each object's stage bounds
//   (what the lines, paths and checks add to the walk itself);
// - 1,000 clicks on a target twenty levels deep while the sell-click fix
//   listens on the stage (the client loaded, its bag not selling), against
//   the same clicks with no listener (what the fix costs a click that it
//   lets pass).
#include "shell/Loading.h"

#include "framework/loader/DisplayLoader.h"

#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Function.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/LoaderContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace ambrel;

namespace {

constexpr int kObjects = 20000, kDepth = 12, kClickDepth = 20, kClicks = 1000;

// Window and stage get the same size. Each bench makes its own host, so no tree or listener on one
// stage reaches another bench.
std::unique_ptr<HeadlessHost> headless() {
    HostOptions o;
    o.headless = true;
    o.screenWidth = o.stageWidth = 1000;
    o.screenHeight = o.stageHeight = 600;
    return std::make_unique<HeadlessHost>(o);
}

// The position is relative to the parent the caller adds the box to, so nested boxes add up their
// offsets.
std::shared_ptr<Sprite> box(double x, double y) {
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(0x336699);
    s->graphics()->drawRect(0, 0, 8, 8);
    s->graphics()->endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

// Chains of twelve boxes side by side on the stage: 20,004 objects.
void buildTree(Stage& stage) {
    // The last chain to start is 1666, since 1666 * 12 = 19992 is still below 20000; that makes
    // 1667 chains.
    for (int chain = 0; chain * kDepth < kObjects; ++chain) {
        // A hundred chains to a row, 9 px apart: chain 1666 starts at x = 66 * 9 = 594, y = 16 * 9
        // = 144, well inside the 1000 x 600 stage.
        auto top = box((chain % 100) * 9.0, (chain / 100) * 9.0);
        stage.addChild(top);
        // A plain pointer is enough here, because each box is kept alive by the parent it was
        // added to.
        DisplayObjectContainer* parent = top.get();
        for (int d = 1; d < kDepth; ++d) {
            auto b = box(0.1, 0.1);
            parent->addChild(b);
            parent = b.get();
        }
    }
}

void TavTreeEverythingOver20000Objects(benchmark::State& state) {
    auto host = headless();
    buildTree(*host->stage());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string answer = shell::Loading::tavTree(*host->stage(), "0", "", "tudo");
        bytes = answer.size();
        benchmark::DoNotOptimize(answer.data());
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
    // The constant 20,000 serves as the count in both tree benches, so their rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(TavTreeEverythingOver20000Objects)->Unit(benchmark::kMillisecond);

void PlainWalkReadingStageBounds(benchmark::State& state) {
    auto host = headless();
    buildTree(*host->stage());
    const Stage& stage = *host->stage();
    for (auto _ : state) {
        double sum = 0;
        // A stack of its own instead of recursion. It starts with the stage, so the stage's own
        // bounds are read too.
        std::vector<const DisplayObject*> stack{&stage};
        while (!stack.empty()) {
            const DisplayObject* o = stack.back();
            stack.pop_back();
            // The sum has no meaning; it gives each bounds reading a use, so that none can be
            // optimized away.
            sum += o->getBounds(stage).width;
            if (const auto* c = o->asContainer())
                for (const auto& k : c->children()) stack.push_back(k.get());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PlainWalkReadingStageBounds)->Unit(benchmark::kMillisecond);

// What clicks registers as "bag.helper.BagHelper": isSelling stays false throughout, so the fix
// has no sale to act on.
class NotSelling : public EventDispatcher {
public:
    static inline std::shared_ptr<NotSelling> one = std::make_shared<NotSelling>();
    bool isSelling = false;
};

// Both click benches run this same body and differ only in whether the fix is added to the stage,
// so the domain, the tree and the target's own listener cost the same in each.
void clicks(benchmark::State& state, bool withFix) {
    auto host = headless();
    auto& stage = *host->stage();
    auto shellMain = std::make_shared<shell::Loading>();
    stage.addChild(shellMain);
    // A new child domain for each run, so the bag class is registered there and not in the current
    // domain, which outlives the bench.
    auto game = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    ClassBuilder<NotSelling>("bag.helper.BagHelper")
        .staticProperty(
            "instance", +[]() -> std::shared_ptr<NotSelling> { return NotSelling::one; })
        .variable("isSelling", &NotSelling::isSelling)
        .registerIn(*game);
    // The context is static state of DisplayLoader, so it is set back to null at the end of the
    // run.
    com::quillsen::loader::DisplayLoader::setContext(std::make_shared<LoaderContext>(false, game));
    // Bound once and kept, so that the removal below passes the very function that was added.
    FunctionRef fix = Function::bind(shellMain, &shell::Loading::sellClickFix);
    // The last argument asks for the capture phase: the stage hears the click on its way down,
    // before the target does. The removal has to give the same value to match.
    if (withFix) stage.addEventListener(MouseEvent::CLICK, fix, true);
    DisplayObjectContainer* parent = &stage;
    std::shared_ptr<Sprite> target;
    // Each box goes inside the one before, so target ends as the innermost, with 19 boxes between
    // it and the stage.
    for (int d = 0; d < kClickDepth; ++d) {
        target = box(0, 0);
        parent->addChild(target);
        parent = target.get();
    }
    int heard = 0;
    // The listener holds heard by reference, so heard must outlive the last dispatch.
    target->addEventListener(MouseEvent::CLICK, Function::make([&heard] { ++heard; }));
    for (auto _ : state) {
        // A new event for each click; its allocation is part of the time in both benches.
        for (int i = 0; i < kClicks; ++i) target->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
    }
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * kClicks);
    if (withFix) stage.removeEventListener(MouseEvent::CLICK, fix, true);
    com::quillsen::loader::DisplayLoader::setContext(nullptr);
}

void ThousandClicksWithTheSellClickFixListening(benchmark::State& state) { clicks(state, true); }
BENCHMARK(ThousandClicksWithTheSellClickFixListening)->Unit(benchmark::kMicrosecond);

void ThousandClicksWithoutAListener(benchmark::State& state) { clicks(state, false); }
BENCHMARK(ThousandClicksWithoutAListener)->Unit(benchmark::kMicrosecond);

} // namespace

// Written out instead of using BENCHMARK_MAIN, because the platform's classes have to be in the
// current domain before the first bench makes a host.
int main(int argc, char** argv) {
    registerPlatformClasses(*ApplicationDomain::current());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
