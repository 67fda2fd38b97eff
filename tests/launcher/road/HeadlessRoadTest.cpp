// The application program itself on its headless road, as `./ambrel run
// --headless` runs it: through the sign-in and the shell to the game client's
// first scene, its help frames and a trip to the background that sends the
// telemetry, with a picture of every screen; a stall names its step.
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    int code = -1;
    std::string out, err;
};

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Run runApp(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string bin = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-app";
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::filesystem::create_directories(dir);
    const auto out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(out);
    r.err = readAll(err);
    return r;
}

std::vector<std::string> pictures(const std::filesystem::path& folder) {
    std::vector<std::string> shots;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) shots.push_back(e.path().filename().string());
    std::sort(shots.begin(), shots.end());
    return shots;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

} // namespace

TEST(HeadlessRoad, TheApplicationGoesTwiceThroughTheShellToTheGameClientsFirstScene) {
    // The demo world with its preload list (no update offered).
    ambrel::testing::DevServer server(ambrel::testing::DevServer::demoWithoutUpdate().dump());
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto run = runApp(dir, {"--portal", server.baseUrl(), "--storage", (dir / "storage").string(), "--road", "--shots",
                            (dir / "shots").string()});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    // The cold start ends with the game's notices, help and battle.
    EXPECT_EQ(pictures(dir / "shots"),
              (std::vector<std::string>{"01-login.png", "02-typed.png", "03-preload.png", "04-preload-done.png",
                                        "05-language-picker.png", "06-login-queue.png", "07-small-loading.png",
                                        "08-main-loading.png", "09-mini-game.png", "10-in-game.png",
                                        "11-bag-sold.png", "12-bag-refused.png", "13-notices.png", "14-help.png",
                                        "15-battle.png", "16-skill-ripple.png", "17-qte.png", "18-qte-trail.png",
                                        "19-ctrl-badge.png", "20-ctrl-click.png"}));
    // The test bridge is on for the road: the mini-game and the bag play through it.
    EXPECT_NE(run.out.find("road: test bridge on 127.0.0.1:"), std::string::npos) << run.out;
    // One press strikes every creature under it: usually one, now and then two.
    EXPECT_EQ(count(run.out, "\nroad: mini-game scored "), 1u) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nroad: mini-game scored [1-9]0*00\n"))) << run.out;
    EXPECT_NE(run.out.find("road: sold one item through the sell-click fix\nroad: game client running\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "storage" / "ponte-teste.json")) << "removed at exit";
    EXPECT_NE(run.out.find("road: preload: 20 files, 0 failed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("road: filter proxies: mode proxy, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("road: quick-time keys 37 38 39 40 37, panel finished"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("road: a cell held 700 ms: Ctrl+clique: Poção de vida"), std::string::npos) << run.out;
    // The warm start signs in with the saved account and the saved language,
    // the preload's signature kept (no panel); then the connection button's
    // "Reconectar" runs the shell again in place, again without a panel.
    EXPECT_EQ(
        pictures(dir / "shots" / "2"),
        (std::vector<std::string>{"01-login.png", "02-login-queue.png", "03-small-loading.png", "04-main-loading.png",
                                  "05-in-game.png", "06-reconnecting.png", "07-shell-again.png"}));
    EXPECT_NE(run.out.find("\nroad: game client running again after the in-place reconnect\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(count(run.out, "\nroad: game client running\n"), 2u) << run.out;
    EXPECT_EQ(count(run.out, "road: disk cache start "), 2u) << run.out;
    // The warm start takes its files from the disk cache and downloads none.
    EXPECT_NE(run.out.find("road: disk cache start 2: acertos="), std::string::npos);
    EXPECT_NE(run.out.find(" baixados=0 "), std::string::npos) << run.out;

    // The help module was asked for once: the reopened frame needed no request.
    EXPECT_EQ(count(run.out, "road: opened the notices, then the help (the notices closed)"), 1u) << run.out;
    std::size_t helpModule = 0;
    for (auto& r : server.log())
        if (r["path"] == "/res/18.png") ++helpModule;
    EXPECT_EQ(helpModule, 1u);

    // Each start went to the background and back, and its batch arrived.
    EXPECT_EQ(count(run.out, "\nroad: the application went to the background and back\nroad: telemetry batch "
                             "delivered\n"),
              2u)
        << run.out;
    auto batches = server.telemetry();
    ASSERT_TRUE(batches.is_array());
    ASSERT_GE(batches.size(), 2u);
    std::vector<std::string> games;
    for (auto& b : batches) {
        EXPECT_EQ(b.value("v", 0), 1);
        EXPECT_FALSE(b["m"].empty()) << b.dump();
        const std::string s = b.value("s", std::string());
        if (std::find(games.begin(), games.end(), s) == games.end()) games.push_back(s);
    }
    EXPECT_GE(games.size(), 2u) << "a game-start id of its own for each start";
    EXPECT_TRUE(batches.front().contains("ini")) << "the first batch carries the device facts";
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRoad, AWrongPasswordEndsTheRoadNamingTheStep) {
    ambrel::testing::DevServer server;
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-bad-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto run = runApp(dir, {"--portal", server.baseUrl(), "--storage", (dir / "storage").string(), "--road", "--senha",
                            "errada", "--shots", (dir / "shots").string()});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "03-failed-sign-in.png"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRoad, AShellThatStopsNamesTheStepAndTheCentreMessage) {
    // The banned account signs in at the portal; the game's login refuses it
    // after one queue answer.
    ambrel::testing::DevServer server;
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-banned-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto run = runApp(dir, {"--portal", server.baseUrl(), "--storage", (dir / "storage").string(), "--road", "--login",
                            "banido", "--senha", "banido1", "--shots", (dir / "shots").string()});
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.err.find("road: FAILED at step \"login-queue\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the centre message \"This account is banned."), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("game client running"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "05-failed-login-queue.png"))
        << ::testing::PrintToString(pictures(dir / "shots"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRoad, WithTheDiskCacheOffTheRoadSaysThePreloadIsSkipped) {
    ambrel::testing::DevServer server(ambrel::testing::DevServer::demoWithoutUpdate().dump());
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-nocache-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // A file where the cache folder should be: the cache cannot start.
    std::filesystem::create_directories(dir / "storage");
    std::ofstream(dir / "storage" / "cache_jogo") << "x";
    auto run = runApp(dir, {"--portal", server.baseUrl(), "--storage", (dir / "storage").string(), "--road", "--shots",
                            (dir / "shots").string()});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(count(run.out, "road: preload skipped (disk cache off)\n"), 2u) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "03-preload.png"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRoad, WithTelemetrySwitchedOffTheRoadSaysSoAndGoesOn) {
    ambrel::testing::DevServer server(ambrel::testing::DevServer::demoWithoutUpdate().dump());
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-notel-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // The support switch as the README documents it (white space is ignored).
    std::filesystem::create_directories(dir / "storage");
    std::ofstream(dir / "storage" / "telemetria-modo.txt") << "desligada\n";
    auto run = runApp(dir, {"--portal", server.baseUrl(), "--storage", (dir / "storage").string(), "--road", "--shots",
                            (dir / "shots").string()});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(count(run.out, "\nroad: the application went to the background and back\nroad: telemetry off\n"), 2u)
        << run.out;
    EXPECT_EQ(run.out.find("telemetry batch delivered"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("road: game client running again after the in-place reconnect"), std::string::npos)
        << run.out;
    auto batches = server.telemetry();
    EXPECT_TRUE(batches.is_array() && batches.empty()) << batches.dump();
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRoad, OnAStorageThatTakesNoWritesBothStartsPlayAndTheScreenSaysSo) {
    ambrel::testing::DevServer server(ambrel::testing::DevServer::demoWithoutUpdate().dump());
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-nowrite-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // The storage folder would be below a plain file: nothing can be made there.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "arquivo") << "x";
    auto run = runApp(dir, {"--portal", server.baseUrl(), "--storage", (dir / "arquivo" / "storage").string(), "--road",
                            "--shots", (dir / "shots").string()});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(count(run.out, "road: the login screen says \"Não foi possível gravar os dados neste aparelho.\"\n"), 2u)
        << run.out;
    // The warm start found nothing saved and typed the account again.
    EXPECT_EQ(count(run.out, "road: nothing was saved (the storage takes no writes): typing the account again\n"), 1u)
        << run.out;
    EXPECT_EQ(count(run.out, "\nroad: game client running\n"), 2u) << run.out;
    EXPECT_NE(run.out.find("road: done: two starts"), std::string::npos) << run.out;
    // The launcher says it once per start, not once per write.
    EXPECT_EQ(count(run.err, "takes no writes"), 2u) << run.err;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("launcher: ", 0) == 0 && line.find(" failed: ") != std::string::npos) {
            EXPECT_NE(line.find("disk cache: start failed"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "2" / "02-typed.png"))
        << ::testing::PrintToString(pictures(dir / "shots" / "2"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRoad, TheNewAccountRunCreatesTheCharacterAndReachesTheGame) {
    // The demo world as `./ambrel run` serves it: the update notice and the
    // preload list; "teste" has no character.
    ambrel::testing::DevServer server(ambrel::testing::DevServer::demoDescription().dump());
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-new-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto run =
        runApp(dir, {"--portal", server.baseUrl(), "--storage", (dir / "storage").string(), "--road", "--new-account",
                     "--login", "teste", "--senha", "senha2", "--shots", (dir / "shots").string()});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    if (!AMBREL_NEW_ACCOUNT_ROAD) {
        EXPECT_NE(run.out.find("road: new-account run switched off"), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "shots"));
        std::filesystem::remove_all(dir);
        return;
    }
    EXPECT_EQ(pictures(dir / "shots"),
              (std::vector<std::string>{"01-creation-choice.png", "02-creation-portrait.png", "03-creation-name.png",
                                        "04-creation-alert.png", "05-creation-loading.png", "06-in-game.png"}));
    for (const char* line : {"road: tapped \"Português\" in the language picker\n", "road: name held at 12 bytes\n",
                             "road: a name holding \"admin\" refused: ", "road: character created: Aurelia\n",
                             "road: game client running\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    std::size_t creations = 0;
    for (auto& r : server.log())
        if (r["path"] == "/game/visualizeregister") ++creations;
    EXPECT_EQ(creations, 1u) << "the refused names went nowhere";
    std::filesystem::remove_all(dir);
}
