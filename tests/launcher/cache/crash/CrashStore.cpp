// Stores a bundle of answers through the disk cache, as the fetcher hands
// them over, and is killed by the crash test at a random moment.
//
//   cache_crash_store STORAGE BUNDLE
//
// BUNDLE: for each answer, three lengths (32-bit, little-endian) and their
// bytes: the URL, the ETag, the body. Each is stored as a 200 answer whose
// version ("rnd") is the body's md5. The program writes "R" on stdout once
// the cache has started and the bundle is read, "D" once every store has
// landed, and exits 0.
#include "launcher/TavCacheDisco.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Clock.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/fs/Paths.h"
#include "platform/util/Digest.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace ambrel;
using launcher::TavCacheDisco;

namespace {

struct Answer {
    std::string url, etag, body;
};

bool readBundle(const std::string& path, std::vector<Answer>& out) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::size_t at = 0;
    auto field = [&](std::string& f) {
        if (all.size() - at < 4) return false;
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(all[at + i])) << (8 * i);
        at += 4;
        if (all.size() - at < n) return false;
        f.assign(all, at, n);
        at += n;
        return true;
    };
    while (at < all.size()) {
        Answer a;
        if (!field(a.url) || !field(a.etag) || !field(a.body)) return false;
        out.push_back(std::move(a));
    }
    return !out.empty();
}

void say(char c) {
    while (::write(1, &c, 1) < 0) {
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cache_crash_store STORAGE BUNDLE\n");
        return 2;
    }
    std::vector<Answer> answers;
    if (!readBundle(argv[2], answers)) {
        std::fprintf(stderr, "cache_crash_store: unreadable bundle %s\n", argv[2]);
        return 2;
    }
    Paths::setStorageDirectory(argv[1]);
    Runtime::instance().resetForTests(std::make_shared<RealClock>());
    TavCacheDisco::inicia();
    if (!TavCacheDisco::ativo()) {
        std::fprintf(stderr, "cache_crash_store: the cache did not start\n");
        return 1;
    }
    say('R');
    // Ten answers a frame, as a busy fetch hands them over: the stores land
    // in several batches.
    auto& rt = Runtime::instance();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        auto& a = answers[i];
        auto headers = makeRecord({{"ETag", a.etag}});
        auto vars = makeRecord({{"rnd", util::md5Hex(a.body)}});
        TavCacheDisco::guarda(a.url, Value(vars), 200, Value(headers), Value(std::make_shared<ByteArray>(a.body)));
        if (i % 10 == 9) rt.runFrame();
    }
    rt.runUntil([&] { return !rt.busy(); }, 1e9, 60000);
    TavCacheDisco::encerra();
    say('D');
    return 0;
}
