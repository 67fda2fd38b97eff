/*
 * Checks that an XML element can travel as a Value, be read and edited through member names, and
 * come back as the same element. Text converts to an element by parsing, while a number or null
 * gives an empty handle. The Security case works on static lists that outlive a test, so it resets
 * them at both ends.
 */
#include "platform/util/XmlObject.h"
#include "platform/app/PlatformClasses.h"
#include "platform/app/Security.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(XmlObject, AnElementCrossesByNameAndEditsReachTheOneTree) {
    auto domain = std::make_shared<ApplicationDomain>();
    registerPlatformClasses(*domain);
    auto doc = util::Xml::parse("<root><config><LANGUAGE value=\"zh_cn\"/></config></root>");
    util::XmlElement config = doc.root().child("config");

    // The value another module receives, read and edited only by member names.
    Value v = toValue(config);
    auto obj = v.toObject();
    ASSERT_TRUE(obj);
    Value lang = callMember(obj, "child", {Value("LANGUAGE")});
    ASSERT_TRUE(lang.toObject());
    EXPECT_EQ(callMember(lang.toObject(), "attribute", {Value("value")}).toString(), "zh_cn");
    callMember(lang.toObject(), "setAttribute", {Value("value"), Value("en")});
    // Reads through the C++ handle taken before the edit; a copied element would still say "zh_cn"
    // here.
    EXPECT_EQ(*config.child("LANGUAGE").attribute("value"), "en");

    // Back to C++ as the same element, not a copy.
    EXPECT_TRUE(fromValue<util::XmlElement>(v) == config);
    EXPECT_EQ(domain->getDefinition("XML")->construct({Value("<a b=\"1\"/>")})->qualifiedClassName(), "XML");
}

TEST(XmlObject, TextsParseAndOtherValuesGiveTheNullHandle) {
    EXPECT_EQ(fromValue<util::XmlElement>(Value("<a x=\"1\"/>")).name(), "a");
    EXPECT_FALSE(fromValue<util::XmlElement>(Value(3)));
    EXPECT_FALSE(fromValue<util::XmlElement>(Value::null()));
    // An unclosed element throws, unlike the number and the null above, which convert quietly to a
    // false handle.
    EXPECT_THROW(fromValue<util::XmlElement>(Value("<a>")), std::exception);
    EXPECT_TRUE(toValue(util::XmlElement()).isNull());
}

TEST(Security, PolicyRequestsAreRecordedAndNothingIsContacted) {
    Security::reset();
    Security::allowDomain("*");
    Security::loadPolicyFile("xmlsocket://127.0.0.1:843");
    EXPECT_EQ(Security::allowedDomains(), std::vector<std::string>{"*"});
    EXPECT_EQ(Security::policyFiles(), std::vector<std::string>{"xmlsocket://127.0.0.1:843"});
    // With 200 more requests the list must stay at 64 entries or fewer, so repeated calls cannot
    // grow it without limit.
    for (int i = 0; i < 200; ++i) Security::loadPolicyFile("x");
    EXPECT_LE(Security::policyFiles().size(), 64u);
    Security::reset();
}
