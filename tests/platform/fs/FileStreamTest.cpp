/*
 * Drives file streams in two ways, with synchronous calls that act at once and with asynchronous
 * ones whose results arrive as events while the runtime runs frames. Asynchronous tests register
 * listeners, call openAsync, then step Runtime::instance() by hand and compare what was recorded,
 * so nothing is expected before the first frame. A stream belongs to the execution context that
 * was current when it was opened: stopping that context or its parent silences it, while writes
 * already queued still reach the file.
 */
#include "support/TempStorage.h"

#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/FileStream.h"

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

struct FileStreamTest : ambrel::testsupport::StorageTest {
    void SetUp() override { write(app / "assets" / "idiomas.json", "{\"pt\":{}}"); } // a package with one file
    FileRef storageFile(const std::string& rel) { return File::applicationStorageDirectory()->resolvePath(rel); }

    std::vector<std::string> log;
    // Logs events in order of arrival, with the loaded byte count for progress, as in
    // "progress:1000". The listeners hold a pointer to the fixture, so the stream must not
    // dispatch once the test is over.
    void record(const FileStreamRef& s, const std::vector<std::string>& types) {
        for (auto& t : types)
            s->addEventListener(t, listener([this, t](Event& e) {
                                    if (auto p = dynamic_cast<ProgressEvent*>(&e))
                                        log.push_back(t + ":" + std::to_string(long(p->bytesLoaded)));
                                    else log.push_back(t);
                                }));
    }

    std::string bigText(std::size_t n) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
        return s;
    }
};

} // namespace

TEST_F(FileStreamTest, SynchronousModesReadWriteAppendAndUpdate) {
    auto f = storageFile("dir/log.txt");
    FileStream s;
    s.open(f, FileMode::Write); // creates the missing folder
    s.writeUTFBytes("hello world");
    s.close();
    s.open(f, FileMode::Append);
    s.writeUTFBytes("!");
    s.close();
    s.open(f, FileMode::Update);
    // Update keeps the existing 12 bytes. Writing five from position 6 replaces "world" at 6 to 10
    // and leaves the "!" at 11, hence the 12 bytes available below.
    s.setPosition(6);
    s.writeUTFBytes("WORLD");
    s.close();
    s.open(f, FileMode::Read);
    EXPECT_EQ(s.bytesAvailable(), 12u);
    EXPECT_EQ(s.readUTFBytes(5), "hello");
    EXPECT_EQ(s.position(), 5u);
    EXPECT_EQ(s.readUTFBytes(s.bytesAvailable()), " WORLD!");
    s.close();
    s.open(f, FileMode::Write);
    s.close();
    EXPECT_EQ(f->size(), 0u); // write mode empties
}

TEST_F(FileStreamTest, ReadingPastTheEndRaisesAndConsumesNothing) {
    writeFileAtomic(*storageFile("x"), std::string_view("abc"));
    FileStream s;
    s.open(storageFile("x"), FileMode::Read);
    try {
        s.readBytes(4);
        FAIL() << "no error";
    } catch (const IOError& e) {
        EXPECT_EQ(e.errorID(), FileStream::kEofErrorId);
    }
    // Four bytes were asked of three, and the position must stay at 0, so the next readBytes,
    // given no count, still returns the whole text.
    EXPECT_EQ(s.position(), 0u);
    EXPECT_EQ(s.readBytes(), util::toBytes("abc"));
    EXPECT_THROW(s.writeUTFBytes("no"), IOError);
}

TEST_F(FileStreamTest, SynchronousOpenErrors) {
    FileStream s;
    EXPECT_THROW(s.open(storageFile("missing"), FileMode::Read), IOError);
    EXPECT_THROW(s.open(File::applicationStorageDirectory(), FileMode::Read), IOError);
    auto pkg = File::applicationDirectory()->resolvePath("assets/idiomas.json");
    for (auto mode : {FileMode::Write, FileMode::Append, FileMode::Update}) EXPECT_THROW(s.open(pkg, mode), IOError);
    // Write mode empties a file it opens, so the content is compared to show that the refusal came
    // before any truncation.
    EXPECT_EQ(read(app / "assets" / "idiomas.json"), "{\"pt\":{}}");
    s.open(pkg, FileMode::Read);
    EXPECT_EQ(s.readUTFBytes(s.bytesAvailable()), "{\"pt\":{}}");
    EXPECT_FALSE(s.isAsync());
    EXPECT_THROW(FileStream().readBytes(), IOError); // not open
}

TEST_F(FileStreamTest, AsyncReadCompletesOnLaterFramesWithProgress) {
    // Two full chunks and a rest of 1000 bytes give three progress events, at one chunk, at two
    // and at the full size, and then complete.
    std::string content = bigText(FileStream::kChunkBytes * 2 + 1000);
    writeFileAtomic(*storageFile("big.d"), std::string_view(content));
    auto s = std::make_shared<FileStream>();
    std::string got;
    record(s, {ProgressEvent::PROGRESS, Event::COMPLETE, IOErrorEvent::IO_ERROR});
    s->addEventListener(Event::COMPLETE, listener([&](Event&) { got = s->readUTFBytes(s->bytesAvailable()); }));

    s->openAsync(storageFile("big.d"), FileMode::Read);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(s->bytesAvailable(), 0u);
    EXPECT_TRUE(Runtime::instance().busy());
    Runtime::instance().runFrame();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back(), Event::COMPLETE); // the first frame brings only part of it

    ASSERT_TRUE(Runtime::instance().runUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, content);
    auto n = std::to_string(content.size());
    EXPECT_EQ(log, (std::vector<std::string>{"progress:" + std::to_string(FileStream::kChunkBytes),
                                             "progress:" + std::to_string(2 * FileStream::kChunkBytes), "progress:" + n,
                                             "complete"}));
    EXPECT_FALSE(Runtime::instance().busy());
}

TEST_F(FileStreamTest, AsyncOpenOfAMissingFileReportsAnIOErrorLater) {
    auto s = std::make_shared<FileStream>();
    record(s, {Event::COMPLETE, IOErrorEvent::IO_ERROR});
    s->openAsync(storageFile("missing"), FileMode::Read);
    EXPECT_TRUE(log.empty());
    Runtime::instance().runUntil([&] { return !log.empty(); });
    EXPECT_EQ(log, std::vector<std::string>{"ioError"});
    EXPECT_FALSE(s->isOpen());
    EXPECT_FALSE(Runtime::instance().busy());
}

TEST_F(FileStreamTest, NothingIsDeliveredAfterTheStartingContextStops) {
    writeFileAtomic(*storageFile("big.d"), std::string_view(bigText(FileStream::kChunkBytes * 3)));
    // Started by the movie itself, or by code of a module inside it: stopping
    // the movie ends both.
    for (bool inModule : {false, true}) {
        auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
        // The module's parent is the movie, so stopping the movie must also stop a stream the
        // module opened.
        auto module = std::make_shared<ExecutionContext>("module", movie);
        log.clear();
        auto s = std::make_shared<FileStream>();
        record(s, {ProgressEvent::PROGRESS, Event::COMPLETE, IOErrorEvent::IO_ERROR, Event::CLOSE}); // root's listeners
        {
            // The scope makes the context current just for openAsync. The listeners were added
            // outside it, so their silence after the stop comes from the context that opened the
            // stream.
            ExecutionContext::Scope scope(inModule ? module : movie);
            s->openAsync(storageFile("big.d"), FileMode::Read);
        }
        Runtime::instance().runFrame();
        EXPECT_EQ(log.size(), 1u) << inModule;
        movie->stop();
        // After one frame one chunk of three has arrived; five more frames leave room for the
        // other two if the read were still running.
        for (int i = 0; i < 5; ++i) Runtime::instance().runFrame();
        EXPECT_EQ(log.size(), 1u) << inModule;
        EXPECT_FALSE(s->isOpen()) << inModule;
        EXPECT_FALSE(Runtime::instance().busy()) << inModule;
    }
}

TEST_F(FileStreamTest, AsyncWritesReachTheFileBeforeTheCloseNotice) {
    auto f = storageFile("tel/queue.txt");
    auto s = std::make_shared<FileStream>();
    record(s, {Event::CLOSE, IOErrorEvent::IO_ERROR});
    bool closed = false;
    std::string atClose;
    // Reads the file at the moment of the notice, since a check after runUntil could not tell
    // whether the bytes came before or after it.
    s->addEventListener(Event::CLOSE, listener([&](Event&) {
                            closed = true;
                            atClose = read(f->path());
                        }));
    s->openAsync(f, FileMode::Write);
    s->writeUTFBytes("first ");
    s->writeUTFBytes("second");
    // No frame has run yet, so close has to let the two queued writes finish before its event is
    // sent.
    s->close();
    EXPECT_FALSE(closed);
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return closed; }));
    EXPECT_EQ(atClose, "first second");
    EXPECT_EQ(log, std::vector<std::string>{"close"});
}

TEST_F(FileStreamTest, WritesQueuedByAStoppedContextAreStillWritten) {
    auto f = storageFile("tel/queue.txt");
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    auto s = std::make_shared<FileStream>();
    record(s, {Event::CLOSE, IOErrorEvent::IO_ERROR});
    {
        ExecutionContext::Scope scope(movie);
        s->openAsync(f, FileMode::Append);
        s->writeUTFBytes("kept");
    }
    // The stop comes before any frame has run. The text is still written by the end of the next
    // frame, but no close event follows.
    movie->stop();
    Runtime::instance().runFrame();
    EXPECT_EQ(read(f->path()), "kept");
    EXPECT_TRUE(log.empty());
}
