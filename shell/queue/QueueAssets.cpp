#include "shell/queue/QueueAssets.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "shell/ShellLabel.h"

namespace queue {

using namespace ambrel;

namespace {
TextFieldRef field(double size, std::uint32_t color, double x, double y, double w, const std::string& text = {}) {
    auto f = shell::plainLabel(size, color, "center", w);
    f->setX(x);
    f->setY(y);
    f->setText(text);
    return f;
}
} // namespace

// Must run once after construction, as the members are null until then. A second call would add
// another set of children on top of the first.
void QueueAsset::build() {
    auto g = graphics();
    g->lineStyle(2, 0x8A5A18, 1);
    g->beginGradientFill("linear", {0x2A0C04, 0x120503}, {0.96, 0.96}, {0, 255},
                         Matrix::gradientBox(kWidth, kHeight, M_PI / 2, 0, 0));
    g->drawRoundRect(0, 0, kWidth, kHeight, 18, 18);
    g->endFill();
    addChild(field(20, 0xFFE3A8, 0, 18, kWidth, "Login queue"));
    addChild(field(13, 0xE9C98F, 0, 56, kWidth, "Your place in the queue"));
    // Starts empty, with just its height in the panel fixed here; the view sets x, because that
    // depends on the number of digits.
    numberPos = std::make_shared<Sprite>();
    numberPos->setY(86);
    addChild(numberPos);
    addChild(field(13, 0xE9C98F, 40, 130, 180, "Players waiting"));
    addChild(field(13, 0xE9C98F, 240, 130, 180, "Estimated wait"));
    // Left without text until the first update.
    countTxt = field(16, 0xFFD060, 40, 156, 180);
    countTxt->setName("countTxt");
    timeTxt = field(16, 0xFFD060, 240, 156, 180);
    timeTxt->setName("timeTxt");
    addChild(countTxt);
    addChild(timeTxt);
}

std::shared_ptr<BitmapData> QueueNumberAsset::make() {
    // The order must match the numStr alphabet used when digits are cut, since a character's index
    // selects its cell: "7" begins at 7 * kGlyphW.
    const std::string glyphs = "0123456789.";
    // One cell per character, eleven in all, on a transparent ground so that neighbouring digits
    // may overlap.
    auto strip = std::make_shared<BitmapData>(kGlyphW * int(glyphs.size()), kGlyphH, true, 0x00000000);
    Sprite row;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        auto f = field(18, 0xFFD060, double(i) * kGlyphW, -2, kGlyphW, std::string(1, glyphs[i]));
        f->setFilters({std::make_shared<GlowFilter>(0x2A0A00, 1, 2, 2, 4, 2)});
        row.addChild(f);
    }
    // Flattens the fields into pixels; the row is not needed after this.
    strip->draw(row);
    return strip;
}

ClassRef QueueAsset::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<QueueAsset>(kClassName)
        .base(MovieClip::kClassName)
        .factory([](const Args&) {
            // Calls build as well, so a panel created from script has its fields in place before
            // they are read.
            auto a = std::make_shared<QueueAsset>();
            a->build();
            return a;
        })
        .variable("countTxt", &QueueAsset::countTxt)
        .variable("timeTxt", &QueueAsset::timeTxt)
        .variable("numberPos", &QueueAsset::numberPos)
        .registerIn(domain);
}

ClassRef QueueNumberAsset::declareClass(ApplicationDomain& domain) {
    // The factory hands out the drawn strip as an Object, while script sees the class as derived
    // from BitmapData.
    return ClassBuilder<Object>(kClassName)
        .base(BitmapData::kClassName)
        .factory([](const Args&) { return std::static_pointer_cast<Object>(make()); })
        .registerIn(domain);
}

void registerQueueAssets(ApplicationDomain& domain) {
    QueueAsset::declareClass(domain);
    QueueNumberAsset::declareClass(domain);
}

} // namespace queue
