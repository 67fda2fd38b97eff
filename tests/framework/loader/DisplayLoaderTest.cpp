/*
 * Checks how downloaded bytes become display content or asset classes. The helpers feed bytes
 * straight into a loader, with no download, and record its COMPLETE event; the answer comes in a
 * later frame, so a test calls settle() before it looks at the result. Display movies and packages
 * go into separate domains below the shell's. A package is a run of tagged header values followed
 * by a movie: the header is stored by URL, and the movie's classes decide whether the package
 * counts as loaded. Domains, headers and running loads are static state, which the fixture resets
 * around a test.
 */
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderHeaderList.h"

#include "ContentLoaderTestSupport.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::testsupport;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::DomainResourceLoad;
using com::quillsen::loader::LoaderHeaderList;
using util::Bytes;

namespace {

// The last folder and the file name form the class prefix asset.avatar_hero01., and kProbe is a
// class under that prefix. A package movie that defines it makes hasDomainResource true for this
// URL.
constexpr const char* kPackage = "http://127.0.0.1/res/avatar/hero01.bswf";
constexpr const char* kProbe = "asset.avatar_hero01.S_0_0";

// Builds the tagged values of a package.
struct Package {
    // The calls return the builder itself, so a package reads as one chain and b holds the
    // finished bytes. Nothing is checked here, which lets the tests build cut and contradictory
    // packages as well.
    Bytes b;
    // One tag byte and one byte in two's complement: -3 is written as 0xFD and has to come back as
    // -3, not 253.
    Package& i8(int tag, int v) {
        b.push_back(std::uint8_t(tag));
        b.push_back(std::uint8_t(std::int8_t(v)));
        return *this;
    }
    Package& i32(int tag, std::int32_t v) {
        b.push_back(std::uint8_t(tag));
        return raw32(v);
    }
    // Highest byte first: 70000 becomes 00 01 11 70 and -120 becomes FF FF FF 88. The cast to
    // unsigned keeps the shifts free of the sign.
    Package& raw32(std::int32_t v) {
        auto u = std::uint32_t(v);
        for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(u >> s));
        return *this;
    }
    // The two-byte count, high byte first, counts bytes and not characters: "ação" has 4 letters
    // but takes 6 bytes in UTF-8, so 00 06 is written.
    Package& text(int tag, const std::string& s) {
        b.push_back(std::uint8_t(tag));
        b.push_back(std::uint8_t(s.size() >> 8));
        b.push_back(std::uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A bare byte without a tag of its own, used for the noShadow pair, for stray bytes and for
    // values that are cut short.
    Package& byte(int v) {
        b.push_back(std::uint8_t(v));
        return *this;
    }
    // Tag 16, a four-byte length and then the movie itself.
    Package& movie(const Bytes& m) {
        b.push_back(16);
        raw32(static_cast<std::int32_t>(m.size()));
        b.insert(b.end(), m.begin(), m.end());
        return *this;
    }
};

struct DisplayLoaderTest : ContentLoaderTest {
    // Keeps the loaders alive while their answers are pending; the listener in record() holds the
    // Answer but not the loader.
    std::vector<DispatcherRef> loaders;

    void TearDown() override {
        // The loaders go before the base class resets the static state they work with.
        loaders.clear();
        ContentLoaderTest::TearDown();
    }
    static bool missing(const std::string& url) {
        return com::quillsen::loader::LoaderManagerII::instance()->notExist.count(url) > 0;
    }

    // The listener is attached before the load starts, so no answer can slip by. The returned
    // Answer outlives the loader.
    std::shared_ptr<Answer> display(const Bytes& bytes, const std::string& url = "http://127.0.0.1/res/a.png") {
        auto l = std::make_shared<DisplayLoader>();
        loaders.push_back(l);
        auto a = record(l);
        l->loadFromBytes(std::make_shared<ByteArray>(bytes), request(url, data::LoaderInfo::DISPLAY_LOADER));
        return a;
    }
    // Also returns the loader, though its result is seen through the Answer and through the static
    // state of DomainResourceLoad.
    std::pair<std::shared_ptr<DomainResourceLoad>, std::shared_ptr<Answer>> package(const Bytes& bytes,
                                                                                    const std::string& url = kPackage) {
        auto l = std::make_shared<DomainResourceLoad>();
        loaders.push_back(l);
        auto a = record(l);
        l->loadFromBytes(std::make_shared<ByteArray>(bytes), request(url, data::LoaderInfo::DOMAIN_RESOURCE_LOADER));
        return {l, a};
    }
    RecordRef headerOf(const std::string& url) { return LoaderHeaderList::avatarShowNamePos()->get(url).as<Record>(); }
};

// A 3 by 2 image; the unequal sides would show a swapped width and height.
Bytes png() { return imagecodec::encodePng(BitmapData(3, 2, false, 0xFF336699)); }

} // namespace

TEST_F(DisplayLoaderTest, AnImageGivesABitmapAMovieAClipAndOtherBytesNone) {
    auto image = display(png());
    auto clip = display(movieDefining("shown.Thing"));
    auto junk = display(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    auto empty = display(Bytes{});
    EXPECT_EQ(image->count, 0) << "never inside loadFromBytes";
    settle();
    ASSERT_EQ(image->count, 1);
    auto bitmap = image->data.as<Bitmap>();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bitmapData()->width(), 3);
    EXPECT_EQ(image->info->url, "http://127.0.0.1/res/a.png");
    ASSERT_EQ(clip->count, 1);
    EXPECT_TRUE(clip->data.as<MovieClip>());
    // Bytes that are neither image nor movie, and no bytes at all, still get exactly one answer,
    // so a caller that waits for it is not left hanging.
    for (auto* a : {junk.get(), empty.get()}) {
        EXPECT_EQ(a->count, 1);
        EXPECT_TRUE(a->data.isNullish());
    }
    // Display movies get a domain of their own below the shell's.
    EXPECT_FALSE(shellDomain->hasDefinition("shown.Thing"));
    EXPECT_TRUE(DisplayLoader::tempContext()->applicationDomain->hasDefinition("shown.Thing"));
    EXPECT_EQ(DisplayLoader::tempContext()->applicationDomain->parentDomain(), shellDomain);
    // display() stores loaders in call order, so the first one is the image. Its content() is the
    // pixel data, while the COMPLETE event carried a Bitmap around such data.
    auto content = std::static_pointer_cast<DisplayLoader>(loaders[0])->content();
    EXPECT_TRUE(std::dynamic_pointer_cast<BitmapData>(content)) << "content of an image is its pixel data";

    // Disposed, the loader lets go; the content lives on with its holder.
    for (auto& l : loaders) std::static_pointer_cast<DisplayLoader>(l)->dispose();
    loaders.clear();
    auto holder = std::make_shared<Sprite>();
    holder->addChild(bitmap);
    EXPECT_EQ(bitmap->parent(), holder);
    EXPECT_EQ(bitmap->bitmapData()->height(), 2);
}

TEST_F(DisplayLoaderTest, IsDebugIsTheSwitchThePathRulesRead) {
    EXPECT_FALSE(DisplayLoader::isDebug());
    DisplayLoader::setIsDebug(true);
    EXPECT_TRUE(com::quillsen::ui::ComponentSetting::debugPaths);
    com::quillsen::ui::ComponentSetting::RESOURCE_PATH = "http://r/";
    com::quillsen::ui::ComponentSetting::LANGUAGE = "en";
    EXPECT_EQ(com::quillsen::ui::ComponentSetting::getUISourcePath("tips").rfind("ui/", 0), 0u);
}

TEST_F(DisplayLoaderTest, PackageHeaderKeepsOnlyTheTagsThatOccurredAndSkipsOtherBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::pair<std::string, Value>> expected;
        std::size_t movieBytes;
    };
    // readHeader just cuts the movie out by its length and does not load it, so five bytes are
    // enough.
    Bytes movie{'C', 'W', 'S', 1, 2};
    std::vector<Case> cases =
        {
            {"tags 1, 5 and 16",
             Package{}.i8(1, -3).i32(5, -120).movie(movie).b,
             {{"sizeType", -3}, {"showNamePosY", -120}},
             movie.size()},
            {"every tag",
             Package{}
                 .i8(1, 2)
                 .text(2, "1,2")
                 .text(3, "ação")
                 .byte(4)
                 .byte(7)
                 .i32(5, 70000)
                 .i8(6, 5)
                 .i32(7, -1)
                 .text(8, "x")
                 .i32(9, 12)
                 .movie(movie)
                 .b,
             {{"sizeType", 2},
              {"standsPara", "1,2"},
              {"walksPara", "ação"},
              {"noShadow", true},
              {"showNamePosY", 70000},
              {"curTotalFrameX", 5},
              {"offsetY", -1},
              {"attackPara", "x"},
              {"flight", 12}},
             movie.size()},
            {"bytes that are no tag are skipped one by one",
             Package{}.byte(0).byte(10).byte(15).byte(17).byte(200).byte(255).i8(1, 4).movie(movie).b,
             {{"sizeType", 4}},
             movie.size()},
            {"a repeated tag keeps the later value", Package{}.i8(1, 1).i8(1, 9).b, {{"sizeType", 9}}, 0},
            {"noShadow zero is false", Package{}.byte(4).byte(0).b, {{"noShadow", false}}, 0},
            {"reading stops after the movie",
             [&] {
        // The value written after the movie must not turn up: the expected list for this case is
        // empty.
        auto p = Package{}.movie(movie);
        p.i8(1, 7);
        return p.b;
             }(),
             {},
             movie.size()},
            {"empty", {}, {}, 0},
    };
    for (auto& c : cases) {
        auto h = DomainResourceLoad::readHeader(c.bytes);
        ASSERT_TRUE(h) << c.name;
        // Comparing the counts proves that a tag that did not occur has no entry at all, instead
        // of one with a default value.
        EXPECT_EQ(h->values->entries().size(), c.expected.size()) << c.name;
        for (auto& [k, v] : c.expected)
            EXPECT_TRUE(h->values->get(k).strictEquals(v))
                << c.name << ": " << k << " = " << h->values->get(k).toString();
        EXPECT_EQ(h->movie.size(), c.movieBytes) << c.name;
    }
}

TEST_F(DisplayLoaderTest, EveryBrokenPackageIsAnsweredWithNone) {
    auto cut = Package{}.i32(16, 0).b; // N = 0 but nothing else: not broken, just no movie
    // Three outcomes are told apart. A header that cannot be read to its end stores nothing, not
    // even the values before the break. A readable header without a movie is stored. A movie that
    // fails to load keeps the header too, but also marks the URL as missing.
    struct Case {
        const char* name;
        Bytes bytes;
        bool headerKept;    // the header record is stored
        bool markedMissing; // the queue then answers the URL at once
    };
    std::vector<Case> cases =
        {
            {"int value cut short", Package{}.i8(1, 1).byte(5).byte(0).byte(1).b, false, false},
            {"int8 value cut short", Package{}.byte(1).b, false, false},
            {"text longer than the bytes",
             [] {
        // The count says 6 while just 4 bytes of text are left.
        auto p = Package{}.text(2, "abcdef");
        p.b.resize(p.b.size() - 2);
        return p.b;
             }(),
             false, false},
            {"text count cut short", Package{}.byte(2).byte(0).b, false, false},
            {"movie length cut short", Package{}.byte(16).byte(0).byte(0).b, false, false},
            {"movie length negative", Package{}.i8(1, 1).i32(16, -1).b, false, false},
            {"movie length past the end", Package{}.i32(16, 10).byte(1).byte(2).b, false, false},
            {"no movie", Package{}.i8(1, 3).i32(5, 9).b, true, false},
            {"an empty movie", cut, true, false},
            {"a movie that does not load", Package{}.i8(1, 1).movie(Bytes{'C', 'W', 'S', 9, 9, 9, 9, 9, 9, 9}).b, true,
             true},
    };
    int n = 0;
    for (auto& c : cases) {
        // A URL of its own for each case, since headers and missing marks are kept by URL and one
        // case could otherwise satisfy the next.
        std::string url = "http://127.0.0.1/res/broken/p" + std::to_string(n++) + ".bswf";
        auto [loader, a] = package(c.bytes, url);
        EXPECT_EQ(a->count, 0) << c.name;
        settle();
        EXPECT_EQ(a->count, 1) << c.name;
        EXPECT_TRUE(a->data.isNullish()) << c.name;
        EXPECT_EQ(a->info->url, url) << c.name;
        EXPECT_EQ(headerOf(url) != nullptr, c.headerKept) << c.name;
        EXPECT_EQ(missing(url), c.markedMissing) << c.name;
        EXPECT_FALSE(DomainResourceLoad::hasDomainResource(url)) << c.name;
    }
    // Failed loads must leave the table of running loads as well; an entry left there would make
    // later requests for that URL wait on it.
    EXPECT_EQ(DomainResourceLoad::inFlight(), 0u);
}

TEST_F(DisplayLoaderTest, APackageLoadsItsClassesIntoTheAssetDomain) {
    EXPECT_EQ(DomainResourceLoad::getPackageName("HTTP://h/Res/Avatar/Hero01.BSWF"), "asset.avatar_hero01.");
    EXPECT_FALSE(DomainResourceLoad::hasDomainResource(kPackage));
    auto [loader, a] = package(Package{}.i8(1, 2).i32(5, 40).movie(movieDefining(kProbe)).b);
    settle();
    ASSERT_EQ(a->count, 1);
    EXPECT_TRUE(a->data.isNullish()) << "a package's content is always none";
    EXPECT_TRUE(DomainResourceLoad::hasDomainResource(kPackage));
    EXPECT_FALSE(shellDomain->hasDefinition(kProbe)) << "asset classes stay in their own domain";
    // The asset domain hangs below the shell's: asset classes can see the shell's classes, but the
    // shell does not see them.
    EXPECT_EQ(DomainResourceLoad::loaderContext()->applicationDomain->parentDomain(), shellDomain);
    auto h = headerOf(kPackage);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->get("showNamePosY").toInt32(), 40);
    EXPECT_FALSE(missing(kPackage));
}

TEST_F(DisplayLoaderTest, TwoWaitingRequestsForOnePackageShareOneMovieLoad) {
    auto bytes = Package{}.i8(1, 1).movie(movieDefining(kProbe)).b;
    auto [first, a] = package(bytes);
    auto [second, b] = package(bytes);
    // The second request finds the first one's load still running and joins it.
    EXPECT_EQ(DomainResourceLoad::inFlight(), 1u) << "one movie load for both";
    settle();
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(b->count, 1);
    EXPECT_NE(a->info, b->info) << "each request is answered with its own record";
    EXPECT_EQ(DomainResourceLoad::inFlight(), 0u);
    EXPECT_TRUE(DomainResourceLoad::hasDomainResource(kPackage));
}

TEST_F(DisplayLoaderTest, ClearDomainResourceCutsLoadsAndForgetsEveryPackage) {
    const std::string other = "http://127.0.0.1/res/avatar/hero02.bswf";
    auto [done, a] = package(Package{}.movie(movieDefining(kProbe)).b);
    settle();
    ASSERT_TRUE(DomainResourceLoad::hasDomainResource(kPackage));
    // Holding the old domain keeps it alive, so the new one cannot get the same address and the
    // comparison below is sound.
    auto oldDomain = DomainResourceLoad::loaderContext()->applicationDomain;

    auto [cut1, b] = package(Package{}.movie(movieDefining("asset.avatar_hero02.S_0_0")).b, other);
    auto [cut2, c] = package(Package{}.movie(movieDefining("asset.avatar_hero02.S_0_0")).b, other);
    EXPECT_EQ(DomainResourceLoad::inFlight(), 1u);
    // Both the finished package and the two requests still waiting are hit. The running load is
    // dropped at once, yet its two requests are still answered, in a later frame.
    DomainResourceLoad::clearDomainResource();
    EXPECT_EQ(DomainResourceLoad::inFlight(), 0u);
    EXPECT_FALSE(DomainResourceLoad::hasDomainResource(kPackage));
    EXPECT_FALSE(DomainResourceLoad::hasDomainResource(other));
    EXPECT_NE(DomainResourceLoad::loaderContext()->applicationDomain, oldDomain);
    EXPECT_EQ(b->count, 0) << "the cut loads answer in a later frame";
    settle();
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(c->count, 1);
    EXPECT_FALSE(DomainResourceLoad::hasDomainResource(other)) << "a cut load brings nothing in later";
    EXPECT_FALSE(missing(other)) << "a cut load is no missing file";

    // The package loads again into the new domain.
    auto [again, d] = package(Package{}.movie(movieDefining(kProbe)).b);
    settle();
    EXPECT_EQ(d->count, 1);
    EXPECT_TRUE(DomainResourceLoad::hasDomainResource(kPackage));
}
