/*
 * Checks whole-file reads and atomic writes against real files. The write tests look at the target
 * and also at the names left in its folder, because a write must leave no temporary file there
 * whether it succeeds or fails. One test lowers the process file size limit to make a write fail
 * partway.
 */
#include "support/TempStorage.h"

#include "platform/core/Errors.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

struct FileIOTest : ambrel::testsupport::StorageTest {
    std::vector<std::string> namesIn(const fs::path& dir) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Makes writes beyond a few bytes fail with EFBIG for the life of the object.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        // The default action of SIGXFSZ ends the process. Ignoring it, before the limit drops,
        // lets the write fail with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        // Lowering the soft limit alone keeps the hard one, so the destructor can raise it again
        // without privileges.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};

} // namespace

TEST_F(FileIOTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaries) {
    auto p = storage / "a" / "uso.txt";
    writeFileAtomic(p, std::string_view("a much longer first content"));
    writeFileAtomic(p, std::string_view("short"));
    EXPECT_EQ(readText(p), "short");
    EXPECT_EQ(namesIn(storage / "a"), std::vector<std::string>{"uso.txt"});
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FileIOTest, AFailedWriteLeavesTheOldFileAndNoTemporaries) {
    auto p = storage / "uso.txt";
    writeFileAtomic(p, std::string_view("old content"));
    std::string big(256 * 1024, 'n');
    {
        // The write of 262144 bytes crosses this limit of 4096. The limit must end with the block,
        // as it applies to the whole process.
        FileSizeLimit limit(4096);
        EXPECT_THROW(writeFileAtomic(p, std::string_view(big)), IOError);
    }
    EXPECT_EQ(readText(p), "old content");
    EXPECT_EQ(namesIn(storage), std::vector<std::string>{"uso.txt"});
}

TEST_F(FileIOTest, AWriteOverAFolderFailsAndLeavesItAlone) {
    fs::create_directories(storage / "taken" / "child");
    EXPECT_THROW(writeFileAtomic(storage / "taken", std::string_view("x")), IOError);
    EXPECT_TRUE(fs::is_directory(storage / "taken" / "child"));
    EXPECT_EQ(namesIn(storage), std::vector<std::string>{"taken"});
}

TEST_F(FileIOTest, ReadsGiveNoneForWhatCannotBeRead) {
    fs::create_directories(storage / "dir");
    EXPECT_EQ(readFile(storage / "missing"), std::nullopt);
    EXPECT_EQ(readFile(storage / "dir"), std::nullopt);
    writeFileAtomic(storage / "bin", util::ByteView(util::Bytes{0, 1, 255}));
    EXPECT_EQ(readFile(storage / "bin"), (util::Bytes{0, 1, 255}));
}
