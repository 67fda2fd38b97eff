// Images, 9-slice images and framed text on a real stage: display
// replacement and disposal, sizes, grids, per-frame filters and formats,
// shortening and growth in three scripts, and the picture of them.
#include "framework/ui/image/Image.h"
#include "framework/ui/image/ScaleBitmapImage.h"
#include "framework/ui/text/FilterFrameText.h"
#include "platform/core/Errors.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/ScaleBitmap.h"
#include "platform/util/Text.h"
#include "support/RaisedBy.h"
#include "tests/framework/ui/ControlsTestSupport.h"

#include <gtest/gtest.h>

using namespace controlstest;
using com::quillsen::ui::image::Image;
using com::quillsen::ui::image::ScaleBitmapImage;
using com::quillsen::ui::text::FilterFrameText;

namespace {

// Blur sets whose blurX tells them apart, a glow, and three text formats.
const char* kSheet = R"(<style name="images">
  <set type="flash.filters.BlurFilter" stylename="f.one" args="1,1"/>
  <set type="flash.filters.BlurFilter" stylename="f.two" args="2,2"/>
  <set type="flash.filters.BlurFilter" stylename="f.three" args="3,3"/>
  <set type="flash.filters.GlowFilter" stylename="f.glow" args="0xFFCC00,1,6,6,2"/>
  <set type="flash.text.TextFormat" stylename="t.red" args="_sans,14,0xCC0000"/>
  <set type="flash.text.TextFormat" stylename="t.green" args="_sans,16,0x008800"/>
  <set type="flash.text.TextFormat" stylename="t.blue" args="_sans,18,0x0000CC"/>
  <component classname="com.quillsen.ui.core.Component" stylename="c.box" width="30" height="12"/>
  <component classname="com.quillsen.ui.image.Image" stylename="i.wide" resourceLink="asset.test.Wide" width="100"/>
  <component classname="com.quillsen.ui.image.ScaleBitmapImage" stylename="i.input"
             resourceLink="asset.test.InputBack" scaleGridString="10,10,63,18" width="248" height="53"/>
  <component classname="com.quillsen.ui.text.FilterFrameText" stylename="x.name" textFormatStyle="t.red,t.green"
             autoSize="none" width="100" height="24"/>
</style>)";

// A missing filter gives -1 and a filter of another kind gives -2. The blur sets of the sheet have
// blurX 1 to 3, so neither result can pass for a real blur, and a failed expectation shows which
// of the two happened.
double blurOf(const std::vector<std::shared_ptr<BitmapFilter>>& list, std::size_t i = 0) {
    if (list.size() <= i) return -1;
    auto blur = std::dynamic_pointer_cast<BlurFilter>(list[i]);
    return blur ? blur->blurX : -2;
}

using ambrel::testsupport::raisedBy;

// The base fixture is set up first and then the sheet is read, so a test body can name any style
// of kSheet from its first line.
class ImageTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        factory().setup(std::string_view(kSheet));
    }
    // The cast gives null when the factory returns nothing or an object that is no T, so a caller
    // that goes on to use the result should assert it first.
    template <class T> std::shared_ptr<T> build(const std::string& style) {
        return std::dynamic_pointer_cast<T>(factory().creat(style));
    }
};

TEST_F(ImageTest, aNewLinkDisposesTheDisplayItReplacesAndTheOldComponentLeavesTheRegistry) {
    auto image = Component::create<Image>();
    // No size is set on the image itself, so it takes the 30 x 12 that the sheet gives to c.box.
    image->setResourceLink("c.box");
    auto first = std::dynamic_pointer_cast<Component>(image->display());
    ASSERT_TRUE(first);
    // The id is copied while the component is alive, and the local pointer keeps the object itself
    // reachable. Both are needed further down, to question the component after the image has let
    // it go.
    const int firstId = first->id();
    EXPECT_EQ(factory().getComponentByID(firstId), first);
    EXPECT_EQ(image->numChildren(), 1);
    EXPECT_EQ(image->width(), 30);
    EXPECT_EQ(image->height(), 12);

    // Replacing the link does three things to the old component: it is marked dead, loses its
    // parent and can no longer be found by id. The child count stays at 1, so the new display
    // takes the old one's place instead of being added to it.
    image->setResourceLink("asset.test.Wide");
    EXPECT_TRUE(first->isDie);
    EXPECT_FALSE(first->parent());
    EXPECT_FALSE(factory().getComponentByID(firstId));
    EXPECT_EQ(image->numChildren(), 1);
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->height(), 32);

    auto picture = std::dynamic_pointer_cast<Bitmap>(image->display());
    ASSERT_TRUE(picture);
    // The pixels are held separately because the display is gone from the image after dispose, and
    // this is then the way left to see that they were released.
    auto pixels = picture->bitmapData();
    image->dispose();
    EXPECT_TRUE(pixels->disposed());
    EXPECT_EQ(image->numChildren(), 0);
}

// The sheet entry gives a link and width 100 together, and the 64 of the picture wins. Width 100
// set afterwards, on its own, stretches the display from 64 to 100 and leaves the height at 32,
// since the two axes scale independently.
TEST_F(ImageTest, theResourceSizeWinsInItsOwnBatchALaterSizeStretchesTheDisplay) {
    auto image = build<Image>("i.wide");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->display()->width(), 64);
    EXPECT_EQ(image->display()->height(), 32);
    image->setWidth(100);
    EXPECT_EQ(image->display()->width(), 100);
    EXPECT_EQ(image->display()->height(), 32);
}

TEST_F(ImageTest, aLinkOfTheWrongKindIsNamedAndTheCurrentDisplayStays) {
    auto image = Component::create<Image>();
    image->setResourceLink("asset.test.Wide");
    // The pointer is compared after each failed link. An equal size would not be enough, as a
    // display rebuilt from the same resource would have it too.
    auto kept = image->display();
    // A text format is a UI kind a sheet may build, yet no display.
    const std::string raised = raisedBy([&] { image->setResourceLink("flash.text.TextFormat"); });
    // The message has to contain the link itself, so that a wrong entry in a sheet can be found
    // from the error.
    EXPECT_NE(raised.find("flash.text.TextFormat"), std::string::npos) << raised;
    EXPECT_EQ(image->display(), kept);
    EXPECT_NE(raisedBy([&] { image->setResourceLink("no.such.Thing"); }), "(nothing raised)");
    EXPECT_EQ(image->display(), kept);
}

TEST_F(ImageTest, frameFiltersGoOnTheImageWhileItsDisplayKeepsTheFirstFramesFilters) {
    auto image = Component::create<Image>();
    // Link and filters are set in one batch, so the display and its filters come out of a single
    // update.
    image->beginChanges();
    image->setResourceLink("asset.test.Wide");
    // A comma separates frames and a bar joins the filters of one frame. This string gives frame 1
    // f.one, frame 2 f.two with f.glow, and frame 3 nothing.
    image->setFilterString("f.one,f.two|f.glow,null");
    image->commitChanges();
    EXPECT_EQ(blurOf(image->display()->filterList()), 1);
    // From here the image's own list follows the frame, while the display keeps the blur of 1 it
    // was given for frame 1. The two lists are therefore checked separately.
    image->setFrame(2);
    EXPECT_EQ(blurOf(image->filterList()), 2);
    EXPECT_EQ(image->filterList().size(), 2u);
    EXPECT_EQ(blurOf(image->display()->filterList()), 1);
    // Frames outside 1..3 change nothing; "null" clears.
    for (int outside : {0, -1, 4}) {
        image->setFrame(outside);
        EXPECT_EQ(blurOf(image->filterList()), 2) << outside;
    }
    image->setFrame(3);
    EXPECT_TRUE(image->filterList().empty());
}

TEST_F(ImageTest, filterSlotsNamingNoFilterSetGiveNothingThereAndTheRestApplies) {
    // A typo, a text-format set, blanks, an empty item and a trailing comma.
    auto image = Component::create<Image>();
    image->setResourceLink("asset.test.Wide");
    // The commas give five slots: the first joins four names with bars, the second is a blank, the
    // third is empty, the fourth is f.two and the fifth comes from the trailing comma. Empty slots
    // are kept, otherwise f.two would move from frame 4 to an earlier one. Names are not trimmed,
    // which is why the blank before f.three matters.
    image->setFilterString("f.one|f.tpyo|t.red| f.three, ,,f.two,");
    ASSERT_EQ(image->frameFilters().size(), 5u);
    EXPECT_EQ(image->frameFilters()[0].size(), 1u); // " f.three" names no set either
    EXPECT_EQ(blurOf(image->frameFilters()[0]), 1);
    EXPECT_TRUE(image->frameFilters()[1].empty());
    EXPECT_TRUE(image->frameFilters()[2].empty());
    EXPECT_EQ(blurOf(image->frameFilters()[3]), 2);
    EXPECT_TRUE(image->frameFilters()[4].empty());
}

// The text holds edges, while the rectangle holds position and size. For example 10,10,63,18
// becomes x 10, y 10, width 63 - 10 = 53 and height 18 - 10 = 8. The rectangle is not looked at
// when valid is false.
struct GridCase {
    std::string text;
    bool valid;
    ambrel::Rectangle rect;
};

TEST_F(ImageTest, gridsAreLeftTopRightBottomEdgesAndBadOnesRaise) {
    const GridCase cases[] = {
        {"10,10,63,18", true, {10, 10, 53, 8}},
        {" 5 , 4 , 60 , 20 ", true, {5, 4, 55, 16}},
        {"10,10,63", false, {}},
        {"10,10,63,18,2", false, {}},
        {"10,10,5,18", false, {}},  // right left of left
        {"10,18,63,18", false, {}}, // bottom on top
        {"a,b,c,d", false, {}},
        {"10,,63,18", false, {}},
        {"", false, {}},
    };
    for (auto& c : cases) {
        if (c.valid) EXPECT_EQ(Image::parseScaleGrid(c.text), c.rect) << c.text;
        else EXPECT_THROW(Image::parseScaleGrid(c.text), ArgumentError) << c.text;
    }
    // Through the update: a grid beyond the 73 x 28 picture raises too.
    for (const char* beyond : {"10,10,80,18", "10,10,5,18"}) {
        auto image = Component::create<ScaleBitmapImage>();
        image->setResourceLink("asset.test.InputBack");
        EXPECT_THROW(image->setScaleGridString(beyond), ArgumentError) << beyond;
    }
}

TEST_F(ImageTest, theInputBackgroundDrawsAtItsDeclaredSizeWithSharpCorners) {
    auto image = build<ScaleBitmapImage>("i.input");
    ASSERT_TRUE(image);
    // Unlike the plain image built from i.wide, this one keeps the size declared in the sheet
    // although the link comes in the same batch. The 73 x 28 picture is redrawn to fill 248 x 53.
    EXPECT_EQ(image->width(), 248);
    EXPECT_EQ(image->height(), 53);
    auto scaled = std::dynamic_pointer_cast<ScaleBitmap>(image->display());
    ASSERT_TRUE(scaled);
    EXPECT_EQ(*scaled->scale9Grid(), (ambrel::Rectangle{10, 10, 53, 8}));
    auto pixels = BitmapData::create(248, 53, true, 0);
    pixels->draw(*image);
    // Corner dots stay single pixels at the corners; corners keep 10 pixels.
    for (auto [x, y] : {std::pair{0, 0}, {247, 0}, {0, 52}, {247, 52}})
        EXPECT_EQ(pixels->getPixel32(x, y), 0xFFFFFFFFu) << x << "," << y;
    // The grid leaves margins of 10 on all sides, as 73 - 63 = 10 and 28 - 18 = 10. At 248 x 53
    // the stretched centre covers x 10 to 237 and y 10 to 42. So 9,9 is the last pixel of the top
    // left corner and 238,43 the first of the bottom right one.
    EXPECT_EQ(pixels->getPixel32(1, 1), 0xFF102050u);
    EXPECT_EQ(pixels->getPixel32(9, 9), 0xFF102050u);
    EXPECT_EQ(pixels->getPixel32(238, 43), 0xFF102050u);
    EXPECT_EQ(pixels->getPixel32(12, 12), 0xFF3060C0u);  // centre
    EXPECT_EQ(pixels->getPixel32(120, 2), 0xFFB0C8F0u);  // top edge stretched
    EXPECT_EQ(pixels->getPixel32(120, 26), 0xFF3060C0u); // centre stretched both ways

    // A new size in a later batch redraws at that size, the grid kept.
    image->setWidth(120);
    EXPECT_EQ(scaled->drawWidth(), 120);
    // The source bitmap is fetched before the link changes, since the replaced display is expected
    // to release it. The image owns the picture it shows through the grid, just as it does a plain
    // one.
    auto source = scaled->bitmapData();
    image->setResourceLink("asset.test.Wide");
    EXPECT_NE(image->display(), scaled);
    EXPECT_TRUE(source->disposed());
}

// A 40 x 40 drawing: a 4-unit blue frame around a red centre.
class FramedDrawing : public Sprite {
public:
    FramedDrawing() {
        graphics()->beginFill(0x0000FF);
        graphics()->drawRect(0, 0, 40, 40);
        // The red is painted over the blue and covers 4 to 36 on both axes, the same edges as the
        // grid 4,4,36,36 used below. A change to one needs the same change to the other.
        graphics()->beginFill(0xFF0000);
        graphics()->drawRect(4, 4, 32, 32);
        graphics()->endFill();
    }
};

TEST_F(ImageTest, theGridGoesOnEveryDisplayAndADrawingStretchedByItKeepsItsFrame) {
    // The class is registered in the current domain under the name used as the link, so the image
    // can build it like any other resource.
    ClassBuilder<FramedDrawing>("asset.test.FramedDrawing")
        .base(Sprite::kClassName)
        .factory([](const Args&) { return std::make_shared<FramedDrawing>(); })
        .registerIn(*ApplicationDomain::current());
    // The drawing shown five times as wide, with and without the grid.
    auto shown = [&](bool withGrid) {
        auto image = Component::create<Image>();
        image->setResourceLink("asset.test.FramedDrawing");
        if (withGrid) image->setScaleGridString("4,4,36,36");
        // The width is set after the link, in a batch of its own, because a size given together
        // with the link would lose to that of the resource. 200 / 40 gives the scale of 5, with or
        // without the grid: the grid changes how the drawing is painted, not its scaleX.
        image->setWidth(200);
        EXPECT_EQ(image->display()->scaleX(), 5);
        auto pixels = BitmapData::create(200, 40, true, 0);
        pixels->draw(*image);
        // The image is returned with its pixels so that the grid on its display can still be
        // examined by the caller.
        return std::pair{image, pixels};
    };
    auto [sliced, slicedPixels] = shown(true);
    ASSERT_TRUE(sliced->display()->scale9Grid());
    EXPECT_EQ(*sliced->display()->scale9Grid(), (ambrel::Rectangle{4, 4, 32, 32}));
    const std::uint32_t blue = 0xFF0000FF, red = 0xFFFF0000;
    // The frame keeps its 4 units on both sides; the centre takes the rest.
    for (auto [x, colour] : {std::pair{2, blue}, {6, red}, {100, red}, {193, red}, {198, blue}})
        EXPECT_EQ(slicedPixels->getPixel32(x, 20), colour) << x;
    EXPECT_EQ(slicedPixels->getPixel32(100, 2), blue) << "an unscaled side stays as drawn";
    EXPECT_EQ(slicedPixels->getPixel32(100, 6), red);
    // Without the grid the frame is stretched with the rest.
    auto [plain, plainPixels] = shown(false);
    EXPECT_FALSE(plain->display()->scale9Grid());
    // Here the frame is 4 x 5 = 20 pixels wide on each side. Points 6 and 18 are therefore still
    // blue, as is 185, which lies beyond 180 where the right side begins.
    for (auto [x, colour] : {std::pair{6, blue}, {18, blue}, {100, red}, {185, blue}})
        EXPECT_EQ(plainPixels->getPixel32(x, 20), colour) << x;

    // A plain bitmap takes the grid as well and still scales as a whole.
    auto wide = Component::create<Image>();
    wide->setResourceLink("asset.test.Wide");
    wide->setScaleGridString("4,4,60,28");
    ASSERT_TRUE(wide->display()->scale9Grid());
    EXPECT_EQ(*wide->display()->scale9Grid(), (ambrel::Rectangle{4, 4, 56, 24}));
    // And reads it back by name, as the game client would.
    auto byName = getMember(wide->display(), "scale9Grid").toObject();
    ASSERT_TRUE(byName);
    // 60 - 4 = 56 is the width of the grid, which differs from the picture's own 64, so the two
    // cannot be confused here.
    EXPECT_EQ(getMember(byName, "width").toNumber(), 56);
}

TEST_F(ImageTest, setFrameBelowOneChangesNeitherFiltersNorFormats) {
    auto field = std::make_shared<FilterFrameText>();
    field->setText("frame");
    field->setFilterString("f.one,f.two");
    field->setTextFormatStyle("t.red,t.green");
    field->setFrame(2);
    for (int below : {0, -3}) {
        field->setFrame(below);
        EXPECT_EQ(blurOf(field->filterList()), 2) << below;
        // A format without a colour reads as 0 here. No format of the sheet is black, so a missing
        // colour fails the check instead of passing for one.
        EXPECT_EQ(field->getTextFormat().color.value_or(0), 0x008800u) << below;
    }
    field->setText("again"); // the frame below 1 stays current and applies nothing
    EXPECT_EQ(field->getTextFormat().color.value_or(0), 0x008800u);
}

TEST_F(ImageTest, formatSlotsKeepTheirFramesAndAFrameBeyondThemChangesNothing) {
    auto field = std::make_shared<FilterFrameText>();
    field->setText("slots");
    // Slot 2 names nothing and slot 3 names a filter set. Both still count as frames, which keeps
    // t.blue at frame 4 and the total at 4.
    field->setTextFormatStyle("t.red,t.tpyo,f.one,t.blue");
    EXPECT_EQ(field->totalFrame(), 4);
    EXPECT_EQ(field->getTextFormat().color.value_or(0), 0xCC0000u);
    for (int frame : {2, 3, 5}) { // no format there: the red of frame 1 stays
        field->setFrame(frame);
        EXPECT_EQ(field->getTextFormat().color.value_or(0), 0xCC0000u) << frame;
    }
    field->setFrame(4);
    EXPECT_EQ(field->getTextFormat().color.value_or(0), 0x0000CCu);
    // The size tells as much as the colour: 18 belongs to t.blue, while t.red has 14.
    field->setText("later text takes the frame's format");
    EXPECT_EQ(field->getTextFormat().size.value_or(0), 18);
}

// A format named before a later sheet defines it is there for the next text.
TEST_F(ImageTest, aFormatNamedBeforeItsSheetIsReadIsFoundOnceTheSheetIs) {
    // The missing format is asked for by two separate fields before its sheet is read. A failed
    // lookup must not be remembered, however often it happens, or the field made after the sheet
    // would miss the format too.
    for (int field = 0; field < 2; ++field) {
        auto early = std::make_shared<FilterFrameText>();
        early->setTextFormatStyle("t.red,t.late");
        early->setFrame(2);
        EXPECT_EQ(early->getTextFormat().color.value_or(0), 0xCC0000u) << "no format in frame 2 yet";
    }
    factory().setup(std::string_view(R"(<style name="late.formats">
        <set type="flash.text.TextFormat" stylename="t.late" args="_sans,12,0x00AA00"/>
      </style>)"));
    auto late = std::make_shared<FilterFrameText>();
    late->setTextFormatStyle("t.red,t.late");
    late->setFrame(2);
    EXPECT_EQ(late->getTextFormat().color.value_or(0), 0x00AA00u);
}

TEST_F(ImageTest, theFilterStringIsReadBackOnlyAsIdfilterString) {
    auto field = build<FilterFrameText>("x.name");
    ASSERT_TRUE(field);
    EXPECT_GT(field->id(), 0);
    EXPECT_EQ(factory().getComponentByID(field->id()), field);
    // Writing and reading go through different names: filterString can be set but raises when
    // read, and the value comes back under idfilterString.
    setMember(field, "filterString", Value("f.three,null"));
    EXPECT_EQ(getMember(field, "idfilterString").toString(), "f.three,null");
    EXPECT_THROW(getMember(field, "filterString"), ReferenceError);
    EXPECT_EQ(blurOf(field->filterList()), 3);
    // The filter string and the textFormatStyle of x.name both have two slots here, so either
    // would give a total of 2.
    EXPECT_EQ(getMember(field, "totalFrame").toInt32(), 2);
    field->dispose();
    EXPECT_FALSE(factory().getComponentByID(field->id()));
}

TEST_F(ImageTest, aSingleLineFieldGrowsOnceAndInputWrappingAndMultiLineFieldsNeverWiden) {
    auto field = std::make_shared<FilterFrameText>();
    field->setAutoSize("none");
    field->setWidth(100);
    field->setHeight(30);
    field->setText("A rather long line of framed text");
    const double measured = field->textWidth();
    // The growth below depends on the text being wider than the field. Should a font make it fit
    // into 100, the test stops here instead of failing on a width that rightly stayed the same.
    ASSERT_GT(measured, 100);
    // A field that is too narrow takes the measured text width plus 8. The second, longer text
    // then leaves that width alone, because the one growth has been used up.
    EXPECT_DOUBLE_EQ(field->width(), measured + 8);
    field->setText("A rather long line of framed text that goes on and on");
    EXPECT_DOUBLE_EQ(field->width(), measured + 8); // once in its life

    for (const char* kind : {"input", "wrap", "multi"}) {
        auto other = std::make_shared<FilterFrameText>();
        other->setAutoSize("none");
        // The kind is set before the text, as the field decides on growing when the text arrives.
        // The height of 10 is too small for the line, so the two kinds that may grow in height
        // have a reason to do so.
        if (std::string(kind) == "input") other->setType("input");
        if (std::string(kind) == "wrap") other->setWordWrap(true);
        if (std::string(kind) == "multi") other->setMultiline(true);
        other->setWidth(100);
        other->setHeight(10);
        other->setText("A rather long line of framed text");
        EXPECT_EQ(other->width(), 100) << kind;
        if (std::string(kind) == "input") {
            EXPECT_EQ(other->height(), 10);
            EXPECT_TRUE(other->mouseEnabled());
        } else {
            EXPECT_GT(other->height(), 10) << kind; // grows in height once
        }
    }
}

struct ScriptCase {
    const char* name;
    const char* text;
    ambrel::TextDirection direction;
};

// Both the shortening test and the drawing at the end run through this table. The names appear in
// failure messages, and the drawing test also skips the entry called emoji by its name, so that
// one cannot be renamed alone.
const ScriptCase kScripts[] = {
    {"latin", "Shorten this very long label please", ambrel::TextDirection::LeftToRight},
    {"arabic", "هذا نص عربي طويل جدا يجب اختصاره الآن", ambrel::TextDirection::RightToLeft},
    {"chinese", "这是一段需要被截短的很长的中文文字标签", ambrel::TextDirection::LeftToRight},
    {"emoji", "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", ambrel::TextDirection::LeftToRight},
};

TEST_F(ImageTest, shorteningCutsWholeCharactersInEveryScript) {
    for (auto& s : kScripts) {
        auto field = std::make_shared<FilterFrameText>();
        field->setAutoSize("none");
        field->setTextDirection(s.direction);
        field->setIsAutoFitLength(true);
        field->setWidth(100);
        field->setHeight(24);
        field->setText(s.text);
        const std::string shown = field->text();
        // Without this check a shorter text would make size() - 3 wrap round to a huge number, and
        // substr would throw.
        ASSERT_GE(shown.size(), 3u) << s.name;
        EXPECT_EQ(shown.substr(shown.size() - 3), "...") << s.name;
        const std::string kept = shown.substr(0, shown.size() - 3);
        // Bytes are counted here, and a character of these scripts may take up to four. A cut
        // inside one would leave an invalid tail that this check finds.
        EXPECT_TRUE(ambrel::util::isValidUtf8(kept)) << s.name;
        // Searching backwards from position 0 can match at the very start only, so this asks
        // whether the kept part is a prefix of the full text.
        EXPECT_EQ(std::string(s.text).rfind(kept, 0), 0u) << s.name << ": " << shown;
        EXPECT_LT(kept.size(), std::string(s.text).size()) << s.name;
        // Shortening takes the place of growing: the field stays at 100 although the full text
        // does not fit.
        EXPECT_EQ(field->width(), 100) << s.name;

        // The counterpart: with shortening on but 600 of room, the text must come back unchanged
        // and without dots.
        auto fits = std::make_shared<FilterFrameText>();
        fits->setAutoSize("none");
        fits->setIsAutoFitLength(true);
        fits->setWidth(600);
        fits->setText(s.text);
        EXPECT_EQ(fits->text(), s.text) << s.name;
    }
}

TEST_F(ImageTest, aCutNeverSplitsASurrogatePairOrABaseFromItsMarks) {
    struct Cut {
        const char* text;
        // Counted in UTF-16 units, not in bytes or visible characters, so the emoji counts as 2.
        int units;
        const char* kept;
    };
    // A cut that falls inside a character moves back to its start. In the Arabic word the units
    // are letter, mark, letter, mark, letter: 3 units would part the second letter from its mark,
    // so just the first pair is kept, while 4 units keep both pairs. Zero and negative counts give
    // an empty text, and a count beyond the end gives all of it.
    const Cut cuts[] = {
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"abc", 9, "abc"},
        {"a😀b", 2, "a"}, // inside the pair
        {"a😀b", 3, "a😀"},
        {"e\u0301x", 1, ""}, // the accent belongs to the e
        {"e\u0301x", 2, "e\u0301"},
        {"بِسْم", 1, ""}, // the kasra belongs to the beh
        {"بِسْم", 2, "بِ"},
        {"بِسْم", 3, "بِ"},
        {"بِسْم", 4, "بِسْ"},
        {"中文字", 2, "中文"},
    };
    for (auto& c : cuts)
        EXPECT_EQ(FilterFrameText::cutAtCharacter(c.text, c.units), c.kept) << c.text << " " << c.units;
}

TEST_F(ImageTest, framedTextInThreeScriptsIsDrawnForALook) {
    auto back = build<ScaleBitmapImage>("i.input");
    back->move(20, 20);
    stage->addChild(back);
    double y = 100;
    for (auto& s : kScripts) {
        if (std::string(s.name) == "emoji") continue;
        // Each script fills one row with three fields: a wide one in frame 1, a shortened one in
        // frame 2 with the glow, and one in frame 3 with shortening off.
        for (int variant = 0; variant < 3; ++variant) {
            auto field = std::make_shared<FilterFrameText>();
            field->setAutoSize("none");
            field->setTextDirection(s.direction);
            field->setFilterString("null,f.glow,null");
            field->setTextFormatStyle("t.red,t.green,t.blue");
            if (variant == 0) {
                field->setWidth(400);
                field->setHeight(30);
            } else {
                field->setIsAutoFitLength(variant == 1);
                field->setWidth(150);
                field->setHeight(30);
            }
            field->setFrame(variant + 1);
            field->setText(s.text);
            // The columns leave gaps of 20: 20 + 400 ends before 440, and 440 + 150 before 610.
            // The field that may still widen stands last, where nothing to its right can be
            // covered.
            field->setX(variant == 0 ? 20 : variant == 1 ? 440 : 610);
            field->setY(y);
            field->setBorder(true);
            stage->addChild(field);
        }
        y += 60;
    }
    // The check covers the writing of the picture; how the text looks in it is left to the person
    // who opens it.
    host->renderPng(shotPath("test-ui-text.png"));
    EXPECT_TRUE(std::filesystem::exists(shotPath("test-ui-text.png")));
}

} // namespace
