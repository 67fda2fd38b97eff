// Building and disposing 1,000 icon buttons from a style sheet with the
// component factory, against the same display tree (a 9-slice back, a
// formatted label, an icon, the four pointer listeners) made by direct
// platform calls, in the same run. The ratio is the framework's overhead:
// style lookup, attribute copying, batching and the parts' own checks.
#include "framework/effect/FrameworkClasses.h"
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/ScaleBitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace ambrel;
using com::quillsen::ui::ComponentFactory;

namespace {

// The benchmark names and the closing printf spell out 1000 as text, so a new count here has to be
// carried into them too.
constexpr int kButtons = 1000;

class BackPicture : public BitmapData {
public:
    BackPicture() : BitmapData(80, 30, true, 0xFF2E7D32) {}
};
class IconPicture : public BitmapData {
public:
    IconPicture() : BitmapData(16, 16, true, 0xFFFFD54F) {}
};

// The resourceLink and iconStyle names must match the classes registered in setUp, and "b.icon" is
// the style ThroughTheFactory asks for. ByPlatformCalls writes the same sizes and positions out as
// numbers, so a change to one side alone makes the ratio compare two different buttons.
const char* kSheet = R"(<style name="bench">
  <set type="flash.filters.ColorMatrixFilter" stylename="f.light"
       args="1,0,0,0,40, 0,1,0,0,40, 0,0,1,0,40, 0,0,0,1,0"/>
  <set type="flash.text.TextFormat" stylename="t.label" args="_sans,14,0xFFFFFF,true"/>
  <component classname="com.quillsen.ui.text.FilterFrameText" stylename="x.label" autoSize="none" width="70"
             height="22" textFormatStyle="t.label"/>
  <component classname="com.quillsen.ui.image.ScaleBitmapImage" stylename="i.back"
             resourceLink="bench.Back" scaleGridString="5,5,75,25" width="80" height="30"/>
  <component classname="com.quillsen.ui.controls.IconButton" stylename="b.icon" backStyle="i.back"
             iconStyle="bench.Icon" iconInnerRectString="6,7,16,16" textStyle="x.label"
             backgoundInnerRectString="26,8,4,4,-1" filterString="null,f.light,null,f.light"/>
</style>)";

// Runs once, before either case. The domain is fetched after the runtime reset, and the sheet
// comes last, when the classes it names are registered.
void setUp() {
    Runtime::instance().resetForTests(std::make_shared<RealClock>());
    auto& d = *ApplicationDomain::current();
    registerPlatformClasses();
    com::quillsen::registerFrameworkClasses(d);
    // The sheet can reach a picture only by its class name. Each factory call makes a new picture,
    // so disposing one button's pixels leaves the others intact.
    ClassBuilder<Object>("bench.Back")
        .base(BitmapData::kClassName)
        .factory([](const Args&) -> ObjectRef { return std::make_shared<BackPicture>(); }, 2)
        .registerIn(d);
    ClassBuilder<Object>("bench.Icon")
        .base(BitmapData::kClassName)
        .factory([](const Args&) -> ObjectRef { return std::make_shared<IconPicture>(); }, 2)
        .registerIn(d);
    ComponentFactory::Instance()->setup(std::string_view(kSheet));
}

// Zero means that the case gave no result, for example because a filter left it out.
double factoryMs = 0, directMs = 0;

void ThroughTheFactory(benchmark::State& state) {
    auto holder = std::make_shared<Sprite>();
    auto& factory = *ComponentFactory::Instance();
    for (auto _ : state) {
        std::vector<ObjectRef> built;
        built.reserve(kButtons);
        for (int i = 0; i < kButtons; ++i) {
            auto b = factory.creat("b.icon");
            // The text is set by member name, the button being held as a plain object. The cast
            // below is unchecked, so "b.icon" must stay a style that builds a display object.
            setMember(b, "text", Value("Play"));
            holder->addChild(std::static_pointer_cast<DisplayObject>(b));
            built.push_back(b);
        }
        for (auto& b : built) com::quillsen::utils::ObjectUtils::disposeObject(b);
        // Leftovers would pile up from one iteration to the next and slow the later ones. No
        // removeChild is called here: the disposal itself has to take each button out of the
        // holder.
        if (factory.registeredCount() != 0 || holder->numChildren() != 0) {
            state.SkipWithError("disposed buttons stayed registered or shown");
            break;
        }
    }
}

void ByPlatformCalls(benchmark::State& state) {
    auto holder = std::make_shared<Sprite>();
    // One listener serves every button and is made outside the timed loop. Removal further down
    // passes this same object again.
    auto noop = listener<MouseEvent>([](MouseEvent&) {});
    for (auto _ : state) {
        std::vector<std::shared_ptr<Sprite>> built;
        built.reserve(kButtons);
        for (int i = 0; i < kButtons; ++i) {
            auto button = std::make_shared<Sprite>();
            button->setMouseChildren(false);
            button->setButtonMode(true);
            for (const char* type :
                 {MouseEvent::CLICK, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT, MouseEvent::MOUSE_DOWN})
                button->addEventListener(type, noop);
            auto back = std::make_shared<ScaleBitmap>(std::make_shared<BackPicture>());
            // The sheet's "5,5,75,25" read as edges: 75 - 5 = 70 wide and 25 - 5 = 20 high, which
            // leaves a 5-pixel border on the 80 x 30 picture.
            back->setScale9Grid(Rectangle{5, 5, 70, 20});
            auto label = std::make_shared<TextField>();
            label->setAutoSize("none");
            label->setMouseEnabled(false);
            label->setWidth(70);
            label->setHeight(22);
            TextFormat format("_sans", 14, 0xFFFFFF, true);
            label->setDefaultTextFormat(format);
            label->setText("Play");
            label->setTextFormat(format);
            label->setX(26);
            label->setY(8);
            // Wide enough for the label, which ends at 26 + 70 = 96, with 8 pixels to spare; its
            // bottom edge, 8 + 22 = 30, meets the back's. The 5-pixel borders keep their size
            // while the middle stretches from 70 to 94.
            back->setSize(104, 30);
            auto icon = std::make_shared<Bitmap>(std::make_shared<IconPicture>());
            icon->setX(6);
            icon->setY(7);
            // The back goes in first, so that the label and the icon are drawn over it.
            button->addChild(back);
            button->addChild(label);
            button->addChild(icon);
            button->setFilters({});
            holder->addChild(button);
            built.push_back(button);
        }
        for (auto& b : built) {
            for (const char* type :
                 {MouseEvent::CLICK, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT, MouseEvent::MOUSE_DOWN})
                b->removeEventListener(type, noop);
            // Counting down (2, 1, 0 for three children) keeps a removal from shifting the indexes
            // still to be visited.
            for (int c = b->numChildren() - 1; c >= 0; --c) {
                auto child = b->getChildAt(c);
                // A child that is not a Bitmap yields a null pointer from the cast and is just
                // removed.
                if (auto bitmap = std::dynamic_pointer_cast<Bitmap>(child)) bitmap->bitmapData()->dispose();
                b->removeChild(child);
            }
            holder->removeChild(b);
        }
        benchmark::DoNotOptimize(holder->numChildren());
    }
}

// Keeps the mean time of each case for the closing line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) {
            // Skips the aggregate rows that repetitions add, and runs without a single iteration.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            // The time is per iteration in the case's own unit. Anything but milliseconds is taken
            // as nanoseconds, so 12,000,000 becomes 12; a case registered in another unit would
            // need its own factor.
            const double ms = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1 : 1e-6);
            // Matched by prefix, because the library appends settings such as the minimum time to
            // the name. With repetitions, a later run replaces the earlier value.
            if (r.benchmark_name().find("ComponentFactory") == 0) factoryMs = ms;
            else if (r.benchmark_name().find("platform") == 0) directMs = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setUp();
    // Both cases measure their steady state: the first iterations (fonts
    // found, shapers and caches filled, the allocator grown) run as warm-up
    // and are not counted, and enough iterations follow that a slow first
    // one cannot end the measurement on its own.
    for (auto* b : {benchmark::RegisterBenchmark("ComponentFactory.creat/1000_icon_buttons", ThroughTheFactory),
                    benchmark::RegisterBenchmark("platform_calls/1000_icon_buttons", ByPlatformCalls)})
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(1.0);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Needs both times, which also keeps the division from meeting a zero. With 30 ms against 12
    // ms the ratio reads 2.50.
    if (factoryMs > 0 && directMs > 0)
        std::printf("\n1000 icon buttons built and disposed: ComponentFactory.creat %.1f ms, platform calls %.1f ms, "
                    "ratio %.2f\n",
                    factoryMs, directMs, factoryMs / directMs);
    return 0;
}
