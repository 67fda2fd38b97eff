/*
 * Decodes code modules straight from bytes, without a download. A test builds a movie, may
 * scramble it and put a tag and md5 in front, hands it to a loader and lets the frames settle
 * until the answer arrives. Whether that header is checked and removed depends on the md5 tables,
 * and the size test on the size table, so both have to be filled before the load. Success is read
 * from two places: the root object in the answer and the class the movie defines in the game code
 * domain. Definitions stay in the domain within a test, so loads that are compared use different
 * class names.
 */
#include "framework/loader/ModuleLoader.h"
#include "framework/loader/UiConfigAnalyzer.h"

#include "ContentLoaderTestSupport.h"
#include "platform/core/Errors.h"
#include "platform/movie/CodeSignature.h"
#include "platform/movie/Scramble.h"
#include "platform/movie/SigningKey.h"
#include "platform/util/Trace.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::testsupport;
using com::quillsen::loader::ModuleLoader;
using com::quillsen::ui::ComponentSetting;
using util::Bytes;

namespace {

constexpr const char* kUrl = "http://127.0.0.1/res/7.png";
// 32 characters with lower-case letters in the first half and upper-case ones in the second, so
// that a comparison ignoring case would show up.
constexpr const char* kMd5 = "0123456789abcdef0123456789ABCDEF";

// Lays out a checked file: the tag in bytes 0 to 4, the md5 in bytes 5 to 36, the payload from
// byte 37. A replacement tag must also have five characters, or the md5 moves away from where the
// loader looks for it.
Bytes tagged(const std::string& md5, const Bytes& payload, const std::string& tag = "wave9") {
    Bytes out(tag.begin(), tag.end());
    out.insert(out.end(), md5.begin(), md5.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes scrambled(const Bytes& movie) { return Scramble::scramble(movie); }

// Fixture that feeds ModuleLoader directly and keeps each loader made by load() until the test
// ends.
struct ModuleLoaderTest : ContentLoaderTest {
    // Holds the loaders alive past load(), and lets TearDown() dispose them before the base
    // fixture takes its own state down.
    std::vector<std::shared_ptr<ModuleLoader>> loaders;

    void TearDown() override {
        for (auto& l : loaders) l->dispose();
        ContentLoaderTest::TearDown();
    }

    // The file is on the check part of the md5 list with this md5.
    void listForCheck(const std::string& url, const std::string& md5) {
        ComponentSetting::md5Dic[ComponentSetting::getMD5FilePathByUrl(url)] = md5;
        ComponentSetting::checkMD5[ComponentSetting::getMD5FilePathByUrl(url)] = md5;
        ComponentSetting::MD5_OBJECT.push_back(md5);
    }

    // Sets the whole table at once, keyed by bare file name such as "7.png" and not by address.
    void sizeTable(std::initializer_list<std::pair<const std::string, std::int32_t>> sizes) {
        com::quillsen::loader::UiConfigAnalyzer::setData(com::quillsen::loader::UiConfigAnalyzer::SizeTable(sizes));
    }

    // Runs one load to its end. The recorder is attached before the bytes are handed over, so no
    // answer can slip by unseen. The count must be 0 straight after the call and 1 after settling,
    // which fixes both that the answer is deferred and that it comes once. A refused module is
    // answered too, with no object.
    std::shared_ptr<Answer> load(const std::string& url, const Bytes& bytes) {
        auto l = std::make_shared<ModuleLoader>();
        loaders.push_back(l);
        auto a = record(l);
        l->loadFromBytes(std::make_shared<ByteArray>(bytes),
                         request(url, com::quillsen::loader::data::LoaderInfo::MODULE_LOADER));
        EXPECT_EQ(a->count, 0) << "the answer never comes inside loadFromBytes";
        settle();
        EXPECT_EQ(a->count, 1) << "exactly one complete";
        return a;
    }
    bool loaded(const std::shared_ptr<Answer>& a) const { return a->count == 1 && a->data.toObject() != nullptr; }
};

} // namespace

TEST_F(ModuleLoaderTest, AListedFileLoadsOnlyWhenBytes5To36SpellItsListedMd5) {
    listForCheck(kUrl, kMd5);
    std::string lowered = kMd5;
    // Index 31 is the last character, 'F' in the list. Changing just its case must be enough to
    // refuse the file.
    lowered[31] = 'f';
    struct Case {
        const char* name;
        Bytes file;
        bool loads;
        bool mismatchTraced;
    };
    // The last two columns separate the kinds of refusal. A file long enough to hold an md5 that
    // differs is refused with a trace. The 8-byte file, shorter than the 37-byte header, and the
    // header with nothing behind it are refused silently.
    std::vector<Case> cases = {
        {"header with the listed md5", tagged(kMd5, scrambled(movieDefining("game.A"))), true, false},
        {"the tag itself is not looked at", tagged(kMd5, scrambled(movieDefining("game.B")), "xxxxx"), true, false},
        {"an unscrambled payload", tagged(kMd5, movieDefining("game.C")), true, false},
        {"one letter in another case", tagged(lowered, scrambled(movieDefining("game.D"))), false, true},
        {"no header at all", scrambled(movieDefining("game.E")), false, true},
        {"shorter than the header", Bytes{'w', 'a', 'v', 'e', '9', '0', '1', '2'}, false, false},
        {"header only, no payload", tagged(kMd5, {}), false, false},
    };
    for (auto& c : cases) {
        // A new capture for each case, so a mismatch line from an earlier case cannot satisfy a
        // later one.
        util::TraceCapture traces;
        auto a = load(kUrl, c.file);
        EXPECT_EQ(loaded(a), c.loads) << c.name;
        EXPECT_EQ(a->info->url, kUrl) << c.name;
        auto lines = traces.lines();
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "文件解码失败") != lines.end(), c.mismatchTraced) << c.name;
    }
    EXPECT_TRUE(shellDomain->hasDefinition("game.A"));
    EXPECT_TRUE(shellDomain->hasDefinition("game.C"));
    EXPECT_FALSE(shellDomain->hasDefinition("game.D"));
    EXPECT_TRUE(ModuleLoader::hasDefinition("game.A"));
    EXPECT_FALSE(ModuleLoader::hasDefinition("game.D"));
    // Asking for an absent class throws, while hasDefinition() just answers false; callers that
    // are unsure have to ask first.
    EXPECT_THROW(ModuleLoader::getDefinition("game.D"), ReferenceError);
}

TEST_F(ModuleLoaderTest, SizeTestRefusesAListedFile3000BytesOrMoreOffTheSizeTable) {
    listForCheck(kUrl, kMd5);
    auto file = [](const std::string& cls) { return tagged(kMd5, scrambled(movieDefining(cls))); };
    // The length of the whole file, tag and md5 included. The limits below show that this is what
    // gets compared: were the 37 header bytes left out, "2999 bytes more" would be 3036 off and be
    // refused.
    const auto length = static_cast<int>(file("game.S0").size());
    // Compression could make the size depend on the class name, and a shift of one byte would
    // already move the 2999 and 3000 cases across the limit.
    ASSERT_EQ(file("game.S1").size(), file("game.S0").size()) << "every case's file has the same length";
    struct Case {
        const char* name;
        std::vector<std::pair<const std::string, std::int32_t>> table; // empty: no size table at all
        bool loads;
    };
    // The difference counts in both directions, 2999 passes and 3000 does not. A size of 0 and a
    // missing name both mean that nothing is known about the file, so it is let through.
    std::vector<Case> cases = {
        {"no size table", {}, true},
        {"2999 bytes more", {{"7.png", length + 2999}}, true},
        {"3000 bytes more", {{"7.png", length + 3000}}, false},
        {"2999 bytes less", {{"7.png", length - 2999}}, true},
        {"3000 bytes less", {{"7.png", length - 3000}}, false},
        {"size 0 for the name", {{"7.png", 0}}, true},
        {"name missing from the table", {{"8.png", length + 5000}}, true},
    };
    int n = 0;
    for (auto& c : cases) {
        using com::quillsen::loader::UiConfigAnalyzer;
        // Drops the previous case's table first. An empty list in the case then leaves no table at
        // all, which is different from setting an empty one.
        UiConfigAnalyzer::setData(std::nullopt);
        if (!c.table.empty()) UiConfigAnalyzer::setData(UiConfigAnalyzer::SizeTable(c.table.begin(), c.table.end()));
        // The seven cases give S0 to S6. The number stays one digit long, which keeps the file
        // length measured above valid.
        std::string cls = "game.S" + std::to_string(n++);
        auto a = load(kUrl, file(cls));
        EXPECT_EQ(loaded(a), c.loads) << c.name;
        EXPECT_EQ(shellDomain->hasDefinition(cls), c.loads) << c.name;
    }
}

TEST_F(ModuleLoaderTest, AnUnlistedFileGoesWholeToHandlingWhateverItsFirstBytes) {
    sizeTable({{"7.png", 1}}); // the size test is only for listed files
    EXPECT_TRUE(loaded(load(kUrl, movieDefining("game.U1")))) << "a compressed movie is loaded as it is";
    EXPECT_TRUE(loaded(load(kUrl, scrambled(movieDefining("game.U2"))))) << "anything else is unscrambled";
    // With no check-list entry a header is just the first bytes of a
    // scrambled file: unscrambled, it is no movie.
    EXPECT_FALSE(loaded(load(kUrl, tagged(kMd5, scrambled(movieDefining("game.U3"))))));
    EXPECT_FALSE(shellDomain->hasDefinition("game.U3"));
}

TEST_F(ModuleLoaderTest, UnscramblingRestoresTheMovieAndShortInputGivesNone) {
    auto movie = movieDefining("game.R");
    auto s = scrambled(movie);
    // If scrambling left the signature in front, the loader would take the file for a plain movie
    // and never unscramble it.
    ASSERT_NE(Bytes(s.begin(), s.begin() + 3), (Bytes{'C', 'W', 'S'}));
    // Scrambling drops the three signature bytes and puts kHead bytes in front, so the size
    // changes by kHead - 3.
    EXPECT_EQ(s.size(), movie.size() - 3 + Scramble::kHead);
    auto back = ModuleLoader::decry(std::make_shared<ByteArray>(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, movie);
    // The block layout by hand: the tail block moves behind the signature.
    Bytes in(Scramble::kHead + Scramble::kTail + 3);
    // Each byte holds its own index, so the output shows where a byte came from. With 3 bytes
    // between head and tail, the result is the 3-byte signature, the kTail bytes from the end,
    // then those 3 middle bytes starting at in[kHead]. The head itself is dropped.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i);
    auto out = ModuleLoader::decry(std::make_shared<ByteArray>(in))->bytes;
    ASSERT_EQ(out.size(), 3 + in.size() - Scramble::kHead);
    EXPECT_EQ(out[3], in[in.size() - Scramble::kTail]);
    EXPECT_EQ(out[3 + Scramble::kTail], in[Scramble::kHead]);

    // One byte under the least size, kHead + kTail. decry() returns null, and the loader turns
    // that into an answer without an object.
    EXPECT_FALSE(ModuleLoader::decry(std::make_shared<ByteArray>(Bytes(Scramble::kHead + Scramble::kTail - 1, 1))));
    EXPECT_FALSE(loaded(load(kUrl, Bytes(Scramble::kHead + Scramble::kTail - 1, 1))));
    EXPECT_FALSE(loaded(load(kUrl, Bytes{}))) << "empty bytes";
}

TEST_F(ModuleLoaderTest, ABadlySignedModuleGivesNoneAndDefinesNothing) {
    auto trusted = SigningKey::generate();
    auto stranger = SigningKey::generate();
    // The stranger's key is left out of the list, so its signature is well formed but comes from a
    // key the application does not know.
    CodeTrust::application().setKeys({trusted.publicKey()});
    Bytes module{0x7f, 'E', 'L', 'F', 1, 2, 3, 4};
    auto signedByStranger = CodeSignature::sign(module, stranger);
    auto tampered = CodeSignature::sign(module, trusted);
    // Flips one bit after signing, so contents and signature no longer belong together although
    // the key is a known one.
    tampered.back() ^= 1;
    struct Case {
        const char* name;
        Bytes code;
    };
    std::vector<Case> cases = {{"signed with an unknown key", signedByStranger},
                               {"signature does not verify", tampered},
                               {"not signed", module}};
    int n = 0;
    for (auto& c : cases) {
        std::string cls = "game.Signed" + std::to_string(n++);
        auto a = load(kUrl, scrambled(movieDefining(cls, 300, {CodeBlock{1, "main", c.code}})));
        EXPECT_FALSE(loaded(a)) << c.name;
        // The movie carries both an ordinary class and the badly signed code. The class must stay
        // undefined as well, so the code has to be checked before the movie's definitions become
        // visible.
        EXPECT_FALSE(shellDomain->hasDefinition(cls)) << c.name;
    }
}

TEST_F(ModuleLoaderTest, ThePatcherGetsTheUnscrambledBytesAndWhatItReturnsIsLoaded) {
    struct Call {
        std::string url, md5;
        Bytes bytes;
    };
    // Static so that the patcher, a lambda without captures, can reach them. They outlive the test
    // body, hence the clear() before use.
    static std::vector<Call> calls;
    static std::string mode;
    calls.clear();
    // The patcher is looked up by class name in the launcher's domain, not in the one modules load
    // into. It receives the address, the md5 and the module bytes, in that order.
    ClassBuilder<Object>("ModuloMapaAndroid")
        .staticMethodRaw(
            "aplicar",
            [](const Args& a) -> Value {
                auto in = argAt(a, 2).as<ByteArray>();
                // Recorded before the mode is looked at, so failing calls count too. The first
                // call makes calls.size() 1 and the replacement movie defines game.Patched1.
                calls.push_back({argAt(a, 0).toString(), argAt(a, 1).toString(), in ? in->bytes : Bytes{}});
                if (mode == "throw") throw std::runtime_error("patcher broke");
                if (mode == "none") return Value::null();
                if (mode == "same") return Value(in);
                return Value(std::make_shared<ByteArray>(movieDefining("game.Patched" + std::to_string(calls.size()))));
            })
        .registerIn(*launcherDomain);

    listForCheck(kUrl, kMd5);
    auto original = movieDefining("game.Orig1");
    mode = "replace";
    EXPECT_TRUE(loaded(load(kUrl, tagged(kMd5, scrambled(original)))));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].url, kUrl);
    EXPECT_EQ(calls[0].md5, kMd5);
    EXPECT_EQ(calls[0].bytes, original) << "without the header and unscrambled";
    EXPECT_TRUE(shellDomain->hasDefinition("game.Patched1"));
    EXPECT_FALSE(shellDomain->hasDefinition("game.Orig1"));

    const std::string unlisted = "http://127.0.0.1/res/8.png";
    EXPECT_TRUE(loaded(load(unlisted, movieDefining("game.Orig2"))));
    ASSERT_EQ(calls.size(), 2u);
    // An unlisted file has no md5 to pass on, and the patcher gets this fixed text in its place.
    EXPECT_EQ(calls[1].md5, "9wave");

    // A patcher that fails or answers nothing leaves the module as it came.
    int n = 3;
    // n starts at 3, giving Orig3 to Orig5. In "same" mode the patcher returns the very object it
    // was given, which must load like a fresh one.
    for (const char* m : {"throw", "none", "same"}) {
        mode = m;
        std::string cls = "game.Orig" + std::to_string(n++);
        EXPECT_TRUE(loaded(load(unlisted, movieDefining(cls)))) << m;
        EXPECT_TRUE(shellDomain->hasDefinition(cls)) << m;
    }
}

TEST_F(ModuleLoaderTest, WithoutAPatcherTheModuleLoadsUnpatched) {
    // The address is not on the check list here and no patcher is registered by this test, so this
    // is the shortest path: unscramble, then load.
    EXPECT_TRUE(loaded(load(kUrl, scrambled(movieDefining("game.Plain")))));
    EXPECT_TRUE(shellDomain->hasDefinition("game.Plain"));
    EXPECT_FALSE(launcherDomain->hasDefinition("game.Plain")) << "modules go into the game code domain";
}

TEST_F(ModuleLoaderTest, ADisposedLoaderSendsNothing) {
    listForCheck(kUrl, kMd5);
    auto l = std::make_shared<ModuleLoader>();
    auto a = record(l);
    l->loadFromBytes(std::make_shared<ByteArray>(Bytes{1, 2, 3}),
                     request(kUrl, com::quillsen::loader::data::LoaderInfo::MODULE_LOADER));
    // Disposal has to fall between loadFromBytes() and settle(). The answer is deferred, so the
    // loader is still silent at this point and must stay so once the frames run.
    l->dispose();
    auto ok = std::make_shared<ModuleLoader>();
    auto b = record(ok);
    ok->loadFromBytes(std::make_shared<ByteArray>(movieDefining("game.Late")), request(kUrl, 3));
    ok->dispose();
    settle();
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(b->count, 0);
}
