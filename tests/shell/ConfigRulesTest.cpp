// The configuration document's pure rules: its address's version, the HTTPS
// rewrite and the list of offered languages.
#include "shell/Loading.h"
#include "shell/TextRequest.h"

#include "platform/util/Xml.h"

#include <gtest/gtest.h>

using namespace ambrel;
using shell::Loading;

// An address that holds a question mark anywhere takes the ampersand, one without takes the
// question mark. 0.25 has an exact binary form, so the expected text involves no rounding.
TEST(ConfigAddress, TheVersionJoinsWithQuestionMarkElseAmpersand) {
    EXPECT_EQ(shell::withRnd("http://h/config.xml", 0.25), "http://h/config.xml?rnd=0.25");
    EXPECT_EQ(shell::withRnd("http://h/config.xml?v=2", 0.25), "http://h/config.xml?v=2&rnd=0.25");
    // The bare question mark at the end already counts as a query, so the ampersand follows it
    // directly; version 0 prints without decimals.
    EXPECT_EQ(shell::withRnd("config.xml?", 0), "config.xml?&rnd=0");
}

TEST(HttpsRewrite, TheFirstHttpGainsItsSAndTheFirst8080GoesInEveryChildButTheRoot) {
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"plain http with the port", "http://h:8080/res/", "https://h/res/"},
        {"already https", "https://h:8080/res/", "https://h/res/"},
        {"no http", "h:8080/a", "h/a"},
        {"only the first port goes", "http://h:8080/a?b=h:8080", "https://h/a?b=h:8080"},
        {"only the first http changes", "http://a/http://b", "https://a/http://b"},
        {"http inside a word", "xhttpy", "xhttpsy"},
        {"nothing to change", "zh_cn", "zh_cn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same text stands on the root, in three attributes of a child, in one attribute
        // outside the rewritten set, and one level deeper, so a single call shows both what
        // changes and what must stay.
        auto doc = util::Xml::parse("<root value='" + c.before + "'><config><ResourcePath value='" + c.before +
                                    "' root='" + c.before + "' source='" + c.before + "' other='" + c.before +
                                    "'/><NODE site='local'><SITE value='" + c.before + "'/></NODE></config></root>");
        // The conversion changes the parsed document in place; the checks below read the same
        // document again.
        Loading::configConvertToHTTPS(doc.root());
        auto path = doc.root().child("config").child("ResourcePath");
        for (const char* name : {"value", "root", "source"}) EXPECT_EQ(*path.attribute(name), c.after) << name;
        EXPECT_EQ(*path.attribute("other"), c.before) << "only root, source and value";
        EXPECT_EQ(*doc.root().child("config").child("NODE").child("SITE").attribute("value"), c.after) << "nested";
        EXPECT_EQ(*doc.root().attribute("value"), c.before) << "the root's own attributes stay";
    }
    // An empty attribute stays empty.
    auto doc = util::Xml::parse("<root><config><ResourcePath value=''/></config></root>");
    Loading::configConvertToHTTPS(doc.root());
    EXPECT_EQ(*doc.root().child("config").child("ResourcePath").attribute("value"), "");
}

// A list counts only if its first entry has text: ",en" falls back to LANGUAGE and gives "es",
// although "en" stands in the list. Entries keep their blanks, so "en, es" offers " es" with the
// space in front.
TEST(OfferedLanguages, TheListIsIdiomasSplitUntrimmedElseLanguageElseZhCn) {
    struct Case {
        const char* what;
        std::string children;
        std::vector<std::string> offered;
    } cases[] = {
        {"four", "<IDIOMAS value='zh_cn,es,tr,en'/><LANGUAGE value='en'/>", {"zh_cn", "es", "tr", "en"}},
        {"not trimmed", "<IDIOMAS value='en, es'/>", {"en", " es"}},
        {"one", "<IDIOMAS value='tr'/><LANGUAGE value='en'/>", {"tr"}},
        {"empty IDIOMAS", "<IDIOMAS value=''/><LANGUAGE value='es'/>", {"es"}},
        {"empty first entry", "<IDIOMAS value=',en'/><LANGUAGE value='es'/>", {"es"}},
        {"no IDIOMAS", "<LANGUAGE value='tr'/>", {"tr"}},
        {"nothing", "", {"zh_cn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = util::Xml::parse("<config>" + c.children + "</config>");
        EXPECT_EQ(Loading::offeredLanguages(doc.root()), c.offered);
    }
}
