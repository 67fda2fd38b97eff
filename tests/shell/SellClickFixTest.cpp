// The shell's sell-click fix against client classes made here: the decision
// for each kind of item, what it traces, and how it behaves before the client
// is loaded, while the bag does not sell and without the client's event class.
#include "shell/Loading.h"
#include "shell/manager/LanguageMgr.h"

#include "framework/loader/DisplayLoader.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/LoaderContext.h"
#include "platform/util/Trace.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"

#include <gtest/gtest.h>

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;

namespace {

struct ItemFields {
    // Held as Value and not as numbers, so that a case can also give a fraction such as 5.9 or a
    // text such as "abc".
    Value price = Value(5), count = Value(3);
    bool jewel = false, locked = false;
    bool jewelThrows = false, lockThrows = false, priceThrows = false;
    Value templateId = Value(77);
};

class TestItem : public Object {
public:
    ItemFields fields;
    Value count() const { return fields.count; }
    Value templateId() const { return fields.templateId; }
    bool isLock() const {
        // The item reports itself as unlocked here only by failing. The sale is still expected to
        // go through, so a throwing check counts as "not locked".
        if (fields.lockThrows) throw TypeError("isLock broke");
        return fields.locked;
    }
    static ClassRef declareClass(ApplicationDomain& d) {
        return ClassBuilder<TestItem>("bag.data.TestItem")
            .property("count", &TestItem::count)
            .property("templateId", &TestItem::templateId)
            .property("isLock", &TestItem::isLock)
            .methodRaw("existJewel",
                       [](TestItem& i, const Args&) {
                           if (i.fields.jewelThrows) throw TypeError("existJewel broke");
                           return Value(i.fields.jewel);
                       })
            .registerIn(d);
    }

protected:
    std::string nativeClassName() const override { return "bag.data::TestItem"; }
};

class TestCell : public Sprite {
public:
    int bagType = 2;
    // Null while the cell holds no item. The dump then marks the cell >>semCell and the search up
    // the target's chain passes it by.
    ObjectRef data;
    ObjectRef dataObject() const { return data; }
    static ClassRef declareClass(ApplicationDomain& d) {
        return ClassBuilder<TestCell>("bag.view.TestCell")
            .base(Sprite::kClassName)
            .variable("bagType", &TestCell::bagType)
            .property("data", &TestCell::dataObject)
            .registerIn(d);
    }

protected:
    std::string nativeClassName() const override { return "bag.view::TestCell"; }
};

class TestHelper : public EventDispatcher {
public:
    static inline std::shared_ptr<TestHelper> one;
    // While this is false the handler leaves a click without tracing a single line.
    bool isSelling = true;
    static ClassRef declareClass(ApplicationDomain& d) {
        // "instance" is a static property here, while the tip manager below offers it as a static
        // method, so the two are reached in different ways. The getter reads one at each access,
        // so it follows a reset.
        return ClassBuilder<TestHelper>("bag.helper.BagHelper")
            .base(EventDispatcher::kClassName)
            .staticProperty(
                "instance", +[]() -> std::shared_ptr<TestHelper> { return one; })
            .variable("isSelling", &TestHelper::isSelling)
            .registerIn(d);
    }
};

// Carries the clicked item from the handler to the SELL_GOODS listener, which reads it back from
// info.
class TestBagEvent : public Event {
public:
    TestBagEvent(std::string type, ObjectRef info) : Event(std::move(type)), info(std::move(info)) {}
    ObjectRef info;
};

// Records the texts of the refusals in the order they were shown, so a test can tell one tip from
// none or from two.
class TestTips : public Object {
public:
    static inline std::shared_ptr<TestTips> one;
    static inline bool throws = false;
    std::vector<std::string> shown;
};

class SellClickFix : public testsupport::FrameworkTest {
protected:
    SellClickFix() : FrameworkTest(testsupport::FrameworkHome::Child) {
        manager::LanguageMgr::reset();
        host = testsupport::headlessScreen();
        stage = host->stage();
        shellMain = std::make_shared<shell::Loading>();
        stage->addChild(shellMain);
        // The bound function is kept because the destructor has to remove the very listener that
        // was added.
        fix = Function::bind(shellMain, &shell::Loading::sellClickFix);
        // Registered for the capture phase, so the handler runs on the way down, before the cell's
        // own click listener. Removal has to name the same phase.
        stage->addEventListener(MouseEvent::CLICK, fix, true);
        // Errors that leave a listener end up in uncaught, so a test can tell an error the handler
        // caught and traced from one that escaped.
        ExecutionContext::root()->setErrorSink([this](std::exception_ptr, const std::string& m) { uncaught.push_back(m); });
    }
    ~SellClickFix() override {
        stage->removeEventListener(MouseEvent::CLICK, fix, true);
        DisplayLoader::setContext(nullptr);
        TestHelper::one.reset();
        TestTips::one.reset();
        TestTips::throws = false;
        priceThrows = false;
        manager::LanguageMgr::reset();
    }
    // The client's classes in a game code domain below the shell's.
    void loadClient(bool withEvent = true) {
        // A child of the shell's domain: the client's classes see the shell's, but are not
        // registered in the shell's own domain.
        game = std::make_shared<ApplicationDomain>(domain);
        TestItem::declareClass(*game);
        TestCell::declareClass(*game);
        TestHelper::declareClass(*game);
        TestHelper::one = std::make_shared<TestHelper>();
        TestHelper::one->addEventListener("SELL_GOODS", Function::make([this](const Args& a) {
            auto e = std::dynamic_pointer_cast<TestBagEvent>(argAt(a, 0).toObject());
            // An event of another class is recorded as null, so a sale sent with the wrong event
            // fails the later comparison with the cell's item.
            sold.push_back(e ? e->info : nullptr);
            return Value();
        }));
        ClassBuilder<Object>("bag.helper.GoodsCheck")
            .staticMethodRaw("getSellGold",
                             [](const Args& a) {
                                 if (priceThrows) throw RangeError("no price list");
                                 auto item = std::dynamic_pointer_cast<TestItem>(argAt(a, 0).toObject());
                                 return item ? item->fields.price : Value();
                             })
            .registerIn(*game);
        // Leaving out this one class keeps every step before the dispatch working, so the failure
        // falls exactly on making the event.
        if (withEvent) {
            ClassBuilder<TestBagEvent>("bag.events.BagEvent")
                .base("flash.events.Event")
                .factory(
                    [](const Args& a) {
                        return std::make_shared<TestBagEvent>(argAt(a, 0).toString(), argAt(a, 1).toObject());
                    },
                    2)
                .registerIn(*game);
        }
        manager::LanguageMgr::declareClass(*game);
        // The expected tips are these texts, which shows that the handler looks them up by key:
        // command01 for a worthless item, command02 for jewels and description2 for a lock.
        manager::LanguageMgr::setup(Value(makeRecord(
            {{"languages", Value(makeRecord({{"bag.helper.BagHelper.command01", Value("nada vale")},
                                             {"bag.helper.BagHelper.command02", Value("tem joias")},
                                             {"vicepassword.description2", Value("trancado")}}))}})));
        TestTips::one = std::make_shared<TestTips>();
        ClassBuilder<TestTips>("brevan.view.tips.MessageTipManager")
            .staticMethodRaw("instance", [](const Args&) { return Value(ObjectRef(TestTips::one)); })
            .methodRaw("show",
                       [](TestTips& t, const Args& a) {
                           // Thrown before the text is recorded, so a failing tip leaves shown
                           // unchanged.
                           if (TestTips::throws) throw TypeError("tip broke");
                           t.shown.push_back(argAt(a, 0).toString());
                           return Value();
                       })
            .registerIn(*game);
        auto ctx = std::make_shared<LoaderContext>(false, game);
        // Until this context is set, a tap yields only the ERR-A line. The destructor clears it so
        // the next test starts without a client.
        DisplayLoader::setContext(ctx);
    }
    // A cell of 40 x 40 at (100, 100) with a child icon, holding the item.
    std::shared_ptr<TestCell> cellWith(const ItemFields* fields) {
        auto cell = std::make_shared<TestCell>();
        cell->graphics()->beginFill(0x334455);
        cell->graphics()->drawRect(0, 0, 40, 40);
        cell->graphics()->endFill();
        // The icon covers 10 to 30 inside the cell. A tap at (120, 120) is (20, 20) in the cell,
        // so it lands on a plain Sprite and the handler has to climb to the parent to find the
        // cell.
        auto icon = std::make_shared<Sprite>();
        icon->graphics()->beginFill(0xffffff);
        icon->graphics()->drawRect(10, 10, 20, 20);
        icon->graphics()->endFill();
        cell->addChild(icon);
        cell->setX(100);
        cell->setY(100);
        if (fields) {
            auto item = std::make_shared<TestItem>();
            item->fields = *fields;
            cell->data = item;
        }
        // Counts clicks that still reach the client after the stage's capture listener has run.
        cell->addEventListener(MouseEvent::CLICK, Function::make([this](const Args&) {
            ++clientClicks;
            return Value();
        }));
        stage->addChild(cell);
        return cell;
    }
    std::vector<std::string> tapAt(double x, double y) {
        // Capturing has to begin before the tap. The lines keep their order, so callers may read
        // the first and the last by position.
        util::TraceCapture cap;
        host->tap(x, y);
        std::vector<std::string> out;
        for (const auto& l : cap.lines())
            if (l.rfind("[SELLDBG]", 0) == 0) out.push_back(l);
        return out;
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
    std::shared_ptr<shell::Loading> shellMain;
    FunctionRef fix;
    DomainRef game;
    std::vector<ObjectRef> sold;
    std::vector<std::string> uncaught;
    int clientClicks = 0;
    // Static because the price lookup is a lambda without captures.
    static inline bool priceThrows = false;
};

} // namespace

// All cases share one client, so everything a case leaves behind is cleared or set anew at the
// start of the next, and its cell is taken off the stage at the end.
TEST_F(SellClickFix, EachItemIsSoldOrRefusedOnce) {
    struct Case {
        const char* what;
        ItemFields item;
        bool priceThrows;
        std::string eight; // "" when the line is not expected
        std::string tip;   // "" when sold
    };
    auto fields = [](Value price, Value count, bool jewel = false, bool locked = false) {
        ItemFields s;
        s.price = price;
        s.count = count;
        s.jewel = jewel;
        s.locked = locked;
        return s;
    };
    // Neither item is jewelled or locked by its fields; only the check itself fails. Both are
    // expected to be sold.
    ItemFields jewelThrows = fields(Value(5), Value(3));
    jewelThrows.jewelThrows = true;
    ItemFields lockThrows = fields(Value(5), Value(3));
    lockThrows.lockThrows = true;
    // Price and count are cut before they are multiplied: 5.9 and 2.7 give 5 * 2 = 10, where
    // cutting the product 15.93 would give 15. Text counts as 0, so "abc" * 3 is worthless. The
    // large case gives 100000 * 30000 = 3000000000, above the 32-bit signed limit of 2147483647.
    // An item both jewelled and locked gets the jewel tip, so that check decides first.
    const Case cases[] = {
        {"sellable", fields(Value(5), Value(3)), false, "[SELLDBG] 8 tpl=77 gold=15 count=3 bagType=2", ""},
        {"price 5 count 0", fields(Value(5), Value(0)), false, "[SELLDBG] 8 tpl=77 gold=0 count=0 bagType=2",
         "nada vale"},
        {"fractions are cut", fields(Value(5.9), Value(2.7)), false, "[SELLDBG] 8 tpl=77 gold=10 count=2.7 bagType=2",
         ""},
        {"a price that is no number", fields(Value("abc"), Value(3)), false,
         "[SELLDBG] 8 tpl=77 gold=0 count=3 bagType=2", "nada vale"},
        {"a count that is no number", fields(Value(5), Value("x")), false,
         "[SELLDBG] 8 tpl=77 gold=0 count=x bagType=2", "nada vale"},
        {"jewelled and locked", fields(Value(5), Value(3), true, true), false, "", "tem joias"},
        {"locked", fields(Value(5), Value(3), false, true), false, "", "trancado"},
        {"a negative price", fields(Value(-5), Value(3)), false, "", "nada vale"},
        {"existJewel throws", jewelThrows, false, "", ""},
        {"isLock throws", lockThrows, false, "", ""},
        {"a large total does not wrap", fields(Value(100000), Value(30000)), false,
         "[SELLDBG] 8 tpl=77 gold=3000000000 count=30000 bagType=2", ""},
        {"the price list throws", fields(Value(5), Value(3)), true, "", "nada vale"},
    };
    loadClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        priceThrows = c.priceThrows;
        sold.clear();
        TestTips::one->shown.clear();
        auto cell = cellWith(&c.item);
        const auto lines = tapAt(120, 120);
        ASSERT_GE(lines.size(), 2u);
        // The number before each colon is the place in the list of objects hit, not a child index
        // on the stage. The icon is marked CELL too, because its parent is one.
        EXPECT_EQ(lines[0], "[SELLDBG] 6 n=2 [1:[object Sprite]>>CELL(bagType=2)] [0:[object TestCell]>>CELL(bagType=2)] ")
            << "what lies under the point, top-most first";
        // A failing price lookup is traced right after the dump, and the item is then refused as
        // worthless.
        if (c.priceThrows) {
            EXPECT_EQ(lines[1], "[SELLDBG] ERR-G no price list");
        }
        if (!c.eight.empty()) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.eight), lines.end()) << lines[1];
        }
        if (c.tip.empty()) {
            EXPECT_EQ(lines.back(), "[SELLDBG] 9 SELL_GOODS despachado");
            ASSERT_EQ(sold.size(), 1u);
            // The event has to carry the item of the clicked cell itself.
            EXPECT_EQ(sold[0], cell->data);
            EXPECT_TRUE(TestTips::one->shown.empty());
        } else {
            EXPECT_TRUE(sold.empty());
            EXPECT_EQ(TestTips::one->shown, std::vector<std::string>{c.tip});
        }
        stage->removeChild(cell);
    }
    // The cases whose price, jewel or lock check throws must be dealt with inside the handler.
    EXPECT_TRUE(uncaught.empty());
}

TEST_F(SellClickFix, BeforeTheClientWhileNotSellingAndOffACell) {
    auto cell = cellWith(nullptr);
    // No client yet: only the first line.
    auto lines = tapAt(120, 120);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[SELLDBG] ERR-A ", 0), 0u) << lines[0];
    // The listener was added long before this, so the handler has to look for the client at each
    // click and not once at the start.
    loadClient();
    TestHelper::one->isSelling = false;
    EXPECT_TRUE(tapAt(120, 120).empty()) << "not selling: nothing traced";
    TestHelper::one->isSelling = true;
    // A cell without an item is no cell; neither is the empty stage.
    lines = tapAt(120, 120);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(">>semCell"), std::string::npos);
    EXPECT_EQ(lines[1], "[SELLDBG] 7 sem celula na cadeia do alvo");
    // A click on the bare stage is the stage's own: a capture listener
    // there does not hear it.
    EXPECT_TRUE(tapAt(500, 500).empty());
    // Three taps hit the cell: without a client, while not selling and without an item. The tap at
    // (500, 500) misses it.
    EXPECT_EQ(clientClicks, 3) << "the client's own handler hears every click";
    // A tip manager that throws.
    ItemFields zero;
    zero.count = Value(0);
    // Lies over the empty cell at the same place, so the tap now finds this one. Price 5 times
    // count 0 is 0, which leads to the tip that throws.
    auto worthless = cellWith(&zero);
    TestTips::throws = true;
    lines = tapAt(120, 120);
    EXPECT_EQ(lines.back(), "[SELLDBG] ERR-T tip broke");
}

TEST_F(SellClickFix, WithoutTheClientsEventClassTheErrorLeavesTheHandlerAndTheClickGoesOn) {
    loadClient(false);
    ItemFields sellable;
    auto cell = cellWith(&sellable);
    const auto lines = tapAt(120, 120);
    EXPECT_EQ(lines.back().rfind("[SELLDBG] 8 ", 0), 0u);
    EXPECT_TRUE(sold.empty());
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_NE(uncaught[0].find("BagEvent"), std::string::npos) << uncaught[0];
    // An error in the capture listener does not stop the click from reaching the cell.
    EXPECT_EQ(clientClicks, 1);
}

TEST_F(SellClickFix, TheDumpNamesAtMostTheFiftyTopMostObjects) {
    for (int i = 0; i < 70; ++i) {
        auto s = std::make_shared<Sprite>();
        s->graphics()->beginFill(0x101010);
        s->graphics()->drawRect(0, 0, 10, 10);
        s->graphics()->endFill();
        stage->addChild(s);
    }
    // Works without a client loaded. All 70 squares cover (5, 5), so each of them is a hit.
    const std::string dump = shell::Loading::dumpUnderPoint(*stage, 5, 5);
    EXPECT_EQ(dump.rfind("n=70 [69:", 0), 0u) << dump.substr(0, 40);
    std::size_t entries = 0;
    // An entry has a bracket of its own and another in its "[object ...]" name. Skipping the
    // second kind counts each entry once.
    for (std::size_t at = dump.find('['); at != std::string::npos; at = dump.find('[', at + 1))
        if (dump.compare(at, 8, "[object ") != 0) ++entries;
    EXPECT_EQ(entries, 50u);
    // Fifty entries from 69 downwards end at 20, so 19 is the first one left out, while n still
    // tells the full 70.
    EXPECT_EQ(dump.find("[19:"), std::string::npos);
    EXPECT_NE(dump.find("[20:"), std::string::npos);
}
