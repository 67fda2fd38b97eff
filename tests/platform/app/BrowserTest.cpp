/*
 * Pins down which addresses Browser::open and navigateToURL pass on, and how one reaches the
 * desktop. The fixture installs a handler that records addresses, so its tests start no program.
 * The spawn test clears that handler and puts a fake xdg-open first on PATH, then reads back what
 * the script was given.
 */
#include "platform/app/Browser.h"
#include "platform/core/Errors.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ambrel;

namespace {
struct BrowserTest : testsupport::PlatformTest {
    std::vector<std::string> opened;
    void SetUp() override {
        Browser::setHandler([this](const std::string& url) { opened.push_back(url); });
    }
};
} // namespace

TEST_F(BrowserTest, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://portal.example/cadastro", true},
        {"http://127.0.0.1:8080/a?b=c&d=e", true},
        {"HTTPS://PORTAL.EXAMPLE/", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"mailto:a@b.c", false},
        {"https://", false},
        {"", false},
        {"https://ok.example/ --flag", false},
        {"https://ok.example/\nsecond", false},
        {" https://leading.space/", false},
        {"-https://option.like/", false},
    };
    for (auto& c : cases) {
        // Emptied for each case, so the size of 1 or 0 below speaks for this address alone.
        opened.clear();
        EXPECT_EQ(Browser::open(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        if (c.opens) {
            EXPECT_EQ(opened[0], c.url);
        }
    }
}

TEST_F(BrowserTest, NavigateToURLRefusesOtherSchemesWithASecurityError) {
    // Where open answers false for a refused scheme, navigateToURL throws, and the handler is not
    // reached.
    EXPECT_THROW(navigateToURL(URLRequest("javascript:void(0)")), SecurityError);
    EXPECT_THROW(navigateToURL(URLRequest("file:///tmp/x.html")), SecurityError);
    EXPECT_TRUE(opened.empty());
    navigateToURL(URLRequest("https://site.example/"), "_blank");
    EXPECT_EQ(opened, std::vector<std::string>{"https://site.example/"});
}

TEST(BrowserSpawn, TheAddressReachesXdgOpenAsOneLiteralArgument) {
    char tmpl[] = "/tmp/ambrel-xdg-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so tmpl has to be a writable array.
    std::filesystem::path dir = ::mkdtemp(tmpl);
    auto out = dir / "args.txt";
    {
        std::ofstream script(dir / "xdg-open");
        // The script writes to a .part file and renames it, so the loop that waits for args.txt
        // can't read it half written.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string() << ".part\"\nmv \"" << out.string()
               << ".part\" \"" << out.string() << "\"\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string, since setenv may invalidate the pointer getenv returned.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    Browser::setHandler(nullptr);
    // A shell would expand $(...) and the backquotes and split at ; and &.
    const std::string url = "https://example.test/a?b=$(touch%20x);c=`id`&d=1";
    ASSERT_TRUE(Browser::open(url));
    ::setenv("PATH", oldPath.c_str(), 1);
    // The script may still be running when open returns: wait up to 500 * 10 ms, or 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) ::usleep(10000);
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
    std::filesystem::remove_all(dir);
}
