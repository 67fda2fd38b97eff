#pragma once
// A disk cache on fresh temporary storage: the folder as files on real disk,
// the frame loop run by hand until the asynchronous reads and writes are done,
// and callbacks that record what they were given.
#include "launcher/TavCacheDisco.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/util/Digest.h"

#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace cachetest {

using launcher::TavCacheDisco;
namespace fs = std::filesystem;

// What a callback received: nothing yet, none, or bytes.
struct Recebido {
    int vezes = 0;
    bool nenhum = false;
    std::string bytes;
    ambrel::ByteArrayRef objeto;
};

class CacheTest : public ambrel::testsupport::StorageTest {
protected:
    CacheTest() { TavCacheDisco::redefine(); }
    ~CacheTest() override { TavCacheDisco::redefine(); }

    fs::path pasta() const { return storage / "cache_jogo"; }

    // Frames until no file work is left (the cache's writer works on its
    // own thread, so the frames wait for it; real time bounds only a hang).
    static void assenta() {
        auto& rt = ambrel::Runtime::instance();
        EXPECT_TRUE(ambrel::testsupport::runFramesUntil([&] { return !rt.busy(); }, 60000));
        rt.runFrame();
    }

    static std::pair<ambrel::FunctionRef, std::shared_ptr<Recebido>> anota() {
        auto r = std::make_shared<Recebido>();
        auto f = ambrel::Function::make(ambrel::Function::Impl([r](const ambrel::Args& a) {
            ++r->vezes;
            auto b = a.empty() ? nullptr : a[0].as<ambrel::ByteArray>();
            r->nenhum = !b;
            if (b) {
                r->bytes = b->toText();
                r->objeto = b;
            }
            return ambrel::Value();
        }));
        return {f, r};
    }

    static ambrel::Value vars(const std::string& rnd) { return ambrel::Value(ambrel::makeRecord({{"rnd", rnd}})); }

    static ambrel::ByteArrayRef bytes(const std::string& s) { return std::make_shared<ambrel::ByteArray>(s); }

    // Stores an answer of status 200 and lets the write finish.
    static void guarda(const std::string& url, const std::string& corpo, const ambrel::Value& v = ambrel::Value(),
                       const ambrel::Value& headers = ambrel::Value()) {
        TavCacheDisco::guarda(url, v, 200, headers, ambrel::Value(bytes(corpo)));
        assenta();
    }

    // What prontoAssinc serves without the network: none when it refuses or
    // the read gives none.
    static std::optional<std::string> doDisco(const std::string& url, const ambrel::Value& v) {
        auto [cb, r] = anota();
        if (!TavCacheDisco::prontoAssinc(url, v, cb)) return std::nullopt;
        assenta();
        EXPECT_EQ(r->vezes, 1) << url;
        if (r->nenhum) return std::nullopt;
        return r->bytes;
    }

    static std::optional<std::string> copia(const std::string& url, bool valida = false) {
        auto [cb, r] = anota();
        if (!TavCacheDisco::leCopia(url, cb, valida)) return std::nullopt;
        assenta();
        EXPECT_EQ(r->vezes, 1) << url;
        if (r->nenhum) return std::nullopt;
        return r->bytes;
    }

    // A new process on the same storage.
    static void reinicia() {
        TavCacheDisco::redefine();
        TavCacheDisco::inicia();
    }

    static std::string md5(const std::string& s) { return ambrel::util::md5Hex(s); }
};

} // namespace cachetest
