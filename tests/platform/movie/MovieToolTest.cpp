/*
 * Runs the ambrel-movie program as a child process and judges it by its exit status and by the
 * files it writes, which are read back through the library's own Movie, MovieContents,
 * CodeSignature and Scramble. Each test works in its own temporary directory, so later commands
 * can take the output of earlier ones, and the directory goes when the test ends.
 */
#include "platform/movie/CodeSignature.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/Scramble.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ambrel;
using util::Bytes;
namespace fs = std::filesystem;

namespace {

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    auto s = ss.str();
    return Bytes(s.begin(), s.end());
}

// Returns the tool's exit status, or -1 when it could not be started or a signal ended it, so a
// crash cannot pass for an expected failure of 1 or 2.
int runTool(std::vector<std::string> args) {
    std::string tool = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-movie";
    args.insert(args.begin(), tool);
    // These pointers lead into the strings of args, so args must not change from here on; the
    // tool's path had to be inserted before. posix_spawn needs the closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the Xs, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/ambrel-tool-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(MovieTool, UnpackedMovieRepacksWithAnotherKeyAndScramblesBothWays) {
    TempDir dir;
    const std::string movie = AMBREL_TEST_MOVIE;
    ASSERT_EQ(runTool({"unpack", movie, "-d", (dir.path / "out").string()}), 0);
    ASSERT_TRUE(fs::exists(dir.path / "out" / "manifest.json"));
    auto original = MovieContents::fromMovie(Movie::parse(readFile(movie)));
    auto module = readFile(dir.path / "out" / "code" / "1.so");
    auto originalModule = CodeSignature::moduleOf(original.code[0].code);
    EXPECT_EQ(module, Bytes(originalModule.begin(), originalModule.end()));

    auto key = dir.path / "keys" / "release.key";
    auto repacked = dir.path / "again.movie";
    // The test creates no key file, so pack has to make the pair itself; the public half is read
    // from release.key.pub below.
    ASSERT_EQ(runTool({"pack", (dir.path / "out" / "manifest.json").string(), "-o", repacked.string(), "--key",
                       key.string()}),
              0);
    auto again = MovieContents::fromMovie(Movie::parse(readFile(repacked)));
    EXPECT_EQ(again.documentClass, original.documentClass);
    ASSERT_EQ(again.code.size(), 1u);
    EXPECT_EQ(again.code[0].name, original.code[0].name);
    CodeTrust newKey(CodeTrust::readKeyFile(key.string() + ".pub"));
    // Verifying against the new public key shows that pack signed the module again instead of
    // carrying the old signature over.
    auto verified = CodeSignature::verify(again.code[0].code, newKey, "fixture");
    EXPECT_EQ(Bytes(verified.begin(), verified.end()), module);

    auto scrambled = dir.path / "2.png";
    auto back = dir.path / "back.movie";
    ASSERT_EQ(runTool({"scramble", movie, "-o", scrambled.string()}), 0);
    EXPECT_EQ(readFile(scrambled), Scramble::scramble(readFile(movie)));
    EXPECT_EQ(runTool({"list", scrambled.string()}), 0) << "list reads scrambled files";
    ASSERT_EQ(runTool({"unscramble", scrambled.string(), "-o", back.string()}), 0);
    EXPECT_EQ(readFile(back), readFile(movie));
}

TEST(MovieTool, RefusesToPackCodeUnsignedUnlessAskedAndReportsBadInput) {
    TempDir dir;
    std::ofstream(dir.path / "m.json")
        << R"({"documentClass": "a.B", "code": [{"name": "x", "module": "missing.so"}]})";
    std::ofstream(dir.path / "bad.json") << "{ not json";
    // The failing pack calls share this output path, so the one check after them shows that none
    // left a file behind.
    auto out = (dir.path / "o.movie").string();
    EXPECT_EQ(runTool({"pack", (dir.path / "m.json").string(), "-o", out}), 1) << "no key given";
    EXPECT_EQ(runTool({"pack", (dir.path / "m.json").string(), "-o", out, "--unsigned"}), 1) << "module missing";
    EXPECT_EQ(runTool({"pack", (dir.path / "bad.json").string(), "-o", out, "--unsigned"}), 1);
    EXPECT_EQ(runTool({"list", (dir.path / "bad.json").string()}), 1);
    EXPECT_FALSE(fs::exists(out));
    // An unknown command gives 2, distinct from the 1 of a command that ran and failed.
    EXPECT_EQ(runTool({"frobnicate"}), 2);
}
