/*
 * Feeds style sheets, written here as string literals, to the component factory and checks what
 * the component model stores and what the factory builds from it. A sheet goes in through
 * factory().setup, its entries are read back through factory().model(), and objects are built with
 * creat from a style name or a resource link. The fixture's SetUp declares test.Panel and
 * asset.test.Icon first, because the sheets name them. The model remembers sheet names, so within
 * a test a new sheet needs a name of its own unless the repeated name is the thing tested.
 */
#include "framework/ui/core/ComponentModel.h"
#include "framework/ui/image/CustomBitmap.h"
#include "platform/core/Errors.h"
#include "platform/display/Filters.h"
#include "platform/display/TextFormat.h"
#include "platform/util/Errors.h"
#include "tests/framework/ui/StyleTestSupport.h"

#include <gtest/gtest.h>

using namespace styletest;
using com::quillsen::ui::ComponentModel;
using com::quillsen::ui::image::CustomBitmap;

namespace {

// One entry of every kind, grouped as the built-in sheet groups them.
const char* kSheet = R"(<style name="t.every" source="ui/zh_cn/swf/t.every.swf">
  <sets>
    <set type="flash.filters.GlowFilter" stylename="core.normal_f" args="0x000000,1,5,5,3"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.DefaultFilter"
         args="1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.LightFilter"
         args="1,0,0,0,25, 0,1,0,0,25, 0,0,1,0,25, 0,0,0,1,0"/>
    <set type="flash.filters.GradientGlowFilter" stylename="t.gradient" args="4,45,,,,4,4,1,1,outer"/>
    <set type="flash.text.TextFormat" stylename="t.Input_t" args="Arial,18,0xfddf50,,,,,,center" letterSpacing="3"/>
  </sets>
  <bitmaps>
    <bitmapData resourceLink="asset.test.Icon" stylename="written" width="10" height="8" x="4" y="6"
                smoothing="true"/>
  </bitmaps>
  <customDisplay>
    <custom classname="test.Panel" stylename="t.PanelBase" x="5" y="7" index="1"/>
    <custom classname="test.Panel" stylename="t.Panel" parentStyle="t.PanelBase" index="3"/>
  </customDisplay>
  <components>
    <component classname="com.quillsen.ui.core.Component" stylename="t.Box" width="40" height="20" x="3"/>
  </components>
  <tips alltips="tip.a,tip.b"/>
  <shaderFilters/>
</style>)";

// Filters and the text format come back from getSet as finished objects, while the component, the
// bitmap and the panel are built on request by creat. The casts to concrete types prove that the
// class named in the sheet was used, and the ASSERT after a cast keeps a null result from being
// read.
TEST_F(StyleTest, aSheetOfEveryKindIsReadAndEachEntryIsBuiltByName) {
    factory().setup(std::string_view(kSheet));
    auto& model = factory().model();

    auto glow = std::dynamic_pointer_cast<GlowFilter>(model.getSet("core.normal_f"));
    ASSERT_TRUE(glow);
    // The args list 0x000000,1,5,5,3 fills color, alpha, blurX, blurY and strength in that order.
    EXPECT_EQ(glow->color, 0u);
    EXPECT_EQ(glow->alpha, 1);
    EXPECT_EQ(glow->blurX, 5);
    EXPECT_EQ(glow->blurY, 5);
    EXPECT_EQ(glow->strength, 3);
    auto light = std::dynamic_pointer_cast<ColorMatrixFilter>(model.getSet("core.LightFilter"));
    ASSERT_TRUE(light);
    ASSERT_EQ(light->matrix.size(), 20u);
    // The twenty numbers form four rows of five. Index 4 ends the first row, the 25 of 1,0,0,0,25,
    // and index 18 is the fourth number of the last row, the 1 of 0,0,0,1,0.
    EXPECT_EQ(light->matrix[4], 25);
    EXPECT_EQ(light->matrix[18], 1);
    // `type` names the class: it is not offered to the filter's own type.
    auto gradient = std::dynamic_pointer_cast<GradientGlowFilter>(model.getSet("t.gradient"));
    ASSERT_TRUE(gradient);
    // Empty items keep their place: outer is the tenth item of 4,45,,,,4,4,1,1,outer and still
    // lands in type.
    EXPECT_EQ(gradient->type, "outer");
    auto format = std::dynamic_pointer_cast<TextFormat>(model.getSet("t.Input_t"));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->font, "Arial");
    EXPECT_EQ(format->size, 18);
    EXPECT_EQ(format->color, 0xfddf50u);
    // center is the ninth item; the five empty ones before it are counted but set nothing.
    EXPECT_EQ(format->align, "center");
    EXPECT_FALSE(format->bold.has_value()); // an empty item is "not given"
    EXPECT_EQ(format->letterSpacing, 0);    // whatever the sheet said

    auto box = std::dynamic_pointer_cast<Component>(factory().creat("t.Box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width(), 40);
    EXPECT_EQ(box->x(), 3);
    EXPECT_EQ(box->stylename(), "t.Box");
    // The factory must hand back the very same object for the id, not an equal copy: the shared
    // pointers are compared.
    EXPECT_EQ(factory().getComponentByID(box->id()), box);

    // The bitmap is asked for by its resourceLink, which is the key of a bitmap entry; the
    // stylename in the sheet plays no part in the lookup.
    auto bitmap = std::dynamic_pointer_cast<CustomBitmap>(factory().creat("asset.test.Icon"));
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(bitmap->bitmapData());
    EXPECT_EQ(bitmap->bitmapData()->width(), 10);
    EXPECT_EQ(bitmap->x(), 4);
    EXPECT_EQ(bitmap->y(), 6);
    EXPECT_TRUE(bitmap->smoothing());
    EXPECT_EQ(bitmap->stylename(), "asset.test.Icon"); // the store overwrote the written one
    EXPECT_EQ(bitmap->resourceLink(), "asset.test.Icon");

    auto panel = std::dynamic_pointer_cast<Panel>(factory().creat("t.Panel"));
    ASSERT_TRUE(panel);
    // t.Panel gives only index=3, and its parent t.PanelBase gives x=5, y=7 and index=1. The
    // merged panel takes 3 from the first and 5 and 7 from the second.
    EXPECT_EQ(panel->index, 3); // its own value wins
    EXPECT_EQ(panel->x(), 5);   // the parent's fill the rest
    EXPECT_EQ(panel->y(), 7);
    // By now the stored style carries no link to its parent, so code that reads it after the build
    // must not expect one.
    EXPECT_FALSE(model.getCustomObjectStyle("t.Panel").hasAttribute("parentStyle"));

    EXPECT_EQ(model.allTipStyles(), (std::vector<std::string>{"tip.a", "tip.b"}));
    // The record is kept per sheet name. Its keys are style names, except for a bitmapData entry,
    // which is filed under its resourceLink.
    const auto& record = model.loadedComponentSet().at("t.every");
    for (const char* key : {"core.normal_f", "t.Input_t", "t.Panel", "t.Box", "asset.test.Icon"})
        EXPECT_TRUE(record.count(key)) << key;
}

TEST_F(StyleTest, theStoreReadsASheetNameOnceAndKeepsWhatCameBeforeADuplicateStyle) {
    auto& model = factory().model();
    factory().setup(std::string_view(R"(<style name="one"><component classname="test.Panel" stylename="dup" x="1"/>
      <tips alltips="a,b"/></style>)"));
    // The same name again, with other entries: nothing of it is read.
    factory().setup(std::string_view(R"(<style name="one"><component classname="test.Panel" stylename="other"/>
      </style>)"));
    // A style that was not stored comes back as an empty node that converts to false, so the
    // lookup itself does not throw.
    EXPECT_FALSE(model.getComonentStyle("other"));
    // Without a name: only the first nameless sheet counts.
    factory().setup(std::string_view(R"(<style><custom classname="test.Panel" stylename="nameless1"/></style>)"));
    factory().setup(std::string_view(R"(<style><custom classname="test.Panel" stylename="nameless2"/></style>)"));
    EXPECT_TRUE(model.getCustomObjectStyle("nameless1"));
    EXPECT_FALSE(model.getCustomObjectStyle("nameless2"));

    // The style dup already exists from sheet one, so reading stops there. What stands before it
    // (blur2, first2) must stay, and what follows it (custom2, the tips, asset.two) must be
    // absent; moving entries around in this literal changes what the checks below mean.
    const char* second = R"(<style name="two">
        <set type="flash.filters.BlurFilter" stylename="blur2" args="2,2"/>
        <component classname="test.Panel" stylename="first2"/>
        <component classname="test.Panel" stylename="dup"/>
        <custom classname="test.Panel" stylename="custom2"/>
        <tips alltips="b,c"/>
        <bitmapData resourceLink="asset.two"/>
      </style>)";
    try {
        factory().setup(std::string_view(second));
        // Reached only if setup returns normally. ADD_FAILURE does not leave the test, so the
        // checks on the model still run.
        ADD_FAILURE() << "a duplicate style was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(ComponentModel::kDuplicateStyle) + "dup");
    }
    EXPECT_TRUE(model.getSet("blur2"));
    EXPECT_TRUE(model.getComonentStyle("first2"));
    EXPECT_EQ(model.getComonentStyle("dup").attribute("x"), "1"); // the first definition stays
    EXPECT_FALSE(model.getCustomObjectStyle("custom2"));
    EXPECT_FALSE(model.getBitmapSet("asset.two"));
    // The list still ends at b from sheet one: the b,c of sheet two was never reached.
    EXPECT_EQ(model.allTipStyles(), (std::vector<std::string>{"a", "b"}));
    // It counts as loaded: giving it again changes nothing and raises nothing.
    EXPECT_NO_THROW(factory().setup(std::string_view(second)));

    factory().setup(std::string_view(R"(<style name="three"><tips alltips="b,c"/></style>)"));
    // Tip names gather across sheets without repeats: a,b plus b,c gives a,b,c, with b kept at its
    // first place.
    EXPECT_EQ(model.allTipStyles(), (std::vector<std::string>{"a", "b", "c"}));
}

// Entries are found at any depth, tip lists only right below the root.
TEST_F(StyleTest, aTipListCountsOnlyAsADirectChildOfTheSheet) {
    auto& model = factory().model();
    factory().setup(std::string_view(R"(<style name="nested"><sets><tips alltips="deep"/>
      <component classname="test.Panel" stylename="nested.panel"/></sets></style>)"));
    // The component sits at the same depth as the ignored tip list, so the sheet was read; only
    // the place of the list made the difference.
    EXPECT_TRUE(model.getComonentStyle("nested.panel"));
    EXPECT_TRUE(model.allTipStyles().empty());
    factory().setup(std::string_view(R"(<style name="flat"><tips alltips="top"/></style>)"));
    EXPECT_EQ(model.allTipStyles(), (std::vector<std::string>{"top"}));
}

TEST_F(StyleTest, laterBitmapEntriesReplaceEarlierOnesAndBitmapsAreReadLast) {
    factory().setup(std::string_view(R"(<style name="bitmaps">
        <bitmap resourceLink="asset.both"/>
        <bitmapData resourceLink="asset.both" width="1"/>
        <bitmapData resourceLink="asset.twice" width="1"/>
        <bitmapData resourceLink="asset.twice" width="2"/>
        <set type="flash.filters.BlurFilter" stylename="s" args="1"/>
        <set type="flash.filters.BlurFilter" stylename="s" args="7"/>
      </style>)"));
    auto& model = factory().model();
    // The bitmap entry stands first in the sheet and still wins over the bitmapData entry of the
    // same link, which shows that bitmap entries are read after the others.
    EXPECT_EQ(model.getBitmapSet("asset.both").name(), "bitmap");
    EXPECT_EQ(model.getBitmapSet("asset.twice").attribute("width"), "2");
    // Sets with an equal stylename replace each other without an error, unlike component styles,
    // where a second definition raises kDuplicateStyle. Here args 1 gives way to args 7.
    EXPECT_EQ(std::dynamic_pointer_cast<BlurFilter>(model.getSet("s"))->blurX, 7);
    // A bitmap entry is not part of the sheet's record; a bitmapData entry is.
    const auto& record = model.loadedComponentSet().at("bitmaps");
    EXPECT_TRUE(record.count("asset.twice"));
    // The record and the model differ for this link: getBitmapSet answers with the bitmap entry,
    // while the record keeps the bitmapData entry.
    EXPECT_EQ(record.at("asset.both").name(), "bitmapData");
}

TEST_F(StyleTest, badSheetsRaiseAClearErrorNamingWhatIsWrong) {
    // The launcher's own classes sit in the host domain, above the UI's.
    auto ui = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    // Registered in the parent of the ui domain, so ordinary lookup from ui would find this class.
    // Case bad4 expects a style sheet to be refused it all the same.
    ClassBuilder<Sprite>("TelaDoHospedeiro")
        .base(Sprite::kClassName)
        .factory([](const Args&) { return std::make_shared<Sprite>(); })
        .registerIn(*ApplicationDomain::current());
    // The UI registered again in it, as a loaded shell registers it: its
    // style lookups go there from now on.
    com::quillsen::registerFrameworkClasses(*ui);

    // An empty errorText marks the one sheet that is not well-formed and is expected to fail in
    // the XML parser; the others must parse and then fail on their content.
    struct Case {
        const char* sheet;
        const char* errorText; // a part of the message
    };
    const Case cases[] = {
        {"<style name='bad1'><set type='flash.filters.GlowFilter' stylename='x'></style>", ""},
        {"<style name='bad2'><set type='no.such.Filter' stylename='x'/></style>", "no.such.Filter"},
        {"<style name='bad3'><set type='flash.utils.Timer' stylename='x' args='10'/></style>", "flash.utils.Timer"},
        {"<style name='bad4'><set type='TelaDoHospedeiro' stylename='x'/></style>", "TelaDoHospedeiro"},
        {"<style name='bad5'><set type='flash.filters.ColorMatrixFilter' stylename='x' args='1,0,0'/></style>",
         "20 numbers"},
        {"<style name='bad6'><set type='flash.text.TextFormat' stylename='x' args='1,2,3,4,5,6,7,8,9,10,11,12,13,14'/>"
         "</style>",
         "arguments too long"},
    };
    for (const auto& c : cases) {
        try {
            factory().setup(std::string_view(c.sheet));
            ADD_FAILURE() << "accepted: " << c.sheet;
        } catch (const util::XmlError& e) {
            // A parser error for a case that has an errorText fails here, because such a sheet was
            // meant to get past the parser.
            EXPECT_STREQ(c.errorText, "") << e.what();
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.errorText), std::string::npos) << c.sheet << ": " << e.what();
            // All cases share the stylename x, so a filter left behind by one refused sheet would
            // also show up in the cases after it.
            EXPECT_FALSE(factory().model().getSet("x")) << c.sheet;
        }
    }
    // A picture of the host is no UI picture either.
    ClassBuilder<Object>("FotoDoHospedeiro")
        .base(BitmapData::kClassName)
        .factory([](const Args&) -> ObjectRef { return std::make_shared<IconPicture>(); }, 2)
        .registerIn(*ApplicationDomain::current());
    try {
        // creat is given the class name directly, with no style entry behind it, so this checks
        // the lookup of picture classes and not the reading of a sheet.
        factory().creat("FotoDoHospedeiro");
        ADD_FAILURE() << "built a picture of the host";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("FotoDoHospedeiro"), std::string::npos) << e.what();
    }
    // The malformed sheet was never read, so a good one of its name still is.
    factory().setup(
        std::string_view("<style name='bad1'><set type='flash.filters.BlurFilter' stylename='ok'/></style>"));
    EXPECT_TRUE(factory().model().getSet("ok"));
}

TEST_F(StyleTest, entriesAreFoundAtTheNestingLimitAndADeeperSheetIsRefused) {
    // The sheet is level 1 and its entry the last level: groups fill the rest.
    auto sheet = [](std::size_t groups, const std::string& name) {
        // The depth of the text is groups + 2: the root, the groups and the component inside them.
        std::string text = "<style name='" + name + "'>";
        for (std::size_t i = 0; i < groups; ++i) text += "<g>";
        text += "<component classname='test.Panel' stylename='" + name + ".one'/>";
        for (std::size_t i = 0; i < groups; ++i) text += "</g>";
        return text + "</style>";
    };
    // If the limit were 5, this would make 3 groups and a component at level 5, which is allowed.
    // One group more puts the component at level 6, and setup throws.
    factory().setup(std::string_view(sheet(util::Xml::kMaxDepth - 2, "deep")));
    EXPECT_TRUE(factory().model().getComonentStyle("deep.one"));
    EXPECT_THROW(factory().setup(std::string_view(sheet(util::Xml::kMaxDepth - 1, "deeper"))), util::XmlError);
    // The refusal covers the whole sheet; no entry of it reaches the model.
    EXPECT_FALSE(factory().model().getComonentStyle("deeper.one"));
}

} // namespace
