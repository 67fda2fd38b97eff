// The sell-click fix of the shell's main class: the game client's bag cells
// do not sell on their own click while the bag is in selling mode, so the
// shell, listening on the stage, checks the item and sends the client's own
// "SELL_GOODS" event, or shows the client's refusal tip.
#include "shell/Loading.h"

#include "framework/loader/DisplayLoader.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/util/Trace.h"

#include <cmath>
#include <cstdint>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;

namespace {

ClassRef clientClass(const std::string& name) {
    auto domain = DisplayLoader::codeDomain();
    if (!domain) throw ReferenceError("Error #1065: Variable " + name + " is not defined.");
    return domain->getDefinition(name);
}

// A display object that has `bagType` and `data`, with `data` set.
bool isBagCell(const ObjectRef& o) {
    if (!o) return false;
    try {
        return hasMember(o, "bagType") && hasMember(o, "data") && !getMember(o, "data").isNullish();
    } catch (const std::exception&) {
        return false;
    }
}

std::string memberText(const ObjectRef& o, const char* name) {
    try {
        return getMember(o, name).toString();
    } catch (const std::exception& e) {
        return std::string("erro: ") + e.what();
    }
}

// A whole number of a client value; what is no number counts 0.
double whole(const Value& v) {
    const double d = std::trunc(v.toNumber());
    return std::isfinite(d) ? d : 0;
}

std::string wholeText(double d) {
    if (d >= 9.2e18) return "9223372036854775807";
    if (d <= -9.2e18) return "-9223372036854775808";
    return std::to_string(static_cast<std::int64_t>(d));
}

bool flagOf(const std::function<Value()>& read) {
    try {
        return read().toBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string Loading::dumpUnderPoint(const Stage& stage, double stageX, double stageY) {
    std::vector<DisplayObjectRef> under;
    try {
        under = stage.getObjectsUnderPoint(Point{stageX, stageY});
    } catch (const std::exception& e) {
        return std::string("erro: ") + e.what();
    }
    std::string out = "n=" + std::to_string(under.size()) + " ";
    std::size_t named = 0;
    for (std::size_t i = under.size(); i-- > 0 && named < kMaxDumped; ++named) {
        const auto& o = under[i];
        std::string chain = Value(ObjectRef(o)).toString();
        std::shared_ptr<DisplayObject> at = o;
        std::string cell = ">>semCell";
        for (int level = 0; at && level < kCellChain; ++level, at = at->parent()) {
            if (isBagCell(at)) {
                cell = ">>CELL(bagType=" + memberText(at, "bagType") + ")";
                break;
            }
        }
        out += "[" + std::to_string(i) + ":" + chain + cell + "] ";
    }
    return out;
}

void Loading::sellTip(const std::string& translationId) {
    try {
        auto language = clientClass("manager.LanguageMgr");
        auto tips = clientClass("brevan.view.tips.MessageTipManager");
        const std::string text = language->callStatic("GetTranslation", {Value(translationId)}).toString();
        auto manager = tips->callStatic("instance", {}).toObject();
        if (!manager) throw TypeError("Error #1009: Cannot access a property or method of a null object reference.");
        callMember(manager, "show", {Value(text)});
    } catch (const std::exception& e) {
        util::trace(std::string("[SELLDBG] ERR-T ") + e.what());
    }
}

void Loading::sellClickFix(Event& e) {
    ObjectRef helper;
    try {
        helper = clientClass("bag.helper.BagHelper")->getStatic("instance").toObject();
    } catch (const std::exception& err) {
        util::trace(std::string("[SELLDBG] ERR-A ") + err.what());
        return;
    }
    if (!helper || !flagOf([&] { return getMember(helper, "isSelling"); })) return;
    auto* mouse = dynamic_cast<MouseEvent*>(&e);
    auto st = stage();
    if (st && mouse) util::trace("[SELLDBG] 6 " + dumpUnderPoint(*st, mouse->stageX, mouse->stageY));

    ObjectRef cell;
    for (auto at = std::dynamic_pointer_cast<DisplayObject>(e.target()); at; at = at->parent()) {
        if (isBagCell(at)) {
            cell = at;
            break;
        }
    }
    if (!cell) {
        util::trace("[SELLDBG] 7 sem celula na cadeia do alvo");
        return;
    }
    const ObjectRef info = getMember(cell, "data").toObject();
    double total = 0;
    double count = 0;
    try {
        count = whole(getMember(info, "count"));
        const double unit = whole(clientClass("bag.helper.GoodsCheck")->callStatic("getSellGold", {Value(info)}));
        // In doubles: 100000 x 30000 does not wrap.
        total = unit * count;
    } catch (const std::exception& err) {
        util::trace(std::string("[SELLDBG] ERR-G ") + err.what());
        total = 0;
    }
    util::trace("[SELLDBG] 8 tpl=" + memberText(info, "templateId") + " gold=" + wholeText(total) +
                " count=" + memberText(info, "count") + " bagType=" + memberText(cell, "bagType"));
    if (total <= 0) return sellTip("bag.helper.BagHelper.command01");
    if (flagOf([&] { return callMember(info, "existJewel"); })) return sellTip("bag.helper.BagHelper.command02");
    if (flagOf([&] { return getMember(info, "isLock"); })) return sellTip("vicepassword.description2");
    // Without the event class the error leaves this handler; the click goes
    // on to the client.
    auto event = std::dynamic_pointer_cast<Event>(
        clientClass("bag.events.BagEvent")->construct({Value("SELL_GOODS"), Value(info)}));
    // Events and their sources are the platform's own types in every module.
    auto source = std::dynamic_pointer_cast<EventDispatcher>(helper);
    if (!event || !source) throw TypeError("Error #1034: the bag's helper or event is not an event object.");
    source->dispatchEvent(event);
    util::trace("[SELLDBG] 9 SELL_GOODS despachado");
}

} // namespace shell
