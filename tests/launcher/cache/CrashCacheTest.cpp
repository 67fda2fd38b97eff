// A store killed at any moment: a program stores 200 answers of the
// development server through the disk cache over an older copy of each (of
// the same size, with another version and ETag), and is killed with SIGKILL
// at a random moment, 100 times, each in a fresh process on a fresh copy of
// the old cache. After every kill a fresh start finds every entry whole (its
// old self or the server's bytes, with the metadata that names them) or
// absent, serves only such, and has deleted every leftover temporary file.
// The moments are spread over the time an uncut run of the same program
// takes on this machine, so how fast it is changes which steps are cut, never
// the verdict. AMBREL_CRASH_SEED repeats a run's moments.
#include "CacheTestSupport.h"

#include "support/DevServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

extern char** environ;

using namespace cachetest;
using namespace ambrel;

namespace {

constexpr int kEntries = 200;
constexpr int kKills = 100;

struct Answer {
    std::string url, etag, body;
};

std::string nameOf(int i) {
    char n[32];
    std::snprintf(n, sizeof n, "f%03d", i);
    return n;
}

std::string worldJson() {
    nlohmann::json files = nlohmann::json::object();
    for (int i = 0; i < kEntries; ++i) files["crash/" + nameOf(i) + ".png"] = 300 + (i * 397) % 9000;
    return nlohmann::json{{"files", files}}.dump();
}

void writeBundle(const fs::path& p, const std::vector<Answer>& answers) {
    std::ofstream out(p, std::ios::binary);
    auto field = [&](const std::string& f) {
        auto n = static_cast<std::uint32_t>(f.size());
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((n >> (8 * i)) & 0xff));
        out.write(f.data(), static_cast<std::streamsize>(f.size()));
    };
    for (auto& a : answers) {
        field(a.url);
        field(a.etag);
        field(a.body);
    }
}

// One byte from the program, within a hang guard; 0 when it ended or hung.
char hear(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) return 0;
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
}

struct Run {
    bool ready = false;    // the cache had started and the stores began
    bool finished = false; // every store landed ("D")
    double storeMs = 0;    // from ready to finished
};

// Runs the program on `storage`; with `killAfterMs` >= 0 kills it that long
// after it said it is ready.
Run runStore(const fs::path& storage, const fs::path& bundle, double killAfterMs) {
    Run run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string bin = AMBREL_CACHE_CRASH_STORE, a1 = storage.string(), a2 = bundle.string();
    char* argv[] = {bin.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return run;
    }
    run.ready = hear(fds[0]) == 'R';
    auto t0 = std::chrono::steady_clock::now();
    if (run.ready && killAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(killAfterMs));
        ::kill(pid, SIGKILL);
    } else if (run.ready) {
        run.finished = hear(fds[0]) == 'D';
        run.storeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    if (!run.ready || (killAfterMs < 0 && !run.finished)) ::kill(pid, SIGKILL); // a hang guard only
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    if (killAfterMs < 0) run.finished = run.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Where the runs' storage goes: a memory file system when there is one. A
// SIGKILL leaves the kernel's view of the files as it was, which is what the
// test checks; syncs matter only for a power cut, which no test can make, and
// on a memory file system they cost nothing, so how long a run takes does not
// depend on what other processes have left to write to disk.
class RunsFolder {
public:
    explicit RunsFolder(const fs::path& fallback) {
        std::string tmpl = "/dev/shm/ambrel-crash-XXXXXX";
        if (fs::is_directory("/dev/shm") && ::mkdtemp(tmpl.data())) dir_ = tmpl;
        else dir_ = fallback, fs::create_directories(dir_);
    }
    ~RunsFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    RunsFolder(const RunsFolder&) = delete;
    RunsFolder& operator=(const RunsFolder&) = delete;
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

struct Outcome {
    int old = 0, fresh = 0, absent = 0;
};

struct CrashTest : CacheTest {
    std::vector<Answer> fresh, old;

    fs::path metaOf(const fs::path& cache, int i) const { return cache / "crash" / (nameOf(i) + "_2epng.m"); }
    fs::path dataOf(const fs::path& cache, int i) const { return cache / "crash" / (nameOf(i) + "_2epng.d"); }

    // What a fresh start on `dir` finds and serves.
    void check(const fs::path& dir, Outcome& out, const std::string& what) {
        TavCacheDisco::redefine();
        Paths::setStorageDirectory(dir);
        TavCacheDisco::inicia();
        ASSERT_TRUE(TavCacheDisco::ativo()) << what;
        const auto cache = dir / "cache_jogo";
        std::uint64_t total = 0;
        for (auto& e : fs::recursive_directory_iterator(cache)) {
            auto name = e.path().filename().string();
            EXPECT_FALSE(name.size() >= 4 && name.substr(name.size() - 4) == ".tmp") << what << ": " << e.path();
            EXPECT_NE(name.rfind(".atomic-", 0), 0u) << what << ": " << e.path();
            if (e.path().extension() == ".d") total += e.file_size();
        }
        EXPECT_EQ(TavCacheDisco::uso(), total) << what;
        for (int i = 0; i < kEntries; ++i) {
            // On disk, before any read could drop a damaged entry's metadata:
            // metadata with data of its size names exactly those bytes.
            const auto meta = read(metaOf(cache, i));
            const auto data = read(dataOf(cache, i));
            if (fs::exists(metaOf(cache, i)) && fs::exists(dataOf(cache, i)) &&
                meta.substr(meta.rfind('\n') + 1) == std::to_string(data.size())) {
                const bool isFresh = data == fresh[i].body, isOld = data == old[i].body;
                EXPECT_TRUE(isFresh || isOld) << what << ": " << fresh[i].url << " holds bytes of neither version";
                const auto& a = isFresh ? fresh[i] : old[i];
                EXPECT_EQ(meta, md5(a.body) + "\n" + a.etag + "\n\n" + std::to_string(a.body.size()))
                    << what << ": " << fresh[i].url << " (" << (isFresh ? "new" : "old") << " bytes)";
            }
        }
        // Every entry read back at once (the reads run side by side).
        std::vector<std::shared_ptr<Recebido>> reads(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            auto [cb, r] = anota();
            if (TavCacheDisco::leCopia(fresh[i].url, cb)) reads[i] = r;
        }
        assenta();
        for (int i = 0; i < kEntries; ++i) {
            auto& r = reads[i];
            if (r) {
                EXPECT_EQ(r->vezes, 1) << what << ": " << fresh[i].url;
            }
            if (!r || r->nenhum) ++out.absent;
            else if (r->bytes == fresh[i].body) ++out.fresh;
            else if (r->bytes == old[i].body) ++out.old;
            else ADD_FAILURE() << what << ": " << fresh[i].url << " served bytes of neither version";
        }
        TavCacheDisco::redefine();
    }
};

} // namespace

TEST_F(CrashTest, AStoreKilledAtAnyMomentLeavesEveryEntryWholeOrAbsent) {
    ambrel::testing::DevServer server(worldJson());
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(30);
    for (int i = 0; i < kEntries; ++i) {
        const auto path = "/crash/" + nameOf(i) + ".png";
        auto res = client.Get(path);
        ASSERT_TRUE(res && res->status == 200) << path;
        ASSERT_TRUE(res->has_header("ETag")) << path;
        fresh.push_back({server.baseUrl() + path, res->get_header_value("ETag"), res->body});
        // The older copy: as long, other bytes, another ETag.
        std::string body = res->body;
        for (auto& c : body) c = static_cast<char>(c ^ 0x5a);
        old.push_back({fresh.back().url, "\"old-" + std::to_string(i) + "\"", body});
    }
    const auto freshBundle = root / "fresh.bundle", oldBundle = root / "old.bundle";
    writeBundle(freshBundle, fresh);
    writeBundle(oldBundle, old);

    RunsFolder folder(root / "crash");
    // The old cache, stored whole once.
    const auto pristine = folder.dir() / "pristine";
    fs::create_directories(pristine);
    ASSERT_TRUE(runStore(pristine, oldBundle, -1).finished);
    Outcome o;
    check(pristine, o, "the old cache");
    ASSERT_EQ(o.old, kEntries);

    // An uncut run: every entry the server's, and how long its stores take.
    const auto runs = folder.dir() / "runs";
    auto fromPristine = [&](const std::string& name) {
        auto dir = runs / name;
        fs::create_directories(dir);
        fs::copy(pristine, dir, fs::copy_options::recursive);
        return dir;
    };
    auto whole = fromPristine("whole");
    auto uncut = runStore(whole, freshBundle, -1);
    ASSERT_TRUE(uncut.finished);
    Outcome w;
    check(whole, w, "the uncut run");
    ASSERT_EQ(w.fresh, kEntries);
    fs::remove_all(whole);

    std::uint64_t seed = std::random_device{}();
    if (const char* s = std::getenv("AMBREL_CRASH_SEED")) seed = std::strtoull(s, nullptr, 10);
    std::printf("crash test: seed %llu (AMBREL_CRASH_SEED repeats it), stores of an uncut run %.1f ms\n",
                static_cast<unsigned long long>(seed), uncut.storeMs);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);
    // A little past the uncut run's end too: a kill after the last store.
    std::uniform_real_distribution<double> moment(0, uncut.storeMs * 1.2 + 1);

    Outcome all;
    for (int k = 0; k < kKills && !HasFailure(); ++k) {
        const double at = moment(random);
        const auto what =
            "kill " + std::to_string(k) + " at " + std::to_string(at) + " ms (seed " + std::to_string(seed) + ")";
        auto dir = fromPristine(std::to_string(k));
        ASSERT_TRUE(runStore(dir, freshBundle, at).ready) << what;
        Outcome one;
        check(dir, one, what);
        all.old += one.old;
        all.fresh += one.fresh;
        all.absent += one.absent;
        fs::remove_all(dir);
    }
    std::printf("crash test: after %d kills, entries old %d, new %d, absent %d\n", kKills, all.old, all.fresh,
                all.absent);
}
