// The resource check list on the shell's road: fetched once per run for
// whichever stage asks first, later askers answered at once; a list past its
// caps (4 MiB fetched, 32 MiB inflated) counts as one that could not be
// fetched, so the md5 tables stay empty and the start goes on.
#include "ShellRoadFixture.h"

#include "framework/loader/LoaderSavingManager.h"

#include "platform/fs/SharedObject.h"
#include "platform/util/Zlib.h"

#include <fstream>
#include <iterator>

using namespace ambrel;
using com::quillsen::ui::ComponentSetting;
using shell::MD5Installer;
namespace fs = std::filesystem;

namespace {

class CheckList : public shelltest::OnDemoWorld<> {
protected:
    fs::path listFile() const { return server->worldDir() / "www" / "res" / "resouececheck.sq"; }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& file, const util::Bytes& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// A well-formed list whose one Item would fill the tables, padded to `size`.
std::string listText(std::size_t size) {
    std::string xml = "<resource><check><Item name=\"2.png\" md5=\"" + std::string(32, 'a') + "\"/></check>";
    const std::string end = "</resource>";
    if (size > xml.size() + end.size()) xml += std::string(size - xml.size() - end.size(), ' ');
    return xml + end;
}

// Bytes no compression makes smaller.
util::Bytes noise(std::size_t size) {
    util::Bytes out(size);
    std::uint64_t state = 88172645463325252ull;
    for (auto& b : out) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<std::uint8_t>(state);
    }
    return out;
}

// A well-formed list whose comment of random hexadecimal digits deflates to
// about half its size: past the fetched cap, well within the inflated one.
util::Bytes deflatedPastTheFetchedCap() {
    const util::Bytes random = noise(4600000);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(random.size() * 2);
    for (auto b : random) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    std::string xml = listText(0);
    xml.insert(xml.size() - std::string("</resource>").size(), "<!--" + hex + "-->");
    util::Bytes out = util::deflate(util::asBytes(xml));
    EXPECT_GT(out.size(), MD5Installer::kMaxListDownloadBytes);
    return out;
}
} // namespace

TEST_F(CheckList, AListPastItsCapsLeavesTheTablesEmptyAndTheStartGoesOn) {
    struct Restore {
        fs::path file;
        std::string bytes;
        ~Restore() { write(file, util::Bytes(bytes.begin(), bytes.end())); }
    } restore{listFile(), read(listFile())};
    struct Case {
        const char* what;
        util::Bytes served;
        bool fillsTables;
    } cases[] = {
        // At the inflated cap: read.
        {"32 MiB inflated", util::deflate(util::asBytes(listText(MD5Installer::kMaxListBytes))), true},
        {"one byte over 4 MiB fetched", noise(MD5Installer::kMaxListDownloadBytes + 1), false},
        {"a deflated list past 4 MiB fetched", deflatedPastTheFetchedCap(), false},
        {"one byte over 32 MiB inflated", util::deflate(util::asBytes(listText(MD5Installer::kMaxListBytes + 1))),
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.served.size(), MD5Installer::kMaxListDownloadBytes * 2);
        write(listFile(), c.served);
        start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
        ASSERT_TRUE(runTo([&] { return MD5Installer::completed(); })) << loading->step() << loading->message();
        EXPECT_EQ(ComponentSetting::md5Dic.empty(), !c.fillsTables);
        EXPECT_EQ(ComponentSetting::MD5_OBJECT.size(), c.fillsTables ? 1u : 0u);
        // The start goes on with the UI module.
        ASSERT_TRUE(runTo([&] { return !requests("/res/ui/en/swf/mainloading.swf").empty(); })) << loading->step();
        stopShell();
    }
}

TEST_F(CheckList, TheListIsFetchedOncePerRunAndEveryLateAskerIsAnsweredAtOnce) {
    ComponentSetting::RESOURCE_PATH = server->baseUrl() + "/res/";
    const util::XmlElement none;
    std::vector<std::string> calls;
    // A second asker while the list loads replaces the first, whose
    // completion is never called.
    MD5Installer::setup(none, [&] { calls.push_back("first"); });
    bool innerAnsweredAtOnce = false;
    MD5Installer::setup(none, [&] {
        calls.push_back("second");
        // Asked again inside its completion: answered before setup returns.
        MD5Installer::setup(none, [&] { calls.push_back("inner"); });
        innerAnsweredAtOnce = calls.back() == "inner";
    });
    ASSERT_TRUE(runTo([] { return MD5Installer::completed(); }));
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "inner"}));
    EXPECT_TRUE(innerAnsweredAtOnce);
    EXPECT_FALSE(ComponentSetting::MD5_OBJECT.empty());

    MD5Installer::setup(none, [&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late");
    Runtime::instance().advance(1000);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(requests("/res/resouececheck.sq").size(), 1u);
}

TEST_F(CheckList, TheConfigurationsUpdateRulesRunAndUnversionedCopiesTakeTheListedMd5) {
    using com::quillsen::loader::LoaderSavingManager;
    // The file cache as an earlier start left it: version 0, and a copy of
    // the core stored without a version. The demo's configuration steps the
    // cache from version 0 to 1.
    auto index = SharedObject::getLocal(LoaderSavingManager::INDEX_NAME, LoaderSavingManager::STORE_PATH);
    index->setProperty("data", Value(makeRecord({{"version", Value(0)}, {"res-2-png", Value(true)}})));
    ASSERT_EQ(index->flush(), SharedObject::FLUSHED);
    LoaderSavingManager::resetForTests();
    start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return MD5Installer::completed(); })) << loading->step() << loading->message();
    EXPECT_EQ(LoaderSavingManager::version(), 1) << "parseUpdate ran with the configuration's rules";
    const auto listed = ComponentSetting::md5Dic.find(MD5Installer::tableKey(ComponentSetting::RESOURCE_PATH, "2.png"));
    ASSERT_NE(listed, ComponentSetting::md5Dic.end());
    EXPECT_EQ(LoaderSavingManager::files()->get("res-2-png").toString(), listed->second)
        << "updateVersionToMD5 ran after the tables were filled";
}
