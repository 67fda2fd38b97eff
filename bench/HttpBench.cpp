// Fetching many small files from the development server 8 at a time:
// through URLLoader (driven by the frame loop) and, in the same run, with
// `curl --parallel --parallel-max 8`. bench/run-http.sh prepares the server.
// Also the cost of polling the engine when nothing is in flight.
//
//   bench_http --base-url=http://127.0.0.1:PORT --count=1000 [--size=1024] [benchmark flags]
//   (files are BASE/bench/fNNNN.bin)
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/URLLoader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// Sets both the loader slots and curl's --parallel-max, so the two sides run under the same limit.
constexpr int kParallel = 8;

std::string baseUrl;
int fileCount = 1000;
std::size_t fileSize = 1024;
// Mean milliseconds per pass, left here by the two fetch benchmarks for main's closing line; zero
// until one has a result.
double loaderMs = 0;
double curlMs = 0;

std::string fileUrl(int i) {
    char name[32];
    // Pads to at least four digits: 7 gives f0007.bin, 12345 gives f12345.bin.
    std::snprintf(name, sizeof name, "/bench/f%04d.bin", i);
    return baseUrl + name;
}

// Every file once, at most kParallel in flight; false when one failed.
bool fetchAllWithLoaders() {
    // next is the first file not yet started, done the number finished either way. With 1000 files
    // the slots start 0 to 7, and the first to finish takes 8.
    int next = 0, done = 0;
    bool ok = true;
    // Owns the loaders until the function returns, since the listeners hold only raw pointers.
    std::vector<URLLoaderRef> loaders;
    for (int slot = 0; slot < kParallel; ++slot) {
        auto loader = std::make_shared<URLLoader>();
        auto* raw = loader.get();
        // Copied into both listeners, yet all copies advance the same next by reference. With
        // fewer files than slots, the spare slots start nothing.
        auto startNext = [&, raw] {
            if (next < fileCount) raw->load(std::make_shared<URLRequest>(fileUrl(next++)));
        };
        loader->addEventListener(Event::COMPLETE, listener([&, raw, startNext](Event&) {
                                     if (!raw->data.isString() || raw->data.stringRef().size() != fileSize) ok = false;
                                     ++done;
                                     startNext();
                                 }));
        loader->addEventListener(IOErrorEvent::IO_ERROR, listener([&, startNext](Event&) {
                                     ok = false;
                                     // A failure counts as done too; otherwise done would never
                                     // reach fileCount and the wait would last until its limit.
                                     ++done;
                                     startNext();
                                 }));
        loaders.push_back(loader);
        startNext();
    }
    // The last argument limits the wait to 600000 ms of real time, ten minutes; the done check
    // below then turns a timeout into a failure.
    Runtime::instance().runUntil([&] { return done == fileCount; }, 1e12, 600000);
    return ok && done == fileCount;
}

void URLLoaderEightAtATime(benchmark::State& state) {
    Runtime::instance().resetForTests(std::make_shared<RealClock>());
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!fetchAllWithLoaders()) {
            state.SkipWithError("a file did not arrive whole");
            return;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    loaderMs = total / static_cast<double>(state.iterations());
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(fileCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void CurlParallelEight(benchmark::State& state) {
    auto config = std::filesystem::temp_directory_path() / ("ambrel-bench-curl-" + std::to_string(::getpid()) + ".cfg");
    {
        // The inner scope closes the file, so its whole text is on disk before curl reads it.
        std::ofstream out(config);
        for (int i = 0; i < fileCount; ++i) out << "url = \"" << fileUrl(i) << "\"\noutput = \"/dev/null\"\n";
    }
    // --fail makes an HTTP error status a failed transfer instead of a fetched error page.
    std::string command = "curl --silent --show-error --no-progress-meter --fail --parallel --parallel-max " +
                          std::to_string(kParallel) + " --config '" + config.string() + "'";
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The time includes starting the shell and curl on each pass.
        int rc = std::system(command.c_str());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0) {
            state.SkipWithError("curl failed");
            // Leaves the loop rather than the function, so that the config file is still removed.
            break;
        }
    }
    std::filesystem::remove(config);
    if (state.iterations() > 0) curlMs = total / static_cast<double>(state.iterations());
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(fileCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One frame's poll of the engine with nothing in flight: most frames of a
// run, the start-up's included.
void IdleEnginePoll(benchmark::State& state) {
    Runtime::instance().resetForTests(std::make_shared<RealClock>());
    auto& engine = HttpEngine::instance();
    for (auto _ : state) engine.poll();
}

// Matches only "name=" at the start of arg: "--count=50" gives "50", while a bare "--count"
// returns false and main rejects it as unknown.
bool takeOption(const std::string& arg, const std::string& name, std::string& value) {
    if (arg.rfind(name + "=", 0) != 0) return false;
    value = arg.substr(name.size() + 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Takes the benchmark library's own flags out of argv, so the loop below sees only the rest.
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (takeOption(arg, "--base-url", value)) baseUrl = value;
        else if (takeOption(arg, "--count", value)) fileCount = std::atoi(value.c_str());
        else if (takeOption(arg, "--size", value)) fileSize = static_cast<std::size_t>(std::atol(value.c_str()));
        else {
            std::cerr << "bench_http: unknown option " << arg << "\n";
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so "--count=abc" ends here as well.
    if (baseUrl.empty() || fileCount <= 0) {
        std::cerr << "usage: bench_http --base-url=http://127.0.0.1:PORT [--count=1000] [--size=1024] (see "
                     "bench/run-http.sh)\n";
        return 2;
    }

    benchmark::RegisterBenchmark("HttpEngine/idle_poll", IdleEnginePoll);
    // Real time matters for both fetch benchmarks: curl works in a child process and the loaders
    // wait on the network, so this process's CPU time would miss much of the cost.
    benchmark::RegisterBenchmark("URLLoader/8_at_a_time", URLLoaderEightAtATime)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("curl_parallel/8_at_a_time", CurlParallelEight)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A benchmark filter can leave one mean at zero; the line is then skipped, which also avoids
    // dividing by zero. 150 ms against 100 ms prints ratio 1.50, the loaders being slower.
    if (loaderMs > 0 && curlMs > 0) {
        std::printf("\n%d files of %zu bytes, 8 at a time: URLLoader %.1f ms, curl --parallel %.1f ms, ratio %.2f\n",
                    fileCount, fileSize, loaderMs, curlMs, loaderMs / curlMs);
    }
    return 0;
}
