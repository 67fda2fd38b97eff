/*
 * Loads movies and images from bytes and checks that code runs only when signed and allowed, that
 * loads stay apart, and that unloading one ends its work. start() gives a loader its own domain
 * below the shared host domain and passes the movie a tag, a log array and a probe dispatcher. The
 * movie's code writes entries such as "A:timer" into the log, while the loader's events and errors
 * gather in a Load. Since loadBytes() only begins the work, a test must run a frame before it
 * looks at the result.
 */
#include "platform/loader/Loader.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/movie/CodeSignature.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/SigningKey.h"
#include "platform/movie/Tags.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace ambrel;
using util::Bytes;

namespace {

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    auto s = ss.str();
    return Bytes(s.begin(), s.end());
}

const Bytes& testMovie() {
    static Bytes b = readFile(AMBREL_TEST_MOVIE);
    return b;
}

// Rewrites the code blocks of a movie.
Bytes withCode(const Bytes& movie, const std::function<void(std::vector<CodeBlock>&)>& change) {
    auto m = Movie::parse(movie);
    auto c = MovieContents::fromMovie(m);
    change(c.code);
    std::vector<Tag> kept;
    // toTags() writes code blocks and class names anew. Were the old tags kept, the untouched
    // signed block would stay in the movie beside the altered one.
    for (auto& t : m.tags)
        if (t.code != tags::CodeBlock && t.code != tags::SymbolClass) kept.push_back(t);
    auto fresh = c.toTags();
    kept.insert(kept.end(), fresh.begin(), fresh.end());
    m.tags = kept;
    return m.serialize();
}

struct Load {
    LoaderRef loader = std::make_shared<Loader>();
    DomainRef domain;
    std::vector<std::string> events;
    std::vector<std::string> uncaught;
    std::string ioErrorText;
    // Set while INIT is being handled, to show that the content is already the loader's child by
    // then.
    bool contentUnderLoaderAtInit = false;
};

struct LoaderTest : testsupport::PlatformTest {
    StageRef stage;
    // Shared by the loads of a test, whose entries are told apart by the tag before the colon.
    ArrayRef log = std::make_shared<Array>();
    DispatcherRef probe = std::make_shared<EventDispatcher>();
    DomainRef hostDomain;

    void SetUp() override {
        // Code is accepted only if signed with one of these keys, so they must be set before a
        // test starts a load.
        CodeTrust::application().setKeys(CodeTrust::readKeyFile(publicKeyFileFor(AMBREL_TEST_CODE_KEY)));
        stage = std::make_shared<Stage>();
        hostDomain = std::make_shared<ApplicationDomain>();
        auto hostClass = std::make_shared<ClassDef>("host.Thing");
        hostDomain->define(hostClass);
    }
    // Goes over each load made by start(), including failed ones and ones a test has already
    // unloaded, so unloadAndStop() must bear a second call.
    void TearDown() override {
        // Leave no movie running into the next test.
        for (auto& l : loads) l->loader->unloadAndStop();
    }
    std::vector<std::shared_ptr<Load>> loads;

    // Begins a load and returns before it has finished; the caller runs a frame to let it complete
    // or fail. The tag becomes the prefix of the movie's log entries.
    std::shared_ptr<Load> start(const std::string& tag, const Bytes& bytes, bool allowCode = true) {
        auto l = std::make_shared<Load>();
        loads.push_back(l);
        // Puts the movie on the stage once loaded, which its "onstage" and "stage" entries depend
        // on.
        stage->addChild(l->loader);
        // A domain of its own for each load lets two copies of a movie define the same class
        // names, while host.Thing is still found through the parent.
        auto ctx = std::make_shared<LoaderContext>(false, std::make_shared<ApplicationDomain>(hostDomain));
        ctx->allowCodeImport = allowCode;
        ctx->parameters = makeRecord({{"user", "ana"}, {"key", "f1c4"}, {"tag", tag}, {"log", log}, {"probe", probe}});
        l->domain = ctx->applicationDomain;
        auto info = l->loader->contentLoaderInfo();
        // The loader, which the Load owns, holds these listeners, so a strong pointer would make a
        // cycle and neither would be freed. The result of lock() is used unchecked because the
        // loads vector keeps the Load alive through TearDown.
        std::weak_ptr<Load> weak = l;
        for (const char* type : {Event::INIT, Event::COMPLETE, IOErrorEvent::IO_ERROR, Event::UNLOAD})
            info->addEventListener(type, listener<Event>([weak, type](Event&) {
                                       auto self = weak.lock();
                                       self->events.push_back(type);
                                       if (std::string(type) == Event::INIT)
                                           self->contentUnderLoaderAtInit =
                                               self->loader->content() &&
                                               self->loader->content()->parent() == self->loader;
                                   }));
        info->uncaughtErrorEvents()->addEventListener(
            UncaughtErrorEvent::UNCAUGHT_ERROR,
            listener<UncaughtErrorEvent>([weak](UncaughtErrorEvent& e) { weak.lock()->uncaught.push_back(e.text); }));
        info->addEventListener(IOErrorEvent::IO_ERROR,
                               listener<IOErrorEvent>([weak](IOErrorEvent& e) { weak.lock()->ioErrorText = e.text; }));
        l->loader->loadBytes(std::make_shared<ByteArray>(bytes), ctx);
        return l;
    }

    std::vector<std::string> entries(const std::string& prefix) const {
        std::vector<std::string> out;
        // Searching backwards from position 0 matches only at the start of an entry, so "A:" picks
        // out one load's lines.
        for (auto& v : log->items())
            if (v.toString().rfind(prefix, 0) == 0) out.push_back(v.toString());
        return out;
    }
    bool logged(const std::string& entry) const {
        for (auto& v : log->items())
            if (v.toString() == entry) return true;
        return false;
    }
    void frames(int n) {
        // One frame at 30 a second is about 33.3 ms, so frames(12) moves the clock 400 ms, enough
        // for the movie's timer to fire.
        for (int i = 0; i < n; ++i) Runtime::instance().advance(1000.0 / 30);
    }
    // "boom" makes a running test movie throw, so a call adds one uncaught error per movie that
    // still listens; the other two events add log entries.
    void poke() {
        probe->dispatchEvent(std::make_shared<Event>("ping"));
        probe->dispatchEvent(std::make_shared<Event>("boom"));
        stage->dispatchEvent(std::make_shared<Event>("stageping"));
    }
};

} // namespace

TEST_F(LoaderTest, TwoLoadsRunIndependentlyAndUnloadAndStopEndsEverythingOfOne) {
    auto a = start("A", testMovie());
    auto b = start("B", testMovie());
    EXPECT_TRUE(a->events.empty()) << "completion never comes inside loadBytes";
    EXPECT_TRUE(log->items().empty()) << "no code runs inside loadBytes";
    Runtime::instance().runFrame();

    for (auto* l : {a.get(), b.get()}) {
        EXPECT_EQ(l->events, (std::vector<std::string>{"init", "complete"})) << l->ioErrorText;
        EXPECT_TRUE(l->contentUnderLoaderAtInit);
        ASSERT_TRUE(l->loader->content());
        EXPECT_EQ(l->loader->content()->qualifiedClassName(), "fixture::TestMovie");
        EXPECT_TRUE(l->domain->hasDefinition("fixture.TestMovie"));
        EXPECT_TRUE(l->domain->hasDefinition("host.Thing")) << "the child domain sees its parent's classes";
        EXPECT_EQ(l->loader->contentLoaderInfo()->parameters()->get("key").toString(), "f1c4");
    }
    EXPECT_FALSE(hostDomain->hasDefinition("fixture.TestMovie"));
    EXPECT_TRUE(logged("A:user=ana") && logged("B:user=ana")) << "start parameters reach the code";
    EXPECT_TRUE(logged("A:onstage") && logged("B:onstage"));

    // Two singletons, one per load.
    auto singleA = a->domain->getDefinition("fixture.Singleton");
    auto singleB = b->domain->getDefinition("fixture.Singleton");
    // Each domain holds its own class object, so the statics behind it are separate as well: made
    // is 1 in both, although getInstance() ran once here for each load.
    ASSERT_NE(singleA, singleB);
    auto instanceA = singleA->callStatic("getInstance").toObject();
    auto instanceB = singleB->callStatic("getInstance").toObject();
    ASSERT_TRUE(instanceA && instanceB);
    EXPECT_NE(instanceA, instanceB);
    EXPECT_EQ(singleA->getStatic("made").toInt32(), 1);
    EXPECT_EQ(singleB->getStatic("made").toInt32(), 1);
    // Both loads' classes have one C++ name: a member reached by name on an
    // instance runs the code of the load that made it.
    EXPECT_EQ(callMember(instanceA, "tag").toString(), "A");
    EXPECT_EQ(callMember(instanceB, "tag").toString(), "B");

    // Timers, enter-frame work, listeners on host objects and on the stage.
    frames(12);
    poke();
    for (const char* t : {"A", "B"}) {
        std::string p = std::string(t) + ":";
        EXPECT_TRUE(logged(p + "timer")) << t;
        EXPECT_TRUE(logged(p + "frame")) << t;
        EXPECT_TRUE(logged(p + "ping")) << t;
        EXPECT_TRUE(logged(p + "stage")) << t;
    }
    // Each movie's error arrives on its own loader's channel.
    EXPECT_EQ(a->uncaught, std::vector<std::string>{"A boom"});
    EXPECT_EQ(b->uncaught, std::vector<std::string>{"B boom"});

    a->loader->unloadAndStop(true);
    EXPECT_EQ(a->events.back(), "unload");
    EXPECT_EQ(a->loader->content(), nullptr);
    EXPECT_EQ(a->loader->numChildren(), 0);
    // Entries from before the unload would hide the result, so the log is emptied before the same
    // frames and events are run again.
    log->items().clear();
    frames(12);
    poke();
    EXPECT_TRUE(entries("A:").empty()) << "nothing of the unloaded movie runs: " << entries("A:").front();
    EXPECT_EQ(a->uncaught.size(), 1u);
    EXPECT_TRUE(logged("B:timer") && logged("B:frame") && logged("B:ping") && logged("B:stage"));
    EXPECT_EQ(b->uncaught, (std::vector<std::string>{"B boom", "B boom"}));
    EXPECT_EQ(singleB->callStatic("getInstance").toObject(), instanceB);

    // The same movie loaded again starts from fresh statics.
    auto again = start("C", testMovie());
    Runtime::instance().runFrame();
    ASSERT_EQ(again->events, (std::vector<std::string>{"init", "complete"}));
    auto singleC = again->domain->getDefinition("fixture.Singleton");
    EXPECT_EQ(singleC->getStatic("made").toInt32(), 1);
    auto instanceC = singleC->callStatic("getInstance").toObject();
    // instanceA is still held here, so its address cannot have been reused and a different pointer
    // does mean a new object.
    EXPECT_NE(instanceC, instanceA);
    EXPECT_NE(instanceC, instanceB);
}

TEST_F(LoaderTest, CodeThatIsNotProperlySignedOrNotAllowedNeverRuns) {
    auto other = SigningKey::generate();
    struct Case {
        const char* name;
        std::function<Bytes()> bytes;
        bool allowCode = true;
    };
    std::vector<Case> cases =
        {
            {"one changed byte of code",
             [] {
        // A single flipped bit keeps the block's length, so nothing but the content differs from
        // the signed block.
        return withCode(testMovie(),
                        [](std::vector<CodeBlock>& code) { code[0].code[code[0].code.size() / 2] ^= 0x01; });
             }},
            {"unsigned",
             [] {
        return withCode(testMovie(), [](std::vector<CodeBlock>& code) {
            auto module = CodeSignature::moduleOf(code[0].code);
            code[0].code.assign(module.begin(), module.end());
        });
             }},
                      {"signed by an untrusted key",
                       [&] {
        return withCode(testMovie(), [&](std::vector<CodeBlock>& code) {
            code[0].code = CodeSignature::sign(CodeSignature::moduleOf(code[0].code), other);
        });
                       }},
        {"a good block beside a bad one",
         [] {
        // The first block stays as signed and the copy has one bit changed in its last byte. One
        // bad block refuses the whole movie; the good one must not run either.
        return withCode(testMovie(), [](std::vector<CodeBlock>& code) {
            auto bad = code[0];
            bad.name = "second";
            bad.code.back() ^= 0x80;
            code.push_back(bad);
        });
         }},
        {"code import not allowed", [] { return testMovie(); }, false},
        {"truncated movie", [] { return Bytes(testMovie().begin(), testMovie().begin() + testMovie().size() / 2); }},
        {"not a movie at all", [] { return Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}; }},
        };
    for (auto& c : cases) {
        log->items().clear();
        auto l = start("X", c.bytes(), c.allowCode);
        Runtime::instance().runFrame();
        EXPECT_EQ(l->events, std::vector<std::string>{"ioError"}) << c.name;
        EXPECT_TRUE(log->items().empty()) << c.name << ": code ran";
        EXPECT_EQ(l->loader->content(), nullptr) << c.name;
    }
}

TEST_F(LoaderTest, AMovieLoadedByAMovieStopsWithItAndReportsToItWhenUnheard) {
    auto outer = start("A", testMovie());
    Runtime::instance().runFrame();
    ASSERT_EQ(outer->events, (std::vector<std::string>{"init", "complete"}));

    // A load started by the outer movie's code (as the shell loads the
    // game's modules), with nobody listening on the inner channel.
    auto inner = std::make_shared<Loader>();
    {
        // While the scope lasts, the outer movie's context is the current one, and the load begun
        // in it belongs to that movie. This is why stopping outer later silences inner too.
        ExecutionContext::Scope scope(outer->loader->contentLoaderInfo()->executionContext());
        // A domain beside the outer one: in the outer domain or below it
        // the outer movie's classes of the same names would win.
        auto ctx = std::make_shared<LoaderContext>(false, std::make_shared<ApplicationDomain>(hostDomain));
        ctx->allowCodeImport = true;
        ctx->parameters = makeRecord({{"tag", "N"}, {"log", log}, {"probe", probe}});
        inner->loadBytes(std::make_shared<ByteArray>(testMovie()), ctx);
    }
    Runtime::instance().runFrame();
    ASSERT_TRUE(inner->content());
    frames(6);
    probe->dispatchEvent(std::make_shared<Event>("boom"));
    // The inner movie's error finds no listener on its own channel and goes on to the outer
    // loader's, after the outer movie's own error.
    EXPECT_EQ(outer->uncaught, (std::vector<std::string>{"A boom", "N boom"}));
    EXPECT_TRUE(logged("N:timer"));

    // Only the outer loader is told to stop, yet inner, which is on no stage and not in loads,
    // must fall silent with it.
    outer->loader->unloadAndStop();
    log->items().clear();
    frames(6);
    poke();
    EXPECT_TRUE(log->items().empty());
}

TEST_F(LoaderTest, AnImageLoadsAsABitmapWithoutAContainer) {
    auto bmp = BitmapData::create(3, 2, true, 0x80ff0000);
    auto png = imagecodec::encodePng(*bmp);
    auto l = start("I", png, false);
    Runtime::instance().runFrame();
    ASSERT_EQ(l->events, (std::vector<std::string>{"init", "complete"}));
    auto bitmap = std::dynamic_pointer_cast<Bitmap>(l->loader->content());
    ASSERT_TRUE(bitmap && bitmap->bitmapData());
    EXPECT_EQ(bitmap->bitmapData()->width(), 3);
    EXPECT_EQ(bitmap->bitmapData()->height(), 2);
    EXPECT_EQ(l->loader->contentLoaderInfo()->contentType(), "image/png");

    // 20 bytes hold the 8-byte PNG signature, the 8-byte header of the first chunk and 4 bytes of
    // its data, so the type is recognisable but the image cannot be decoded.
    auto broken = Bytes(png.begin(), png.begin() + 20);
    auto bad = start("J", broken, false);
    Runtime::instance().runFrame();
    EXPECT_EQ(bad->events, std::vector<std::string>{"ioError"});
}

TEST_F(LoaderTest, SymbolsBecomeClassesAndTheMainTimelineTheContent) {
    auto red = BitmapData::create(4, 4, true, 0xffff0000);
    MovieContents c;
    c.images.push_back({1, imagecodec::encodePng(*red)});
    ClipSymbol panel;
    panel.id = 2;
    panel.frames.resize(2);
    // The first number is the depth and the second the symbol, as the main clip's {3, 2} shows,
    // where 2 is panel.id. The matrix moves the logo to (10, 5).
    panel.frames[0].places.push_back({1, 1, "logo", Matrix{1, 0, 0, 1, 10, 5}});
    panel.frames[1].labels = {"open"};
    // The logo is gone in the second frame, so finding it below shows that a new clip stands at
    // its first.
    panel.frames[1].removes = {1};
    c.clips.push_back(panel);
    ClipSymbol main;
    main.id = 0;
    main.frames.resize(1);
    main.frames[0].places.push_back({3, 2, "panel", Matrix{}});
    c.clips.push_back(main);
    c.symbolClasses[1] = "assets.Logo";
    c.symbolClasses[2] = "assets.Panel";
    Movie m;
    m.tags = c.toTags();

    auto l = start("S", m.serialize(), false);
    Runtime::instance().runFrame();
    ASSERT_EQ(l->events, (std::vector<std::string>{"init", "complete"}));

    auto root = std::dynamic_pointer_cast<MovieClip>(l->loader->content());
    ASSERT_TRUE(root);
    auto placed = std::dynamic_pointer_cast<MovieClip>(root->getChildByName("panel"));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->totalFrames(), 2);
    // Frames count from 1, so the label on frames[1] is frame 2.
    EXPECT_EQ(placed->frameOfLabel("open"), 2);
    auto logo = std::dynamic_pointer_cast<Bitmap>(placed->getChildByName("logo"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->x(), 10);
    EXPECT_EQ(logo->y(), 5);

    auto logoClass = l->domain->getDefinition("assets.Logo");
    // The size passed is 0 by 0, but the symbol's image decides: the result is 4 by 4 and red.
    auto data = std::dynamic_pointer_cast<BitmapData>(logoClass->construct({Value(0), Value(0)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->width(), 4);
    EXPECT_EQ(data->getPixel32(1, 1), 0xffff0000u);
    EXPECT_EQ(data->qualifiedClassName(), "assets::Logo");
    // A clip built from its class, without being placed by a timeline, has its first frame's
    // children at once.
    auto panelObj = std::dynamic_pointer_cast<MovieClip>(l->domain->getDefinition("assets.Panel")->construct());
    ASSERT_TRUE(panelObj);
    EXPECT_TRUE(panelObj->getChildByName("logo"));
    EXPECT_EQ(panelObj->qualifiedClassName(), "assets::Panel");
}
