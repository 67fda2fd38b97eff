// Every answer's body has a cap: past it the transfer ends at once, the
// caller gets an ioError and nothing of the body stays in memory. Measured by
// the bytes the engine's transfers hold, not by the process's size.
#include "NetTestSupport.h"
#include "support/HostileServer.h"

using namespace ambrel;
using namespace ambrel::nettest;
using ambrel::testing::HostileServer;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

class BodyCapTest : public NetTest {
protected:
    HostileServer server{"127.0.0.1"};

    std::unique_ptr<Recorder> fetch(URLLoaderRef& loader, std::uint64_t cap) {
        loader = std::make_shared<URLLoader>();
        if (cap) loader->maxBodyBytes = cap;
        auto rec = std::make_unique<Recorder>(loader);
        HttpEngine::resetPeakBytesHeld();
        loader->load(request(server.url("/big")));
        EXPECT_TRUE(runUntil([&] { return rec->finished; }, 60000));
        return rec;
    }
};

const char* name(HostileServer::Length how) {
    switch (how) {
    case HostileServer::Length::Declared: return "Content-Length";
    case HostileServer::Length::Chunked: return "chunked";
    case HostileServer::Length::CloseDelimited: return "until close";
    }
    return "";
}

} // namespace

TEST_F(BodyCapTest, A200MiBAnswerFailsAtTheDefaultCapAndLeavesNothing) {
    ASSERT_EQ(URLLoader().maxBodyBytes, 64 * kMiB);
    for (auto how :
         {HostileServer::Length::Declared, HostileServer::Length::Chunked, HostileServer::Length::CloseDelimited}) {
        SCOPED_TRACE(name(how));
        std::uint64_t sentBefore = server.bytesSent();
        server.answer(server.huge(200 * kMiB, how));
        URLLoaderRef loader;
        auto rec = fetch(loader, 0);
        EXPECT_EQ(rec->last(), "ioError");
        EXPECT_NE(rec->errorText.find("larger than the 67108864 bytes allowed"), std::string::npos) << rec->errorText;
        EXPECT_TRUE(loader->data.isUndefined());
        EXPECT_LE(loader->bytesLoaded, 64.0 * kMiB);
        // Never more than the cap in memory, and nothing once it failed.
        EXPECT_LE(HttpEngine::peakBytesHeld(), 64 * kMiB);
        EXPECT_EQ(HttpEngine::bytesHeld(), 0u);
        EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
        if (how == HostileServer::Length::Declared) {
            // The declared length alone fails it: no byte of the body kept.
            EXPECT_EQ(HttpEngine::peakBytesHeld(), 0u);
            EXPECT_EQ(loader->bytesLoaded, 0);
        } else {
            EXPECT_GT(HttpEngine::peakBytesHeld(), 32 * kMiB); // it did read up to the cap
        }
        // Stopped at the cap, not after reading everything (what the socket
        // buffers took in the meantime aside).
        EXPECT_LT(server.bytesSent() - sentBefore, 100 * kMiB);
    }
}

TEST_F(BodyCapTest, TheCapIsTheLastByteAllowed) {
    struct Case {
        std::uint64_t size;
        HostileServer::Length how;
        const char* outcome;
    } cases[] = {
        {1000, HostileServer::Length::Declared, "complete"},      {1001, HostileServer::Length::Declared, "ioError"},
        {1000, HostileServer::Length::Chunked, "complete"},       {1001, HostileServer::Length::Chunked, "ioError"},
        {1001, HostileServer::Length::CloseDelimited, "ioError"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + name(c.how));
        server.answer(server.huge(c.size, c.how));
        URLLoaderRef loader;
        auto rec = fetch(loader, 1000);
        EXPECT_EQ(rec->last(), c.outcome) << rec->errorText;
        if (std::string(c.outcome) == "complete") {
            EXPECT_EQ(dataText(*loader), std::string(c.size, 'x'));
        } else {
            EXPECT_TRUE(loader->data.isUndefined());
        }
        EXPECT_LE(HttpEngine::peakBytesHeld(), 1000u);
        EXPECT_EQ(HttpEngine::bytesHeld(), 0u);
    }
}

TEST_F(BodyCapTest, AnErrorAnswerPastTheCapKeepsNoBodyEither) {
    server.answer([](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(std::string(5000, 'e'), "text/plain");
    });
    URLLoaderRef loader;
    auto rec = fetch(loader, 4096);
    EXPECT_EQ(rec->last(), "ioError");
    EXPECT_NE(rec->errorText.find("larger than"), std::string::npos) << rec->errorText;
    EXPECT_EQ(dataText(*loader), "");
}
