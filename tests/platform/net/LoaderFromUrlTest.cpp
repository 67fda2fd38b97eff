// Loader.load: the bytes come from a request, then load as loadBytes's do.
#include "NetTestSupport.h"

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/loader/Loader.h"

#include <fstream>

using namespace ambrel;
using namespace ambrel::nettest;

namespace {

using LoaderFromUrlTest = NetTest;

struct Outcome {
    std::vector<std::string> events;
    std::string errorText;
};

// Records init, complete and ioError in the order they arrive. The listeners hold the Outcome by
// shared pointer, so it stays valid for as long as the loader can still dispatch to them.
std::shared_ptr<Outcome> watch(const LoaderRef& loader) {
    auto o = std::make_shared<Outcome>();
    auto& info = loader->contentLoaderInfo();
    for (const char* type : {Event::INIT, Event::COMPLETE, IOErrorEvent::IO_ERROR})
        info->addEventListener(type, listener<Event>([o, type](Event& e) {
                                   o->events.push_back(type);
                                   if (auto err = dynamic_cast<ErrorEvent*>(&e)) o->errorText = err->text;
                               }));
    return o;
}

void writeServed(ambrel::testing::DevServer& server, const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Truncating matters because the server is shared by the whole suite: both tests write
    // pic.png, one 4 pixels wide and the other 2.
    std::ofstream out(server.worldDir() / "www" / path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(LoaderFromUrlTest, FetchedImageLoadsAndAFailedFetchEndsInIoError) {
    writeServed(server(), "pic.png", imagecodec::encodePng(BitmapData(4, 3, false, 0xFF00FF00)));
    struct Case {
        const char* path;
        std::vector<std::string> events;
    };
    // The last two cases fail at different stages, one in the fetch and one in reading the fetched
    // bytes, yet the caller sees the same single event.
    std::vector<Case> cases = {
        {"/pic.png", {"init", "complete"}},
        {"/missing.png", {"ioError"}},
        {"/a.txt", {"ioError"}}, // fetched, but not an image or movie
    };
    for (auto& c : cases) {
        auto loader = std::make_shared<Loader>();
        auto o = watch(loader);
        loader->load(std::make_shared<URLRequest>(url(c.path)));
        EXPECT_TRUE(o->events.empty()) << "nothing arrives inside load";
        // init is not the end of a load, so the wait goes on past it: {"init"} keeps the frames
        // running, while {"init", "complete"} or {"ioError"} stops them.
        ASSERT_TRUE(runUntil([&] { return !o->events.empty() && o->events.back() != "init"; })) << c.path;
        EXPECT_EQ(o->events, c.events) << c.path;
        if (c.events.back() == "complete") {
            auto bitmap = std::dynamic_pointer_cast<Bitmap>(loader->content());
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(bitmap->bitmapData()->width(), 4);
        } else {
            EXPECT_FALSE(o->errorText.empty()) << c.path;
            EXPECT_FALSE(loader->content());
        }
    }
    // A null request is thrown straight from load and not reported as an event.
    EXPECT_THROW(std::make_shared<Loader>()->load(nullptr), TypeError);
}

TEST_F(LoaderFromUrlTest, AnUnloadOrANewLoadDropsTheFetchInFlight) {
    writeServed(server(), "pic.png", imagecodec::encodePng(BitmapData(2, 2, false, 0xFF0000FF)));
    // The delay keeps this fetch in flight while the calls below replace it. No such file is
    // served, so a fetch that was not dropped could end in ioError and spoil the expected list.
    server().setFault({{"path", "/slow.png"}, {"delayMs", 300}});
    auto loader = std::make_shared<Loader>();
    auto o = watch(loader);
    loader->load(std::make_shared<URLRequest>(url("/slow.png")));
    loader->unload();
    loader->load(std::make_shared<URLRequest>(url("/slow.png")));
    loader->load(std::make_shared<URLRequest>(url("/pic.png"))); // replaces the slow one
    ASSERT_TRUE(runUntil([&] { return !o->events.empty() && o->events.back() == "complete"; }));
    // The frames go on after complete, so an event from a dropped fetch that arrives in them would
    // break the exact comparison below.
    runFrames(30);
    EXPECT_EQ(o->events, (std::vector<std::string>{"init", "complete"}));
    EXPECT_EQ(std::dynamic_pointer_cast<Bitmap>(loader->content())->bitmapData()->width(), 2);
}

} // namespace
