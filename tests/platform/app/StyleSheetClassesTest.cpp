// The platform classes a style sheet builds by qualified name: filters,
// pixel data, points and rectangles, each from the text items of a sheet's
// argument list, in the platform's constructor orders.
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"
#include "platform/geom/GeomObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// A sheet's `args` as the store hands them over: one text per item, empty
// items kept.
Args items(const std::string& list) {
    // There is always one item more than there are commas: "8,,3" gives "8", "" and "3", and ""
    // gives one empty item, not an empty list. Spaces are kept, so trimming is left to the
    // constructors.
    Args out;
    std::size_t start = 0;
    for (;;) {
        auto comma = list.find(',', start);
        // Without a further comma the item runs to the end of the text; otherwise its length is
        // comma - start, which leaves the comma out.
        out.emplace_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// A colour matrix goes in whole, as one list argument.
Args matrixArgs(const std::string& list) { return {Value(std::make_shared<Array>(items(list)))}; }

// A fresh domain for each test, so classes registered in one don't show up by name in another's.
DomainRef platformDomain() {
    auto d = std::make_shared<ApplicationDomain>();
    registerPlatformClasses(*d);
    return d;
}

// Constructs by name and checks the C++ type. ASSERT_TRUE needs a function returning void, so a
// wrong type is only recorded here and comes back as null; callers assert on the result before
// using it.
template <class T> std::shared_ptr<T> build(const DomainRef& d, const char* name, const Args& args) {
    auto obj = d->getDefinition(name)->construct(args);
    auto typed = std::dynamic_pointer_cast<T>(obj);
    EXPECT_TRUE(typed) << name << " built a " << (obj ? obj->qualifiedClassName() : "nothing");
    return typed;
}

} // namespace

TEST(StyleSheetClasses, FiltersAreBuiltFromTextItemsAndEmptyItemsKeepTheDefaults) {
    auto d = platformDomain();
    struct Case {
        const char* list;
        std::uint32_t color;
        double alpha, blurX, blurY, strength;
        int quality;
        bool inner, knockout;
    };
    // An empty or absent item keeps its default: red, alpha 1, blur 6 by 6, strength 2, quality 1,
    // both flags false. In the last row "255" is read as decimal and gives 0x0000FF, the empty
    // blurX stays 6, blurY becomes 8, the word "false" gives false and "1" gives true.
    const std::vector<Case> glows = {
        {"0x000000,1,5,5,3", 0x000000, 1, 5, 5, 3, 1, false, false},
        {"0xFF7A00,0.8,24,24,1.6,2", 0xFF7A00, 0.8, 24, 24, 1.6, 2, false, false},
        {" 0x2a0a00 , 1 , 3 , 3 , 5 , 2 ", 0x2A0A00, 1, 3, 3, 5, 2, false, false},
        {",,,,,,true,false", 0xFF0000, 1, 6, 6, 2, 1, true, false},
        {"", 0xFF0000, 1, 6, 6, 2, 1, false, false},
        {"255,0.5,,8,,,false,1", 0x0000FF, 0.5, 6, 8, 2, 1, false, true},
    };
    for (const auto& c : glows) {
        SCOPED_TRACE(c.list);
        auto g = build<GlowFilter>(d, "flash.filters.GlowFilter", items(c.list));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->color, c.color);
        EXPECT_DOUBLE_EQ(g->alpha, c.alpha);
        EXPECT_DOUBLE_EQ(g->blurX, c.blurX);
        EXPECT_DOUBLE_EQ(g->blurY, c.blurY);
        EXPECT_DOUBLE_EQ(g->strength, c.strength);
        EXPECT_EQ(g->quality, c.quality);
        EXPECT_EQ(g->inner, c.inner);
        EXPECT_EQ(g->knockout, c.knockout);
    }

    // The empty middle item leaves blurY at its default of 4, while the 3 after it still lands in
    // quality: items count by position.
    auto blur = build<BlurFilter>(d, "flash.filters.BlurFilter", items("8,,3"));
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->blurX, 8);
    EXPECT_EQ(blur->blurY, 4);
    EXPECT_EQ(blur->quality, 3);

    // Eleven items, the last being hideObject. The empty fifth leaves blurX at 4 while the sixth
    // sets blurY to 2, and the four empty ones after it keep strength, quality, inner and knockout
    // at their defaults.
    auto shadow = build<DropShadowFilter>(d, "flash.filters.DropShadowFilter", items("5,90,0x112233,0.5,,2,,,,,true"));
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->distance, 5);
    EXPECT_EQ(shadow->angle, 90);
    EXPECT_EQ(shadow->color, 0x112233u);
    EXPECT_EQ(shadow->alpha, 0.5);
    EXPECT_EQ(shadow->blurX, 4);
    EXPECT_EQ(shadow->blurY, 2);
    EXPECT_EQ(shadow->strength, 1);
    EXPECT_FALSE(shadow->inner);
    EXPECT_TRUE(shadow->hideObject);

    // Colours, alphas and ratios run in parallel, two entries each, and go in as Array arguments
    // whose items are still texts. The numbers around them are plain text arguments.
    auto colors = std::make_shared<Array>(items("0xFFFFFF,0x0000FF"));
    auto alphas = std::make_shared<Array>(items("0,1"));
    auto ratios = std::make_shared<Array>(items("0,255"));
    auto gradient = build<GradientGlowFilter>(d, "flash.filters.GradientGlowFilter",
                                              {Value("0"), Value("45"), Value(colors), Value(alphas), Value(ratios),
                                               Value("3"), Value("3"), Value("1"), Value("15"), Value("outer")});
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->colors, (std::vector<std::uint32_t>{0xFFFFFF, 0x0000FF}));
    EXPECT_EQ(gradient->ratios, (std::vector<double>{0, 255}));
    EXPECT_EQ(gradient->quality, 15);
    EXPECT_EQ(gradient->type, "outer");
    // The third argument has to be a list: a single colour text is refused, not wrapped into a
    // list of one.
    EXPECT_THROW(d->getDefinition("flash.filters.GradientGlowFilter")->construct(items("0,45,0xFFFFFF")),
                 ArgumentError);
}

TEST(StyleSheetClasses, AColourMatrixTakesExactlyTwentyNumbers) {
    auto d = platformDomain();
    auto cls = d->getDefinition("flash.filters.ColorMatrixFilter");
    // Four rows of five, for red, green, blue and alpha. The fifth number of a row is added to the
    // channel, so this matrix lifts the three colours by 25 and leaves alpha alone.
    auto light = build<ColorMatrixFilter>(d, "flash.filters.ColorMatrixFilter",
                                          matrixArgs("1,0,0,0,25,0,1,0,0,25,0,0,1,0,25,0,0,0,1,0"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->matrix, (std::vector<double>{1, 0, 0, 0, 25, 0, 1, 0, 0, 25, 0, 0, 1, 0, 25, 0, 0, 0, 1, 0}));
    auto gray =
        build<ColorMatrixFilter>(d, "flash.filters.ColorMatrixFilter",
                                 matrixArgs(" 0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0,0,0,1,0"));
    ASSERT_TRUE(gray);
    // The list begins with a space, so this also shows that " 0.3" is read as 0.3.
    EXPECT_DOUBLE_EQ(gray->matrix[0], 0.3);
    EXPECT_DOUBLE_EQ(gray->matrix[1], 0.59);
    // No matrix given: the identity.
    auto none = build<ColorMatrixFilter>(d, "flash.filters.ColorMatrixFilter", {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->matrix, (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));

    struct Refused {
        const char* what;
        Args args;
    };
    // Each entry misses in its own way: one number too few or too many, one empty item, no list at
    // all, or one text that holds all twenty numbers. The separate arguments stop at thirteen,
    // because a fourteenth would be refused for the argument count and would prove nothing about
    // the matrix.
    const std::vector<Refused> refused = {
        {"19 numbers", matrixArgs("1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1")},
        {"21 numbers", matrixArgs("1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0,0")},
        {"a missing args attribute: one empty item", matrixArgs("")},
        {"the numbers as separate arguments", items("1,0,0,0,0,0,1,0,0,0,0,0,1")},
        {"the matrix as one text", {Value("1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0")}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(cls->construct(c.args), ArgumentError);
    }

    // The property takes and gives the same whole list.
    setMember(light, "matrix", Value(std::make_shared<Array>(items("2,0,0,0,0,0,2,0,0,0,0,0,2,0,0,0,0,0,1,0"))));
    EXPECT_EQ(light->matrix[0], 2);
    auto back = getMember(light, "matrix").as<Array>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->length(), 20u);
    // Index 6 is the second number of the second row (1 * 5 + 1), the green factor set to 2 above.
    EXPECT_EQ(back->at(6).toNumber(), 2);
    EXPECT_THROW(setMember(light, "matrix", Value(std::make_shared<Array>(items("1,2,3")))), ArgumentError);
    EXPECT_EQ(light->matrix[0], 2) << "a refused matrix leaves the filter as it was";
}

TEST(StyleSheetClasses, FilterPropertiesTakeSheetTexts) {
    auto d = platformDomain();
    auto glow = build<GlowFilter>(d, "flash.filters.GlowFilter", items("0x000000,1,5,5,3"));
    ASSERT_TRUE(glow);
    setMember(glow, "color", Value("0x00ff00"));
    setMember(glow, "blurX", Value("7.5"));
    // Quality is a whole number, and the fraction is cut off, not rounded: "2.9" gives 2.
    setMember(glow, "quality", Value("2.9"));
    // The word "false" is the exception among non-empty texts: it counts as false.
    setMember(glow, "inner", Value("false"));
    setMember(glow, "knockout", Value("0")); // a non-empty text is true
    EXPECT_EQ(glow->color, 0x00FF00u);
    EXPECT_EQ(glow->blurX, 7.5);
    EXPECT_EQ(glow->quality, 2);
    EXPECT_FALSE(glow->inner);
    EXPECT_TRUE(glow->knockout);
    EXPECT_EQ(getMember(glow, "strength").toNumber(), 3);
}

TEST(StyleSheetClasses, PixelDataPointsAndRectanglesAreBuiltFromTextItems) {
    auto d = platformDomain();
    // With only a size given, the picture is transparent-capable and filled with opaque white,
    // 0xFFFFFFFF.
    auto back = build<BitmapData>(d, "flash.display.BitmapData", items("73,28"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 73);
    EXPECT_EQ(back->height(), 28);
    EXPECT_TRUE(back->transparent());
    EXPECT_EQ(back->getPixel32(0, 0), 0xFFFFFFFFu);
    // The width "4.9" is cut to 4, so (3, 3) is the last pixel of a 4 by 4 picture. getPixel
    // leaves out the alpha byte, hence the six-digit colour.
    auto opaque = build<BitmapData>(d, "flash.display.BitmapData", items("4.9,4,false,0x336699"));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->width(), 4);
    EXPECT_FALSE(opaque->transparent());
    EXPECT_EQ(opaque->getPixel(3, 3), 0x336699u);
    // The empty third item keeps transparent at true, so the alpha in the fill colour counts.
    // Shifting by 24 leaves just that byte, 0x80.
    auto filled = build<BitmapData>(d, "flash.display.BitmapData", items("2,2,,0x80FF0000"));
    ASSERT_TRUE(filled);
    EXPECT_TRUE(filled->transparent());
    EXPECT_EQ(filled->getPixel32(1, 1) >> 24, 0x80u);

    // In turn: a zero side, a text that is no number, a missing height, a side too long, a
    // negative side and too large a picture. 20000,1 has only 20,000 pixels, so it is the width
    // that is refused there, while 5000,5000 would need 25,000,000.
    for (const char* bad : {"0,10", "abc,10", "10", "20000,1", "-5,5", "5000,5000"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(d->getDefinition("flash.display.BitmapData")->construct(items(bad)), ArgumentError);
    }

    // By name: the size, the rectangle and pixel access.
    Value rect = getMember(back, "rect");
    ASSERT_TRUE(rect.as<RectangleObject>());
    EXPECT_EQ(getMember(rect.toObject(), "width").toNumber(), 73);
    // x 1, y 2, width 3 and height 4 cover columns 1 to 3 and rows 2 to 5. So (3, 5) is the last
    // pixel filled, and (4, 5), just past the right edge, is still white.
    auto fillArea = build<RectangleObject>(d, "flash.geom.Rectangle", items("1,2,3,4"));
    callMember(back, "fillRect", {Value(fillArea), Value("0xFF102030")});
    EXPECT_EQ(callMember(back, "getPixel32", {Value(3), Value(5)}).toUInt32(), 0xFF102030u);
    EXPECT_EQ(callMember(back, "getPixel32", {Value(4), Value(5)}).toUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(getMember(back, "height").toInt32(), 28);

    auto p = build<PointObject>(d, "flash.geom.Point", items("3.5,-2"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->point(), (Point{3.5, -2}));
    // One empty item for x and none for y: both fall back to 0.
    auto origin = build<PointObject>(d, "flash.geom.Point", items(""));
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->point(), (Point{0, 0}));
    // The length follows the current coordinates: 3 and 4 give 5, whatever the point was built
    // with.
    setMember(p, "x", Value("3"));
    setMember(p, "y", Value("4"));
    EXPECT_EQ(getMember(p, "length").toNumber(), 5);

    // Four commas make five items. The empty fourth leaves the height at 0, and the fifth, beyond
    // the four the rectangle uses, does no harm.
    auto r = build<RectangleObject>(d, "flash.geom.Rectangle", items("10, 20,30,,"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rectangle(), (Rectangle{10, 20, 30, 0}));
    // A height of 0 is enough to make it empty, even with a width of 30.
    EXPECT_TRUE(callMember(r, "isEmpty").toBoolean());
    setMember(r, "height", Value("40"));
    // Derived from the parts: y 20 plus height 40 gives 60.
    EXPECT_EQ(getMember(r, "bottom").toNumber(), 60);
    // The left edge belongs to the rectangle and the right one doesn't: 10 + 30 = 40, so 39.5 is
    // inside and 40 is not.
    EXPECT_TRUE(callMember(r, "contains", {Value(39.5), Value(59)}).toBoolean());
    EXPECT_FALSE(callMember(r, "contains", {Value(40), Value(59)}).toBoolean());

    // Another module's rectangle is read by its member names.
    EXPECT_EQ(rectangleFromValue(Value(makeRecord({{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}))),
              (Rectangle{1, 2, 3, 4}));
    // A null value reads as the empty rectangle instead of throwing.
    EXPECT_EQ(rectangleFromValue(Value::null()), Rectangle{});
}

TEST(StyleSheetClasses, EachClassReportsItsNameAndBaseAndRefusesOverThirteenArguments) {
    auto d = platformDomain();
    struct Case {
        const char* name;
        const char* base; // "" for a root
        std::function<ObjectRef()> make;
    };
    // BitmapFilter has no make function because it can't be constructed: it is there only as the
    // base of the filters.
    const std::vector<Case> cases = {
        {"flash.filters.BitmapFilter", "", nullptr},
        {"flash.filters.BlurFilter", "flash.filters.BitmapFilter", [] { return std::make_shared<BlurFilter>(); }},
        {"flash.filters.GlowFilter", "flash.filters.BitmapFilter", [] { return std::make_shared<GlowFilter>(); }},
        {"flash.filters.DropShadowFilter", "flash.filters.BitmapFilter",
         [] { return std::make_shared<DropShadowFilter>(); }},
        {"flash.filters.GradientGlowFilter", "flash.filters.BitmapFilter",
         [] { return std::make_shared<GradientGlowFilter>(); }},
        {"flash.filters.ColorMatrixFilter", "flash.filters.BitmapFilter",
         [] { return std::make_shared<ColorMatrixFilter>(); }},
        {"flash.display.BitmapData", "", [] { return BitmapData::create(1, 1); }},
        {"flash.geom.Point", "", [] { return std::make_shared<PointObject>(); }},
        {"flash.geom.Rectangle", "", [] { return std::make_shared<RectangleObject>(); }},
    };
    // Fourteen items, one more than the limit; the assertion after it guards the count if the list
    // is edited.
    const Args tooMany = items("1,1,1,1,1,1,1,1,1,1,1,1,1,1");
    ASSERT_EQ(tooMany.size(), 14u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = d->findDefinition(c.name);
        ASSERT_TRUE(def);
        if (*c.base) {
            ASSERT_TRUE(def->superclass());
            EXPECT_EQ(def->superclass()->qualifiedName(), c.base);
        } else {
            EXPECT_FALSE(def->superclass());
        }
        // A std::function made from nullptr tests false. The base was already checked above, so
        // only the construction steps are skipped.
        if (!c.make) {
            EXPECT_FALSE(def->constructible());
            continue;
        }
        auto obj = c.make();
        const Object& made = *obj;
        EXPECT_EQ(ClassDef::forType(typeid(made)), def);
        EXPECT_EQ(obj->qualifiedClassName(), toReportedName(c.name));
        // Caught by hand because the message matters as well as the type. ADD_FAILURE records a
        // class that accepts the call and lets the loop go on to the next one.
        try {
            def->construct(tooMany);
            ADD_FAILURE() << "built with 14 arguments";
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "arguments too long");
        }
    }
}

// A movie's picture class names the platform's pixel-data class as its base:
// registered after the platform's, it finds it, and its instances answer the
// base's members.
TEST(StyleSheetClasses, APictureClassOfAMovieDerivesFromThePixelDataClass) {
    auto app = platformDomain();
    auto movie = std::make_shared<ApplicationDomain>(app);
    class Picture : public BitmapData {
    public:
        Picture() : BitmapData(73, 28, true, 0) {}
    };
    // The builder is typed on Object and the factory supplies the instance, so the picture class
    // is known here by its registered name and not by its C++ type.
    auto def = ClassBuilder<Object>("asset.gallery.InputBack")
                   .base(BitmapData::kClassName)
                   .factory([](const Args&) -> ObjectRef { return std::make_shared<Picture>(); }, 2)
                   .registerIn(*movie);
    ASSERT_TRUE(def->superclass());
    EXPECT_EQ(def->superclass()->qualifiedName(), "flash.display.BitmapData");
    // The factory ignores its arguments. BitmapData itself would refuse a size of 0, but Picture
    // always passes 73 by 28 to its base.
    auto picture = def->construct(items("0,0"));
    // Read through def, which declares no width of its own and finds it in its superclass.
    EXPECT_EQ(def->get(*picture, "width").toInt32(), 73);
}
