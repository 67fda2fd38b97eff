// Event dispatch: one dispatcher with 1, 10 and 100 listeners, and a
// three-phase dispatch along a chain of 10 parents.
#include "platform/core/EventDispatcher.h"

#include <benchmark/benchmark.h>

using namespace ambrel;

namespace {

// A dispatcher whose eventParent gives dispatch the next ancestor up; lock() yields null on the
// root, whose parent is never set, and that ends the chain.
class Node : public EventDispatcher {
public:
    std::shared_ptr<EventDispatcher> eventParent() const override { return parent.lock(); }
    // Weak, so a child does not keep its ancestor alive; the bench's chain vector owns the nodes.
    std::weak_ptr<Node> parent;
};

void DispatchToListeners(benchmark::State& state) {
    auto target = std::make_shared<EventDispatcher>();
    long calls = 0;
    for (int i = 0; i < state.range(0); ++i) target->addEventListener("ping", listener([&](Event&) { ++calls; }));
    // Creating the event is part of the measured cost.
    for (auto _ : state) target->dispatchEvent(std::make_shared<Event>("ping"));
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
    // Counts listener calls, not dispatches: with 100 listeners this rate is 100 times the items
    // rate.
    state.counters["listener_calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(DispatchToListeners)->Arg(1)->Arg(10)->Arg(100);

// Capture on each of the 10 ancestors, the target, then bubbling back up:
// 21 listener calls per dispatch.
void ThreePhaseAlongTenParents(benchmark::State& state) {
    std::vector<std::shared_ptr<Node>> chain;
    long calls = 0;
    // Eleven nodes: chain[0] is the root, chain[10] the target.
    for (int i = 0; i < 11; ++i) {
        auto n = std::make_shared<Node>();
        if (!chain.empty()) n->parent = chain.back();
        chain.push_back(n);
    }
    for (int i = 0; i < 10; ++i) {
        chain[i]->addEventListener("ping", listener([&](Event&) { ++calls; }), true);
        chain[i]->addEventListener("ping", listener([&](Event&) { ++calls; }), false);
    }
    chain.back()->addEventListener("ping", listener([&](Event&) { ++calls; }));
    for (auto _ : state) chain.back()->dispatchEvent(std::make_shared<Event>("ping", true));
    // 10 capture + 1 target + 10 bubble = 21; without bubbling it would be 11.
    if (calls != 21 * static_cast<long>(state.iterations())) state.SkipWithError("a phase was skipped");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ThreePhaseAlongTenParents);

} // namespace

BENCHMARK_MAIN();
