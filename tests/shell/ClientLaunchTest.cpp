// The game client's launch on the shell's road when the core or the style
// archive is not what it should be: each failed start is reported to the game
// server and tried again 2000 ms later with the core asked for anew, at most
// four times, and then the player is told. A style sheet that is not XML is
// only skipped.
#include "ShellRoadFixture.h"

#include "shell/LaunchRules.h"

#include "platform/util/Bytes.h"
#include "platform/util/Trace.h"
#include "platform/util/Zip.h"
#include "support/TimedTrace.h"
#include "support/ZipArchive.h"

#include <fstream>
#include <iterator>
#include <set>

using namespace ambrel;
using com::quillsen::ui::ComponentSetting;
using shell::NormalLuncher;
namespace fs = std::filesystem;

namespace {

ambrel::testing::DevServer* coreWithoutEntry = nullptr;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The launch's failures share one way through: the demo account in English
// until the launch gives up.
class LaunchFailures : public shelltest::ShellRoadFixture {
protected:
    // Runs until the launch gives up, on the held clock, so that each line
    // of the trace carries the virtual time at which it was traced.
    void runToGivingUp([[maybe_unused]] testsupport::TimedTrace& trace) {
        testsupport::HeldClock held(*clock);
        start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
        ASSERT_TRUE(runTo([&] {
            return loading->message() == "The game could not be started. Please try again later.";
        })) << loading->step()
            << " / " << loading->message();
        // The last report leaves as the message shows.
        ASSERT_TRUE(runTo([&] { return requests("/game/logReuest").size() >= 4; }));
    }
    // When the core was asked for from the server.
    static std::vector<double> coreAsked(testsupport::TimedTrace& trace) {
        return trace.timesOf("从web加载", "/res/2.png");
    }
    // The four reports the failed starts sent, each with this message.
    void expectFourReports(const std::string& message) {
        auto reports = requests("/game/logReuest");
        ASSERT_EQ(reports.size(), 4u);
        std::set<std::string> rans;
        for (auto& r : reports) {
            EXPECT_EQ(queryValue(r, "text"), "UserId:1001  " + message) << r["query"];
            EXPECT_EQ(queryValue(r, "level"), "5000");
            // ran: a fresh real number in [0, 1) on every report.
            const std::string ran = queryValue(r, "ran");
            ASSERT_FALSE(ran.empty()) << r["query"];
            const double value = std::stod(ran);
            EXPECT_GE(value, 0) << ran;
            EXPECT_LT(value, 1) << ran;
            rans.insert(ran);
        }
        EXPECT_EQ(rans.size(), reports.size()) << "each report draws its own ran";
        EXPECT_EQ(loading->step(), "failed");
        EXPECT_TRUE(loading->messageShown());
        EXPECT_FALSE(loading::MaxLoading::exists()) << "the view goes before the message shows";
        EXPECT_NE(clientScene(), "SPACE_SCENE");
    }
};

class ClientLaunch : public shelltest::OnDemoWorld<LaunchFailures> {};

class CoreWithoutEntry : public LaunchFailures {
public:
    static void SetUpTestSuite() {
        // The demo world whose "2.png" is another signed code module: it
        // loads, but offers no brevan.lunch.Brevan.
        auto variant = ambrel::testing::DevServer::demoWithoutUpdate();
        variant["files"]["res/2.png"] = {{"from", "7.swf"}, {"check", true}};
        coreWithoutEntry = new ambrel::testing::DevServer(variant.dump());
    }
    static void TearDownTestSuite() {
        delete coreWithoutEntry;
        coreWithoutEntry = nullptr;
    }

protected:
    ambrel::testing::DevServer& world() override { return *coreWithoutEntry; }
};

} // namespace

TEST_F(CoreWithoutEntry, ACoreWithoutTheEntryClassIsAskedForFourTimesThenThePlayerIsTold) {
    testsupport::TimedTrace trace;
    runToGivingUp(trace);
    expectFourReports("Failed to resolve core DB, please refresh2.png");

    // Each start reached the server; each retry with a fresh rnd, 2000 ms
    // after the failure before it (virtual time: the download of the core
    // between a retry and its failure takes what the machine makes it).
    auto core = requests("/res/2.png");
    ASSERT_EQ(core.size(), 4u);
    std::set<std::string> versions;
    for (auto& r : core) versions.insert(queryValue(r, "rnd"));
    EXPECT_EQ(versions.size(), 4u);
    const auto asked = coreAsked(trace);
    const auto failed = trace.timesOf("NormalLuncher: the client did not start");
    ASSERT_EQ(asked.size(), 4u);
    ASSERT_EQ(failed.size(), 4u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_LE(asked[i - 1], failed[i - 1]) << i;
        EXPECT_NEAR(asked[i] - failed[i - 1], 2000, 1e-6) << i; // the clock's rounding
    }
    // And nothing more after the last.
    const auto before = server->log().size();
    Runtime::instance().advance(10000);
    EXPECT_EQ(server->log().size(), before);
}

TEST_F(ClientLaunch, AStyleArchiveThatCannotBeReadFailsTheStartWithItsReport) {
    const std::string archive = "/res/ui/en/xml/xml.png";
    // Only the end record of a ZIP: a well-formed archive of no entries.
    const std::string kZipWithoutEntries = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    struct Case {
        const char* what;
        nlohmann::json fault;
    } cases[] = {
        {"missing", {{"path", archive}, {"statuses", {404}}}},
        {"empty", {{"path", archive}, {"statuses", std::vector<int>(8, 200)}, {"body", ""}}},
        {"not a ZIP", {{"path", archive}, {"statuses", std::vector<int>(8, 200)}, {"body", std::string(64, 'z')}}},
        {"shorter than its header", {{"path", archive}, {"statuses", std::vector<int>(8, 200)}, {"body", "wave9abc"}}},
        {"cut in transit", {{"path", archive}, {"truncate", 100}}},
        {"a ZIP without entries",
         {{"path", archive}, {"statuses", std::vector<int>(8, 200)}, {"body", kZipWithoutEntries}}},
        {"a header over nothing",
         {{"path", archive}, {"statuses", std::vector<int>(8, 200)}, {"body", "wave9" + std::string(32, 'a') + "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TimedTrace trace;
        server->setFault(c.fault);
        runToGivingUp(trace);
        expectFourReports("Failed to read the style archive xml.png");
        EXPECT_EQ(coreAsked(trace).size(), 4u) << "each retry asks for the core again";
        stopShell();
    }
}

TEST_F(ClientLaunch, AStyleSheetThatIsNotXmlIsSkippedAndTheClientRuns) {
    // The built archive with a broken sheet ahead of the others, served
    // without the header.
    const fs::path served = server->worldDir() / "www" / "res" / "ui" / "en" / "xml" / "xml.png";
    const std::string original = readFile(served);
    const std::string builtBytes = readFile(fs::path(AMBREL_OUT_DIR) / "game" / "ui" / "en" / "xml" / "xml.png");
    util::Zip built(util::Bytes(builtBytes.begin(), builtBytes.end()));
    std::vector<testsupport::ZipEntry> entries{{"broken.xml", "<component name='x'><unclosed>"}};
    for (std::size_t i = 0; i < built.entries().size(); ++i) {
        const auto bytes = built.read(i);
        entries.push_back({built.entries()[i].name, std::string(bytes.begin(), bytes.end())});
    }
    writeFile(served, testsupport::zipArchive(entries));
    struct Restore {
        fs::path file;
        std::string bytes;
        ~Restore() { writeFile(file, bytes); }
    } restore{served, original};

    util::TraceCapture trace;
    start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return clientScene() == "SPACE_SCENE"; }))
        << loading->step() << " / " << loading->message();
    EXPECT_TRUE(requests("/game/logReuest").empty());
    EXPECT_EQ(requests("/res/2.png").size(), 1u);
    bool skipped = false;
    for (const auto& line : trace.lines())
        if (line.find("style sheet broken.xml skipped") != std::string::npos) skipped = true;
    EXPECT_TRUE(skipped);
}

class StyleArchiveCaps : public testsupport::FrameworkTest {};

TEST_F(StyleArchiveCaps, AnArchivePastItsSizeEntriesOrInflatedBytesIsRefused) {
    auto bytes = [](const std::string& s) { return util::Bytes(s.begin(), s.end()); };
    auto sheets = [](std::size_t n) {
        std::vector<testsupport::ZipEntry> entries;
        for (std::size_t i = 0; i < n; ++i) entries.push_back({"s" + std::to_string(i) + ".xml", "<style/>"});
        return entries;
    };
    const std::string big = "<style>" + std::string(NormalLuncher::kMaxArchiveInflated, ' ') + "</style>";
    // Bytes no compression makes smaller: a ZIP past 32 MiB, within 64 MiB inflated.
    std::string noise(NormalLuncher::kMaxArchiveBytes + 1024, '\0');
    std::uint64_t state = 88172645463325252ull;
    for (auto& b : noise) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<char>(state);
    }
    struct Case {
        const char* what;
        util::Bytes archive;
        bool read;
    } cases[] = {
        {"1000 entries", bytes(testsupport::zipArchive(sheets(NormalLuncher::kMaxArchiveEntries))), true},
        {"1001 entries", bytes(testsupport::zipArchive(sheets(NormalLuncher::kMaxArchiveEntries + 1))), false},
        {"one sheet past 64 MiB inflated", bytes(testsupport::zipArchive({{"big.xml", big}})), false},
        {"a ZIP past 32 MiB as served", bytes(testsupport::zipArchive({{"noise.bin", noise, true}})), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.read) EXPECT_EQ(NormalLuncher::setupStyleArchive(c.archive, ""), 1000);
        else EXPECT_ANY_THROW(NormalLuncher::setupStyleArchive(c.archive, ""));
    }
}

TEST_F(StyleArchiveCaps, OnlyTheCheckPartOfTheCheckListMakesAnArchiveCarryItsHeader) {
    const std::string url = "http://res.example/ui/en/xml/XML.png?rnd=1";
    const std::string key = ComponentSetting::getMD5FilePathByUrl(url);
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    const std::string zip = testsupport::zipArchive({{"a.xml", "<style name='a'/>"}});
    const util::Bytes tagged = util::toBytes("xxxxx" + md5 + zip);
    struct Case {
        const char* what;
        bool inVersionPart, inCheckPart;
        std::string checked;
    } cases[] = {
        {"unlisted", false, false, ""},
        {"in the version part only", true, false, ""},
        {"in the check part", true, true, md5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComponentSetting::md5Dic.clear();
        ComponentSetting::checkMD5.clear();
        if (c.inVersionPart) ComponentSetting::md5Dic[key] = md5;
        if (c.inCheckPart) ComponentSetting::checkMD5[key] = md5;
        EXPECT_EQ(NormalLuncher::checkedMd5(url), c.checked);
        EXPECT_EQ(shell::archiveHasHeader(util::ByteView(tagged), NormalLuncher::checkedMd5(url)), !c.checked.empty());
        if (!c.checked.empty()) {
            EXPECT_EQ(NormalLuncher::setupStyleArchive(tagged, NormalLuncher::checkedMd5(url)), 1);
        }
    }
    ComponentSetting::md5Dic.clear();
    ComponentSetting::checkMD5.clear();
}
