/*
 * Exercises XML parsing, editing through element handles, traversal and writing back. Tests parse
 * their own literal text, take a handle from root() and reach other elements through child,
 * childNS or descendants, so no tree is shared between tests. Handles refer to one common tree,
 * which is why an edit through one shows through another, while copy() starts a separate tree. The
 * results of walk serve as the yardstick for scan, and the copying accessors as the yardstick for
 * the views. Refused text and refused edits are expected as XmlError.
 */
#include "platform/util/Xml.h"

#include "platform/util/Errors.h"
#include "platform/util/XmlEscape.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace ambrel::util;

TEST(Xml, MalformedTextThrowsXmlErrorWithAReason) {
    // The last case repeats an attribute with empty values on a nested element, so a duplicate
    // check limited to the root or to non-empty values would miss it.
    const char* cases[] = {
        "",
        "   ",
        "not xml",
        "<a>",
        "<a><b></a>",
        "<a/><b/>",
        "<a/>junk",
        "junk<a/>",
        "<a x='1' x='2'/>",
        "<a x=1/>",
        "<a><b y='' y=''/></a>",
    };
    // ADD_FAILURE does not end the test, so one text wrongly accepted still lets the remaining
    // ones run. An exception of another type is not caught here and fails the test.
    for (const char* text : cases) {
        try {
            Xml::parse(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const XmlError& e) {
            EXPECT_NE(std::string(e.what()).find("XML"), std::string::npos) << e.what();
        }
    }
}

TEST(Xml, AttributesKeepDocumentOrderThroughEdits) {
    Xml doc = Xml::parse(R"(<item z="1" a="2" m="3"/>)");
    XmlElement item = doc.root();
    // The names are out of alphabetical order on purpose: storage sorted by name would give a, m,
    // z and fail here.
    EXPECT_EQ(item.attributes(), (std::vector<XmlAttribute>{{"z", "1"}, {"a", "2"}, {"m", "3"}}));

    item.setAttribute("a", "20"); // keeps its place
    item.setAttribute("b", "4");  // goes last
    EXPECT_TRUE(item.removeAttribute("z"));
    EXPECT_FALSE(item.removeAttribute("z"));
    EXPECT_EQ(item.attributes(), (std::vector<XmlAttribute>{{"a", "20"}, {"m", "3"}, {"b", "4"}}));
    EXPECT_EQ(item.attribute("m"), "3");
    // An absent attribute reads as nullopt, which keeps it distinct from one present with an empty
    // value.
    EXPECT_EQ(item.attribute("z"), std::nullopt);
    EXPECT_EQ(item.toXmlString(), R"(<item a="20" m="3" b="4"/>)");
}

TEST(Xml, AnEditThroughOneHandleIsSeenThroughEveryOther) {
    Xml doc = Xml::parse("<root><config><LANGUAGE value=\"zh_cn\"/></config></root>");
    XmlElement viaChild = doc.root().child("config").child("LANGUAGE");
    XmlElement viaSearch = doc.root().descendants("LANGUAGE").at(0);
    // document() leads back to the same tree, so the later edit of LANGUAGE must appear when
    // sameDoc is written out.
    Xml sameDoc = viaSearch.document();

    viaChild.setAttribute("value", "pt_br");
    EXPECT_EQ(viaSearch.attribute("value"), "pt_br");
    EXPECT_TRUE(viaChild == viaSearch);
    EXPECT_EQ(sameDoc.toXmlString(), R"(<root><config><LANGUAGE value="pt_br"/></config></root>)");

    // The parent of LANGUAGE is config, so the new element becomes its second child and a fresh
    // search from the root must find it.
    XmlElement socket = viaSearch.parent().appendChild("SocktPath");
    socket.setAttribute("value", "10.0.0.1");
    EXPECT_EQ(doc.root().descendants("SocktPath").at(0).attribute("value"), "10.0.0.1");

    XmlElement copy = doc.root().copy();
    copy.child("config").child("LANGUAGE").setAttribute("value", "en_us");
    EXPECT_EQ(viaChild.attribute("value"), "pt_br"); // a copy is a document of its own
}

TEST(Xml, DescendantsComeInDocumentOrderAndExcludeTheElementItself) {
    Xml doc = Xml::parse(R"(<config id="root">
        <a><config id="1"><config id="2"/></config></a>
        <config id="3"/>
    </config>)");
    std::vector<std::string> ids;
    // The root is itself named config, so "root" would head the list if the search included its
    // starting element. Dereferencing is fine because each config in the text has an id.
    for (const auto& e : doc.root().descendants("config")) ids.push_back(*e.attribute("id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    // The four are a and the configs 1, 2 and 3; the white space between tags counts for nothing.
    // Of these, a and config 3 are direct children.
    EXPECT_EQ(doc.root().descendants().size(), 4u);
    EXPECT_EQ(doc.root().children().size(), 2u);
    EXPECT_TRUE(doc.root().descendants("missing").empty());
    EXPECT_FALSE(doc.root().child("missing"));
}

TEST(Xml, TextIsTrimmedAndIgnoresCommentsWhileDecodingEntities) {
    Xml doc = Xml::parse("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- head -->\n"
                         "<a>\n  Tom &amp; Jerry &#x4E2D; <!-- note --> <![CDATA[<raw>]]>\n <b> inner </b></a>");
    // Each run of text is trimmed by itself and the runs are joined without a separator: the
    // blanks around the comment and before b vanish, and " inner " adds "inner" straight after
    // "<raw>". The character reference turns into three UTF-8 bytes.
    EXPECT_EQ(doc.root().text(), "Tom & Jerry \xE4\xB8\xAD<raw>inner");
    EXPECT_EQ(doc.root().child("b").text(), "inner");
}

TEST(Xml, ElementsAreFoundInTheirNamespace) {
    const std::string air = "http://ns.adobe.com/air/application/33.1";
    Xml doc = Xml::parse("<application xmlns=\"" + air +
                         "\" xmlns:x=\"urn:extra\">"
                         "<versionNumber xmlns=\"urn:other\">0.0.1</versionNumber>"
                         "<x:versionNumber>0.0.2</x:versionNumber>"
                         "<versionNumber>1.4.2</versionNumber></application>");
    XmlElement app = doc.root();
    EXPECT_EQ(app.namespaceURI(), air);
    // The unprefixed element in urn:other comes first, so a match on the local name alone would
    // return 0.0.1. The third one declares no namespace and inherits the default from application.
    EXPECT_EQ(app.childNS(air, "versionNumber").text(), "1.4.2");
    EXPECT_EQ(app.childNS("urn:extra", "versionNumber").text(), "0.0.2");
    EXPECT_EQ(app.childNS("urn:other", "versionNumber").text(), "0.0.1");
    EXPECT_FALSE(app.childNS("urn:none", "versionNumber"));

    XmlElement prefixed = app.childNS("urn:extra", "versionNumber");
    EXPECT_EQ(prefixed.name(), "x:versionNumber");
    EXPECT_EQ(prefixed.localName(), "versionNumber");
    EXPECT_EQ(prefixed.prefix(), "x");
    EXPECT_EQ(Xml::parse("<plain/>").root().namespaceURI(), "");
}

TEST(Xml, ReplacedAndRemovedElementsLeaveTheirHandlesUsable) {
    Xml doc = Xml::parse("<a><b k=\"1\"><c/></b><d/></a>");
    XmlElement b = doc.root().child("b");
    XmlElement c = b.child("c");

    // Setting text discards all child elements, so b and d leave the document. The handle b still
    // holds its own subtree: its attribute and its child c stay readable, and only its parent
    // becomes null.
    doc.root().setText("only text");
    EXPECT_EQ(doc.toXmlString(), "<a>only text</a>");
    EXPECT_FALSE(b.parent());
    EXPECT_EQ(b.attribute("k"), "1");
    EXPECT_EQ(c.parent(), b);
    b.setAttribute("k", "2"); // harmless: b is no longer in the document
    EXPECT_EQ(doc.toXmlString(), "<a>only text</a>");

    XmlElement e = doc.root().appendChild("e");
    EXPECT_TRUE(e.remove());
    // remove reports whether it detached anything. The second call finds e already without a
    // parent, and the root has none to be removed from, so both return false.
    EXPECT_FALSE(e.remove());
    EXPECT_FALSE(doc.root().remove());
    EXPECT_EQ(doc.toXmlString(), "<a>only text</a>");
    EXPECT_TRUE(doc.root().descendants().empty());
}

TEST(Xml, SerialisedTextEscapesAndParsesBackToTheSameValues) {
    Xml doc = Xml::parse("<a/>");
    // Both kinds of quote occur in the value, so whichever one delimits the written attribute must
    // be escaped. Comparing after a second parse leaves the choice of escapes open.
    doc.root().setAttribute("q", "say \"<hi>\" & 'bye'");
    doc.root().setText("1 < 2 && 3 > 2");
    Xml again = Xml::parse(doc.toXmlString());
    EXPECT_EQ(again.root().attribute("q"), "say \"<hi>\" & 'bye'");
    EXPECT_EQ(again.root().text(), "1 < 2 && 3 > 2");
}

TEST(Xml, BadNamesAndEditsOfTheNullHandleThrow) {
    // The Xml temporary is gone after this statement, so the handle alone must keep the tree alive
    // for the edits below.
    XmlElement root = Xml::parse("<a/>").root();
    EXPECT_THROW(root.setAttribute("", "x"), XmlError);
    EXPECT_THROW(root.setAttribute("a b", "x"), XmlError);
    EXPECT_THROW(root.appendChild("<x>"), XmlError);

    // A failed lookup gives the null handle. Reads on it yield empty results, so lookups can be
    // chained without checks, but an edit would be lost silently and therefore throws.
    XmlElement none = root.child("missing");
    EXPECT_EQ(none.name(), "");
    EXPECT_TRUE(none.attributes().empty());
    EXPECT_TRUE(none.descendants().empty());
    EXPECT_EQ(none.toXmlString(), "");
    EXPECT_THROW(none.setAttribute("a", "1"), XmlError);
    EXPECT_THROW(none.setText("x"), XmlError);
}

namespace {
// `depth` elements, each inside the one before, the innermost holding `inner`.
std::string nested(std::size_t depth, const std::string& inner = "leaf") {
    // For example, nested(2, "x") gives "<n><n>x</n></n>", and a depth of 0 returns inner alone.
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<n>";
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += "</n>";
    return text;
}
} // namespace

TEST(Xml, ElementsNestedPastTheLimitAreRefusedWhileParsing) {
    const std::size_t limit = Xml::kMaxDepth;
    // The number is fixed here because the error message expected below spells out 256; a change
    // of the limit must touch both.
    EXPECT_EQ(limit, 256u);
    std::string siblings;
    for (int i = 0; i < 10000; ++i) siblings += "<e/>";
    // The root counts as level 1. 255 levels around the siblings make 256 and pass, as does r
    // around 255 more; r around 256 makes 257 and fails. The a element before the later branch
    // checks that closing an element gives its level back.
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        {"at the limit", nested(limit), true},
        {"one level past it", nested(limit + 1), false},
        {"a check list 50,000 levels deep", nested(50000, "<Item/>"), false},
        // Only elements are levels: text, comments, instructions and CDATA
        // inside the deepest element add none.
        {"text and comments at the limit", nested(limit, "t<!-- c --><?p x?><![CDATA[d]]>"), true},
        {"an empty element past the limit", nested(limit, "<e/>"), false},
        // Siblings are not levels.
        {"10,000 siblings at the limit", nested(limit - 1, siblings), true},
        {"deep in a later branch", "<r><a/>" + nested(limit - 1) + "</r>", true},
        {"past it in a later branch", "<r><a/>" + nested(limit) + "</r>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.accepted) {
            EXPECT_NO_THROW(Xml::parse(c.text));
            continue;
        }
        try {
            Xml::parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const XmlError& e) {
            // The whole message is compared, so a text refused for some other reason, such as a
            // tag mismatch, does not pass as a depth refusal.
            EXPECT_EQ(std::string(e.what()), "XML parse error: elements nested deeper than 256 levels");
        }
    }
}

TEST(Xml, DocumentsAtTheNestingLimitAreReadAndWrittenWhole) {
    const std::string text = nested(Xml::kMaxDepth);
    Xml doc = Xml::parse(text);
    // The root is left out of its own descendants, hence 255 of the 256 elements.
    EXPECT_EQ(doc.root().descendants("n").size(), Xml::kMaxDepth - 1);
    EXPECT_EQ(doc.root().text(), "leaf");
    EXPECT_EQ(doc.toXmlString(), text);
    EXPECT_EQ(doc.root().copy().toXmlString(), text);
}

TEST(Xml, AWalkVisitsEveryElementBelowOnceInDocumentOrderWithItsLevel) {
    Xml doc = Xml::parse(R"(<r><a><b>text<c/></b><!-- x --><d/></a><e><f><g/></f></e><h/></r>)");
    std::vector<std::pair<std::string, std::size_t>> seen;
    // The visitor appends to seen by reference, so seen has to be cleared before each new walk.
    auto record = [&](const XmlElement& e, std::size_t depth) { seen.emplace_back(e.name(), depth); };
    doc.root().walk(record);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::size_t>>{
                        {"a", 1}, {"b", 2}, {"c", 3}, {"d", 2}, {"e", 1}, {"f", 2}, {"g", 3}, {"h", 1}}));
    // From an inner element, levels count from it and the walk stays below it.
    seen.clear();
    // Seen from the root, f was at level 2; seen from e it is at level 1, and the sibling h is not
    // reached.
    doc.root().child("e").walk(record);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::size_t>>{{"f", 1}, {"g", 2}}));
    seen.clear();
    doc.root().child("h").walk(record);
    XmlElement().walk(record);
    EXPECT_TRUE(seen.empty());
    // Every element once, as descendants() lists them.
    seen.clear();
    Xml deep = Xml::parse(nested(Xml::kMaxDepth));
    deep.root().walk(record);
    ASSERT_EQ(seen.size(), Xml::kMaxDepth - 1);
    // The elements form a single chain, so the one at index 0 is at level 1 and the last, at index
    // 254, at level 255.
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].second, i + 1);
}

TEST(Xml, AScanMeetsWhatTheWalkMeetsWithTheAttributesAskedFor) {
    Xml doc = Xml::parse(R"(<r k="root"><a k="1" v="x"><b>text<c v="&lt;&amp;" k=""/></b><!-- x --><d/></a>)"
                         R"(<e><f k="2"><g/></f></e><h k="3" o="4"/></r>)");
    // What walk and the copying accessors give, element by element.
    struct Met {
        std::string name;
        std::size_t depth;
        std::optional<std::string> k, v, missing;
        // Member by member equality lets whole vectors be compared, and keeps an absent attribute
        // apart from an empty one.
        bool operator==(const Met&) const = default;
    };
    auto walked = [](const XmlElement& top) {
        std::vector<Met> out;
        top.walk([&](const XmlElement& e, std::size_t depth) {
            out.push_back({e.name(), depth, e.attribute("k"), e.attribute("v"), e.attribute("missing")});
        });
        return out;
    };
    auto scanned = [](const XmlElement& top) {
        std::vector<Met> out;
        // The scan hands out views, so they are copied into strings before the visitor returns;
        // the results then do not depend on how long the views last.
        auto take = [](std::optional<std::string_view> a) {
            return a ? std::optional<std::string>(std::string(*a)) : std::nullopt;
        };
        // A visitor held as a const lvalue is called as it is.
        const auto visit = [&](const XmlScanned& e) {
            out.push_back({std::string(e.name()), e.depth, take(e.attributes[0]), take(e.attributes[1]),
                           take(e.attributes[2])});
        };
        // Entry i of attributes answers the name at position i here, which is why the visitor
        // reads k, v and missing as 0, 1 and 2.
        top.scan({"k", "v", "missing"}, visit);
        return out;
    };
    for (const XmlElement& top : {doc.root(), doc.root().child("a"), doc.root().child("e"), doc.root().child("h")}) {
        SCOPED_TRACE(top.name());
        EXPECT_EQ(scanned(top), walked(top));
    }
    EXPECT_EQ(scanned(doc.root()).size(), 8u);
    // The third element met is c: its k is present but empty, its v arrives with the entities
    // decoded, and the name it lacks gives nullopt.
    EXPECT_EQ(scanned(doc.root())[2], (Met{"c", 3, "", "<&", std::nullopt}));
    EXPECT_TRUE(scanned(XmlElement()).empty());

    // No names asked for; a name asked twice; a name that no attribute can
    // have (with a NUL, or empty): each entry answers its own name.
    std::vector<std::string> seen;
    doc.root().scan({}, [&](const XmlScanned& e) { seen.emplace_back(e.name()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    std::vector<std::array<std::optional<std::string_view>, 4>> found;
    doc.root().child("h").scan({}, [&](const XmlScanned&) { ADD_FAILURE() << "an element below <h/>"; });
    using namespace std::string_view_literals;
    // The sv suffix keeps all three characters of the name. Taken as a C string it would end at
    // the NUL, read as "k" and wrongly match the k="3" of h.
    doc.root().scan({"o", "o", "k\0x"sv, ""}, [&](const XmlScanned& e) {
        if (e.isNamed("h")) found.push_back({e.attributes[0], e.attributes[1], e.attributes[2], e.attributes[3]});
    });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][0], "4");
    EXPECT_EQ(found[0][1], "4");
    EXPECT_FALSE(found[0][2]);
    EXPECT_FALSE(found[0][3]);

    // isNamed answers as the measured name's equality would, prefixes,
    // extensions and prefixed names included.
    Xml named = Xml::parse("<r><Item/><Items/><Ite/><x:Item/><I/></r>");
    const std::string_view candidates[] = {"Item", "Items", "Ite", "x:Item", "I", "", "item", "Itemz"};
    named.root().scan({}, [&](const XmlScanned& e) {
        for (std::string_view c : candidates) EXPECT_EQ(e.isNamed(c), e.name() == c) << e.name() << " " << c;
    });

    // A visitor that throws ends the scan there; the error reaches the
    // caller and the document reads on.
    std::vector<std::string> before;
    EXPECT_THROW(doc.root().scan({"k"},
                                 [&](const XmlScanned& e) {
                                     if (e.isNamed("d")) throw std::runtime_error("stop");
                                     before.emplace_back(e.name());
                                 }),
                 std::runtime_error);
    // The visitor throws on d before recording it, so the list stops at c.
    EXPECT_EQ(before, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(scanned(doc.root()), walked(doc.root()));

    // The scan reads the document as it is now, edits included.
    doc.root().child("h").setAttribute("k", "edited");
    doc.root().child("e").appendChild("n").setAttribute("v", "new");
    std::vector<Met> after = scanned(doc.root());
    EXPECT_EQ(after, walked(doc.root()));
    ASSERT_EQ(after.size(), 9u);
    // The new n is the last child of e, after f and g, so it is met eighth, at level 2, and pushes
    // h to index 8.
    EXPECT_EQ(after[7], (Met{"n", 2, std::nullopt, "new", std::nullopt}));
    EXPECT_EQ(after[8].k, "edited");
}

TEST(Xml, TextIsReadAsUtf8WithInvalidBytesReplaced) {
    Xml doc = Xml::parse("\xEF\xBB\xBF<a v=\"S\xE3o\">\xE4\xB8\xAD\xFF</a>"); // BOM, a Latin-1 byte, a stray byte
    // The byte E3 opens a three-byte sequence, but the o after it cannot continue one. Only E3 is
    // replaced by U+FFFD and the o survives.
    EXPECT_EQ(doc.root().attribute("v"), "S\xEF\xBF\xBDo");
    EXPECT_EQ(doc.root().text(), "\xE4\xB8\xAD\xEF\xBF\xBD");
}

TEST(Xml, AnEscapedTextReadsBackAsItselfInAnAttributeAndInAnElement) {
    // An ampersand is escaped even where it already begins an entity; left alone, "&amp;" would
    // read back as "&". The apostrophe can stay because the attribute below is delimited by double
    // quotes.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a & b", "a &amp; b"},
        {"<tag>", "&lt;tag&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it's"},
        {"&amp;", "&amp;amp;"},
        {"\xE4\xB8\xAD & \xC3\xA3", "\xE4\xB8\xAD &amp; \xC3\xA3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xmlEscaped(c.text), c.escaped);
        // The trailing x gives the element some text even in the empty case.
        Xml doc = Xml::parse(std::string("<a v=\"") + xmlEscaped(c.text) + "\">" + xmlEscaped(c.text) + "x</a>");
        EXPECT_EQ(doc.root().attribute("v"), c.text);
        EXPECT_EQ(doc.root().text(), std::string(c.text) + "x");
    }
}

TEST(Xml, ViewsReadWhatTheCopyingAccessorsRead) {
    auto doc = Xml::parse("<a x='1' empty='' e='&lt;&amp;'><b:c y='2'/></a>");
    auto a = doc.root();
    // Besides attributes that exist, the list tries one found only on the child, an empty name,
    // and X, which must not match x.
    const char* names[] = {"x", "empty", "e", "y", "", "X"};
    for (const char* n : names) {
        auto copied = a.attribute(n);
        auto viewed = a.attributeView(n);
        // This has to be an assertion that stops the test, since the next lines dereference both
        // values on the strength of one check.
        ASSERT_EQ(copied.has_value(), viewed.has_value()) << n;
        if (copied) {
            EXPECT_EQ(*copied, *viewed) << n;
        }
        EXPECT_EQ(a.hasAttribute(n), copied.has_value()) << n;
    }
    EXPECT_EQ(a.attributeView("e").value(), "<&");
    EXPECT_EQ(a.nameView(), "a");
    EXPECT_EQ(a.child("b:c").nameView(), a.child("b:c").name());
    // The null handle reads nothing, as the copying accessors do.
    XmlElement none;
    EXPECT_FALSE(none.attributeView("x"));
    EXPECT_EQ(none.nameView(), "");
    // An edit is seen by a view taken after it.
    a.setAttribute("x", "changed");
    EXPECT_EQ(a.attributeView("x").value(), "changed");
}
