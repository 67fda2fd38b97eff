// The resource framework against the platform underneath it, side by side in
// one run, on the development server (bench/run-resource.sh starts it):
//   - warm: N generated files answered by LoaderManagerII from the disk
//     cache's copies pinned by md5 (no request), against reading the same data
//     files with the asynchronous FileStream (3 at a time like the queue's
//     fetchers, and all at once);
//   - cold: the same files fetched through the queue into a fresh cache,
//     timed until the last store is durable (the stores settled, then one
//     sync of the storage's file system) and until the last answer, against
//     plain URLLoader fetches 3 at a time, against the same fetches each
//     written straight into its files on arrival and then one sync (the
//     floor of any cache keeping a file per entry), and through a queue that
//     has no disk cache to consult or fill; beside each, the time the frame loop
//     spent inside its frames (not waiting for work): the queue with the
//     cache less the queue without it is what the cache's stores cost the
//     frame loop;
//   - the start of a disk cache holding 5000 entries.
// bench/run-resource.sh builds it in Release, builds the world and runs it.
//
//   bench_resource --base-url=http://127.0.0.1:PORT --www=WORLD/www [--count=200] [--size=4096]
//                  [--entries=5000] [benchmark flags]
//   (files are BASE/bench/fNNNN.png, their bytes WORLD/www/bench/fNNNN.png)
#include "framework/effect/FrameworkClasses.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "launcher/TavCacheDisco.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Clock.h"
#include "platform/core/Events.h"
#include "platform/core/Function.h"
#include "platform/core/Runtime.h"
#include "platform/fs/File.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Paths.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Digest.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ambrel;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::data::LoaderInfo;
using launcher::TavCacheDisco;
namespace fs = std::filesystem;

namespace {

// As many at a time as the queue has fetchers.
constexpr int kParallel = static_cast<int>(LoaderManagerII::kQueueFetchers);
constexpr double kRealLimitMs = 600000;

int fileCount = 200;
std::size_t fileSize = 4096;
int entryCount = 5000;

std::string baseUrl;
fs::path wwwDir;
fs::path storageRoot;
std::vector<std::string> urls;
std::vector<std::string> md5s;
std::map<std::string, double> meanMs;
DomainRef launcherDomain;
DomainRef frameworkDomain;

// The disk cache as the fetcher finds it by name, each operation forwarded to
// the launcher's: it adds up the time the frame loop spends inside guarda, and
// can store nothing (the same fetch with the cache consulted but not filled,
// so that the frame loop's time with and without the stores compare).
bool storesOn = true;
double guardaMs = 0;

void registerTimedCache(ApplicationDomain& domain) {
    ClassBuilder<Object>("TavCacheDisco")
        .staticProperty(
            "ativo", +[]() { return TavCacheDisco::ativo(); })
        .staticMethod(
            "naoExiste", +[](const std::string& u) { return TavCacheDisco::naoExiste(u); })
        .staticMethod(
            "marcaNaoExiste", +[](const std::string& u) { TavCacheDisco::marcaNaoExiste(u); })
        .staticMethod(
            "prontoAssinc", +[](const std::string& u, const Value& v,
                                const FunctionRef& cb) { return TavCacheDisco::prontoAssinc(u, v, cb); })
        .staticMethod(
            "leCopia", +[](const std::string& u, const FunctionRef& cb,
                           bool valida) { return TavCacheDisco::leCopia(u, cb, valida); })
        .staticMethod(
            "cabecalhos", +[](const std::string& u, const Value& v) { return TavCacheDisco::cabecalhos(u, v); })
        .staticMethod(
            "guarda",
            +[](const std::string& u, const Value& v, int status, const Value& h, const Value& b) {
                if (!storesOn) return b;
                auto t0 = std::chrono::steady_clock::now();
                auto kept = TavCacheDisco::guarda(u, v, status, h, b);
                guardaMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                return kept;
            })
        .registerIn(domain);
}

// The framework in a child domain of the launcher's, as a loaded shell has
// it, or in a domain of its own that has no disk cache to find.
void loadFramework(bool withCache) {
    frameworkDomain = std::make_shared<ApplicationDomain>(withCache ? launcherDomain : nullptr);
    com::quillsen::registerFrameworkClasses(*frameworkDomain);
    LoaderManagerII::resetForTests();
}

std::string filePath(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "bench/f%04d.png", i);
    return name;
}

// Requests the server has logged so far (its control endpoint).
std::size_t serverRequests() {
    httplib::Client client(baseUrl);
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    auto res = client.Get("/_control/log");
    if (!res || res->status != 200) return static_cast<std::size_t>(-1);
    auto log = nlohmann::json::parse(res->body, nullptr, false);
    return log.is_array() ? log.size() : static_cast<std::size_t>(-1);
}

bool runUntil(const std::function<bool()>& done) { return Runtime::instance().runUntil(done, 1e12, kRealLimitMs); }

// Frames until the cache's file work is done (waiting for it as the frame
// loop does, when it works on a thread of its own).
void settle() {
    auto& rt = Runtime::instance();
    runUntil([&] { return !rt.busy(); });
}

// One sync of the file system the storage is on: whatever was stored is
// durable once it returns.
void syncStorage() {
    int fd = ::open(storageRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

// The time the frame loop spends inside its frames, from the first thing a
// frame does (input) to the last (rendering), so not the waits for work.
class FrameMeter {
public:
    FrameMeter() {
        auto& rt = Runtime::instance();
        in_ = rt.addHook(Runtime::Hook::Input, [this] { start_ = std::chrono::steady_clock::now(); });
        out_ = rt.addHook(Runtime::Hook::Render, [this] {
            busyMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        });
    }
    ~FrameMeter() {
        Runtime::instance().removeHook(in_);
        Runtime::instance().removeHook(out_);
    }
    double busyMs() const { return busyMs_; }

private:
    std::uint64_t in_ = 0, out_ = 0;
    std::chrono::steady_clock::time_point start_;
    double busyMs_ = 0;
};

// A cache on an empty storage folder, as a first start has it, and a fresh
// queue. Each gets a folder of its own, all removed at the end: deleting
// thousands of files between passes would make the file system's inode
// allocation, not the cache, the cost of the next pass.
void freshCache() {
    static int made = 0;
    const auto dir = storageRoot / std::to_string(made++);
    fs::create_directories(dir);
    Paths::setStorageDirectory(dir);
    TavCacheDisco::redefine();
    TavCacheDisco::inicia();
    LoaderManagerII::resetForTests();
}

// Every file through the queue, pinned by its md5; false when one did not
// arrive whole.
bool loadAllThroughQueue() {
    int answered = 0;
    bool ok = true;
    auto complete = Function::make(Function::Impl([&](const Args& args) -> Value {
        auto bytes = argAt(args, 1).as<ByteArray>();
        if (!bytes || bytes->length() != fileSize) ok = false;
        ++answered;
        return Value();
    }));
    auto& queue = *LoaderManagerII::instance();
    for (int i = 0; i < fileCount; ++i) {
        auto vars = std::make_shared<URLVariables>();
        vars->set("rnd", md5s[static_cast<std::size_t>(i)]);
        queue.load(urls[static_cast<std::size_t>(i)], LoaderInfo::BYTE_LOADER, 8, complete, nullptr, nullptr, Value(),
                   vars);
    }
    if (!runUntil([&] { return answered == fileCount; })) return false;
    return ok;
}

// Runs `start(i)` for every file with at most `parallel` going; each calls
// `finish(ok)` once.
template <class Start> bool runAtATime(int parallel, Start start) {
    int next = 0, done = 0;
    bool ok = true;
    std::function<void()> startNext;
    auto finish = [&](bool whole) {
        if (!whole) ok = false;
        ++done;
        startNext();
    };
    startNext = [&] {
        if (next < fileCount) start(next++, finish);
    };
    for (int slot = 0; slot < parallel; ++slot) startNext();
    if (!runUntil([&] { return done == fileCount; })) return false;
    return ok;
}

template <class Body> void timed(benchmark::State& state, const std::string& name, Body body) {
    double total = 0, frames = 0;
    for (auto _ : state) {
        FrameMeter meter;
        auto t0 = std::chrono::steady_clock::now();
        if (!body(state)) {
            state.SkipWithError("a file did not arrive whole");
            return;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        frames += meter.busyMs();
    }
    if (state.iterations() > 0) {
        meanMs[name] = total / static_cast<double>(state.iterations());
        meanMs[name + "_frames"] = frames / static_cast<double>(state.iterations());
    }
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(fileCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// --- warm: copies on disk ---

void QueueWarm(benchmark::State& state) {
    const int before = TavCacheDisco::contadores().acertos;
    const auto requestsBefore = serverRequests();
    timed(state, "queue_warm", [](benchmark::State&) { return loadAllThroughQueue(); });
    // Every answer came from disk, none from the server.
    const auto served = TavCacheDisco::contadores().acertos - before;
    if (served != fileCount * static_cast<int>(state.iterations()) || serverRequests() != requestsBefore)
        state.SkipWithError("the warm run reached the network");
}

bool readWithFileStream(int parallel) {
    std::vector<std::shared_ptr<FileStream>> streams;
    return runAtATime(parallel, [&](int i, auto finish) {
        auto local = TavCacheDisco::arquivoLocal(urls[static_cast<std::size_t>(i)]);
        if (!local) {
            finish(false);
            return;
        }
        auto stream = std::make_shared<FileStream>();
        auto* raw = stream.get();
        stream->addEventListener(Event::COMPLETE, listener([raw, finish](Event&) {
                                     auto bytes = raw->readBytes();
                                     raw->close();
                                     finish(bytes.size() == fileSize);
                                 }));
        stream->addEventListener(IOErrorEvent::IO_ERROR, listener([finish](Event&) { finish(false); }));
        streams.push_back(stream);
        stream->openAsync(File::fromUrl(*local), FileMode::Read);
    });
}

void FileStreamWarm(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    timed(state, "filestream_warm_" + std::to_string(parallel),
          [parallel](benchmark::State&) { return readWithFileStream(parallel); });
}

// --- cold: from the server ---

void QueueCold(benchmark::State& state) {
    const bool stores = state.range(0) != 0;
    const std::string name = stores ? "queue_cold" : "queue_cold_no_stores";
    storesOn = stores;
    guardaMs = 0;
    double answered = 0, durable = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        syncStorage();
        freshCache();
        state.ResumeTiming();
        FrameMeter meter;
        auto t0 = std::chrono::steady_clock::now();
        if (!loadAllThroughQueue()) {
            state.SkipWithError("a file did not arrive whole");
            return;
        }
        auto t1 = std::chrono::steady_clock::now();
        settle();
        syncStorage();
        auto t2 = std::chrono::steady_clock::now();
        answered += std::chrono::duration<double, std::milli>(t1 - t0).count();
        durable += std::chrono::duration<double, std::milli>(t2 - t0).count();
        frames += meter.busyMs();
    }
    storesOn = true;
    if (state.iterations() > 0) {
        const auto n = static_cast<double>(state.iterations());
        meanMs[name + "_answered"] = answered / n;
        meanMs[name] = durable / n;
        meanMs[name + "_frames"] = frames / n;
        meanMs[name + "_guarda"] = guardaMs / n;
    }
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(fileCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The queue's own cost: the same fetch with no disk cache to consult or fill.
void QueueColdWithoutCache(benchmark::State& state) {
    loadFramework(false);
    timed(state, "queue_cold_no_cache", [](benchmark::State& st) {
        st.PauseTiming();
        LoaderManagerII::resetForTests();
        st.ResumeTiming();
        return loadAllThroughQueue();
    });
    loadFramework(true);
}

bool fetchWithLoaders() {
    std::vector<URLLoaderRef> loaders;
    return runAtATime(kParallel, [&](int i, auto finish) {
        auto loader = std::make_shared<URLLoader>();
        auto* raw = loader.get();
        loader->addEventListener(Event::COMPLETE, listener([raw, finish](Event&) {
                                     finish(raw->data.isString() && raw->data.stringRef().size() == fileSize);
                                 }));
        loader->addEventListener(IOErrorEvent::IO_ERROR, listener([finish](Event&) { finish(false); }));
        loaders.push_back(loader);
        loader->load(std::make_shared<URLRequest>(urls[static_cast<std::size_t>(i)] +
                                                  "?rnd=" + md5s[static_cast<std::size_t>(i)]));
    });
}

void URLLoaderCold(benchmark::State& state) {
    timed(state, "urlloader_cold", [](benchmark::State&) { return fetchWithLoaders(); });
}

// The least a cache keeping a file per entry can do to have the files
// durable: each answer written straight into a data file and a small
// metadata file beside it, on the frame loop, as it arrives (no temporary
// files, no renames, no order between data and metadata), then one sync of
// the file system. Timed until that sync returns.
bool writeDirect(int folder, const std::string& name, const char* bytes, std::size_t size) {
    int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool whole = ::write(fd, bytes, size) == static_cast<ssize_t>(size);
    ::close(fd);
    return whole;
}

void URLLoaderColdWrittenDirectly(benchmark::State& state) {
    static int made = 0;
    double total = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        syncStorage();
        const auto dir = storageRoot / ("direct" + std::to_string(made++));
        fs::create_directories(dir);
        int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        state.ResumeTiming();
        FrameMeter meter;
        auto t0 = std::chrono::steady_clock::now();
        bool ok = folder >= 0;
        std::vector<URLLoaderRef> loaders;
        ok = ok && runAtATime(kParallel, [&](int i, auto finish) {
            auto loader = std::make_shared<URLLoader>();
            auto* raw = loader.get();
            loader->addEventListener(Event::COMPLETE, listener([raw, finish, folder, i](Event&) {
                                         const auto& body = raw->data.stringRef();
                                         const auto name = "f" + std::to_string(i);
                                         const auto meta = md5s[static_cast<std::size_t>(i)] + "\n\n\n" +
                                                           std::to_string(body.size());
                                         finish(body.size() == fileSize &&
                                                writeDirect(folder, name + ".d", body.data(), body.size()) &&
                                                writeDirect(folder, name + ".m", meta.data(), meta.size()));
                                     }));
            loader->addEventListener(IOErrorEvent::IO_ERROR, listener([finish](Event&) { finish(false); }));
            loaders.push_back(loader);
            loader->load(std::make_shared<URLRequest>(urls[static_cast<std::size_t>(i)] +
                                                      "?rnd=" + md5s[static_cast<std::size_t>(i)]));
        });
        if (folder >= 0) {
            ::syncfs(folder);
            ::close(folder);
        }
        if (!ok) {
            state.SkipWithError("a file did not arrive whole or could not be written");
            return;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        frames += meter.busyMs();
    }
    if (state.iterations() > 0) {
        meanMs["direct_cold"] = total / static_cast<double>(state.iterations());
        meanMs["direct_cold_frames"] = frames / static_cast<double>(state.iterations());
    }
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(fileCount) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// --- the start of a full cache ---

void prepareFullCache();

void CacheStart(benchmark::State& state) {
    // Made once, outside the timing; it replaces the warm copies, so this
    // bench runs last.
    static bool prepared = false;
    if (!prepared) {
        prepareFullCache();
        prepared = true;
    }
    for (auto _ : state) {
        state.PauseTiming();
        TavCacheDisco::redefine();
        state.ResumeTiming();
        TavCacheDisco::inicia();
    }
    if (!TavCacheDisco::ativo() || !TavCacheDisco::tem(baseUrl + "/bench/e0.png", ""))
        state.SkipWithError("the cache did not start");
}

// Stores `entryCount` small entries (their data and metadata as the cache
// writes them) and waits for the writes.
void prepareFullCache() {
    settle();
    freshCache();
    for (int i = 0; i < entryCount; ++i) {
        const std::string url = baseUrl + "/bench/e" + std::to_string(i) + ".png";
        TavCacheDisco::guarda(url, Value(), 200, Value(), Value(std::make_shared<ByteArray>(std::string(512, 'e'))));
        if (i % 256 == 0) settle();
    }
    settle();
}

bool takeOption(const std::string& arg, const std::string& name, std::string& value) {
    if (arg.rfind(name + "=", 0) != 0) return false;
    value = arg.substr(name.size() + 1);
    return true;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ratio(const char* what, const std::string& a, const std::string& b) {
    if (meanMs.count(a) && meanMs.count(b) && meanMs[b] > 0)
        std::printf("%-44s %8.2f ms / %8.2f ms = %.2f\n", what, meanMs[a], meanMs[b], meanMs[a] / meanMs[b]);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (takeOption(arg, "--base-url", value)) baseUrl = value;
        else if (takeOption(arg, "--www", value)) wwwDir = value;
        else if (takeOption(arg, "--count", value)) fileCount = std::atoi(value.c_str());
        else if (takeOption(arg, "--size", value)) fileSize = static_cast<std::size_t>(std::atol(value.c_str()));
        else if (takeOption(arg, "--entries", value)) entryCount = std::atoi(value.c_str());
        else {
            std::cerr << "bench_resource: unknown option " << arg << "\n";
            return 2;
        }
    }
    if (baseUrl.empty() || wwwDir.empty() || fileCount <= 0 || fileSize == 0 || entryCount <= 0) {
        std::cerr << "usage: bench_resource --base-url=URL --www=DIR [--count=200] [--size=4096] [--entries=5000] (see "
                     "bench/run-resource.sh)\n";
        return 2;
    }

    for (int i = 0; i < fileCount; ++i) {
        urls.push_back(baseUrl + "/" + filePath(i));
        const auto bytes = readFile(wwwDir / filePath(i));
        if (bytes.size() != fileSize) {
            std::cerr << "bench_resource: " << (wwwDir / filePath(i)).string() << " is not of " << fileSize
                      << " bytes\n";
            return 1;
        }
        md5s.push_back(util::md5Hex(bytes));
    }

    std::string tmpl = (fs::temp_directory_path() / "ambrel-bench-resource-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::cerr << "bench_resource: no temporary folder\n";
        return 1;
    }
    const fs::path root = tmpl;
    storageRoot = root / "storage";
    fs::create_directories(root / "app");
    Paths::setApplicationDirectory(root / "app");
    Runtime::instance().resetForTests(std::make_shared<RealClock>());

    // The launcher's cache in the launcher's domain, the framework in a child
    // domain of it, as a loaded shell has them.
    launcherDomain = ApplicationDomain::current();
    registerTimedCache(*launcherDomain);
    loadFramework(true);

    // The warm copies: one cold pass stores every file with its md5.
    freshCache();
    if (!loadAllThroughQueue()) {
        std::cerr << "bench_resource: the first fetch failed\n";
        return 1;
    }
    settle();

    benchmark::RegisterBenchmark("warm/LoaderManagerII", QueueWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("warm/FileStream", FileStreamWarm)
        ->Arg(kParallel)
        ->Arg(fileCount)
        ->ArgName("at_a_time")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // A pass takes about a second: enough of them to average over.
    benchmark::RegisterBenchmark("cold/LoaderManagerII", QueueCold)
        ->Arg(1)
        ->Arg(0)
        ->ArgName("stores")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(4.0);
    benchmark::RegisterBenchmark("cold/LoaderManagerII_without_disk_cache", QueueColdWithoutCache)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("cold/URLLoader_3_at_a_time", URLLoaderCold)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("cold/URLLoader_written_directly_then_one_sync", URLLoaderColdWrittenDirectly)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    const std::string startName = "start/TavCacheDisco_inicia_" + std::to_string(entryCount);
    benchmark::RegisterBenchmark(startName.c_str(), CacheStart)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%d files of %zu bytes:\n", fileCount, fileSize);
    ratio("warm: queue / FileStream 3 at a time", "queue_warm", "filestream_warm_" + std::to_string(kParallel));
    ratio("warm: queue / FileStream all at once", "queue_warm", "filestream_warm_" + std::to_string(fileCount));
    ratio("cold: queue until durable / URLLoader", "queue_cold", "urlloader_cold");
    ratio("cold: queue until the last answer / URLLoader", "queue_cold_answered", "urlloader_cold");
    ratio("cold: queue without disk cache / URLLoader", "queue_cold_no_cache", "urlloader_cold");
    ratio("cold: URLLoader, written directly, one sync", "direct_cold", "urlloader_cold");
    ratio("cold: queue until durable / written directly", "queue_cold", "direct_cold");
    // What the frame loop spent inside its frames during each cold fetch
    // (until durable); the cache's stores cost it the difference between the
    // fetch that stores and the same fetch with the cache consulted but not
    // filled.
    auto line = [](const char* what, const std::string& name) {
        if (meanMs.count(name)) std::printf("%-44s %8.2f ms\n", what, meanMs[name]);
    };
    line("frame loop busy: queue and disk cache", "queue_cold_frames");
    line("frame loop busy: the same, storing nothing", "queue_cold_no_stores_frames");
    line("frame loop busy: queue without disk cache", "queue_cold_no_cache_frames");
    line("frame loop busy: URLLoader 3 at a time", "urlloader_cold_frames");
    line("frame loop busy: written directly", "direct_cold_frames");
    if (meanMs.count("queue_cold_frames") && meanMs.count("queue_cold_no_stores_frames"))
        std::printf("%-44s %8.2f ms\n", "frame loop blocked by the cache's stores",
                    meanMs["queue_cold_frames"] - meanMs["queue_cold_no_stores_frames"]);
    line("  of which inside guarda", "queue_cold_guarda");

    LoaderManagerII::resetForTests();
    TavCacheDisco::redefine();
    Paths::setStorageDirectory({});
    Paths::setApplicationDirectory({});
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
