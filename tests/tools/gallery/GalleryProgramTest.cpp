// The gallery program as `./ambrel gallery --headless` runs it against the
// development server with the demo world: it must end with 0, print every
// scene as passed (the one that needs a process of its own in a second run)
// and leave each scene's picture; an unknown scene makes it fail naming it.
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    int code = -1;
    std::string out, err;
};

Run runGallery(const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<std::string> all = {std::string(AMBREL_OUT_DIR) + "/bin/ambrel-gallery", "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto outFile = (dir / "stdout.txt").string(), errFile = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    pid_t pid = 0;
    if (posix_spawn(&pid, all[0].c_str(), &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    auto slurp = [](const std::string& f) {
        std::ifstream in(f);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    return r;
}

struct GalleryProgram : ::testing::Test {
    ambrel::testing::DevServer server;
    fs::path dir = fs::temp_directory_path() / ("ambrel-gallery-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(GalleryProgram, everySceneRunsAgainstTheDevelopmentServerAndLeavesItsPicture) {
    auto r = runGallery({"--server", server.baseUrl(), "--shots", (dir / "shots").string()}, dir);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    for (const char* scene : {"ui-layers", "ui-fitted", "ui-images", "ui-text", "ui-buttons", "ui-frame", "ui-effects",
                              "ui-tips", "ui-utils", "ui-tips-missing"}) {
        EXPECT_NE(r.out.find(std::string("scene ") + scene + ": ok"), std::string::npos) << scene << "\n" << r.out;
        auto png = dir / "shots" / (std::string(scene) + ".png");
        ASSERT_TRUE(fs::exists(png)) << png;
        EXPECT_GT(fs::file_size(png), 1000u) << png;
    }
    // The tip resources: asked for once each by the first roll-over, and
    // once more by the run of its own with the 404 for "tips".
    EXPECT_NE(r.out.find("the first roll-over asked for 16.png and tips once each"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("with a 404 for tips: no tip"), std::string::npos) << r.out;
    // The launcher's seam, from the program's side.
    EXPECT_NE(r.out.find("seam: com.quillsen.ui.LayerManager.Instance answers by name"), std::string::npos) << r.out;
}

TEST_F(GalleryProgram, anUnknownSceneFailsNamingIt) {
    auto r =
        runGallery({"--server", server.baseUrl(), "--shots", (dir / "shots").string(), "--scene", "ui-nothing"}, dir);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("FAILED: ui-nothing"), std::string::npos) << r.err;
}

} // namespace
