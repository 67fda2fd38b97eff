/*
 * Feeds XML lists to the installer and checks the three tables it fills. An item inside a version
 * or check part goes into md5Dic under a normalised key; one inside a check part also goes into
 * checkMD5, and its md5 is appended to MD5_OBJECT. The list is parsed whole before the tables are
 * touched, so a broken list leaves them as they were. The key and md5 text rules are also tested
 * on their own, byte by byte, and the table tests lean on them.
 */
#include "shell/MD5Installer.h"

#include "framework/core/ComponentSetting.h"
#include "platform/util/Errors.h"
#include "platform/util/Trace.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using com::quillsen::ui::ComponentSetting;
using shell::MD5Installer;

namespace {
// The tables are static and outlive a test, so they are emptied on both sides: entries left by
// earlier code would upset the counts here, and entries left here would reach later tests.
struct MD5Tables : ::testing::Test {
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        ComponentSetting::md5Dic.clear();
        ComponentSetting::checkMD5.clear();
        ComponentSetting::MD5_OBJECT.clear();
    }
};
// C mixes upper and lower case on purpose: keys are lower-cased, but an md5 has to be stored as
// the list wrote it.
const std::string A(32, 'a'), B(32, 'b'), C = "0123456789ABCDEF0123456789abcdef";
using Table = std::map<std::string, std::string>;
// Copies into an ordered map so that a comparison looks at the entries and not at their order in
// the table.
Table sorted(const com::quillsen::ui::Md5Table& table) {
    Table out;
    for (auto& [k, v] : table) out.emplace(k, v);
    return out;
}
} // namespace

TEST_F(MD5Tables, KeysAreTheStoredFormAndTheCheckPartWins) {
    const std::string list = "<r><version><Item name='UI\\en\\Xml.png' md5='" + A + "'/><Item name='2.png' md5='" + A +
                             "'/></version><g><check><Item name='2.png' md5='" + B + "'/><Item name='18.png' md5='" +
                             C + "'/><Item name='18.png' md5='" + C + "'/></check></g></r>";
    MD5Installer::fillTables(list, "http://H/Res/");
    EXPECT_EQ(ComponentSetting::md5Dic.at("http://h/res/ui/en/xml.png"), A);
    EXPECT_EQ(ComponentSetting::md5Dic.at("http://h/res/2.png"), B);
    EXPECT_EQ(ComponentSetting::checkMD5.count("http://h/res/ui/en/xml.png"), 0u);
    EXPECT_EQ(ComponentSetting::checkMD5.at("http://h/res/18.png"), C);
    // MD5_OBJECT is a plain sequence: 18.png is listed twice and appears twice, though checkMD5
    // holds it once.
    EXPECT_EQ(ComponentSetting::MD5_OBJECT, (std::vector<std::string>{B, C, C}));
}

// Each bad item breaks one condition: empty name, empty md5, 31 digits, a letter past f, no name
// at all. The good item stands last, so a skip must not end the reading.
TEST_F(MD5Tables, ItemsWithoutANameOrA32HexMd5AreSkipped) {
    const std::string list = "<r><check><Item name='' md5='" + A + "'/><Item name='x.png' md5=''/>" +
                             "<Item name='y.png' md5='" + std::string(31, 'a') + "'/><Item name='z.png' md5='" +
                             std::string(32, 'g') + "'/><Item md5='" + A + "'/><Item name='ok.png' md5='" + A +
                             "'/></check></r>";
    MD5Installer::fillTables(list, "r/");
    EXPECT_EQ(ComponentSetting::md5Dic.size(), 1u);
    EXPECT_EQ(ComponentSetting::MD5_OBJECT, std::vector<std::string>{A});
}

TEST_F(MD5Tables, ACutListKeepsWhatWasFilledAndAnEmptyOneFillsNothing) {
    // Empty text has to return quietly, unlike the cut list below, which throws.
    MD5Installer::fillTables("", "r/");
    EXPECT_TRUE(ComponentSetting::md5Dic.empty());
    EXPECT_ANY_THROW(MD5Installer::fillTables("<r><version><Item name='a' md5='" + A + "'/></version><check>", "r/"));
    EXPECT_TRUE(ComponentSetting::md5Dic.empty()); // a parse error comes before any filling
}

// A reader that collected the descendants of each part separately would meet every item 200 times
// and leave 400 entries in MD5_OBJECT instead of 2. The depth stays under the parser's limit of
// 256 levels.
TEST_F(MD5Tables, EachItemIsReadOnceHoweverThePartsNest) {
    // 200 parts, each inside the one before: an item is still one item.
    std::string list = "<r>";
    for (int i = 0; i < 200; ++i) list += "<check>";
    list += "<Item name='a.png' md5='" + A + "'/><Item name='bad.png'/><Item name='c.png' md5='" + C + "'/>";
    for (int i = 0; i < 200; ++i) list += "</check>";
    list += "</r>";
    // Has to exist before the fill: the skipped item leaves no table entry, so its trace line is
    // what shows how often it was read.
    ambrel::util::TraceCapture trace;
    MD5Installer::fillTables(list, "r/");
    EXPECT_EQ(ComponentSetting::MD5_OBJECT, (std::vector<std::string>{A, C}));
    EXPECT_EQ(ComponentSetting::checkMD5.size(), 2u);
    EXPECT_EQ(ComponentSetting::md5Dic.size(), 2u);
    // The item that is skipped is looked at once, not once per enclosing part.
    std::size_t skipped = 0;
    for (const auto& line : trace.lines()) skipped += line.find("bad.png") != std::string::npos;
    EXPECT_EQ(skipped, 1u);
}

// An enclosing check part counts even through a version part, so x reaches all three tables and y
// just md5Dic. In the second case the later version item must not overwrite A with B. In the third
// the root is called version, yet it is not taken as a part.
TEST_F(MD5Tables, PartsInsideEachOtherAndInEitherOrderGiveTheTablesOfTheirItems) {
    struct Case {
        const char* what;
        std::string list;
        Table md5Dic, checkMD5;
        std::vector<std::string> md5Object;
    } cases[] = {
        {"a check part inside a version part",
         "<r><version><check><Item name='x' md5='" + A + "'/></check><Item name='y' md5='" + B +
             "'/></version></r>",
         {{"r/x", A}, {"r/y", B}},
         {{"r/x", A}},
         {A}},
        {"the check part wins when it comes first",
         "<r><check><Item name='k' md5='" + A + "'/></check><version><Item name='k' md5='" + B +
             "'/></version></r>",
         {{"r/k", A}},
         {{"r/k", A}},
         {A}},
        {"items outside any part and the root's own name count for nothing",
         "<version><Item name='root' md5='" + A + "'/><g><Item name='g' md5='" + B + "'/></g></version>",
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once per test, not once per row, so the previous row's entries have to go
        // here.
        clear();
        MD5Installer::fillTables(c.list, "r/");
        EXPECT_EQ(sorted(ComponentSetting::md5Dic), c.md5Dic);
        EXPECT_EQ(sorted(ComponentSetting::checkMD5), c.checkMD5);
        EXPECT_EQ(ComponentSetting::MD5_OBJECT, c.md5Object);
    }
}

TEST_F(MD5Tables, AListNestedPastTheXmlLimitIsRefusedBeforeAnyFilling) {
    std::string list = "<resource>";
    for (int i = 0; i < 50000; ++i) list += "<version>";
    list += "<Item name='a.png' md5='" + A + "'/>";
    for (int i = 0; i < 50000; ++i) list += "</version>";
    list += "</resource>";
    // Returning normally is reported by ADD_FAILURE; an exception of another type leaves the body
    // and fails the test too.
    try {
        MD5Installer::fillTables(list, "r/");
        ADD_FAILURE() << "read";
    } catch (const ambrel::util::XmlError& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 256 levels"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ComponentSetting::md5Dic.empty());
}

TEST(MD5TableKey, LowerCasesAsciiAndTurnsBackSlashesWhateverTheLocale) {
    struct Case {
        const char* path;
        const char* name;
        const char* key;
    };
    // The signs @ [ ` { are the direct neighbours of A, Z, a and z in ASCII, so a range that is
    // off by one shows up in the second row.
    const Case cases[] = {
        {"http://H/Res/", "UI\\En\\Xml.PNG", "http://h/res/ui/en/xml.png"},
        {"", "AZaz09@[`{", "azaz09@[`{"},
        // Bytes past ASCII (UTF-8 names) stay as they are.
        {"R/", "\xC3\x89t\xC3\xA9.png", "r/\xC3\x89t\xC3\xA9.png"},
        {"R\\", "", "r/"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5Installer::tableKey(c.path, c.name), c.key) << c.name;
    // A process running in a Latin-1 locale (where 0xC9 is a capital) keys
    // the same bytes the same way.
    if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") || std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1")) {
        EXPECT_EQ(MD5Installer::tableKey("", "\xC9"), "\xC9");
        std::setlocale(LC_CTYPE, "C");
    }
}

TEST_F(MD5Tables, NamesOfEveryLengthInEitherPartAreKeyedWholeAndInListOrder) {
    // Long names after short ones and short after long, a few of each
    // length, in both parts, with names listed twice: each key is its own
    // name's stored form, the tables hold their entries in the order the
    // keys first came, and a later md5 of the same key replaces an earlier.
    std::vector<std::string> names;
    // Names run from 3 to 92 bytes. Letters repeat after 26 names, but the lengths differ, so no
    // two names share a key.
    for (int n = 1; n <= 90; ++n) names.push_back(std::string(static_cast<std::size_t>(n), 'A' + n % 26) + "\\x");
    std::vector<std::size_t> order;
    // 7919 leaves 89 when divided by 90, so the order is 0, 89, 88 and so on down. Each run of 90
    // visits every name once, and 270 steps list each name three times.
    for (std::size_t i = 0; i < 270; ++i) order.push_back((i * 7919) % names.size());
    // Pads the product to 32 hex digits, plus the closing zero byte in the buffer of 33. For i = 1
    // that is 24 zeros and 9e3779b1. Different i give different texts, so a mixed-up entry is
    // noticed.
    auto md5Of = [](std::size_t i) {
        char md5[33];
        std::snprintf(md5, sizeof md5, "%032zx", i * 2654435761u);
        return std::string(md5);
    };
    std::string list = "<r><version>";
    std::vector<std::pair<std::string, std::string>> dic, check;
    // Models the table the installer should build: a known key keeps its place and takes the new
    // value, a new key goes to the end.
    auto put = [](std::vector<std::pair<std::string, std::string>>& t, const std::string& k, const std::string& v) {
        for (auto& [key, value] : t)
            if (key == k) {
                value = v;
                return;
            }
        t.emplace_back(k, v);
    };
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string& name = names[order[i]];
        // After two full rounds of 90 the list changes part, so each name comes twice under
        // version and once under check, and the check md5 is the one that stays.
        if (i == 180) list += "</version><check>";
        list += "<Item name='" + name + "' md5='" + md5Of(i) + "'/>";
        // The expected key comes from tableKey itself; whether that key is right is settled by the
        // MD5TableKey tests.
        put(dic, MD5Installer::tableKey("Res/", name), md5Of(i));
        if (i >= 180) {
            put(check, MD5Installer::tableKey("Res/", name), md5Of(i));
            objects.push_back(md5Of(i));
        }
    }
    list += "</check></r>";
    MD5Installer::fillTables(list, "Res/");
    // Keeps the table's own iteration order, which sorted() would lose.
    auto content = [](const com::quillsen::ui::Md5Table& t) {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [k, v] : t) out.emplace_back(k, v);
        return out;
    };
    EXPECT_EQ(content(ComponentSetting::md5Dic), dic);
    EXPECT_EQ(content(ComponentSetting::checkMD5), check);
    EXPECT_EQ(ComponentSetting::MD5_OBJECT, objects);
}

TEST(MD5TableKey, EveryByteAtEveryPlaceOfALongNameKeysAsOnItsOwn) {
    // Each byte value in turn at each place of a 19-byte name, after heads
    // of every length up to 9: a key is made of its bytes one by one,
    // whatever their neighbours and however they fall on word boundaries.
    auto stored = [](unsigned char c) {
        if (c == '\\') return '/';
        if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
        return static_cast<char>(c);
    };
    // C1, DC and DA are A, the backslash and Z with the top bit set. Code that handles several
    // bytes at once and drops that bit would wrongly change them.
    const std::string filler = "Ab\\Z@[`{\xC1\xDC\xDA\xFFzaQ/9.p";
    for (std::size_t head = 0; head <= 9; ++head) {
        const std::string path = std::string(head, 'P');
        for (std::size_t at = 0; at < filler.size(); ++at) {
            for (int c = 0; c < 256; ++c) {
                std::string name = filler;
                // With c = 0 the name holds a zero byte in the middle, and the key still has to
                // cover the full length.
                name[at] = static_cast<char>(c);
                std::string expected;
                for (char b : path + name) expected += stored(static_cast<unsigned char>(b));
                ASSERT_EQ(MD5Installer::tableKey(path, name), expected) << head << " " << at << " " << c;
            }
        }
    }
}

TEST(MD5Text, ThirtyTwoHexDigitsOfEitherCaseAndNothingElse) {
    auto hex = [](int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const std::string good = "0123456789abcdefABCDEF0123456789";
    ASSERT_TRUE(MD5Installer::isMd5Text(good));
    // One character changes at a time while the other 31 stay valid, so the answer depends on that
    // place alone.
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (int c = 0; c < 256; ++c) {
            std::string md5 = good;
            md5[at] = static_cast<char>(c);
            ASSERT_EQ(MD5Installer::isMd5Text(md5), hex(c)) << at << " " << c;
        }
    }
    EXPECT_FALSE(MD5Installer::isMd5Text(good.substr(1)));
    EXPECT_FALSE(MD5Installer::isMd5Text(good + "0"));
    EXPECT_FALSE(MD5Installer::isMd5Text(""));
}

TEST_F(MD5Tables, ItemsFillTheTablesTheirPartsGiveWithKeysThatOwnTheirText) {
    std::string list = "<r><version>";
    for (int i = 0; i < 300; ++i) list += "<Item name='V" + std::to_string(i) + ".png' md5='" + A + "'/>";
    list += "</version><check>";
    // Every third name comes again with its case swapped: V3.png and v3.PNG both become r/v3.png.
    // That leaves 300 keys, 100 of them holding B.
    for (int i = 0; i < 300; i += 3) list += "<Item name='v" + std::to_string(i) + ".PNG' md5='" + B + "'/>";
    list += "</check></r>";
    MD5Installer::fillTables(list, "R/");
    list.assign(list.size(), 'x'); // what the tables hold is theirs, not a view of the text
    ASSERT_EQ(ComponentSetting::md5Dic.size(), 300u);
    ASSERT_EQ(ComponentSetting::checkMD5.size(), 100u);
    ASSERT_EQ(ComponentSetting::MD5_OBJECT.size(), 100u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(ComponentSetting::md5Dic.at("r/v" + std::to_string(i) + ".png"), i % 3 ? A : B) << i;
    EXPECT_EQ(ComponentSetting::checkMD5.at("r/v297.png"), B);
    EXPECT_EQ(ComponentSetting::MD5_OBJECT.back(), B);
}
